// Text records: the recorded glyphs drawn at their origin with the record's font, colours and
// advances; a font with a transform draws glyph by glyph along its baseline through the world
// transform, and glyphs the driver wants in other fonts are drawn in runs of their own.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "player/player-private.h"

namespace player {

namespace {

// Replays a text record by reading its parts in stored order, preparing the device context and
// drawing the glyphs. The codes are first split into runs that share one font, then drawn run by
// run, and the summed advances of the earlier runs place the next one. A run in a font with a
// transform is placed through the world transform, other runs by plain coordinates. The clip and
// the record's font are selected before drawing starts, and the font is released at the end.
constexpr double kPi = 3.14159265358979323846;
// The run direction's fixed point.
constexpr LONG kDirectionOne = 8192;
// Angles are in tenths of a degree, as in LOGFONT, so 1800 is a half turn.
constexpr int kFullCircle = 3600;

// A direction of the recorded page in the cell: turned like a point, less where the origin goes.
POINT TurnVector(const PlayerContext* context, POINT vector) {
  if (!(context->cellFlags & kPlayQuarterTurn)) return vector;
  // Subtracting the turned origin removes any shift: if (0,0) lands at (0,500) and (10,0) at
  // (0,490), the direction is (0,-10).
  POINT tip = TurnPoint(context, vector), base = TurnPoint(context, {0, 0});
  return {tip.x - base.x, tip.y - base.y};
}

// The table entry the driver gave for a glyph of the font's list, or none.
const GlyphTableEntry* TableEntryOf(const FontEntry* font, WORD glyph) {
  // Both lists must be sorted by glyph for these searches. The result points into the font's
  // table, so it holds only while that table is unchanged.
  if (!std::binary_search(font->glyphList.begin(), font->glyphList.end(), glyph)) return nullptr;
  auto found =
      std::lower_bound(font->glyphTable.begin(), font->glyphTable.end(), glyph,
                       [](const GlyphTableEntry& entry, WORD code) { return entry.glyph < code; });
  if (found == font->glyphTable.end() || found->glyph != glyph) return nullptr;
  return &*found;
}

// One run of glyphs drawn in one font: its first glyph, and its table entry (none: the record's
// font).
struct TextRun {
  // The end is not stored: a run reaches to the next run's first glyph, or to the end of the text.
  UINT first;
  const GlyphTableEntry* entry;
};

}  // namespace

// Adds the run's advances to advanceSum without clearing it, so a caller can carry the sum from
// run to run. Without advances the sum stays as it is. A null font means plain drawing with
// whatever font is selected.
bool DrawRun(PlayerContext* context, const FontEntry* font, POINT origin, UINT options,
             const WORD* codes, UINT count, const INT* advances, LONG* advanceSum) {
  HDC dc = context->printerDC;
  bool drawn = true;
  if (!(font && (font->flags & kFontEntryTransform))) {
    drawn = ExtTextOutW(dc, origin.x, origin.y, options, nullptr, reinterpret_cast<LPCWSTR>(codes),
                        count, advances);
    if (advances)
      for (UINT i = 0; i < count; ++i) *advanceSum += advances[i];
    return drawn;
  }
  XFORM transform = font->transform;
  if (advances) {
    POINT baseline = TurnVector(context, font->baseline);
    // Makes the baseline a unit vector: (3,4) has length 5 and gives (0.6,0.8), so an advance of
    // 50 moves the next glyph by (30,40). A zero baseline gives no direction instead of a division
    // by zero.
    double length = std::hypot(double(baseline.x), double(baseline.y));
    double dx = length > 0 ? baseline.x / length : 0, dy = length > 0 ? baseline.y / length : 0;
    LONG s = 0;
    for (UINT i = 0; i < count && drawn; ++i) {
      // The position goes into the transform and the glyph is drawn at 0,0, so the font's matrix
      // does not scale or turn the position itself. It is worked out from the whole sum, so
      // rounding does not build up.
      transform.eDx = FLOAT(origin.x + s * dx);
      transform.eDy = FLOAT(origin.y + s * dy);
      SetPlayerWorldTransform(context, &transform);
      drawn =
          ExtTextOutW(dc, 0, 0, options, nullptr, reinterpret_cast<LPCWSTR>(codes + i), 1, nullptr);
      s += advances[i];
    }
    *advanceSum += s;
  } else {
    transform.eDx = FLOAT(origin.x);
    transform.eDy = FLOAT(origin.y);
    SetPlayerWorldTransform(context, &transform);
    drawn =
        ExtTextOutW(dc, 0, 0, options, nullptr, reinterpret_cast<LPCWSTR>(codes), count, nullptr);
  }
  SetPlayerWorldTransform(context, nullptr);
  return drawn;
}

// Works in two passes, because a run's end is known only once the next one starts. Listed glyphs
// are overwritten in codes by their replacements, so the caller's array is changed.
bool DrawGlyphRuns(PlayerContext* context, FontEntry* font, POINT origin, UINT options, WORD* codes,
                   UINT count, const INT* advances) {
  if (!count) return true;
  HDC dc = context->printerDC;
  std::vector<TextRun> runs;
  // The fonts of the table entries, made once for this text.
  std::vector<std::pair<const GlyphTableEntry*, HFONT>> fonts;
  int escapement = 0, orientation = 0;
  double cosine = 1, sine = 0;
  bool listed = font && (font->flags & kFontEntryGlyphList) && !font->glyphList.empty();
  bool anglesKnown = false;
  for (UINT i = 0; i < count; ++i) {
    const GlyphTableEntry* entry = nullptr;
    if (listed && std::binary_search(font->glyphList.begin(), font->glyphList.end(), codes[i])) {
      if (!(font->flags & kFontEntryGlyphTable) && !LoadGlyphTable(context, font)) {
        // Without the driver's table the text is one run in the record's font.
        runs.clear();
        break;
      }
      entry = TableEntryOf(font, codes[i]);
    }
    if (entry && !anglesKnown) {
      anglesKnown = true;
      // With a total of 900 the angle below becomes 270 degrees, so cosine is 0 and sine -8192:
      // the text runs up the page, as y grows downwards.
      int a = (font->rotation + font->logFont.lfEscapement) % kFullCircle;
      // A half turn of the cell reverses the run: from 0 the angle becomes -1800 and the cosine
      // -8192.
      if ((context->cellFlags & kPlayTurn180) && !(font->flags & kFontEntryTransform)) a -= 1800;
      escapement = a;
      orientation = (font->rotation + font->logFont.lfOrientation) % kFullCircle;
      double radians = (kFullCircle - a) * kPi / 1800;
      cosine = std::lround(std::cos(radians) * kDirectionOne);
      sine = std::lround(std::sin(radians) * kDirectionOne);
    }
    if (entry) {
      // From here on the code belongs to the replacement font, so the table lookup has to come
      // first.
      codes[i] = entry->replacement;
      bool made = std::any_of(fonts.begin(), fonts.end(),
                              [&](const auto& known) { return known.first == entry; });
      if (!made) {
        LOGFONTW logFont = font->logFont;
        // In weight, italic and charSet, -1 keeps the value of the record's font.
        if (entry->weight != -1) logFont.lfWeight = entry->weight;
        if (entry->italic != -1) logFont.lfItalic = BYTE(entry->italic);
        if (entry->charSet != -1) logFont.lfCharSet = BYTE(entry->charSet);
        memcpy(logFont.lfFaceName, entry->faceName, sizeof logFont.lfFaceName);
        // The copied name may fill the whole array, so the end mark is set by force.
        logFont.lfFaceName[LF_FACESIZE - 1] = 0;
        logFont.lfEscapement = escapement;
        logFont.lfOrientation = orientation;
        logFont.lfPitchAndFamily = entry->pitchAndFamily;
        logFont.lfOutPrecision = entry->trueType ? OUT_TT_PRECIS : 1;
        FontEntry scratch;
        scratch.logFont = logFont;
        fonts.emplace_back(entry, CreatePlayerFont(context, logFont, &scratch));
      }
    }
    // Entries are compared by address. Plain, plain, A, A, plain gives runs starting at 0, 2 and
    // 4, where A stands for one table entry.
    if (runs.empty() || runs.back().entry != entry) runs.push_back({i, entry});
  }
  // Covers the text whose glyph table could not be loaded: a single run from glyph 0 in the
  // record's font.
  if (runs.empty()) runs.push_back({0, nullptr});

  bool drawn = true;
  LONG sum = 0;
  for (size_t r = 0; r < runs.size() && drawn; ++r) {
    UINT first = runs[r].first;
    UINT end = r + 1 < runs.size() ? runs[r + 1].first : count;
    POINT start = origin;
    const FontEntry* runFont = font;
    if (runs.size() > 1 || runs[r].entry) {
      // Takes the fixed point back out: at 45 degrees the cosine is 5793, so a sum of 100 moves x
      // by 70, the fraction being cut off.
      start.x += LONG(sum * cosine / kDirectionOne);
      start.y += LONG(sum * sine / kDirectionOne);
    }
    if (runs[r].entry) {
      HFONT handle = nullptr;
      for (const auto& known : fonts)
        if (known.first == runs[r].entry) handle = known.second;
      if (!handle) break;
      SelectObject(dc, handle);
      // A null font keeps DrawRun from applying the record font's transform to the replacement
      // font.
      runFont = nullptr;
    } else if (font && font->handle) {
      // An earlier run may have left a replacement font selected.
      SelectObject(dc, font->handle);
    }
    drawn = DrawRun(context, runFont, start, options, codes + first, end - first,
                    advances ? advances + first : nullptr, &sum);
  }
  if (!fonts.empty()) {
    // GDI does not delete a font properly while it is selected, so the record's font goes back in
    // first.
    if (font && font->handle) SelectObject(dc, font->handle);
    for (const auto& known : fonts)
      if (known.second) DeleteObject(known.second);
  }
  return drawn;
}

void PlayTextRecord(PlayerContext* context) {
  TextRecordHead head{};
  if (!ReadRecordField(context, &head, sizeof head)) return;
  POINT origin{head.x, head.y};
  if (context->cellFlags & kPlayQuarterTurn) origin = TurnPoint(context, origin);
  if (!SelectClip(context, head.dwClip)) return;

  RECT opaque{};
  bool hasOpaque = head.bFlags & kTextOpaqueRect;
  if (hasOpaque) {
    if (!ReadRecordField(context, &opaque, sizeof opaque)) return;
    if (context->cellFlags & kPlayQuarterTurn) opaque = TurnRect(context, opaque);
  }
  // The codes stand only when a font is given; the count is bounded by what the journal holds.
  UINT count = head.dwFont ? head.cGlyphs : 0;
  std::string codeBytes, advanceBytes, ignored;
  if (count && !ReadRecordBlock(context, ByteCount(count, sizeof(WORD)), &codeBytes)) return;
  // Read by cGlyphs and not by count, so that the read position stays right for the parts that
  // follow even when no font is given.
  if ((head.bFlags & kTextAdvances) &&
      !ReadRecordBlock(context, ByteCount(head.cGlyphs, sizeof(INT)), &advanceBytes))
    return;
  // The increment and the extra rectangles are not used, only read past.
  if (head.bFlags & kTextFixedIncrement) {
    DWORD increment;
    if (!ReadRecordField(context, &increment, sizeof increment)) return;
  }
  if (head.bFlags & kTextExtraRects) {
    DWORD rects = 0;
    if (!ReadRecordField(context, &rects, sizeof rects) ||
        !ReadRecordBlock(context, ByteCount(rects, sizeof(RECT)), &ignored))
      return;
  }
  std::vector<WORD> codes(count);
  if (count) memcpy(codes.data(), codeBytes.data(), codeBytes.size());
  std::vector<INT> advances;
  if (count && !advanceBytes.empty()) {
    advances.resize(count);
    memcpy(advances.data(), advanceBytes.data(), advanceBytes.size());
  }

  FontEntry* font = nullptr;
  // Without a font the count is 0 and only the opaque rectangle can be drawn.
  if (head.dwFont) {
    font = SelectPlayerFont(context, head.dwFont);
    if (!font) {
      context->error = kPlayFailed;
      return;
    }
  }
  HDC dc = context->printerDC;
  SetBkMode(dc, hasOpaque ? OPAQUE : TRANSPARENT);
  // Keeps the red, green and blue bytes; the top byte of a COLORREF would select another kind of
  // colour.
  SetBkColor(dc, head.dwBackgroundColour & 0xFFFFFF);
  SetTextColor(dc, head.dwTextColour & 0xFFFFFF);
  SetTextAlign(dc, TA_BASELINE);
  // Justification and extra spacing persist in the device context and would add to the recorded
  // advances.
  SetTextJustification(dc, 0, 1);
  SetTextCharacterExtra(dc, 0);
  if (hasOpaque) {
    ExtTextOutW(dc, origin.x, origin.y, ETO_OPAQUE, &opaque, nullptr, 0, nullptr);
    // The rectangle is already filled, so the glyphs must not paint backgrounds of their own over
    // their neighbours.
    SetBkMode(dc, TRANSPARENT);
  }
  UINT options = (head.wAccelerator & kTextGlyphIndices) ? ETO_GLYPH_INDEX : 0;
  DrawGlyphRuns(context, font, origin, options, codes.data(), count,
                advances.empty() ? nullptr : advances.data());
  if (head.dwFont) ReleasePlayerFont(context, head.dwFont);
}

}  // namespace player
