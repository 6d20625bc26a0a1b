// The core's settings and model accessors on a hand-built kernel instance: page geometry,
// resolutions, the runtime setters and the two address forms.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>

#include "pcl/pcl-private.h"
#include "pcl/testing/kernel-instance-fixture.h"
#include "settings/model/model-settings.h"
#include "shared/model-tables.h"

namespace {

// Calls the core's pdl accessors directly and compares their results with hand-computed values or
// with the fields they should reach. A test builds a KernelInstance, which supplies the driver
// instance, and where settings are involved it edits a CopyOfDefaults before the call.
// PrinterPartOf and RuntimePartOf lead to the parts of a settings record that are not plain
// CompleteDevmode members. Tests that need particular model tables patch a descriptor copy and its
// records first, then hand it to the KernelInstance constructor. The two constants below are
// positions in a model's resolution list, not dpi values.
constexpr LONG k300Dpi = 0;
constexpr LONG k600Dpi = 1;

TEST(SettingsAccess, PageGeometryInDots) {
  struct Case {
    const char* name;
    short paper;
    short orientation;
    LONG resolution;
    BOOL edgeToEdge;
    // Used only with kUserDefinedPaperCode; the Letter cases leave them 0. At 300 dpi the numbers
    // come back as dots unchanged, 2550 x 3300, merely swapped by landscape to 3300 x 2550.
    LONG paperWidth, paperHeight;  // the user-defined paper's, model units
    // The printable size is the physical size less the margin on both sides. Letter at 600 dpi
    // gives 5100 - 2 * 150 = 4800 by 6600 - 2 * 100 = 6400; the landscape case gives 3300 - 2 * 59
    // = 3182 by 2550 - 2 * 50 = 2450. Edge to edge drops the margins, so both sizes agree.
    PageGeometry expected;
  } cases[] = {
      {"Letter portrait 600 dpi",
       DMPAPER_LETTER,
       DMORIENT_PORTRAIT,
       k600Dpi,
       FALSE,
       0,
       0,
       {5100, 6600, 4800, 6400, 150, 100}},
      {"Letter edge to edge",
       DMPAPER_LETTER,
       DMORIENT_PORTRAIT,
       k600Dpi,
       TRUE,
       0,
       0,
       {5100, 6600, 5100, 6600, 0, 0}},
      {"user-defined landscape 300 dpi",
       kUserDefinedPaperCode,
       DMORIENT_LANDSCAPE,
       k300Dpi,
       FALSE,
       2550,
       3300,
       {3300, 2550, 3182, 2450, 59, 50}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // A new instance and settings copy per case keep one case's paper or edge-to-edge flag out of
    // the next.
    KernelInstance kernel(0);
    CompleteDevmode* settings = kernel.CopyOfDefaults();
    settings->dm.dmPaperSize = test.paper;
    settings->dm.dmOrientation = test.orientation;
    settings->iResolution = test.resolution;
    settings->fEdge2Edge = test.edgeToEdge;
    settings->iPaperWidth = test.paperWidth;
    settings->iPaperHeight = test.paperHeight;
    PageGeometry page{};
    pdlGetPageGeometry(kernel.instance(), settings, &page);
    EXPECT_EQ(page.physicalWidth, test.expected.physicalWidth);
    EXPECT_EQ(page.physicalHeight, test.expected.physicalHeight);
    EXPECT_EQ(page.printableWidth, test.expected.printableWidth);
    EXPECT_EQ(page.printableHeight, test.expected.printableHeight);
    EXPECT_EQ(page.leftMargin, test.expected.leftMargin);
    EXPECT_EQ(page.topMargin, test.expected.topMargin);
  }
}

TEST(SettingsAccess, ValuesFromTheModelAndTheSettings) {
  // Built with 1, unlike the other tests; the flags, graphics mode map and band memory expected
  // below belong to this model.
  KernelInstance kernel(1);
  DriverInstance* instance = kernel.instance();
  CompleteDevmode* settings = kernel.CopyOfDefaults();
  settings->iResolution = k600Dpi;
  settings->fEMFEnabled = TRUE;
  settings->fDownloadingFont = FALSE;
  EXPECT_EQ(pdlGetResolutionX(instance, settings), 600);
  EXPECT_EQ(pdlGetResolutionY(instance, settings), 600);
  settings->iResolution = 7;  // outside the list: the first resolution
  EXPECT_EQ(pdlGetResolutionX(instance, settings), 300);
  EXPECT_EQ(pdlGetDeviceFeatureFlags(instance), 0x4240u);
  EXPECT_EQ(pdlIsEmfEnabled(instance, settings), TRUE);
  EXPECT_EQ(pdlIsDownloadingFont(instance, settings), FALSE);
  // The model's PCL record maps iGraphicsMode 0 to raster graphics (1) and 1 to HP-GL/2 (2);
  // without page protection the whole installed memory is usable.
  settings->iGraphicsMode = 0;
  EXPECT_EQ(pdlGetGraphicsModeValue(instance, settings), 1);
  settings->iGraphicsMode = 1;
  EXPECT_EQ(pdlGetGraphicsModeValue(instance, settings), 2);
  // Relies on iGraphicsMode still being 1 from the step above, so keep the order.
  EXPECT_EQ(pdlUseHpglText(instance, settings), 1);
  settings->iPageProtection = 0;
  // iPrinterMemory counts megabytes. The cast comes before the multiplications so that they run in
  // 64 bits; from 2048 MB on, the product would overflow a LONG.
  EXPECT_EQ(pdlGetAvailableMemory(instance, settings),
            LONGLONG(PrinterPartOf(instance, settings)->iPrinterMemory) * 1024 * 1024);
  EXPECT_EQ(pdlGetBandMemoryMegabytes(instance), 6);
  // This getter and the next two return the address of the field inside the settings record, not a
  // copy, so the pointers themselves are compared. A caller can write through them, and they last
  // no longer than the record.
  EXPECT_EQ(pdlGetDevHTInfo(instance, settings),
            static_cast<void*>(&PrinterPartOf(instance, settings)->DevHTInfo));
  EXPECT_EQ(pdlGetJobFinishType(instance, settings),
            &RuntimePartOf(instance, settings)->iJobFinishType);
  EXPECT_EQ(pdlGetMacroMode(instance, settings), &settings->iMacroMode);
}

TEST(SettingsAccess, AvailableMemoryFromTheModelsTables) {
  // Kilobytes set aside for page protection, indexed by iPageProtection: entry 3 costs 2136 KB,
  // entry 0 nothing.
  static const ULONG protection600[] = {0, 1738, 1738, 2136};
  // One record per resolution index. Both share the same table, so the result here does not depend
  // on which one is picked.
  static const RenderingRecord records[] = {{protection600, nullptr, nullptr},
                                            {protection600, nullptr, nullptr}};
  PclModelRecord pcl{};
  // Declared before the kernel, which is given its raw pointer, so that it is destroyed after it.
  // The same order matters wherever a descriptor is patched.
  auto descriptor = CopyOfDescriptor(0);
  descriptor->pclModelRecord = &pcl;
  descriptor->renderingRecords = records;
  KernelInstance kernel(0, descriptor.get());
  CompleteDevmode* settings = kernel.CopyOfDefaults();
  settings->iResolution = k600Dpi;
  settings->iPageProtection = 3;
  PrinterPartOf(kernel.instance(), settings)->iPrinterMemory = 16384;
  // 16384 MB is 16,777,216 KB; less 2136 KB that leaves 16,775,080 KB, or 17,177,681,920 bytes.
  // The result does not fit in 32 bits, so this also catches a narrowed calculation.
  EXPECT_EQ(pdlGetAvailableMemory(kernel.instance(), settings), (16384LL * 1024 - 2136) * 1024);
  PrinterPartOf(kernel.instance(), settings)->iPrinterMemory = 0;
  settings->iPageProtection = 0;
  EXPECT_EQ(pdlGetAvailableMemory(kernel.instance(), settings), 0);
}

TEST(SettingsAccess, KernelStringSeamReadsTheLanguageModule) {
  KernelInstance kernel(0);
  const PaperRecord* letter = nullptr;
  for (ULONG_PTR i = 0; i < kernel.instance()->descriptor->paperCount; ++i)
    if (kernel.instance()->descriptor->papers[i].code == DMPAPER_LETTER)
      letter = &kernel.instance()->descriptor->papers[i];
  ASSERT_NE(letter, nullptr);
  // Loads the language module independently of LoadModelString, to have a reference text for the
  // same string id. As a data file it is mapped for its resources without running its code.
  HMODULE language =
      LoadLibraryExW(u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\VelmarL.DLL", nullptr,
                     LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(language, nullptr);
  WCHAR expected[64] = {};
  int expectedLength = LoadStringW(language, static_cast<UINT>(letter->nameId), expected, 64);
  // LoadStringW has copied the text into expected, so the module can go before the comparison.
  FreeLibrary(language);
  // Without this, a missing string would let two empty results agree and the test would prove
  // nothing.
  ASSERT_GT(expectedLength, 0);

  WCHAR name[64];
  EXPECT_EQ(LoadModelString(kernel.instance(), letter->nameId, name, 64), expectedLength);
  EXPECT_EQ(std::u16string(name), std::u16string(expected));
  // A short buffer gets what fits and its terminator; an unknown id the empty text.
  WCHAR shortName[3];
  // The returned count leaves out the terminator: a buffer of 3 holds 2 characters and the null.
  EXPECT_EQ(LoadModelString(kernel.instance(), letter->nameId, shortName, 3), 2);
  EXPECT_EQ(std::u16string(shortName), std::u16string(expected, 2));
  // name still holds the paper's name from the first call, so the empty text checked next proves
  // that a failed lookup overwrites the buffer.
  EXPECT_EQ(LoadModelString(kernel.instance(), 0xFFF0, name, 64), 0);
  EXPECT_EQ(name[0], u'\0');
}

TEST(SettingsAccess, RuntimeSettersWriteTheirFields) {
  using Setter = void (*)(DriverInstance*, CompleteDevmode*, LONG);
  // Pairs a setter with the member it must write, as a pointer to member, so that one loop serves
  // them all.
  struct Case {
    Setter set;
    LONG RuntimeSettings::*field;
  } cases[] = {
      {pdlSetInstructionPageNumber, &RuntimeSettings::iInstructionPageNumber},
      {pdlSetRepeatNumber, &RuntimeSettings::iRepeatNumber},
      {pdlSetPhysicalPageNumber, &RuntimeSettings::iPhysicalPageNumber},
      {pdlSetTotalPhysicalPages, &RuntimeSettings::iTotalPhysicalPages},
      {pdlSetJobPageNumber, &RuntimeSettings::iJobPageNumber},
      {pdlSetTotalJobPages, &RuntimeSettings::iTotalJobPages},
      {pdlSetCopyNumber, &RuntimeSettings::iCopyNumber},
      {pdlSetInsertedBlankPage, &RuntimeSettings::iInsertedBlankPage},
  };
  KernelInstance kernel(0);
  DriverInstance* instance = kernel.instance();
  // Incremented before each call, so the eight setters get 12 to 19. With a fresh settings copy
  // each time, a setter that wrote a neighbour's field would leave its own at the default and
  // fail.
  LONG value = 11;
  for (const Case& test : cases) {
    CompleteDevmode* settings = kernel.CopyOfDefaults();
    test.set(instance, settings, ++value);
    EXPECT_EQ(RuntimePartOf(instance, settings)->*test.field, value);
  }
  CompleteDevmode* settings = kernel.CopyOfDefaults();
  pdlSetPrinterHandle(instance, settings, reinterpret_cast<HANDLE>(0x4321));
  EXPECT_EQ(RuntimePartOf(instance, settings)->hPrinter, 0x4321u);

  // A record whose runtime offset points outside it is written through the instance's layout.
  settings->iOffsetSS = 0x7FFFFF00;
  pdlSetCopyNumber(instance, settings, 3);
  // RuntimePartOf has to resolve the bad offset the same way as the setter, or the value would be
  // read from another place.
  EXPECT_EQ(RuntimePartOf(instance, settings)->iCopyNumber, 3);
}

TEST(SettingsAccess, ValuesOfThePclModelRecord) {
  // iGraphicsMode 0 maps to 1, raster graphics, and 1 maps to 0. The setter and raster scale
  // checks below depend on this order.
  static const LONG graphicsModes[] = {1, 0};
  static const LONG textToBlack[] = {0, 1, 4, 0};
  static const LONG deviceFontsMap[] = {0, 1};
  static const LONG hpglTextMap[] = {0, 1};
  static const LONG compressionMap[] = {0, 1};
  // Scale 3 is chosen to differ from the fallback, 600 / 150 = 4, so the result shows which source
  // was used.
  static const RasterScaleRecord scale = {600, 600, 3, 3};
  static const ULONG protection[] = {0, 0, 0, 0};
  static const RenderingRecord records[] = {{protection, nullptr, nullptr},
                                            {protection, nullptr, &scale}};
  DeviceFontRecord deviceFonts{1, 24, 0, 0, deviceFontsMap, hpglTextMap};
  MappedValueRecord compression{1, 20, 1, 2, compressionMap};
  // Zeroed first, so fields not set below read as 0 or null.
  PclModelRecord pcl{};
  pcl.kind = kPclModelRecordKind;
  pcl.graphicsModeMap = graphicsModes;
  pcl.rasterCompression = 4;  // not a method the core sends
  pcl.textToBlackLimit = 256;
  pcl.textToBlackMap = textToBlack;
  pcl.deviceFonts = &deviceFonts;
  pcl.greyWeights = 0x00101010;  // 48: not a set of weights
  pcl.lineWidthRounding = 2;
  pcl.bitmapFontCompression = &compression;
  pcl.restrictFontRotations = 1;
  FontDownloadRecord font{};
  font.kind = kFontDownloadRecordKind;
  font.size = kFontDownloadRecordSize;
  font.firstResidentFontId = 101;
  // Negative on purpose: the accessor must hand the signed value through unchanged.
  font.residentFontCount = -46;
  auto descriptor = CopyOfDescriptor(0);
  descriptor->pclModelRecord = &pcl;
  descriptor->renderingRecords = records;
  descriptor->fontDownloadRecord = &font;
  KernelInstance kernel(0, descriptor.get());
  DriverInstance* instance = kernel.instance();
  CompleteDevmode* settings = kernel.CopyOfDefaults();

  EXPECT_EQ(pdlGetRasterCompression(instance), 0);
  // The three bytes must add up to 256, otherwise this default replaces them. The default meets
  // the rule itself: 28 + 151 + 77 = 256.
  EXPECT_EQ(pdlGetGreyWeights(instance, settings), 0x001C974Du);
  // Changed after the instance was built: the descriptor points at pcl, so the next call sees the
  // new value. The sums below and above 256 show that the total must match exactly.
  pcl.greyWeights = 0x00205060;  // 32 + 80 + 96 = 208
  EXPECT_EQ(pdlGetGreyWeights(instance, settings), 0x001C974Du);
  pcl.greyWeights = 0x00406080;  // 64 + 96 + 128 = 288
  EXPECT_EQ(pdlGetGreyWeights(instance, settings), 0x001C974Du);
  pcl.greyWeights = 0x00603070;  // 112 + 48 + 96 = 256
  EXPECT_EQ(pdlGetGreyWeights(instance, settings), 0x00603070u);
  EXPECT_EQ(pdlGetHalftoneKind(instance, settings), 6);
  EXPECT_EQ(pdlGetLineWidthRounding(instance), 2);
  EXPECT_EQ(pdlGetModelValue15(instance, settings), 0);
  EXPECT_TRUE(pdlRefuseComplexClip(instance, settings));
  EXPECT_TRUE(pdlRestrictFontTransforms(instance, settings));
  EXPECT_EQ(pdlCompressBitmapFonts(instance, settings), 1);
  EXPECT_EQ(pdlGetFirstResidentFontId(instance), 101);
  EXPECT_EQ(pdlGetResidentFontCount(instance), -46);
  // The size is checked on each call, and a record of another size is ignored, giving 0 instead of
  // 101.
  font.size = 36;
  EXPECT_EQ(pdlGetFirstResidentFontId(instance), 0);

  // Text to black: the table's entry and the limit.
  settings->fAllTextToBlack = 2;
  // Entry 2 of the map is 4, yet the answer is a plain 1. The limit is inclusive: 256 passes and
  // 257 does not.
  EXPECT_EQ(pdlTextToBlack(instance, settings, 256), 1);
  EXPECT_EQ(pdlTextToBlack(instance, settings, 257), 0);
  settings->fAllTextToBlack = 0;
  // Entry 0 is 0, which turns the feature off however small the value passed.
  EXPECT_EQ(pdlTextToBlack(instance, settings, 1), 0);

  // The graphics mode toggles until its map gives what is wanted.
  settings->iGraphicsMode = 1;
  pdlSetGraphicsModeValue(instance, settings, 1);
  EXPECT_EQ(settings->iGraphicsMode, 0);
  // The map already gives 1, so a second call must leave the setting alone rather than toggle it
  // back.
  pdlSetGraphicsModeValue(instance, settings, 1);
  EXPECT_EQ(settings->iGraphicsMode, 0);

  // Raster scales: the resolution's record, else dpi / 150; raster graphics scale by 1.
  struct Case {
    LONG resolution;
    LONG graphicsMode;
    LONG expected[4];
  } cases[] = {{k300Dpi, 1, {300, 300, 2, 2}},
               {k600Dpi, 1, {600, 600, 3, 3}},
               {k300Dpi, 0, {300, 300, 1, 1}}};
  // The three cases cover the fallback, 300 / 150 = 2, then the 600 dpi record's 3, then
  // iGraphicsMode 0, which maps to raster graphics and forces 1.
  for (const Case& test : cases) {
    settings->iResolution = test.resolution;
    settings->iGraphicsMode = test.graphicsMode;
    LONG out[4] = {};
    pdlGetRasterScale(instance, settings, out);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(out[i], test.expected[i]) << i;
  }

  // The device-font flag is written straight through a map that reads 1 as "on".
  pdlSetUseDeviceFonts(instance, settings, TRUE);
  EXPECT_EQ(settings->fUseDeviceFonts, 1);
  EXPECT_EQ(pdlUseDeviceFonts(instance, settings), 1);
  // Clearing is checked after setting, so the 0 read back comes from this call and not from the
  // default.
  pdlSetUseDeviceFonts(instance, settings, FALSE);
  EXPECT_EQ(pdlUseDeviceFonts(instance, settings), 0);
}

}  // namespace
