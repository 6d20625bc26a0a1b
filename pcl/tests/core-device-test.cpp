// The device record's lifecycle on hand-built kernel instances: enable with its GDIINFO and
// DEVINFO, complete, surfaces, reset and disable, and the checks every device slot makes.
#include <gtest/gtest.h>
#include <windows.h>
#include <winddi.h>

#include <cstring>
#include <memory>
#include <vector>

#include <platform/engine.h>

#include "pcl/pcl-private.h"
#include "pcl/testing/kernel-instance-fixture.h"
#include "shared/model-tables.h"

namespace {

using platform::engine::DescribePalette;
using platform::engine::Device;
using platform::engine::PaletteDescription;
using platform::engine::QuerySurfaceState;
using platform::engine::SurfaceState;

constexpr char16_t kEngineDriver[] =
    u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\EngineFixtureKX.DLL";
// A made-up handle, never opened as a real printer. The first test expects it back as hDriver and,
// as the number 0x1234, in the runtime part of the job settings.
HANDLE const kPrinter = reinterpret_cast<HANDLE>(0x1234);

// An engine device whose handle the core's surfaces are associated with.
std::unique_ptr<Device> EngineDevice() {
  // The device and port names are the ones Enable passes to the core, so both sides describe the
  // same printer.
  Device::Request request;
  request.driverPath = kEngineDriver;
  request.deviceName = u"Office Printer";
  request.logicalAddress = u"TESTFILE:";
  return Device::Enable(request);
}

// Holds the output buffers of one pdlEnablePDEV call next to its result. core stays null when
// enabling failed, so the tests assert on it before they use device(). Nothing is released here:
// each test disables the device itself.
struct Enabled {
  CorePdev* core = nullptr;
  PclPdev* device() { return AsPclPdev(core); }
  GDIINFO gdi{};
  DEVINFO info{};
  HSURF patterns[HS_DDI_MAX];
};

// Enables with no caller DEVMODE, so the job settings come from the kernel instance's defaults and
// stored data. Tests that need other settings change those before calling this.
Enabled Enable(KernelInstance& kernel) {
  Enabled enabled;
  // Filled with a non-null value so that a later null proves pdlEnablePDEV wrote the slot.
  for (HSURF& pattern : enabled.patterns) pattern = reinterpret_cast<HSURF>(0x55);
  enabled.core = pdlEnablePDEV(kernel.instance(), nullptr, const_cast<LPWSTR>(u"TESTFILE:"),
                               HS_DDI_MAX, enabled.patterns, sizeof(GDIINFO),
                               reinterpret_cast<ULONG*>(&enabled.gdi), sizeof(DEVINFO),
                               &enabled.info, nullptr, const_cast<LPWSTR>(u"Office Printer"),
                               kPrinter);
  return enabled;
}

// Walks one device per model through the whole order of calls: enable, complete, enable surface,
// disable surface, disable. The counts at the end of each pass must be back at zero, so a leak
// shows up under the model that caused it.
TEST(CoreDevice, EachModelEnablesCompletesAndDisablesWithoutLeaks) {
  for (int model = 0; model < kModelCount; ++model) {
    SCOPED_TRACE(model);
    KernelInstance kernel(model);
    auto engine = EngineDevice();
    ASSERT_NE(engine, nullptr) << GetLastError();
    Enabled enabled = Enable(kernel);
    ASSERT_NE(enabled.core, nullptr);
    PclPdev* device = enabled.device();
    EXPECT_TRUE(pdlIsValidPdev(enabled.core));
    EXPECT_EQ(pdlDeviceCount(), 1);
    EXPECT_EQ(enabled.core->pInstance, kernel.instance());
    EXPECT_EQ(enabled.core->hDriver, kPrinter);
    // The job settings lie in the same block as the device record, directly behind its header, and
    // have the instance's complete size.
    EXPECT_EQ(enabled.core->cbSettingsOffset, kPclPdevHeaderSize);
    EXPECT_EQ(enabled.core->cbSettings, kernel.instance()->completeSize);
    EXPECT_EQ(reinterpret_cast<BYTE*>(enabled.core->pSettings),
              reinterpret_cast<BYTE*>(device) + kPclPdevHeaderSize);
    EXPECT_EQ(RuntimePartOf(kernel.instance(), enabled.core->pSettings)->hPrinter, 0x1234u);
    // The offset counts from the start of the device record, not from the settings. Both ends of
    // the second copy are checked for 0xFF, so a fill shorter than cbSettings is noticed.
    const BYTE* second = reinterpret_cast<BYTE*>(device) + enabled.core->cbSecondCopyOffset;
    EXPECT_EQ(second[0], 0xFF);
    EXPECT_EQ(second[enabled.core->cbSettings - 1], 0xFF);
    for (HSURF pattern : enabled.patterns) EXPECT_EQ(pattern, nullptr);

    // Letter at the default 600 dpi in vector mode, with the model's HP-GL/2 text.
    const PageGeometry& page = enabled.core->pageGeometry;
    // Letter is 8.5 inches wide: 8.5 x 600 = 5100 pixels.
    EXPECT_EQ(page.physicalWidth, 5100);
    EXPECT_EQ(device->resolutionX, 600);
    EXPECT_EQ(device->logicalPixelsX, 600);
    EXPECT_FALSE(device->rasterMode);
    EXPECT_EQ(device->featureFlags, 0x4240u);
    const GDIINFO& gdi = enabled.gdi;
    EXPECT_EQ(gdi.ulVersion, 0x400u);
    EXPECT_EQ(gdi.ulTechnology, 2u);
    EXPECT_EQ(gdi.ulHorzRes, ULONG(page.printableWidth));
    EXPECT_EQ(gdi.ulVertRes, ULONG(page.printableHeight));
    // 6350 x 4 = 25400, the micrometres in an inch; the negative sign marks the size as
    // micrometres instead of millimetres. The division comes before the multiplication by 4, so
    // the result is a multiple of 4, and reordering the terms can change the last digits.
    EXPECT_EQ(LONG(gdi.ulHorzSize), -(page.printableWidth * 6350 / 600) * 4);
    EXPECT_EQ(gdi.cBitsPixel, 1u);
    EXPECT_EQ(gdi.ulNumColors, 8u);
    EXPECT_EQ(gdi.flTextCaps, 0x5807u);
    EXPECT_EQ(gdi.ulAspectX, 600u);
    EXPECT_EQ(gdi.ulAspectY, 600u);
    // The diagonal of the two aspects: the square root of 600² + 600² is 848.5, rounded to 849.
    EXPECT_EQ(gdi.ulAspectXY, 849u);
    EXPECT_EQ(gdi.xStyleStep, 3);
    EXPECT_EQ(gdi.yStyleStep, 3);
    EXPECT_EQ(gdi.denStyleStep, 72);
    EXPECT_EQ(gdi.ptlPhysOffset.x, page.leftMargin);
    EXPECT_EQ(gdi.szlPhysSize.cy, page.physicalHeight);
    EXPECT_EQ(gdi.ulPrimaryOrder, 4u);
    EXPECT_EQ(gdi.ulHTOutputFormat, 0u);
    EXPECT_EQ(gdi.flHTFlags, 2u);
    const DEVINFO& info = enabled.info;
    EXPECT_EQ(info.flGraphicsCaps, 0x20053Fu | GCAPS_DONTJOURNAL);
    EXPECT_EQ(info.iDitherFormat, ULONG(BMF_24BPP));
    EXPECT_EQ(info.cxDither, 0);
    EXPECT_EQ(info.cyDither, 0);
    EXPECT_EQ(info.cFonts, ULONG(-1));
    // Ten points at 600 dpi, rounded to nearest by adding half of 72: 6036 / 72 gives 83, so the
    // height is -83. Negative heights ask for the character height, not the cell height.
    EXPECT_EQ(info.lfDefaultFont.lfHeight, -((600 * 10 + 36) / 72));
    EXPECT_EQ(info.lfAnsiVarFont.lfPitchAndFamily, 0x22);
    EXPECT_EQ(std::u16string(info.lfAnsiFixFont.lfFaceName), u"Courier");
    PaletteDescription palette;
    // Queried while the device is alive; the same handle value is tried again after the disable,
    // where it must no longer name a palette.
    ASSERT_TRUE(DescribePalette(info.hpalDefault, &palette));
    EXPECT_EQ(palette.mode, ULONG(PAL_RGB));

    // Completing hands the engine's device handle to the core. It must come before
    // pdlEnableSurface, since the surface is expected to be associated with that handle.
    pdlCompletePDEV(enabled.core, engine->Handle());
    HSURF surface = pdlEnableSurface(enabled.core);
    ASSERT_NE(surface, nullptr);
    SurfaceState state;
    ASSERT_TRUE(QuerySurfaceState(surface, &state));
    EXPECT_EQ(state.device, engine->Handle());
    EXPECT_EQ(state.hooks, FLONG(0x4FB));
    EXPECT_FALSE(state.banding);
    EXPECT_NE(device->capture.buffer, nullptr);
    // Disabled on its own here, so the query below shows that the surface goes before its device
    // does. The raster test leaves this call out.
    pdlDisableSurface(enabled.core);
    EXPECT_FALSE(QuerySurfaceState(surface, &state));

    pdlDisablePDEV(enabled.core);
    EXPECT_EQ(pdlDeviceCount(), 0);
    EXPECT_FALSE(DescribePalette(info.hpalDefault, &palette));
    // Expected to be zero while the kernel instance and the engine device still exist, so only the
    // core's own blocks matter.
    EXPECT_EQ(pdlHeapBlocksInUse(), 0);
  }
}

// In each row, resolution x step / denominator is 25 on both axes, which keeps styled lines
// equally long in any direction. At 1200 x 600: 1200 x 3 / 144 = 25 and 600 x 6 / 144 = 25. The
// aspect follows the pixel's shape: at 1200 dpi a pixel is half as wide as it is high, hence 300
// to 600, with the diagonal 670.8 rounded to 671.
TEST(CoreDevice, AspectAndStyleStepsFollowTheResolution) {
  struct Case {
    LONG xDpi, yDpi;
    ULONG aspectX, aspectY, aspectXY;
    LONG styleX, styleY, styleDenominator;
  } cases[] = {
      {300, 300, 300, 300, 424, 3, 3, 36},
      {1200, 600, 300, 600, 671, 3, 6, 144},
      {600, 600, 600, 600, 849, 3, 3, 72},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.xDpi);
    auto descriptor = CopyOfDescriptor(0);
    // A single entry leaves the model no other resolution to choose. The array and the descriptor
    // are declared before the kernel instance that uses them, so they outlive it.
    const ResolutionEntry resolutions[] = {{test.xDpi, test.yDpi, nullptr}};
    descriptor->resolutionCount = 1;
    descriptor->resolutions = resolutions;
    KernelInstance kernel(0, descriptor.get());
    Enabled enabled = Enable(kernel);
    ASSERT_NE(enabled.core, nullptr);
    EXPECT_EQ(enabled.gdi.ulAspectX, test.aspectX);
    EXPECT_EQ(enabled.gdi.ulAspectY, test.aspectY);
    EXPECT_EQ(enabled.gdi.ulAspectXY, test.aspectXY);
    EXPECT_EQ(enabled.gdi.xStyleStep, test.styleX);
    EXPECT_EQ(enabled.gdi.yStyleStep, test.styleY);
    EXPECT_EQ(enabled.gdi.denStyleStep, test.styleDenominator);
    pdlDisablePDEV(enabled.core);
  }
}

