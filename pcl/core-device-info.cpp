// The capability records a device hands to the engine: GDIINFO and DEVINFO, with the device's
// default palette.
#include <cstring>

#include "pcl/font-private.h"
#include "pcl/pcl-private.h"
#include "shared/model-descriptor.h"

namespace {

// The part of GDIINFO this driver writes: everything before the panning alignment.
constexpr ULONG kGdiInfoBytesWritten = 264;

constexpr ULONG kRasterPrinterTechnology = 2;  // DT_RASPRINTER
// The two values differ only in bit 0x4, which is set when text goes out as HP-GL.
constexpr ULONG kTextCapsWithHpglText = 0x5807;
constexpr ULONG kTextCapsWithoutHpglText = 0x5803;
constexpr ULONG kPrimaryOrderCba = 4;
constexpr ULONG kHalftoneOutput1Bpp = 0;
constexpr ULONG kHalftoneOutput24Bpp = 6;
constexpr ULONG kHalftoneFlags = 2;
constexpr ULONG kHalftonePatternSizeDefault = 5;
// Also the last index of the cell-size table in pdlHalftoneCellSize.
constexpr ULONG kLargestHalftonePatternSize = 15;
// A quarter of 25,400 micrometres. The factor 400 / scale in SizeInMicrometres supplies the
// missing 4 together with the percentage.
constexpr LONG kMicrometresPerQuarterInch = 6350;

// The vector value adds bits 0x1 and 0x8 to the raster one. The pair below differs in the same two
// bits, and its vector value also drops 0x8000.
constexpr FLONG kCapsClass2Raster = 0x116;
constexpr FLONG kCapsClass2Vector = 0x11F;
constexpr FLONG kCapsRaster = 0x208536;
constexpr FLONG kCapsVector = 0x20053F;

constexpr LONG kNormalWeight = 400;
// The high digit is the font family and the low one the pitch: 0x30 modern with 1 fixed, and below
// 0x20 Swiss with 2 variable.
constexpr BYTE kFixedModernPitch = 0x31;
constexpr BYTE kVariableSwissPitch = 0x22;

// Counts up one at a time, which is cheap only for small input. FillAspect passes at most 2 *
// 1,000 squared, so the root stays below 1,415. For 600 by 600 the value is 720,000: root stops at
// 848, the remainder 896 exceeds 848, and the result is 849.
ULONG SquareRootRounded(ULONGLONG value) {
  ULONGLONG root = 0;
  while ((root + 1) * (root + 1) <= value) ++root;
  // Round to nearest: root + 0.5 squared is root^2 + root + 0.25.
  if (value - root * root > root) ++root;
  return static_cast<ULONG>(root);
}

// The x and y aspect from the y and x resolutions, halved together until both are at most
// 1,000; the diagonal is their rounded hypotenuse.
void FillAspect(GDIINFO& info, LONG xDpi, LONG yDpi) {
  ULONG aspectX = static_cast<ULONG>(yDpi);
  ULONG aspectY = static_cast<ULONG>(xDpi);
  // Halving both keeps their ratio, apart from a lost odd unit. At 1200 by 600 dpi the aspects 600
  // and 1200 become 300 and 600, with a diagonal of 671.
  while (aspectX > 1000 || aspectY > 1000) {
    aspectX /= 2;
    aspectY /= 2;
  }
  info.ulAspectX = aspectX;
  info.ulAspectY = aspectY;
  info.ulAspectXY = SquareRootRounded(ULONGLONG{aspectX} * aspectX + ULONGLONG{aspectY} * aspectY);
}

// Writes 25 / xDpi and 25 / yDpi as fractions over one common denominator. At 600 by 600 dpi,
// 15000 / 360000 loses three factors of 2 and four of 5 and ends as 3 / 72.
void FillStyleSteps(GDIINFO& info, LONG xDpi, LONG yDpi) {
  LONGLONG x = 25LL * yDpi;
  LONGLONG y = 25LL * xDpi;
  LONGLONG denominator = LONGLONG{xDpi} * yDpi;
  // The fields then keep the zeros the caller set. Without this test, three zero values would
  // divide evenly for ever in the loops below.
  if (x <= 0 || y <= 0 || denominator <= 0) return;
  while (x % 2 == 0 && y % 2 == 0 && denominator % 2 == 0) {
    x /= 2;
    y /= 2;
    denominator /= 2;
  }
  while (x % 5 == 0 && y % 5 == 0 && denominator % 5 == 0) {
    x /= 5;
    y /= 5;
    denominator /= 5;
  }
  // Unlike the exact reductions above, this halving may drop remainders, so large values end as an
  // approximation with each part at most 65,536.
  while (x > 65536 || y > 65536 || denominator > 65536) {
    x /= 2;
    y /= 2;
    denominator /= 2;
  }
  info.xStyleStep = static_cast<LONG>(x);
  info.yStyleStep = static_cast<LONG>(y);
  info.denStyleStep = static_cast<LONG>(denominator);
}

// A printable extent in micrometres (negative), scaled as the job's DEVMODE asks.
ULONG SizeInMicrometres(LONG pixels, LONG dpi, LONG scale) {
  if (dpi <= 0) return 0;
  // 4,800 pixels at 600 dpi give 50,800 quarter-scaled units, then -203,200 micrometres at scale
  // 100 and -101,600 at 200. The product is taken in 64 bits, and scale must not be zero.
  LONGLONG size = -(LONGLONG{pixels} * kMicrometresPerQuarterInch / dpi) * 400 / scale;
  return static_cast<ULONG>(static_cast<LONG>(size));
}

const DEVHTINFO* HalftoneInfoOf(PclPdev* device, CompleteDevmode* settings) {
  return static_cast<const DEVHTINFO*>(pdlGetDevHTInfo(device->pdev.pInstance, settings));
}

// Clearing the record first leaves the face name terminated, since at most LF_FACESIZE - 1
// characters are copied. A null face leaves the name empty, so only pitch, family and charset
// describe the font.
void FillFont(LOGFONTW& font, LONG height, BYTE charset, BYTE pitchAndFamily, const WCHAR* face) {
  memset(&font, 0, sizeof font);
  font.lfHeight = height;
  font.lfWeight = kNormalWeight;
  font.lfCharSet = charset;
  font.lfPitchAndFamily = pitchAndFamily;
  for (int i = 0; face && face[i] && i < LF_FACESIZE - 1; ++i) font.lfFaceName[i] = face[i];
}

}  // namespace

