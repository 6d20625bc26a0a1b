// Text output: the glyphs of a text call as printer text in a device font or in a font the
// driver downloads (PCL text at the cursor or HP-GL/2 labels), as glyph images in vector mode,
// or handed back to the engine in raster mode. Characters are gathered into runs (text-run.cpp),
// so that one cursor move serves many of them.
#include <cmath>
#include <cstring>

#include "pcl/drawing-private.h"
#include "pcl/font-private.h"
#include "pcl/pcl-private.h"
#include "pcl/raster-private.h"
#include "pcl/soft-font-private.h"
#include "pcl/text-private.h"
#include "pcl/truetype-private.h"
#include "pcl/vector-private.h"

namespace {

// A model that sets this keeps two-byte fonts out of HP-GL/2 labels.
constexpr ULONG_PTR kFeatureNoTwoByteLabels = 0x200000;

// The logical operation of glyph images: source transparent over the pattern.
constexpr BYTE kGlyphImageMergeCode = 0xB8;

// The outline of a simulated bold glyph is edged with this share of the em.
constexpr FLOATL kBoldEdgeShare = 0.02f;
constexpr FLOATL kBoldEdgeMiterLimit = 5.0f;

// The Windows character set of symbol fonts.
constexpr BYTE kSymbolCharSet = 2;

// Unicode's private area where symbol fonts keep their byte codes.
constexpr WCHAR kSymbolAreaFirst = 0xF000;
constexpr WCHAR kSymbolAreaLast = 0xF0FF;

bool Contains(const RECTL& outer, const RECTL& inner) {
  return inner.left >= outer.left && inner.right <= outer.right && inner.top >= outer.top &&
         inner.bottom <= outer.bottom;
}

RECTL RectOnPage(const PclPdev* device, const RECTL& rect, BOOL bandOffset) {
  RECTL moved = rect;
  if (device->pageOffset.active) {
    moved.left += device->pageOffset.x;
    moved.right += device->pageOffset.x;
    moved.top += device->pageOffset.y;
    moved.bottom += device->pageOffset.y;
  }
  if (bandOffset && device->rasterMode) {
    moved.top += device->bandTop;
    moved.bottom += device->bandTop;
  }
  return moved;
}

// The device font of a font object: its entry, record, metrics, glyph set and simulation.
BOOL LoadTextDeviceFont(PclPdev* device, FONTOBJ* fontObject, TextDeviceFont* out) {
  const DeviceFontEntry* entry = DeviceFontOfFace(device, fontObject->iFace);
  if (!entry || !entry->font) return FALSE;
  *out = {};
  out->entry = entry;
  out->font = entry->font;
  out->metrics = DeviceFontMetrics(entry);
  out->glyphSet = entry->glyphSet;
  out->simulated = DeviceFontSimulation(entry, fontObject->flFontType, &out->simulation);
  return TRUE;
}

// The string's brush as text output keeps it: its colour (a band's white index as white) and
// its realisation; no brush is black.
BRUSHOBJ CopyTextBrush(PclPdev* device, BRUSHOBJ* brush) {
  BRUSHOBJ copy{0, nullptr, 0};
  if (!brush) return copy;
  copy = *brush;
  if (copy.iSolidColor == kNotSolidColour && !copy.pvRbrush)
    copy.pvRbrush = BRUSHOBJ_pvGetRbrush(brush);
  if (device->rasterMode && copy.iSolidColor == 1) copy.iSolidColor = 0xFFFFFF;
  return copy;
}

// The print direction PCL can print the string in: 0, 90, 180 or 270; -1 when none serves.
LONG PclDirection(PclPdev* device, ULONG kind, const TextTransform& t, BOOL hpglAllowed,
                  const IFIMETRICS* metrics, BOOL deviceFont, BOOL outline) {
  if (kind == GX_IDENTITY || kind == GX_OFFSET) return 0;
  BOOL square = TRUE;
  if (hpglAllowed && (t.eM11 != t.eM22 || t.eM12 != t.eM21)) {
    LONG em = metrics ? metrics->fwdUnitsPerEm : 0;
    POINTL v = TransformVector(t, double(device->resolutionY) * em / 300,
                               double(device->resolutionX) * em / 300);
    square = (v.x < 0 ? -v.x : v.x) == (v.y < 0 ? -v.y : v.y) || (!deviceFont && !outline);
  }
  if (t.eM12 == 0 && t.eM21 == 0) {
    if (kind == GX_SCALE && t.eM11 != t.eM22) return -1;
    if (!square) return -1;
    if (t.eM11 > 0 && t.eM22 > 0) return 0;
    if (t.eM11 < 0 && t.eM22 < 0) return 180;
    return -1;
  }
  if (t.eM11 == 0 && t.eM22 == 0 && square) {
    if (t.eM12 < 0 && t.eM21 > 0) return 90;
    if (t.eM12 > 0 && t.eM21 < 0) return 270;
  }
  return -1;
}

// The byte a symbol font prints for `u`: the character through the string's code page; a
// string without one prints the character's low byte when it asks not to substitute device
// fonts, else the character through the ANSI code page. A character no conversion gives one
// byte for prints its low byte.
BYTE SymbolFontCode(WCHAR u, STROBJ* string) {
  if (u >= kSymbolAreaFirst && u <= kSymbolAreaLast) return BYTE(u);
  DWORD codePage = STROBJ_dwGetCodePage(string);
  char byte = 0;
  if (codePage) {
    INT converted = EngWideCharToMultiByte(codePage, &u, sizeof u, &byte, 1);
    return converted == 1 ? BYTE(byte) : BYTE(u);
  }
  if (string->flAccel & SO_DO_NOT_SUBSTITUTE_DEVICE_FONT) return BYTE(u);
  ULONG converted = 0;
  EngUnicodeToMultiByteN(&byte, 1, &converted, &u, sizeof u);
  return converted ? BYTE(byte) : BYTE(u);
}

// The code and width index of glyph `h` through the font's glyph set; the symbol set the code
// belongs to is selected.
ULONG GlyphSetGlyphCode(PclPdev* device, const TextDeviceFont* font, HGLYPH h, ULONG* widthIndex) {
  BOOL hpgl = IsLabelMode(device->text.mode);
  if (!font->glyphSet) return h < 256 ? h : 0;
  const SymbolSetEntry* symbolSet = nullptr;
  ULONG code = GlyphSetCode(device, font->glyphSet, h, hpgl, &symbolSet);
  if (!code) {
    *widthIndex = 0;
    code = GlyphSetCode(device, font->glyphSet, 0, hpgl, &symbolSet);
    if (!code) code = ' ';
  }
  SelectSymbolSet(device, symbolSet, hpgl);
  return code;
}

// One glyph of a device font as a character of the run.
BOOL DeviceGlyph(PclPdev* device, const TextDeviceFont* font, HGLYPH h, WCHAR u, POINTL position,
                 const TextTransform* advance, STROBJ* string) {
  PclTextState& text = device->text;
  const DeviceFontResource* record = font->font;
  const IFIMETRICS* metrics = font->metrics;
  bool installed = font->entry->flags & kDeviceFontInstalled;
  bool useDefaultSet = record->symbolSetMaskHigh & kSymbolSetMaskUseDefault;
  bool symbolFont = metrics && metrics->jWinCharSet == kSymbolCharSet;
  ULONG code;
  ULONG widthIndex = h;
  if (!installed && !useDefaultSet && !symbolFont) {
    code = GlyphSetGlyphCode(device, font, h, &widthIndex);
  } else if (symbolFont) {
    code = SymbolFontCode(u, string);
    device->fonts.selectedSymbolSet[0] = kUnknownSymbolSet;
    device->fonts.selectedSymbolSet[1] = kUnknownSymbolSet;
  } else if (record->flags & kDeviceFontOwnCodes) {
    code = h;
    if (h >= 256) {
      code = record->defaultCode;
      widthIndex = record->defaultCode;
    } else if (code == ' ') {
      code = record->breakCode;
    } else if (code == record->breakCode) {
      code = ' ';
    }
    SelectSymbolSet(device, device->fonts.defaultSymbolSets, IsLabelMode(text.mode));
  } else {
    // Installed soft fonts and fonts on the default glyph set: the character's code in the
    // default glyph set's symbol sets, or in the set defined for its high byte.
    code = DeviceFontCharCode(device, record, u, h, IsLabelMode(text.mode));
  }
  ULONG count = DeviceFontWidthCount(font->entry);
  if (count && widthIndex >= count) widthIndex = 0;
  LONG width;
  if (record->flags & kDeviceFontTwoByte) {
    const FONTDIFF* simulation = SimulationOf(font);
    LONG average = simulation ? simulation->fwdAveCharWidth
                   : metrics  ? metrics->fwdAveCharWidth
                              : 0;
    if (record->widthTable && code < 256) {
      width = DeviceFontWidthEntry(font->entry, code);
      if (simulation && metrics) width += simulation->fwdAveCharWidth - metrics->fwdAveCharWidth;
    } else {
      width = code >= 256 ? 2 * average : average;
    }
  } else {
    width = DeviceFontWidthEntry(font->entry, widthIndex);
  }
  return AddTextChar(device, code, position, advance, width, record->widthUnits,
                     !(record->flags & kDeviceFontFixedPitch), 0, metrics);
}

// One batch of the string's glyphs in a device font.
BOOL OutputGlyphBatch(PclPdev* device, ULONG count, const GLYPHPOS* glyphs, STROBJ* string,
                      const TextContext* context, const WCHAR* unicode,
                      const TextDeviceFont* font) {
  PclTextState& text = device->text;
  DWORD flags = font->font->flags;
  BOOL defaultPlacement = (string->flAccel & SO_FLAG_DEFAULT_PLACEMENT) && !context->ownPositions;
  const TextTransform* advance = (flags & kDeviceFontBitmap) ? nullptr : &text.transform;
  BOOL proportional = !(flags & (kDeviceFontBitmap | kDeviceFontFixedPitch));
  POINTL position = glyphs[0].ptl;
  for (ULONG i = 0; i < count; ++i) {
    if (i > 0 && (proportional || !defaultPlacement)) position = glyphs[i].ptl;
    WCHAR character = unicode ? unicode[i] : 0;
    BOOL added = DeviceGlyph(device, font, glyphs[i].hg, character, position, advance, string);
    // The next character follows this one; after one the clip dropped, it stands where the
    // engine put it.
    position = added ? text.run.next : (i + 1 < count ? glyphs[i + 1].ptl : position);
  }
  return TRUE;
}

// A glyph's position in a batch: its own, or with a fixed increment stepped from the first.
POINTL GlyphPosition(STROBJ* string, const GLYPHPOS* glyphs, ULONG index) {
  if (!string->ulCharInc) return glyphs[index].ptl;
  LONG step = LONG(string->ulCharInc * index);
  if (string->flAccel & SO_REVERSED) step = -step;
  POINTL position = glyphs[0].ptl;
  if (string->flAccel & SO_VERTICAL)
    position.y += step;
  else
    position.x += step;
  return position;
}

// A simulated bold glyph as its outline, filled and edged; FALSE when the engine has no
// outline for it (the image serves then).
BOOL DrawBoldOutline(PclPdev* device, FONTOBJ* fontObject, HGLYPH glyph, POINTL position,
                     CLIPOBJ* clip, BRUSHOBJ* brush, MIX mix, BOOL* drawn) {
  const IFIMETRICS* metrics = FONTOBJ_pifi(fontObject);
  GLYPHDATA* data = nullptr;
  if (!metrics ||
      FONTOBJ_cGetGlyphs(fontObject, FO_PATHOBJ, 1, &glyph, reinterpret_cast<PVOID*>(&data)) != 1 ||
      !data || !data->gdf.ppo)
    return FALSE;
  PATHOBJ* path = data->gdf.ppo;
  *drawn = TRUE;
  if (!path->cCurves) return TRUE;
  LINEATTRS edge{};
  edge.fl = LA_GEOMETRIC;
  edge.iJoin = JOIN_MITER;
  edge.iEndCap = ENDCAP_SQUARE;
  edge.eMiterLimit = kBoldEdgeMiterLimit;
  edge.elWidth.e = kBoldEdgeShare * metrics->fwdUnitsPerEm;
  POINTL offset = TextOnPage(device, position);
  *drawn = pdlFillOutline(device, path, clip, FONTOBJ_pxoGetXform(fontObject), brush, &edge, 0, mix,
                          &offset);
  return TRUE;
}

// A glyph as its 1-bit image at `position`, in the brush's colour.
BOOL DrawGlyphImage(PclPdev* device, FONTOBJ* fontObject, HGLYPH glyph, POINTL position,
                    CLIPOBJ* clip, BRUSHOBJ* brush) {
  GLYPHDATA* data = nullptr;
  ULONG got =
      FONTOBJ_cGetGlyphs(fontObject, FO_GLYPHBITS, 1, &glyph, reinterpret_cast<PVOID*>(&data));
  if (got != 1 || !data || !data->gdf.pgb) return FALSE;
  const GLYPHBITS* bits = data->gdf.pgb;
  LONG width = bits->sizlBitmap.cx, height = bits->sizlBitmap.cy;
  if (width <= 0 || height <= 0 || (width == 1 && height == 1)) return TRUE;
  PclPrinterState& printer = device->printerState;
  if (printer.sourceTransparency != 1) {
    pdlWriteString(device, LANG_PCL, "\x1b*v1N");
    printer.sourceTransparency = 1;
  }
  if (pdlDrawOverrideApplies(device))
    pdlSetTextMix(device, device->drawOverride.mixWord);
  else
    pdlSetMergeControl(device, kGlyphImageMergeCode);
  ULONG rowBytes = ULONG(width + 7) / 8;
  BitmapView view = {bits->aj, LONG(rowBytes), width, height, rowBytes};
  POINTL at = TextOnPage(device, {position.x + bits->ptlOrigin.x, position.y + bits->ptlOrigin.y});
  RECTL target = {at.x, at.y, at.x + width, at.y + height};
  ULONG colour = brush->iSolidColor == kNotSolidColour ? 0 : brush->iSolidColor;
  CLIPOBJ* cut = clip && clip->iDComplexity != DC_TRIVIAL ? clip : nullptr;
  LONG printed = pdlPrintClippedBitmap(device, view, cut, &target, colour, 0, TRUE);
  device->documentFlags &= ~kTextClearedFlags;
  return printed != 0;
}

// The string's glyphs drawn one by one: simulated bold ones as outlines, the others as images.
BOOL DrawGlyphs(PclPdev* device, STROBJ* string, FONTOBJ* fontObject, CLIPOBJ* clip,
                BRUSHOBJ* brush, MIX mix) {
  bool bold = fontObject->flFontType & FO_SIM_BOLD;
  return ForEachGlyphBatch(string, [&](ULONG count, GLYPHPOS* glyphs, ULONG) {
    for (ULONG i = 0; i < count; ++i) {
      POINTL position = GlyphPosition(string, glyphs, i);
      BOOL drawn = FALSE;
      if (bold &&
          DrawBoldOutline(device, fontObject, glyphs[i].hg, position, clip, brush, mix, &drawn)) {
        if (!drawn) return FALSE;
        continue;
      }
      if (!DrawGlyphImage(device, fontObject, glyphs[i].hg, position, clip, brush)) return FALSE;
    }
    return TRUE;
  });
}

// The code of a downloaded glyph with its sub-font selected in the language of the run. An
// unbound font's 16-bit code reaches the printer through the symbol set the core defines for its
// high byte, which maps each byte to the code itself: the code numbers the font's glyphs and is
// no character, so the printer's own symbol sets, which map bytes to characters (some of them
// look-alikes, as Macintosh 0xC6 for U+0394), would reach another code or none.
ULONG SelectDownloadedChar(PclPdev* device, const SoftFontRecord* record, ULONG glyph) {
  BOOL hpgl = IsLabelMode(device->text.mode);
  ULONG code = SoftFontCharCode(device, record, glyph);
  if (record->unbound) code = SelectUnicodeSymbolSet(device, WCHAR(code), hpgl);
  if (hpgl)
    SelectSoftFontHpgl(device, record, glyph);
  else
    SelectSoftFontPcl(device, record, glyph, TRUE);
  return code;
}

// One glyph of a font the driver downloads: a character of the run when the printer has it,
// else (a space aside) its image. `*added` tells whether it joined the run.
BOOL DownloadedGlyph(PclPdev* device, const SoftFontRecord* record, FONTOBJ* fontObject,
                     HGLYPH handle, WCHAR character, POINTL position, POINTL imagePosition,
                     CLIPOBJ* clip, BOOL* added) {
  PclTextState& text = device->text;
  *added = FALSE;
  if (handle == HGLYPH(0xFFFFFFFF)) return FALSE;
  ULONG glyph = handle;
  const IFIMETRICS* metrics = record ? record->metrics : nullptr;
  if (record && GlyphDownloaded(record, glyph)) {
    if (record->flags & kSoftFontBitmapOnly) {
      // A bitmap font's characters advance by their image, or the font's fixed pitch.
      const GLYPHBITS* image = nullptr;
      LONG width;
      if (IsFixedPitchFont(metrics)) {
        width = ScaledFontLength(FONTOBJ_pxoGetXform(fontObject), metrics->fwdAveCharWidth);
      } else {
        GLYPHDATA* data = nullptr;
        if (FONTOBJ_cGetGlyphs(fontObject, FO_GLYPHBITS, 1, &handle,
                               reinterpret_cast<PVOID*>(&data)) != 1 ||
            !data || !data->gdf.pgb)
          return FALSE;
        image = data->gdf.pgb;
        width = image->sizlBitmap.cx;
      }
      ULONG clipClass = ClassifyTextChar(device, position, nullptr, width, metrics, image);
      // The printer clips what is partly inside; labels are how it clips.
      if (clipClass == kClipInside && IsLabelMode(text.mode)) {
        FlushTextRun(device, TRUE);
        text.mode = USHORT((text.mode & ~kTextModeLabel) | kTextModePcl);
      } else if (clipClass == kClipPartly && !IsLabelMode(text.mode)) {
        FlushTextRun(device, TRUE);
        text.mode = USHORT((text.mode & ~kTextModePcl) | kTextModeLabel);
      }
      ULONG code = SelectDownloadedChar(device, record, glyph);
      if (clipClass != kClipOutside)
        *added = AddTextChar(device, code, position, nullptr, width, 0, FALSE, clipClass, metrics);
      if (text.printDirection != 0) FlushTextRun(device, TRUE);
    } else {
      LONG width = RunGlyphAdvance(record, glyph, character);
      ULONG code = SelectDownloadedChar(device, record, glyph);
      if (width) {
        *added = AddTextChar(device, code, position, &text.transform, width,
                             kPointHundredthsPerInch, !IsFixedPitchFont(metrics), 0, metrics);
      } else {
        *added = AddTextChar(device, code, position, nullptr, 0, 0, FALSE, 0, metrics);
        FlushTextRun(device, TRUE);
      }
    }
  } else {
    FlushTextRun(device, TRUE);
    bool space = record && ((record->spaceGlyph && glyph == record->spaceGlyph) ||
                            (record->wideSpaceGlyph && glyph == record->wideSpaceGlyph));
    if (!space && !DrawGlyphImage(device, fontObject, handle, imagePosition, clip, &text.brush))
      return FALSE;
  }
  device->cursor.position = {-1, -1};
  return TRUE;
}

// One batch of the string's glyphs in a font the driver downloads.
BOOL OutputDownloadedBatch(PclPdev* device, ULONG count, const GLYPHPOS* glyphs,
                           FONTOBJ* fontObject, const TextContext* context, const WCHAR* unicode,
                           CLIPOBJ* clip) {
  PclTextState& text = device->text;
  STROBJ* string = context->string;
  SoftFontRecord* record =
      context->glyphImages ? nullptr : FindSoftFontRecord(device, fontObject, context->outline);
  if (record) StampSoftFont(device, record);
  FLONG accel = string->flAccel;
  BOOL defaultPlacement = (accel & SO_FLAG_DEFAULT_PLACEMENT) && !context->ownPositions &&
                          (context->outline || (accel & SO_CHAR_INC_EQUAL_BM_BASE));
  BOOL proportional = !IsFixedPitchFont(FONTOBJ_pifi(fontObject));
  POINTL position = glyphs[0].ptl;
  for (ULONG i = 0; i < count; ++i) {
    if (i > 0 && (proportional || !defaultPlacement)) position = glyphs[i].ptl;
    BOOL added = FALSE;
    if (!DownloadedGlyph(device, record, fontObject, glyphs[i].hg,
                         unicode ? unicode[i] : kNoRunCharacter, position,
                         GlyphPosition(string, glyphs, i), clip, &added))
      return FALSE;
    if (!defaultPlacement) continue;
    if (added)
      position = text.run.next;
    else if (string->ulCharInc)
      position = GlyphPosition(string, glyphs, i + 1);
    else if (i + 1 < count)
      position = glyphs[i + 1].ptl;
  }
  return TRUE;
}

// Whether a string in a font the driver downloads goes out as printer text: the font has a
// realisation, TrueType is not to be printed as graphics, and a simulated bold font only where
// the system's engine can render it.
BOOL DownloadsFont(PclPdev* device, FONTOBJ* fontObject) {
  DriverInstance* instance = device->pdev.pInstance;
  CompleteDevmode* settings = device->pdev.pSettings;
  bool boldUnserved = (fontObject->flFontType & FO_SIM_BOLD) && instance &&
                      instance->osLevel <= kOsLevelWindows2000;
  return fontObject->iUniq && settings->dm.dmTTOption != DMTT_BITMAP && !boldUnserved;
}

}  // namespace