TEST(CoreDevice, GdiInfoIsWrittenUpTo264Bytes) {
  struct Case {
    ULONG size;
    ULONG written;
  } cases[] = {{300, 264}, {264, 264}, {200, 200}, {0, 0}};
  for (const Case& test : cases) {
    SCOPED_TRACE(test.size);
    KernelInstance kernel(0);
    // Larger than the largest size passed, so a write past the limit lands inside the vector and
    // shows as a changed filler byte.
    std::vector<BYTE> gdi(400, 0xAB);
    DEVINFO info{};
    CorePdev* core = pdlEnablePDEV(kernel.instance(), nullptr, nullptr, 0, nullptr, test.size,
                                   reinterpret_cast<ULONG*>(gdi.data()), sizeof info, &info,
                                   nullptr, nullptr, kPrinter);
    ASSERT_NE(core, nullptr);
    // With size 0 nothing is written, so there is no version to read.
    if (test.written) {
      ULONG version = 0;
      memcpy(&version, gdi.data(), sizeof version);
      EXPECT_EQ(version, 0x400u);
    }
    // Starts at the first byte that must stay untouched: 264 for a caller's size of 300, but 200
    // for 200. ASSERT stops at the first bad byte instead of reporting hundreds.
    for (size_t at = test.written; at < gdi.size(); ++at) ASSERT_EQ(gdi[at], 0xAB) << at;
    pdlDisablePDEV(core);
  }
}