// Builds the whole record locally and copies it out at the end. It also stores the halftone
// pattern size in the device, which CreateBandBitmap reads to plan its bands, so it has to run
// before a raster surface is enabled.
void pdlFillGdiInfo(PclPdev* device, ULONG size, ULONG* gdiInfo) {
  DriverInstance* instance = device->pdev.pInstance;
  CompleteDevmode* settings = device->pdev.pSettings;
  const PageGeometry& page = device->pdev.pageGeometry;
  bool classOne = instance->printerClass == 1;
  // A missing or negative scale counts as 100 percent, which also keeps zero out of the division
  // in SizeInMicrometres.
  LONG scale = settings->dm.dmScale > 0 ? settings->dm.dmScale : 100;

  GDIINFO info;
  memset(&info, 0, sizeof info);
  info.ulVersion = 0x400;
  info.ulTechnology = kRasterPrinterTechnology;
  info.ulHorzSize = SizeInMicrometres(page.printableWidth, device->resolutionX, scale);
  info.ulVertSize = SizeInMicrometres(page.printableHeight, device->resolutionY, scale);
  info.ulHorzRes = static_cast<ULONG>(page.printableWidth);
  info.ulVertRes = static_cast<ULONG>(page.printableHeight);
  info.cBitsPixel = classOne ? 1 : 24;
  info.cPlanes = 1;
  info.ulNumColors = device->rasterMode ? 2 : 8;
  info.flRaster = 0;
  info.ulLogPixelsX = static_cast<ULONG>(device->logicalPixelsX);
  info.ulLogPixelsY = static_cast<ULONG>(device->logicalPixelsY);
  info.flTextCaps = pdlUseHpglText(instance, settings) ? kTextCapsWithHpglText
                                                       : kTextCapsWithoutHpglText;
  FillAspect(info, device->resolutionX, device->resolutionY);
  FillStyleSteps(info, device->resolutionX, device->resolutionY);
  info.ptlPhysOffset = {page.leftMargin, page.topMargin};
  info.szlPhysSize = {page.physicalWidth, page.physicalHeight};

  // The colour description: the job's halftone information for a class-1 printer, else the
  // instance's default one.
  const DEVHTINFO* halftone = HalftoneInfoOf(device, settings);
  const DEVHTINFO* defaults = HalftoneInfoOf(device, instance->defaultSettings);
  info.ciDevice = classOne ? halftone->ColorInfo : defaults->ColorInfo;
  info.ulDevicePelsDPI = static_cast<ULONG>(device->logicalPixelsX);
  info.ulPrimaryOrder = kPrimaryOrderCba;
  info.ulHTPatternSize = kHalftonePatternSizeDefault;
  if (classOne) {
    info.ulHTPatternSize = halftone->HTPatternSize;
    // A job value above 15 gives way to the instance's default, and that to 5 if it is out of
    // range too.
    if (info.ulHTPatternSize > kLargestHalftonePatternSize)
      info.ulHTPatternSize = defaults->HTPatternSize <= kLargestHalftonePatternSize
                                 ? defaults->HTPatternSize
                                 : kHalftonePatternSizeDefault;
  }
  // Must agree with cBitsPixel above and with the bitmap format CreateBandBitmap picks, which rest
  // on the same class test.
  info.ulHTOutputFormat = classOne ? kHalftoneOutput1Bpp : kHalftoneOutput24Bpp;
  info.flHTFlags = kHalftoneFlags;
  device->halftonePatternSize = info.ulHTPatternSize;

  if (PclHalftoneRecord* record = device->halftone) {
    // The chosen pattern: its size, output format and flags; no pattern is realised yet.
    const BYTE chosen[] = {0, 2, 1, 255, 0};
    memcpy(record->header, chosen, sizeof chosen);
    // The same 255 that ResetHalftonePattern writes when it drops a pattern.
    record->patternState = 255;
    record->patternWords[0] = info.ulHTPatternSize;
    record->patternWords[1] = info.ulHTOutputFormat;
    record->patternWords[2] = info.flHTFlags;
    record->patternWords[3] = info.ulPrimaryOrder;
    record->patternWords[4] = info.ulDevicePelsDPI;
    record->patternWords[5] = info.cBitsPixel;
  }

  // A smaller buffer gets only the leading fields. In a larger one the bytes past 264 are left as
  // the caller had them.
  ULONG written = size < kGdiInfoBytesWritten ? size : kGdiInfoBytesWritten;
  memcpy(gdiInfo, &info, written);
}

