// Bitmap soft fonts: glyphs rendered by the engine at the device resolution, downloaded as PCL
// resolution-specified bitmap fonts (header format 20, character format 4).
#include <cstring>

#include "pcl/pcl-private.h"
#include "pcl/soft-font-private.h"
#include "pcl/truetype-private.h"

namespace {

constexpr LONG kBitmapHeaderSize = 68;
constexpr BYTE kBitmapHeaderFormat = 20;
constexpr BYTE kBitmapFontType = 2;     // codes 0-255 all printable
constexpr ULONG kBitmapLastCode = 255;  // the sub-fonts' codes run up to 255

constexpr BYTE kCharacterFormat = 4;
constexpr BYTE kCharacterDescriptorSize = 14;
constexpr BYTE kClassUncompressed = 1;
constexpr BYTE kClassCompressed = 2;
constexpr ULONG kFirstBlockHead = 16;   // format, continuation and the 14-byte descriptor
constexpr ULONG kContinuationHead = 2;  // format and continuation
constexpr ULONG kBlockData = 16384;     // image bytes at most in one block

void PutWord(BYTE* at, LONG value) {
  at[0] = BYTE(ULONG(value) >> 8);
  at[1] = BYTE(value);
}

BOOL FixedPitch(const IFIMETRICS* metrics) { return metrics->jWinPitchAndFamily & 1; }

// The printer's current heights are unknown once a font was defined.
void ForgetCurrentHeights(PclPdev* device) {
  device->text.pclHeight = 0;
  device->text.hpglHeight = 0;
}

// The 68 bytes of the bitmap header of a record's sub-fonts.
void FillBitmapHeader(PclPdev* device, XFORMOBJ* transform, const IFIMETRICS* metrics,
                      const SoftFontRecord* record, BYTE* header) {
  LONG boxHeight =
      ScaledFontLength(transform, metrics->rclFontBox.top - metrics->rclFontBox.bottom);
  const SymbolSetEntry* symbolSets = device->fonts.defaultSymbolSets;
  const GlyphSetResource* defaultSet = device->fonts.defaultGlyphSet;
  PutWord(header + 0, kBitmapHeaderSize);
  header[2] = kBitmapHeaderFormat;
  header[3] = kBitmapFontType;
  PutWord(header + 6, ScaledFontLength(transform, metrics->fwdWinAscender));
  PutWord(header + 8, ScaledFontLength(transform, metrics->fwdMaxCharInc));
  PutWord(header + 10, boxHeight);
  header[13] = FixedPitch(metrics) ? 0 : 1;
  if (symbolSets && defaultSet && defaultSet->symbolSetCount)
    PutWord(header + 14, symbolSets[0].value);
  PutWord(header + 16, ScaledFontLength(transform, metrics->fwdAveCharWidth) * 4);
  PutWord(header + 18, boxHeight);
  PutWord(header + 20,
          metrics->fwdXHeight ? ScaledFontLength(transform, metrics->fwdXHeight) : boxHeight);
  ULONG typeface = kFontIdTop - record->idBase;
  header[25] = BYTE(typeface);
  header[26] = BYTE(typeface >> 8);
  PutWord(header + 38, kBitmapLastCode);
  memcpy(header + 48, kSoftFontHeaderName, sizeof kSoftFontHeaderName);
  PutWord(header + 64, device->resolutionX);
  PutWord(header + 66, device->resolutionY);
}

// The advance the printer takes after the character, in quarter dots: the width the text
// output advances by, in 300-dpi units on a 200 or 400 dpi device that asks for them.
LONG DeltaX(PclPdev* device, XFORMOBJ* transform, const IFIMETRICS* metrics, LONG imageWidth) {
  LONG width = FixedPitch(metrics) ? ScaledFontLength(transform, metrics->fwdAveCharWidth)
                                   : imageWidth;
  LONG resolution = device->resolutionX;
  if ((device->featureFlags & kFeature300DpiAdvances) && (resolution == 200 || resolution == 400))
    width = width * 300 / resolution;
  return width * 4;
}

// The glyph's image, offered to the model's bold hook for a simulated bold font. `*allocated`
// is a replacement image the download frees afterwards.
GLYPHBITS* BoldImage(PclPdev* device, FONTOBJ* fontObject, GLYPHBITS* image, SoftFontRecord* record,
                     GLYPHBITS** allocated) {
  *allocated = nullptr;
  DriverInstance* instance = device->pdev.pInstance;
  if (!(fontObject->flFontType & FO_SIM_BOLD) || !instance || !instance->callModelHook)
    return image;
  BoldGlyphHookBlock block = {fontObject, image, &record->engineGlyphBuffer, nullptr};
  if (instance->callModelHook(instance, device, device->pdev.pSettings, kModelHookBoldGlyph, &block,
                              0) != 1 ||
      !block.replacement)
    return image;
  if (block.replacement != image && block.replacement != record->engineGlyphBuffer)
    *allocated = block.replacement;
  return block.replacement;
}

// The character's data as blocks of "\e(s#W": the descriptor with the first block, the format
// and a continuation mark with the others.
void SendCharacterBlocks(PclPdev* device, const GLYPHBITS* image, BYTE characterClass, LONG deltaX,
                         const BYTE* data, ULONG size) {
  BYTE descriptor[kFirstBlockHead] = {kCharacterFormat, 0, kCharacterDescriptorSize,
                                      characterClass};
  PutWord(descriptor + 6, image->ptlOrigin.x);
  PutWord(descriptor + 8, -image->ptlOrigin.y);
  PutWord(descriptor + 10, image->sizlBitmap.cx);
  PutWord(descriptor + 12, image->sizlBitmap.cy);
  PutWord(descriptor + 14, deltaX);
  static constexpr BYTE kContinuation[kContinuationHead] = {kCharacterFormat, 1};
  ULONG sent = 0;
  do {
    ULONG part = size - sent < kBlockData ? size - sent : kBlockData;
    bool first = sent == 0;
    ULONG head = first ? kFirstBlockHead : kContinuationHead;
    pdlWriteFormat(device, LANG_PCL, "\x1b(s%dW", LONG(part + head));
    pdlWriteBytes(device, LANG_PCL, first ? descriptor : kContinuation, head);
    pdlWriteBytes(device, LANG_PCL, data + sent, part);
    sent += part;
  } while (sent < size);
}

}  // namespace