// A scale of 0 must act like 100. At 50 the same device pixels count as 300 per logical inch, so
// the reported page is twice as large: 600 x 50 / 100 = 300 and a size factor of 200.
TEST(CoreDevice, ZeroScalePrintsAtFullSize) {
  struct Case {
    short scale;
    LONG logicalPixels;
    LONG sizeFactor;  // the GDIINFO size against full scale, in percent
  } cases[] = {{0, 600, 100}, {100, 600, 100}, {50, 300, 200}};
  for (const Case& test : cases) {
    SCOPED_TRACE(test.scale);
    KernelInstance kernel(0);
    // The merge keeps no scale of its own, so the job takes the default record's.
    kernel.defaults()->dm.dmScale = test.scale;
    Enabled enabled = Enable(kernel);
    ASSERT_NE(enabled.core, nullptr);
    const PageGeometry& page = enabled.core->pageGeometry;
    EXPECT_EQ(enabled.device()->logicalPixelsX, test.logicalPixels);
    EXPECT_EQ(LONG(enabled.gdi.ulLogPixelsY), test.logicalPixels);
    EXPECT_EQ(LONG(enabled.gdi.ulHorzSize),
              -(page.printableWidth * 6350 / 600) * 4 * test.sizeFactor / 100);
    pdlDisablePDEV(enabled.core);
  }
}

