// Playback of a metafile's text records: the fonts of EXTCREATEFONTINDIRECTW, and the strings
// of EXTTEXTOUTW, EXTTEXTOUTA, POLYTEXTOUTW, POLYTEXTOUTA and SMALLTEXTOUT drawn by ExtTextOutW
// and ExtTextOutA with the record's reference point, options, rectangle and advances.
//
// A string keeps the look it had on the reference device. Playback draws in GM_ADVANCED, where
// a font follows the world transform and stands up against the page's own sense of y. A
// string recorded in GM_COMPATIBLE stood upright on the reference device, sized by the page's
// scales alone, its glyphs turned by the escapement; a string recorded in GM_ADVANCED stood up
// against the recorded page's sense of y. Where that differs from what the playback DC would
// draw, the string is drawn in a space whose axes are flipped to match (the world transform
// left-multiplied by the flip, the string's coordinates flipped with it) and, for
// GM_COMPATIBLE, in a font whose orientation is its escapement.
#include <windows.h>

#include <cstddef>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "gdi/metafile-private.h"
#include "gdi/text-private.h"

namespace platform::gdi {
namespace {

// Options only records carry: the record holds no rectangle (SMALLTEXTOUT), and its characters
// are the low bytes of UTF-16 units (SMALLTEXTOUT).
constexpr DWORD kNoRectangle = 0x0100;
constexpr DWORD kSmallCharacters = 0x0200;

// SMALLTEXTOUT's fixed part; the rectangle (unless kNoRectangle) and the string follow it.
struct SmallTextOutRecord {
  EMR emr;
  LONG x;
  LONG y;
  DWORD cChars;
  DWORD fuOptions;
  DWORD iGraphicsMode;
  FLOAT exScale;
  FLOAT eyScale;
};
static_assert(sizeof(SmallTextOutRecord) == 36, "SMALLTEXTOUT's fixed part is 36 bytes");

// A string of a record, read and checked: what ExtTextOutW or ExtTextOutA is given.
struct RecordString {
  POINT reference{};
  UINT options = 0;
  std::optional<RECT> rectangle;
  bool ansi = false;    // `bytes` holds the string; else `text` does
  std::u16string text;  // UTF-16 units, or glyph indices
  std::string bytes;    // characters of the DC's font's code page
  std::vector<INT> dx;  // empty: none; ETO_PDY: pairs
};

// The string of an EMRTEXT `at` bytes into the record: its string (nChars bytes of an ANSI
// string, else 16-bit units at an even offset) and its advances (nChars, ETO_PDY: pairs) lie
// within the record.
bool ReadString(const MetafileRecord& record, size_t at, bool ansi, RecordString* out) {
  if (!record.Holds(at, 1, sizeof(EMRTEXT))) return false;
  EMRTEXT text;
  std::memcpy(&text, record.Bytes() + at, sizeof text);
  out->reference = POINT{text.ptlReference.x, text.ptlReference.y};
  out->options = text.fOptions;
  if (!(text.fOptions & kNoRectangle))
    out->rectangle = RECT{text.rcl.left, text.rcl.top, text.rcl.right, text.rcl.bottom};
  // Glyph indices are 16-bit in either kind of record.
  out->ansi = ansi && !(text.fOptions & ETO_GLYPH_INDEX);
  if (out->ansi) {
    std::vector<char> bytes;
    if (!record.ReadArray(text.offString, text.nChars, &bytes)) return false;
    out->bytes.assign(bytes.begin(), bytes.end());
  } else {
    std::vector<WCHAR> units;
    if (text.offString % 2 || !record.ReadArray(text.offString, text.nChars, &units)) return false;
    out->text.assign(units.begin(), units.end());
  }
  if (text.offDx && text.nChars) {
    size_t count = size_t(text.nChars) * ((text.fOptions & ETO_PDY) ? 2 : 1);
    if (!record.ReadArray(text.offDx, count, &out->dx)) return false;
  }
  return true;
}

// A coordinate along an axis of `sign`; the most negative one flips to the most positive.
LONG Flipped(LONG value, int sign) {
  if (sign > 0) return value;
  return value == std::numeric_limits<LONG>::min() ? std::numeric_limits<LONG>::max() : -value;
}

// How a string is drawn on the playback's DC to look as it was recorded: the signs of the axes
// of the space it is drawn in, and whether its font's glyphs turn by the escapement.
struct StringSpace {
  int x = 1, y = 1;
  bool escapementTurnsGlyphs = false;
  bool Flips() const { return x < 0 || y < 0; }
};

StringSpace SpaceOf(const MetafilePlayback& playback, DWORD graphicsMode) {
  StringSpace space;
  std::shared_ptr<DeviceContext> dc = ResolveDC(playback.dc);
  if (!dc) return space;
  std::lock_guard<std::recursive_mutex> guard(dc->lock);
  // A DC in GM_COMPATIBLE draws the string as it was recorded in either mode.
  if (dc->state.graphicsMode != GM_ADVANCED) return space;
  // Which way is up in GM_ADVANCED: towards smaller y when the page's y axis runs down.
  int playbackUp = PageTransform(dc->state).m22 > 0 ? -1 : 1;
  Transform recordedPage = PageTransform(playback.recorded);
  if (graphicsMode == GM_ADVANCED) {
    int recordedUp = recordedPage.m22 > 0 ? -1 : 1;
    space.y = recordedUp * playbackUp;
    return space;
  }
  // Upright on the reference device: along its x axis, up against its y axis, whatever the
  // signs of the recorded page's scales.
  space.x = recordedPage.m11 < 0 ? -1 : 1;
  space.y = (recordedPage.m22 < 0 ? 1 : -1) * playbackUp;
  space.escapementTurnsGlyphs = true;
  return space;
}

// The DC's font with its orientation set to its escapement, selected; the font it replaced
// is selected back, and the font deleted, when this ends.
class EscapementFont {
 public:
  explicit EscapementFont(HDC dc) : dc_(dc) {
    LOGFONTW font{};
    HGDIOBJ current = GetCurrentObject(dc, OBJ_FONT);
    if (!current || GetObjectW(current, sizeof font, &font) != sizeof font) return;
    if (font.lfOrientation == font.lfEscapement) return;
    font.lfOrientation = font.lfEscapement;
    font_ = CreateFontIndirectW(&font);
    if (font_) previous_ = SelectObject(dc, font_);
  }
  ~EscapementFont() {
    if (previous_) SelectObject(dc_, previous_);
    if (font_) DeleteObject(font_);
  }
  EscapementFont(const EscapementFont&) = delete;
  EscapementFont& operator=(const EscapementFont&) = delete;