void EndText(PclPdev* device, TextContext* context) {
  PclTextState& text = device->text;
  FlushTextRun(device, TRUE);
  // The scalable-font default comes back only where a bitmap font was selected; the printer
  // then no longer has that font, so the next string selects it again.
  if (!context->outline && text.hpglBitmapFont) {
    pdlWriteString(device, LANG_HPGL2, "SB;");
    text.hpglBitmapFont = FALSE;
    text.hpglFont = 0;
  }
  if (context->characterSize) {
    pdlWriteString(device, LANG_HPGL2, "SI;");
    context->characterSize = FALSE;
  }
  if (!IsLabelMode(text.mode)) pdlSetPrintDirection(device, 0);
  device->cursor.position = {-1, -1};
}

void BeginText(PclPdev* device, FONTOBJ* fontObject, STROBJ* string, TextContext* context,
               CLIPOBJ* clip, const TextDeviceFont* deviceFont, const IFIMETRICS* metrics,
               XFORMOBJ* transform) {
  PclTextState& text = device->text;
  DriverInstance* instance = device->pdev.pInstance;
  CompleteDevmode* settings = device->pdev.pSettings;
  FLONG type = fontObject->flFontType;
  BOOL simulated = type & (FO_SIM_BOLD | FO_SIM_ITALIC);
  BOOL hpglAllowed = pdlUseHpglText(instance, settings) != 0;
  if (deviceFont) {
    if ((deviceFont->font->flags & kDeviceFontTwoByte) &&
        ((device->featureFlags & kFeatureNoTwoByteLabels) || simulated))
      hpglAllowed = FALSE;
  } else {
    context->outline = settings->dm.dmTTOption == DMTT_DOWNLOAD_OUTLINE &&
                       (type & FO_TYPE_TRUETYPE) && !simulated;
  }
  const RECTL& box = string->rclBkGround;
  BOOL mustClip = clip && (clip->iDComplexity == DC_COMPLEX ||
                           (clip->iDComplexity == DC_RECTANGLE && !Contains(clip->rclBounds, box)));
  text.clip = mustClip ? clip : nullptr;
  text.box = box;
  text.printDirection = 0;
  XFORML matrix = {1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f};
  ULONG kind = transform ? XFORMOBJ_iGetXform(transform, &matrix) : GX_IDENTITY;
  text.transform = {matrix.eM11, matrix.eM12, matrix.eM21, matrix.eM22, matrix.eDx, matrix.eDy};
  LONG direction = mustClip ? -1
                            : PclDirection(device, kind, text.transform, hpglAllowed, metrics,
                                           deviceFont != nullptr, context->outline);
  BOOL label = hpglAllowed && (direction < 0 || TextOutlineOverride(device));
  text.mode = label ? TEXT_LABEL : TEXT_PCL;
  if (!label) {
    text.printDirection = USHORT(direction < 0 ? 0 : direction);
    // Text PCL cannot turn goes at direction 0, each character where the engine put it.
    context->ownPositions = direction < 0;
  } else {
    const TextTransform& t = text.transform;
    LONG em = metrics ? metrics->fwdUnitsPerEm : 0;
    if (kind == GX_SCALE) {
      context->characterSize = t.eM11 != t.eM22;
    } else if (kind == GX_GENERAL && (t.eM11 != t.eM22 || t.eM12 != t.eM21)) {
      POINTL v = TransformVector(t, double(device->resolutionX / 300) * em,
                                 double(device->resolutionY / 300) * em);
      context->characterSize = v.x != v.y;
    }
  }
  SelectFont(device, context, !label, fontObject, deviceFont, metrics);
  text.run.count = 0;
}