TEST(CoreDevice, OverwrittenEndGuardIsRefusedByEverySlot) {
  KernelInstance kernel(0);
  Enabled enabled = Enable(kernel);
  // An intact partner, so that pdlResetPDEV can be tried with the damaged record once as the old
  // device and once as the new one.
  Enabled other = Enable(kernel);
  ASSERT_NE(enabled.core, nullptr);
  ASSERT_NE(other.core, nullptr);
  enabled.device()->endGuard = 0;
  EXPECT_FALSE(pdlIsValidPdev(enabled.core));
  EXPECT_FALSE(pdlIsValidPdev(nullptr));

  // Clears the last error before the call, so the code returned was set by that call and not left
  // from an earlier one. 87 is ERROR_INVALID_PARAMETER.
  auto refused = [](auto call) {
    EngSetLastError(0);
    call();
    return EngGetLastError();
  };
  EXPECT_EQ(refused([&] { EXPECT_FALSE(pdlResetPDEV(enabled.core, other.core)); }), 87u);
  EXPECT_EQ(refused([&] { EXPECT_FALSE(pdlResetPDEV(other.core, enabled.core)); }), 87u);
  EXPECT_EQ(refused([&] { pdlCompletePDEV(enabled.core, nullptr); }), 87u);
  EXPECT_EQ(refused([&] { EXPECT_EQ(pdlEnableSurface(enabled.core), nullptr); }), 87u);
  EXPECT_EQ(refused([&] { pdlDisableSurface(enabled.core); }), 0u);  // silently
  EXPECT_EQ(refused([&] { pdlDisablePDEV(enabled.core); }), 87u);
  // The refused disable released nothing: both devices still count.
  EXPECT_EQ(pdlDeviceCount(), 2);

  // Putting the guard back makes the record valid again; without this the disable below would be
  // refused too and the device would stay counted.
  enabled.device()->endGuard = kCorePdevSignature;
  pdlDisablePDEV(enabled.core);
  pdlDisablePDEV(other.core);
  EXPECT_EQ(pdlDeviceCount(), 0);
}