// Fails only when no palette can be created, and then devInfo is left untouched because the copy
// comes last.
BOOL pdlFillDevInfo(PclPdev* device, ULONG size, DEVINFO* devInfo) {
  DriverInstance* instance = device->pdev.pInstance;
  CompleteDevmode* settings = device->pdev.pSettings;
  ULONG_PTR printerClass = instance->printerClass;
  bool classOne = printerClass == 1;
  bool raster = device->rasterMode;

  DEVINFO info;
  memset(&info, 0, sizeof info);
  if (printerClass == 2 || printerClass == 6)
    info.flGraphicsCaps = raster ? kCapsClass2Raster : kCapsClass2Vector;
  else
    info.flGraphicsCaps = raster ? kCapsRaster : kCapsVector;
  const void* emfWord = instance->getModelField
                            ? instance->getModelField(instance->descriptor, kModelFieldEmfCompliant)
                            : nullptr;
  bool emfCompliant = emfWord && *static_cast<const ULONG_PTR*>(emfWord);
  // Journalling stays possible only if the model is EMF compliant and the job has EMF enabled. A
  // model without the field, or an instance without getModelField, counts as not compliant.
  if (!emfCompliant || !pdlIsEmfEnabled(instance, settings))
    info.flGraphicsCaps |= GCAPS_DONTJOURNAL;
  constexpr int kJournalFields[] = {kModelFieldPrintTimeSwitch, kModelFieldMacroNumberList};
  for (int field : kJournalFields) {
    const void* word =
        instance->getModelField ? instance->getModelField(instance->descriptor, field) : nullptr;
    // Either field being nonzero rules journalling out, even where the EMF test above allowed it.
    if (word && *static_cast<const ULONG_PTR*>(word)) info.flGraphicsCaps |= GCAPS_DONTJOURNAL;
  }

  BYTE charset = 0;  // ANSI when the code page is not in the table
  CodePageToCharset(GetAnsiCodePage(), &charset);
  // Ten points in pixels, rounded to nearest: at 600 dpi (6000 + 36) / 72 = 83. The minus sign
  // asks for character height rather than cell height.
  LONG height = -((device->resolutionY * 10 + 36) / 72);
  FillFont(info.lfDefaultFont, height, charset, kFixedModernPitch, nullptr);
  FillFont(info.lfAnsiVarFont, height, charset, kVariableSwissPitch, u"Arial");
  FillFont(info.lfAnsiFixFont, height, charset, kFixedModernPitch, u"Courier");
  // Minus one defers the font count: the engine asks the driver for it later.
  info.cFonts = static_cast<ULONG>(-1);

  const BYTE* dither = static_cast<const BYTE*>(device->ditherRecord);
  bool indexed = classOne && raster;
  if (indexed && dither) {
    info.iDitherFormat = BMF_1BPP;
    // Both sides are rounded up to a multiple of 32, so 8 becomes 32 and 33 becomes 64. Byte 1
    // holds the width and byte 0 the height.
    info.cxDither = static_cast<USHORT>((dither[1] + 31) / 32 * 32);
    info.cyDither = static_cast<USHORT>((dither[0] + 31) / 32 * 32);
  } else {
    info.iDitherFormat = BMF_24BPP;
  }

  // A repeated call replaces the palette. Clearing the pointer keeps a failed creation below from
  // leaving a deleted handle in the device.
  if (device->palette) {
    EngDeletePalette(device->palette);
    device->palette = nullptr;
  }
  ULONG blackAndWhite[2] = {0x000000, 0xFFFFFF};
  device->palette = indexed ? EngCreatePalette(PAL_INDEXED, 2, blackAndWhite, 0, 0, 0)
                            : EngCreatePalette(PAL_RGB, 0, nullptr, 0, 0, 0);
  if (!device->palette) return FALSE;
  // The device keeps this handle too, and deletes it on the next call.
  info.hpalDefault = device->palette;

  memcpy(devInfo, &info, size < sizeof info ? size : sizeof info);
  return TRUE;
}