BOOL DownloadBitmapHeader(PclPdev* device, FONTOBJ* fontObject, XFORMOBJ* transform,
                          const IFIMETRICS* metrics, SoftFontRecord* record, ULONG glyph) {
  ULONG subFont = SubFontOf(record, glyph);
  if (SubFontDownloaded(record, subFont)) return TRUE;
  if (!metrics) return FALSE;
  BYTE header[kBitmapHeaderSize] = {};
  FillBitmapHeader(device, transform, metrics, record, header);
  if (ReserveFontMemory(device, record, kBitmapHeaderSize, nullptr) < 0) return FALSE;
  AnnounceSoftFontId(device, record, glyph, TRUE);
  pdlWriteFormat(device, LANG_PCL, "\x1b)s%dW", kBitmapHeaderSize);
  pdlWriteBytes(device, LANG_PCL, header, kBitmapHeaderSize);
  MarkSubFontDownloaded(record, subFont);
  SelectSoftFontPcl(device, record, glyph, TRUE);
  return TRUE;
}

BOOL DownloadBitmapGlyph(PclPdev* device, FONTOBJ* fontObject, XFORMOBJ* transform, HGLYPH handle,
                         ULONG glyph, SoftFontRecord* record) {
  GLYPHDATA* data = nullptr;
  if (FONTOBJ_cGetGlyphs(fontObject, FO_GLYPHBITS, 1, &handle, reinterpret_cast<PVOID*>(&data)) !=
          1 ||
      !data || !data->gdf.pgb)
    return FALSE;
  return DownloadBitmapImage(device, fontObject, transform, data->gdf.pgb, glyph, record);
}

BOOL DownloadBitmapImage(PclPdev* device, FONTOBJ* fontObject, XFORMOBJ* transform,
                         GLYPHBITS* image, ULONG glyph, SoftFontRecord* record) {
  const IFIMETRICS* metrics = record->metrics;
  if (!metrics || image->sizlBitmap.cx <= 0 || image->sizlBitmap.cy <= 0) return FALSE;
  if (!DownloadBitmapHeader(device, fontObject, transform, metrics, record, glyph)) return FALSE;
  ForgetCurrentHeights(device);

  GLYPHBITS* allocated;
  image = BoldImage(device, fontObject, image, record, &allocated);
  LONG width = image->sizlBitmap.cx, height = image->sizlBitmap.cy;
  LONG rowBytes = (width + 7) / 8;
  ULONG plain = width > 0 && height > 0 ? ULONG(rowBytes) * ULONG(height) : 0;
  BOOL sent = FALSE;
  BYTE* compressed = nullptr;
  bool compress = pdlCompressBitmapFonts(device->pdev.pInstance, device->pdev.pSettings) == 1;
  if (compress && plain) compressed = static_cast<BYTE*>(pdlAlloc(plain));
  if (plain && (!compress || compressed)) {
    const BYTE* bits = image->aj;
    ULONG size = plain;
    BYTE characterClass = kClassUncompressed;
    GlyphBitmap bitmap = {0, width, height, rowBytes, 1, 1, image->aj};
    LONG packed = compressed ? pdlCompressGlyphBitmap(&bitmap, compressed, LONG(plain)) : 0;
    if (packed > 0) {
      bits = compressed;
      size = ULONG(packed);
      characterClass = kClassCompressed;
    }
    // The printer is charged for the plain image and a descriptor per started block.
    LONG charge = LONG(plain + kFirstBlockHead * ((plain + kBlockData - 1) / kBlockData));
    BOOL reset = FALSE;
    if (ReserveFontMemory(device, record, charge, &reset) >= 0 &&
        (!reset || DownloadBitmapHeader(device, fontObject, transform, metrics, record, glyph))) {
      ForgetCurrentHeights(device);
      SelectSoftFontPcl(device, record, glyph, TRUE);
      pdlWriteFormat(device, LANG_PCL, "\x1b*c%dE", LONG(SoftFontCharCode(device, record, glyph)));
      SendCharacterBlocks(device, image, characterClass, DeltaX(device, transform, metrics, width),
                          bits, size);
      sent = TRUE;
    }
  }
  pdlFree(compressed);
  if (allocated) EngFreeMem(allocated);
  return sent;
}