TEST(CoreDevice, CallersDevmodeIsMergedIntoTheJobCopy) {
  KernelInstance kernel(0);
  DEVMODEW* devmode = &kernel.CopyOfDefaults()->dm;
  // Adds to the field bits instead of replacing them, so the members already marked in the
  // defaults stay valid next to the two changed here.
  devmode->dmFields |= DM_COPIES | DM_ORIENTATION;
  devmode->dmCopies = 3;
  devmode->dmOrientation = DMORIENT_LANDSCAPE;
  HSURF patterns[HS_DDI_MAX] = {};
  GDIINFO gdi{};
  DEVINFO info{};
  CorePdev* core = pdlEnablePDEV(kernel.instance(), devmode, nullptr, HS_DDI_MAX, patterns,
                                 sizeof gdi, reinterpret_cast<ULONG*>(&gdi), sizeof info, &info,
                                 nullptr, nullptr, kPrinter);
  ASSERT_NE(core, nullptr);
  EXPECT_EQ(AsPclPdev(core)->copyCount, 3);
  // Landscape puts the 11 inch side across: 11 x 600 = 6600.
  EXPECT_EQ(core->pageGeometry.physicalWidth, 6600);  // Letter across at 600 dpi
  EXPECT_EQ(gdi.szlPhysSize.cx, 6600);
  pdlDisablePDEV(core);
}

TEST(CoreDevice, StoredPrinterPartIsTakenOnlyAtTheModelsSize) {
  KernelInstance kernel(0);
  DriverInstance* instance = kernel.instance();
  // The printer part lies between the DEVMODE part and the runtime part, so the two offsets give
  // its size.
  size_t partSize = instance->runtimeOffset - instance->devmodeSize;
  LONG defaultMemory = PrinterPartOf(instance, kernel.defaults())->iPrinterMemory;
  const auto* defaultPart =
      reinterpret_cast<const BYTE*>(PrinterPartOf(instance, kernel.defaults()));
  std::vector<BYTE> part(defaultPart, defaultPart + partSize);
  // Four spare bytes let the "longer" case pass partSize + 4 without reading past the buffer.
  part.resize(partSize + 4);
  // Differs from the default by 1024, so the value found after enabling tells whether the stored
  // part or the default was used.
  reinterpret_cast<PrinterSettings*>(part.data())->iPrinterMemory = defaultMemory + 1024;
  struct Case {
    const char* name;
    size_t size;  // 0: nothing stored
    LONG memory;
  } cases[] = {
      {"model's size", partSize, defaultMemory + 1024},
      {"longer", partSize + 4, defaultMemory},
      {"shorter", partSize - 4, defaultMemory},
      {"none", 0, defaultMemory},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // What is stored lasts from one case to the next, so the last case has to clear it explicitly.
    // Storing comes before Enable, which is when the part is read.
    if (test.size)
      KernelInstance::StorePrinterPart(part.data(), test.size);
    else
      KernelInstance::StoreNoPrinterPart();
    Enabled enabled = Enable(kernel);
    ASSERT_NE(enabled.core, nullptr);
    EXPECT_EQ(PrinterPartOf(instance, enabled.core->pSettings)->iPrinterMemory, test.memory);
    pdlDisablePDEV(enabled.core);
  }
}

TEST(CoreDevice, ResetBeforeTheDocumentTakesOnlyTheJobFinishTypeAndFonts) {
  KernelInstance kernel(0);
  Enabled old = Enable(kernel);
  Enabled fresh = Enable(kernel);
  ASSERT_NE(old.core, nullptr);
  ASSERT_NE(fresh.core, nullptr);
  // The one value set here that must reach the fresh device. The page number, language and
  // document name set below must not, because kDocumentStarted is not set on the old device.
  RuntimePartOf(kernel.instance(), old.core->pSettings)->iJobFinishType = 7;
  old.device()->counters.jobPageNumber = 5;
  old.core->languageMode = LANG_PCL;
  strcpy(old.core->documentName, "Report");

  EXPECT_TRUE(pdlResetPDEV(old.core, fresh.core));
  const RuntimeSettings* runtime = RuntimePartOf(kernel.instance(), fresh.core->pSettings);
  EXPECT_EQ(runtime->iJobFinishType, 7);
  // The fresh device keeps the counters its enable started: job page 1.
  EXPECT_EQ(runtime->iJobPageNumber, 1);
  EXPECT_EQ(fresh.device()->counters.jobPageNumber, 1);
  EXPECT_EQ(fresh.device()->documentFlags & kDocumentCarriedOver, 0u);
  EXPECT_EQ(fresh.core->languageMode, LANG_RAW);
  EXPECT_STREQ(fresh.core->documentName, "");

  pdlDisablePDEV(old.core);
  pdlDisablePDEV(fresh.core);
}

