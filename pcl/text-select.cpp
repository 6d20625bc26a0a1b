// Font and symbol-set selection: before a string's characters go out, the printer gets the font,
// size, symbol set, text parsing, direction, character size and outline the string needs, in PCL
// or HP-GL/2. Each choice is remembered in the text state, so that nothing is sent twice.
#include <cmath>
#include <cstring>

#include "pcl/drawing-private.h"
#include "pcl/font-private.h"
#include "pcl/pcl-private.h"
#include "pcl/soft-font-private.h"
#include "pcl/text-private.h"

namespace {

// The model's capability of two-byte fonts.
constexpr ULONG_PTR kFeatureTwoByteFonts = 0x100000;

// The placeholder of the size in a selection template.
constexpr char kSizePlaceholder[] = "%d.%d%d";

// The stroke weight and style of the simulations.
constexpr LONG kBoldStrokeWeight = 3;
constexpr LONG kItalicStyle = 1;

// A filled template is written from a buffer of this size.
constexpr ULONG kFilledTemplateBuffer = 256;

// A typeface number HP-GL/2 cannot take; the font is then selected in PCL and kept for HP-GL/2.
constexpr LONG kLargestHpglTypeface = 32767;

ULONG QuarterPoint(ULONG hundredths) { return (hundredths + 12) / 25 * 25; }

bool IsBold(const FONTDIFF* simulation) {
  return simulation && (simulation->fsSelection & FM_SEL_BOLD);
}
bool IsItalic(const FONTDIFF* simulation) {
  return simulation && (simulation->fsSelection & FM_SEL_ITALIC);
}

// The three digits of a value in hundredths: "10.00" for 1000.
void PutSizeDigits(char* out, ULONG value) {
  out[0] = 0;
  pdlPrintf(out, "%d.%d%d", LONG(value / 100), LONG(value % 100 / 10), LONG(value % 10));
}

LONG SignOf(LONG value) { return value > 0 ? 1 : value < 0 ? -1 : 0; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// A number starts with a digit, or a sign before one: "-3B" is a weight of -3.
bool StartsNumber(const char* text) {
  return IsDigit(*text) || ((*text == '-' || *text == '+') && IsDigit(text[1]));
}

// The length, rounded up, of the transformed vector.
LONG TransformedLength(const TextTransform& transform, double x, double y) {
  double tx = transform.eM11 * x + transform.eM21 * y;
  double ty = transform.eM12 * x + transform.eM22 * y;
  return static_cast<LONG>(std::ceil(std::sqrt(tx * tx + ty * ty)));
}

// "DI" with the string's direction: the run and rise of (1000, 0) under the font transform, an
// axis direction reduced to unit length.
void SelectLabelDirection(PclPdev* device) {
  PclTextState& text = device->text;
  POINTL vector = TransformVector(text.transform, 1000, 0);
  LONG run = vector.x, rise = vector.y;
  if (run == 0)
    rise = SignOf(rise);
  else if (rise == 0)
    run = SignOf(run);
  if (run == text.hpglRun && rise == text.hpglRise) return;
  FlushTextRun(device, TRUE);
  pdlWriteFormat(device, LANG_HPGL2, "DI%d,%d", run, -rise);
  text.hpglRun = run;
  text.hpglRise = rise;
}

// "SI" with the character size the transform gives the font's em, in thousandths of a
// centimetre, mirrored when the transform mirrors.
void SelectCharacterSize(PclPdev* device, const IFIMETRICS* metrics) {
  if (!metrics || !metrics->fwdWinAscender) return;
  const TextTransform& transform = device->text.transform;
  LONGLONG em = metrics->fwdUnitsPerEm;
  LONGLONG resolutionX = device->resolutionX > 0 ? device->resolutionX : 1;
  LONGLONG resolutionY = device->resolutionY > 0 ? device->resolutionY : 1;
  LONGLONG heightUnits = (((em * 7 + 5) / 10) * 2540 + resolutionY / 2) / resolutionY;
  LONGLONG widthUnits = (em * 1270 + resolutionX / 2) / resolutionX;
  LONG height = TransformedLength(transform, 0, double(heightUnits));
  LONG width = TransformedLength(transform, double(widthUnits), 0);
  POINTL base = TransformVector(transform, 1000, 0);
  POINTL diagonal = TransformVector(transform, 1000, 1000);
  LONGLONG cross = LONGLONG(base.x) * diagonal.y - LONGLONG(base.y) * diagonal.x;
  const char* sign = cross < 0 ? "-" : "";
  pdlWriteFormat(device, LANG_HPGL2, "SI%d.%d%d%d,%s%d.%d%d%d", width / 1000, width % 1000 / 100,
                 width % 100 / 10, width % 10, sign, height / 1000, height % 1000 / 100,
                 height % 100 / 10, height % 10);
}

// "CF1" with an edge of the override's outline width while the watermark module outlines text,
// "CF2" once it no longer does.
void SelectOutline(PclPdev* device) {
  PclTextState& text = device->text;
  if (TextOutlineOverride(device)) {
    ULONG width = device->drawOverride.outlineWidth;
    LINEATTRS line{};
    line.elWidth.l = LONG(LONGLONG(device->resolutionX) * width / 720);
    pdlSetLineAttributes(device, nullptr, &line);
    pdlWriteString(device, LANG_HPGL2, "CF1");
    text.outlineWidth = width;
  } else if (text.outlineWidth) {
    pdlWriteString(device, LANG_HPGL2, "CF2");
    text.outlineWidth = 0;
  }
}

// The device font's template, copied and patched for a simulation into `buffer`.
const char* TemplateFor(const TextDeviceFont* deviceFont, char (&buffer)[kTemplateBuffer]) {
  const char* selection = DeviceFontTemplate(deviceFont->entry);
  if (!deviceFont->simulated) return selection;
  size_t length = strnlen(selection, kTemplateBuffer - 1);
  memcpy(buffer, selection, length);
  buffer[length] = 0;
  PatchSimulation(&deviceFont->simulation, buffer);
  return buffer;
}

void SendPclTemplate(PclPdev* device, const char* selection, const ULONG* value) {
  if (!value) {
    pdlWriteString(device, LANG_PCL, selection);
    return;
  }
  char filled[kFilledTemplateBuffer];
  FillSelectionTemplate(selection, *value, filled, sizeof filled);
  pdlWriteString(device, LANG_PCL, filled);
}

// Steps of a PCL device-font selection.
void SelectPclDeviceFont(PclPdev* device, FONTOBJ* fontObject, const TextDeviceFont* deviceFont) {
  PclTextState& text = device->text;
  ULONG id = ~fontObject->iUniq;
  if (id == text.pclFont) return;
  FlushTextRun(device, TRUE);
  text.pclFont = id;
  text.pclSecondFont = 0;
  char buffer[kTemplateBuffer];
  const char* selection = TemplateFor(deviceFont, buffer);
  DWORD flags = deviceFont->font->flags;
  if (flags & kDeviceFontBitmap) {
    SendPclTemplate(device, selection, nullptr);
    text.pclHeight = 0;
  } else if (flags & kDeviceFontFixedPitch) {
    ULONG pitch = FontPitch(device, deviceFont->metrics, deviceFont->font);
    text.pclPitch = pitch;
    text.pclHeight = QuarterPoint(FontHeight(device, deviceFont->metrics, deviceFont->font));
    SendPclTemplate(device, selection, &pitch);
  } else {
    ULONG height = FontHeight(device, deviceFont->metrics, deviceFont->font);
    text.pclHeight = height;
    ULONG rounded = QuarterPoint(height);
    SendPclTemplate(device, selection, &rounded);
  }
  // The template may have selected a symbol set of its own.
  PclFontState& fonts = device->fonts;
  fonts.selectedSymbolSet[0] = kUnknownSymbolSet;
  fonts.selectedSymbolSet[1] = kUnknownSymbolSet;
}

// An HP-GL/2 device-font selection: "SD" from the parsed PCL template.
void SelectHpglDeviceFont(PclPdev* device, TextContext* context, FONTOBJ* fontObject,
                          const TextDeviceFont* deviceFont, const IFIMETRICS* metrics) {
  PclTextState& text = device->text;
  ULONG id = ~fontObject->iUniq;
  if (id == text.hpglFont) return;
  FlushTextRun(device, TRUE);
  text.hpglFont = id;
  const DeviceFontResource* font = deviceFont->font;
  ULONG pitch = FontPitch(device, deviceFont->metrics, font);
  ULONG height = FontHeight(device, deviceFont->metrics, font);
  bool fixed = font->flags & kDeviceFontFixedPitch;
  bool bitmap = font->flags & kDeviceFontBitmap;
  ULONG value;
  if (fixed) {
    value = pitch;
    text.hpglPitch = pitch;
  } else {
    value = QuarterPoint(height);
    text.hpglHeight = height;
  }
  const char* own = DeviceFontHpglTemplate(deviceFont->entry);
  if (own && (deviceFont->entry->flags & kDeviceFontInstalled)) {
    char filled[kFilledTemplateBuffer];
    FillSelectionTemplate(own, value, filled, sizeof filled);
    pdlWriteString(device, LANG_HPGL2, filled);
    return;
  }
  SelectionRecord parsed{};
  ParseSelectionTemplate(DeviceFontTemplate(deviceFont->entry), &parsed, SimulationOf(deviceFont));
  if ((parsed.flags & kSelectionTypeface) && parsed.typeface > kLargestHpglTypeface) {
    // The printer keeps the typeface PCL selected for HP-GL/2 ("\e*c1d6F" makes the PCL font
    // the HP-GL/2 font); "SD" then names typeface 1.
    SelectFont(device, context, TRUE, fontObject, deviceFont, metrics);
    pdlWriteString(device, LANG_PCL, "\x1b*c1d6F");
    parsed.typeface = 1;
  }
  if (bitmap) {
    pdlWriteString(device, LANG_HPGL2, "SB1");
    text.hpglBitmapFont = TRUE;
  }
  pdlWriteString(device, LANG_HPGL2, "SD");
  PclFontState& fonts = device->fonts;
  if (parsed.flags & kSelectionSymbolSet) {
    pdlWriteFormat(device, LANG_HPGL2, "1,%d,", LONG(parsed.symbolSet));
    fonts.selectedSymbolSet[1] = parsed.symbolSet;
  } else if (!deviceFont->glyphSet) {
    pdlWriteString(device, LANG_HPGL2, "1,277,");
    fonts.selectedSymbolSet[1] = 277;
  }
  char digits[16];
  if (fixed) {
    PutSizeDigits(digits, value);
    pdlWriteFormat(device, LANG_HPGL2, "2,0,3,%s", digits);
    if (bitmap) {
      PutSizeDigits(digits, QuarterPoint(height));
      pdlWriteFormat(device, LANG_HPGL2, ",4,%s", digits);
    }
  } else {
    PutSizeDigits(digits, value);
    pdlWriteFormat(device, LANG_HPGL2, "2,1,4,%s", digits);
  }
  if (parsed.flags & kSelectionWeight)
    pdlWriteFormat(device, LANG_HPGL2, ",6,%d", parsed.strokeWeight);
  if (parsed.flags & kSelectionStyle) pdlWriteFormat(device, LANG_HPGL2, ",5,%d", parsed.style);
  if (parsed.flags & kSelectionTypeface)
    pdlWriteFormat(device, LANG_HPGL2, ",7,%d", parsed.typeface);
  pdlWriteString(device, LANG_HPGL2, "SS");
}

// Reads a number at `text`: an optional sign and decimal digits; 0 when there are none.
LONG ReadNumber(const char*& text) {
  bool negative = false;
  if (StartsNumber(text) && !IsDigit(*text)) negative = *text++ == '-';
  LONGLONG value = 0;
  while (IsDigit(*text)) {
    if (value < 0x7FFFFFFF) value = value * 10 + (*text - '0');
    ++text;
  }
  if (value > 0x7FFFFFFF) value = 0x7FFFFFFF;
  return LONG(negative ? -value : value);
}

}  // namespace

void FillSelectionTemplate(const char* selection, ULONG value, char* out, ULONG capacity) {
  if (!capacity) return;
  const char* placeholder = strstr(selection, kSizePlaceholder);
  char digits[16];
  PutSizeDigits(digits, value);
  ULONG count = 0;
  auto put = [&](const char* from, size_t length) {
    for (size_t i = 0; i < length && count + 1 < capacity; ++i) out[count++] = from[i];
  };
  if (placeholder) {
    put(selection, size_t(placeholder - selection));
    put(digits, strlen(digits));
    const char* rest = placeholder + sizeof kSizePlaceholder - 1;
    put(rest, strlen(rest));
  } else {
    put(selection, strlen(selection));
  }
  out[count] = 0;
}

void PatchSimulation(const FONTDIFF* simulation, char* selection) {
  char* start = strstr(selection, "\x1b(s");
  if (!start) return;
  // The character before each letter is the value's last digit.
  for (char* c = start + 3; *c; ++c) {
    if (!IsDigit(c[-1])) continue;
    if (*c == 'B' || *c == 'b')
      c[-1] = IsBold(simulation) ? '3' : '0';
    else if (*c == 'S' || *c == 's')
      c[-1] = IsItalic(simulation) ? '1' : '0';
  }
}

void ParseSelectionTemplate(const char* selection, SelectionRecord* out,
                            const FONTDIFF* simulation) {
  *out = {};
  const char* text = selection;
  const char* symbolSet = strstr(selection, "\x1b(");
  if (symbolSet) {
    const char* c = symbolSet + 2;
    if (IsDigit(*c)) {
      LONG number = ReadNumber(c);
      if (*c) {
        out->symbolSet = USHORT(number * 32 + *c - 64);
        out->flags |= kSelectionSymbolSet;
        ++c;
      }
    }
    text = c;
  }
  // The values start at the first number after the symbol set.
  while (*text && !StartsNumber(text)) ++text;
  const USHORT all = kSelectionSymbolSet | kSelectionTypeface | kSelectionWeight | kSelectionStyle;
  while (*text && (out->flags & all) != all) {
    LONG number = ReadNumber(text);
    char letter = *text;
    if (!letter) break;
    ++text;
    if (letter == 'B' || letter == 'b') {
      out->strokeWeight = number;
      out->flags |= kSelectionWeight;
    } else if (letter == 'S' || letter == 's') {
      out->style = number;
      out->flags |= kSelectionStyle;
    } else if (letter == 'T' || letter == 't') {
      out->typeface = number;
      out->flags |= kSelectionTypeface;
    }
  }
  if (IsItalic(simulation)) {
    out->style = kItalicStyle;
    out->flags |= kSelectionStyle;
  }
  if (IsBold(simulation)) {
    out->strokeWeight = kBoldStrokeWeight;
    out->flags |= kSelectionWeight;
  }
}

void SelectSymbolSet(PclPdev* device, const SymbolSetEntry* entry, BOOL hpgl) {
  if (!entry) return;
  PclFontState& fonts = device->fonts;
  if (hpgl) {
    if (entry->value == fonts.selectedSymbolSet[1]) return;
    FlushTextRun(device, TRUE);
    pdlWriteFormat(device, LANG_HPGL2, "SD1,%d", LONG(entry->value));
    fonts.selectedSymbolSet[1] = entry->value;
    fonts.selectedSymbolSet[0] = kUnknownSymbolSet;
  } else {
    if (entry->value == fonts.selectedSymbolSet[0]) return;
    FlushTextRun(device, TRUE);
    char id[sizeof entry->id + 1];
    memcpy(id, entry->id, sizeof entry->id);
    id[sizeof entry->id] = 0;
    pdlWriteFormat(device, LANG_PCL, "\x1b(%s", id);
    fonts.selectedSymbolSet[0] = entry->value;
    fonts.selectedSymbolSet[1] = kUnknownSymbolSet;
  }
}

void SetTextParsing(PclPdev* device, ULONG method, BOOL vertical, BOOL hpgl) {
  if (!(device->featureFlags & kFeatureTwoByteFonts)) return;
  PclTextState& text = device->text;
  ULONG verticalFlag = vertical ? 1 : 0;
  if (hpgl) {
    if (verticalFlag != text.labelVertical || USHORT(method) != text.labelParsing) {
      text.labelVertical = verticalFlag;
      text.labelParsing = USHORT(method);
      const char* command = !method ? "LM;" : vertical ? "LM3;" : "LM1;";
      pdlWriteString(device, LANG_HPGL2, command);
    }
    text.labelByteMode = method ? kLabelTwoBytes : kLabelOneByte;
  } else {
    if (USHORT(method) != text.pclParsing) {
      pdlWriteFormat(device, LANG_PCL, "\x1b&t%dP", LONG(method));
      text.pclParsing = USHORT(method);
    }
    if (verticalFlag != text.pclTextPath) {
      pdlWriteFormat(device, LANG_PCL, "\x1b&c%dT", vertical ? -1 : 0);
      text.pclTextPath = verticalFlag;
    }
    text.labelByteMode = method ? kLabelTwoBytesAbove255 : kLabelOneByte;
  }
}

namespace {

// A font the driver downloads: the string's font and glyphs made ready in the printer and the
// font selected. Outlines turn off when the font cannot have them; a font that cannot be made
// ready has its glyphs drawn as images.
void SelectDownloadedFont(PclPdev* device, TextContext* context, FONTOBJ* fontObject, BOOL pcl) {
  DownloadRunState state = {context->outline, FALSE};
  BOOL ready = context->string && DownloadTextRun(device, fontObject, context->string, &state, pcl);
  context->outline = state.outline;
  context->glyphImages = !ready || state.images;
}

}  // namespace

ULONG SelectFont(PclPdev* device, TextContext* context, BOOL pcl, FONTOBJ* fontObject,
                 const TextDeviceFont* deviceFont, const IFIMETRICS* metrics) {
  ULONG method = 0;
  BOOL vertical = FALSE;
  const GlyphSetResource* glyphSet = deviceFont ? deviceFont->glyphSet : nullptr;
  if (deviceFont && (deviceFont->font->flags & kDeviceFontTwoByte)) {
    const IFIMETRICS* ifi = deviceFont->metrics;
    if (ifi && ifi->dpwszFamilyName > 0 && ULONG(ifi->dpwszFamilyName) + 2 <= ifi->cjThis) {
      const BYTE* family = reinterpret_cast<const BYTE*>(ifi) + ifi->dpwszFamilyName;
      vertical = (family[0] | (family[1] << 8)) == u'@';
    }
    if (glyphSet) method = glyphSet->textParsingMethod;
  }
  SetTextParsing(device, method, vertical, !pcl);
  if (glyphSet && (glyphSet->kind == kGlyphSetSingleByte || glyphSet->kind == kGlyphSetTwoByte) &&
      glyphSet->symbolSetCount && glyphSet->symbolSets &&
      glyphSet->symbolSets + sizeof(SymbolSetEntry) <= glyphSet->size) {
    const auto* entry = reinterpret_cast<const SymbolSetEntry*>(
        reinterpret_cast<const BYTE*>(glyphSet) + glyphSet->symbolSets);
    SelectSymbolSet(device, entry, !pcl);
  }
  if (pcl) {
    if (deviceFont)
      SelectPclDeviceFont(device, fontObject, deviceFont);
    else
      SelectDownloadedFont(device, context, fontObject, TRUE);
    return 1;
  }
  if (deviceFont) {
    SelectHpglDeviceFont(device, context, fontObject, deviceFont, metrics);
  } else {
    SelectDownloadedFont(device, context, fontObject, FALSE);
    PclTextState& text = device->text;
    if (!context->outline) {
      if (text.hpglRun != 1 || text.hpglRise != 0) {
        pdlWriteFormat(device, LANG_HPGL2, "DI%d,%d", 1, 0);
        text.hpglRun = 1;
        text.hpglRise = 0;
      }
      return 1;
    }
  }
  SelectLabelDirection(device);
  if (context->characterSize) SelectCharacterSize(device, metrics);
  SelectOutline(device);
  return 1;
}