 private:
  HDC dc_;
  HFONT font_ = nullptr;
  HGDIOBJ previous_ = nullptr;
};

// Whether a rehearsal leaves the string undrawn: one that has characters and adds nothing to a
// path; the font it would be drawn in is realised instead.
bool Rehearsed(HDC dc, const RecordString& string, bool* realized) {
  MetafilePlayback* playback = PlaybackOf(dc);
  if (!playback || !playback->rehearsal ||
      (string.ansi ? string.bytes.empty() : string.text.empty()))
    return false;
  return WithDC(dc, false, [&](DeviceContext& context) {
    if (context.state.path.state == PathRecord::State::Open) return false;
    *realized = FontRealizable(context);
    return true;
  });
}

bool Output(HDC dc, const RecordString& string) {
  bool realized = false;
  if (Rehearsed(dc, string, &realized)) return realized;
  const RECT* rectangle = string.rectangle ? &*string.rectangle : nullptr;
  const INT* dx = string.dx.empty() ? nullptr : string.dx.data();
  if (string.ansi)
    return ExtTextOutA(dc, string.reference.x, string.reference.y, string.options, rectangle,
                       string.bytes.data(), static_cast<UINT>(string.bytes.size()), dx);
  return ExtTextOutW(dc, string.reference.x, string.reference.y, string.options, rectangle,
                     string.text.data(), static_cast<UINT>(string.text.size()), dx);
}

// Draws a record's string as it was recorded in `graphicsMode`.
bool DrawString(MetafilePlayback& playback, DWORD graphicsMode, RecordString string) {
  HDC dc = playback.dc;
  StringSpace space = SpaceOf(playback, graphicsMode);
  std::optional<EscapementFont> font;
  if (space.escapementTurnsGlyphs) font.emplace(dc);
  if (!space.Flips()) return Output(dc, string);

  XFORM saved;
  XFORM flip{FLOAT(space.x), 0, 0, FLOAT(space.y), 0, 0};
  if (!GetWorldTransform(dc, &saved) || !ModifyWorldTransform(dc, &flip, MWT_LEFTMULTIPLY))
    return false;
  bool updateCurrent = (GetTextAlign(dc) & TA_UPDATECP) != 0;
  POINT current{};
  if (updateCurrent && GetCurrentPositionEx(dc, &current))
    MoveToEx(dc, Flipped(current.x, space.x), Flipped(current.y, space.y), nullptr);
  string.reference =
      POINT{Flipped(string.reference.x, space.x), Flipped(string.reference.y, space.y)};
  if (string.rectangle) {
    RECT& box = *string.rectangle;
    box = RECT{Flipped(box.left, space.x), Flipped(box.top, space.y), Flipped(box.right, space.x),
               Flipped(box.bottom, space.y)};
  }
  // ETO_PDY's second values move along the y axis.
  if (string.options & ETO_PDY)
    for (size_t at = 1; at < string.dx.size(); at += 2)
      string.dx[at] = Flipped(string.dx[at], space.y);
  bool drawn = Output(dc, string);
  if (updateCurrent && GetCurrentPositionEx(dc, &current))
    MoveToEx(dc, Flipped(current.x, space.x), Flipped(current.y, space.y), nullptr);
  SetWorldTransform(dc, &saved);
  return drawn;
}

// A record holds the LOGFONTW at least: the whole EXTLOGFONTW, or a longer form with design
// axes, may follow it. The font is made of its LOGFONTW.
bool PlayExtCreateFontIndirectW(MetafilePlayback& playback, const MetafileRecord& record) {
  EMREXTCREATEFONTINDIRECTW created;
  if (!record.Read(&created, offsetof(EMREXTCREATEFONTINDIRECTW, elfw) + sizeof(LOGFONTW)))
    return false;
  HFONT font = ExtCreateFontIndirectW(&created.elfw);
  return font && SetPlaybackObject(playback, created.ihFont, font);
}

bool PlayExtTextOut(MetafilePlayback& playback, const MetafileRecord& record) {
  EMREXTTEXTOUTW text;
  RecordString string;
  if (!record.Read(&text) || !ReadString(record, offsetof(EMREXTTEXTOUTW, emrtext),
                                         record.Type() == EMR_EXTTEXTOUTA, &string))
    return false;
  return DrawString(playback, text.iGraphicsMode, string);
}

// Every string is checked before any is drawn.
bool PlayPolyTextOut(MetafilePlayback& playback, const MetafileRecord& record) {
  EMRPOLYTEXTOUTW text;
  if (!record.Read(&text, offsetof(EMRPOLYTEXTOUTW, aemrtext)) || text.cStrings < 0 ||
      !record.Holds(offsetof(EMRPOLYTEXTOUTW, aemrtext), size_t(text.cStrings), sizeof(EMRTEXT)))
    return false;
  std::vector<RecordString> strings(size_t(text.cStrings));
  for (size_t at = 0; at < strings.size(); ++at)
    if (!ReadString(record, offsetof(EMRPOLYTEXTOUTW, aemrtext) + at * sizeof(EMRTEXT),
                    record.Type() == EMR_POLYTEXTOUTA, &strings[at]))
      return false;
  bool drawn = true;
  for (const RecordString& string : strings)
    drawn = DrawString(playback, text.iGraphicsMode, string) && drawn;
  return drawn;
}

bool PlaySmallTextOut(MetafilePlayback& playback, const MetafileRecord& record) {
  SmallTextOutRecord text;
  if (!record.Read(&text)) return false;
  RecordString string;
  string.reference = POINT{text.x, text.y};
  string.options = text.fuOptions & ~(kNoRectangle | kSmallCharacters);
  size_t at = sizeof text;
  if (!(text.fuOptions & kNoRectangle)) {
    RECTL box;
    if (!record.Holds(at, 1, sizeof box)) return false;
    std::memcpy(&box, record.Bytes() + at, sizeof box);
    string.rectangle = RECT{box.left, box.top, box.right, box.bottom};
    at += sizeof box;
  }
  if (text.fuOptions & kSmallCharacters) {
    std::vector<BYTE> bytes;
    if (!record.ReadArray(at, text.cChars, &bytes)) return false;
    string.text.assign(bytes.begin(), bytes.end());
  } else {
    std::vector<WCHAR> units;
    if (!record.ReadArray(at, text.cChars, &units)) return false;
    string.text.assign(units.begin(), units.end());
  }
  return DrawString(playback, text.iGraphicsMode, string);
}

constexpr RecordPlayer kTextPlayers[] = {
    {EMR_EXTCREATEFONTINDIRECTW, PlayExtCreateFontIndirectW},
    {EMR_EXTTEXTOUTA, PlayExtTextOut},
    {EMR_EXTTEXTOUTW, PlayExtTextOut},
    {EMR_POLYTEXTOUTA, PlayPolyTextOut},
    {EMR_POLYTEXTOUTW, PlayPolyTextOut},
    {EMR_SMALLTEXTOUT, PlaySmallTextOut},
};

}  // namespace

std::span<const RecordPlayer> TextRecordPlayers() { return kTextPlayers; }

}  // namespace platform::gdi