TEST(CoreDevice, ResetInTheDocumentCarriesTheJobState) {
  KernelInstance kernel(0);
  Enabled old = Enable(kernel);
  Enabled fresh = Enable(kernel);
  ASSERT_NE(old.core, nullptr);
  ASSERT_NE(fresh.core, nullptr);
  // kDocumentStarted makes this a reset within a document. The other two bits are there to show
  // that they are not carried.
  old.device()->documentFlags |= kDocumentStarted | kPageHasOutput | 0x40000000;
  old.device()->counters.jobPageNumber = 5;
  old.device()->counters.totalPhysicalPages = 9;
  old.core->languageMode = LANG_HPGL2;
  strcpy(old.core->documentName, "Report");
  BYTE* oldSecond = reinterpret_cast<BYTE*>(old.device()) + old.core->cbSecondCopyOffset;
  // Any value other than the 0xFF fill would do; finding it in the fresh device shows that the
  // second copy was taken over.
  oldSecond[10] = 0x42;

  // The reset flushes the old device's output; the spooler takes it.
  platform::engine::SetPrinterWriteHook([](HANDLE, const void*, DWORD size, DWORD* written) {
    *written = size;
    // Reporting the full size as written, with TRUE, makes each write look complete to the caller.
    return TRUE;
  });

  // Devices of different modes cannot share a document.
  fresh.core->iPdevMode = kCorePdevReplay;
  EngSetLastError(0);
  // The refusal must leave both devices usable, since the same pair is reset successfully once the
  // mode is put back.
  EXPECT_FALSE(pdlResetPDEV(old.core, fresh.core));
  EXPECT_EQ(EngGetLastError(), 87u);
  fresh.core->iPdevMode = kCorePdevDirect;

  EXPECT_TRUE(pdlResetPDEV(old.core, fresh.core));
  const RuntimeSettings* runtime = RuntimePartOf(kernel.instance(), fresh.core->pSettings);
  EXPECT_EQ(runtime->iJobPageNumber, 5);
  EXPECT_EQ(runtime->iTotalPhysicalPages, 9);
  // Only the flags of the carried mask move; the page's output and unknown bits stay behind.
  EXPECT_EQ(fresh.device()->documentFlags, kDocumentCarriedOver | kDocumentStarted);
  EXPECT_EQ(fresh.core->languageMode, LANG_HPGL2);
  EXPECT_STREQ(fresh.core->documentName, "Report");
  EXPECT_EQ((reinterpret_cast<BYTE*>(fresh.device()) + fresh.core->cbSecondCopyOffset)[10], 0x42);

  pdlDisablePDEV(old.core);
  pdlDisablePDEV(fresh.core);
  // The hook is not tied to a device, so it would otherwise stay in force for later tests.
  platform::engine::SetPrinterWriteHook({});
}