BOOL pdlTextOut(SURFOBJ* surface, STROBJ* string, FONTOBJ* fontObject, CLIPOBJ* clip, RECTL* extra,
                RECTL* opaque, BRUSHOBJ* foreground, BRUSHOBJ* opaqueBrush, POINTL* origin,
                MIX mix) {
  PclPdev* device = pdlDeviceOfSurface(surface);
  if (!device) return FALSE;
  if (!string || !fontObject || !clip) {
    EngSetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  BOOL deviceFont = (fontObject->flFontType & FO_TYPE_DEVICE) != 0;
  TextDeviceFont font{};
  if (deviceFont && !LoadTextDeviceFont(device, fontObject, &font)) {
    EngSetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto* context = static_cast<TextContext*>(pdlAlloc(sizeof(TextContext)));
  if (!context) return FALSE;
  *context = {fontObject->iFace, deviceFont, FALSE, FALSE, FALSE, FALSE, string};
  DriverInstance* instance = device->pdev.pInstance;
  CompleteDevmode* settings = device->pdev.pSettings;
  PclTextState& text = device->text;
  text.brush = CopyTextBrush(device, foreground);
  BRUSHOBJ opaqueCopy = CopyTextBrush(device, opaqueBrush);
  // Text of any colour may be asked to print black.
  BOOL madeBlack = FALSE;
  if (text.brush.iSolidColor != kNotSolidColour && text.brush.iSolidColor != 0 &&
      pdlTextToBlack(instance, settings,
                     255 - LONG(pdlColorToDarkness(device, text.brush.iSolidColor)))) {
    text.brush = {0, nullptr, 0};
    madeBlack = TRUE;
  }
  BOOL printerText = deviceFont || DownloadsFont(device, fontObject);
  // The opaque box and the extra rectangles are clipped as the string is, in vector mode.
  CLIPOBJ* fillClip = !device->rasterMode && clip->iDComplexity != DC_TRIVIAL ? clip : nullptr;
  if (opaque && opaqueBrush && (!device->rasterMode || printerText)) {
    RECTL box = RectOnPage(device, *opaque, TRUE);
    pdlFillRectangle(device, &box, &opaqueCopy, fillClip, 0);
  }
  BOOL drawn = TRUE;
  if (printerText) {
    BeginText(device, fontObject, string, context, clip, deviceFont ? &font : nullptr,
              deviceFont ? font.metrics : FONTOBJ_pifi(fontObject),
              FONTOBJ_pxoGetXform(fontObject));
    drawn = ForEachGlyphBatch(string, [&](ULONG count, GLYPHPOS* glyphs, ULONG first) {
      const WCHAR* unicode = string->pwszOrg ? string->pwszOrg + first : nullptr;
      if (!deviceFont)
        return OutputDownloadedBatch(device, count, glyphs, fontObject, context, unicode, clip);
      return OutputGlyphBatch(device, count, glyphs, string, context, unicode, &font);
    });
    // Also after a failure: the label settings of the string do not outlive it.
    EndText(device, context);
  } else if (device->rasterMode) {
    pdlFree(context);
    // The engine draws the string into the band, black when all text prints black.
    BRUSHOBJ black = {0, nullptr, 0};
    return EngTextOut(surface, string, fontObject, clip, extra, opaque,
                      madeBlack ? &black : foreground, opaqueBrush, origin, mix);
  } else {
    drawn = DrawGlyphs(device, string, fontObject, clip, &text.brush, mix);
  }
  // The rectangles are drawing operations of their own.
  device->hpgl.mergeControlDone = FALSE;
  if (drawn && extra) {
    for (const RECTL* rect = extra; rect->left || rect->top || rect->right || rect->bottom; ++rect)
      pdlFillRectangle(device, rect, &text.brush, fillClip, 0);
  }
  device->hpgl.mergeControlDone = FALSE;
  pdlFree(context);
  return drawn;
}

ULONG pdlGetGlyphMode(CorePdev* device, FONTOBJ* font) { return FO_GLYPHBITS; }