TEST(CoreDevice, RasterModeBandsIntoAnIndexedBitmap) {
  // A model whose graphics-mode map renders the default iGraphicsMode as raster graphics.
  static const LONG graphicsModes[] = {1, 1};
  // The descriptor only points to this record, which therefore has to outlive the kernel instance;
  // the order of declaration sees to that.
  PclModelRecord pcl{};
  pcl.kind = 5;
  pcl.graphicsModeMap = graphicsModes;
  auto descriptor = CopyOfDescriptor(0);
  descriptor->pclModelRecord = &pcl;
  KernelInstance kernel(0, descriptor.get());
  auto engine = EngineDevice();
  ASSERT_NE(engine, nullptr);
  Enabled enabled = Enable(kernel);
  ASSERT_NE(enabled.core, nullptr);
  EXPECT_TRUE(enabled.device()->rasterMode);
  EXPECT_EQ(enabled.gdi.ulNumColors, 2u);
  // Compared with the vector mode value in the first test, 0x8000 is added and 0x0009 is gone. The
  // surface hooks below likewise lose 0x00F0.
  EXPECT_EQ(enabled.info.flGraphicsCaps, 0x208536u | GCAPS_DONTJOURNAL);
  PaletteDescription palette;
  ASSERT_TRUE(DescribePalette(enabled.info.hpalDefault, &palette));
  EXPECT_EQ(palette.mode, ULONG(PAL_INDEXED));
  // Index 0 is black and index 1 white, so a set bit in the 1 bit bitmap is a white pixel.
  EXPECT_EQ(palette.colors, (std::vector<ULONG>{0x000000, 0xFFFFFF}));

  pdlCompletePDEV(enabled.core, engine->Handle());
  HSURF surface = pdlEnableSurface(enabled.core);
  ASSERT_NE(surface, nullptr);
  SurfaceState state;
  ASSERT_TRUE(QuerySurfaceState(surface, &state));
  EXPECT_EQ(state.hooks, FLONG(0x40B));
  EXPECT_FALSE(state.banding);  // a Letter page at 300 dpi and 1 bit fits one band
  EXPECT_EQ(enabled.device()->counters.bandCount, 1);
  SURFOBJ* so = EngLockSurface(surface);
  ASSERT_NE(so, nullptr);
  EXPECT_EQ(so->iBitmapFormat, ULONG(BMF_1BPP));
  // With a single band the bitmap is as high as the whole printable page.
  EXPECT_EQ(so->sizlBitmap.cy, enabled.core->pageGeometry.printableHeight);
  EngUnlockSurface(so);
  pdlDisablePDEV(enabled.core);  // the surface goes with the device
  EXPECT_FALSE(QuerySurfaceState(surface, &state));
  EXPECT_EQ(pdlHeapBlocksInUse(), 0);
}

// A page that fits the budget stays one band: 4800 x 600 = 2,880,000 bytes. Letter at 24 bits
// needs about 101 million, so it is split: 384 lines x 15300 = 5,875,200 bytes fit, and 6600 / 384
// = 17.2 rounds up to 18 bands. 6144 x 1024 is exactly six megabytes and must still give one band,
// so the limit is inclusive.
TEST(CoreDevice, BandsSplitThePageWithinTheBudget) {
  constexpr ULONGLONG kSixMegabytes = 6ull << 20;
  struct Case {
    const char* name;
    LONG height;
    ULONG scanLine;
    ULONG patternSize;
    LONG bands, bandHeight;
  } cases[] = {
      {"600 dpi, 1 bit, 4,800 lines", 4800, 600, 5, 1, 4800},
      {"Letter at 600 dpi, 24 bits", 6600, 15300, 5, 18, 384},
      {"step 16", 6600, 15300, 15, 18, 384},
      {"exactly the budget", 6144, 1024, 5, 1, 6144},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    PclBandPlan plan = pdlPlanBands(test.height, test.scanLine, kSixMegabytes, test.patternSize);
    EXPECT_EQ(plan.bandCount, test.bands);
    EXPECT_EQ(plan.bandHeight, test.bandHeight);
  }
  // Halving goes down by the step and ends when no smaller height is left.
  PclBandPlan plan{18, 384};
  // 384 / 2 = 192 lines, and 6600 / 192 = 34.4 rounds up to 35 bands, the last one only partly
  // filled.
  plan = pdlHalveBands(plan, 6600, 5);
  EXPECT_EQ(plan.bandHeight, 192);
  EXPECT_EQ(plan.bandCount, 35);
  // A band of 6 lines cannot be halved to a usable height. A band count of 0 is the sign that
  // there is nothing smaller to try, so callers must test it before using the plan.
  plan = pdlHalveBands({1100, 6}, 6600, 5);
  EXPECT_EQ(plan.bandCount, 0);
}

}  // namespace
