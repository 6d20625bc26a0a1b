// The recorded fonts made for the printer: a TrueType font that the mapper does not give as
// recorded is asked again in other character sets (what is found kept for the next font of the
// same request), and a font with a glyph list asks the driver how its glyphs are to be drawn.
#include <algorithm>
#include <cstring>

#include "player/player-private.h"

namespace player {

namespace {

// The character sets asked in turn when a TrueType font is not given as recorded.
constexpr BYTE kCharSetRetries[20] = {238, 161, 186, 204, 162, 177, 178, 222, 136, 128,
                                      129, 130, 134, 0,   1,   2,   129, 255, 163, 77};

std::u16string FullNameOf(HDC dc) {
  UINT size = GetOutlineTextMetricsW(dc, 0, nullptr);
  if (size < sizeof(OUTLINETEXTMETRICW)) return {};
  std::vector<BYTE> record(size);
  auto* metrics = reinterpret_cast<OUTLINETEXTMETRICW*>(record.data());
  if (!GetOutlineTextMetricsW(dc, size, metrics)) return {};
  size_t offset = reinterpret_cast<size_t>(metrics->otmpFullName);
  if (offset < sizeof(OUTLINETEXTMETRICW) || offset >= size) return {};
  std::u16string name;
  for (size_t at = offset; at + 1 < size; at += 2) {
    char16_t c;
    memcpy(&c, record.data() + at, 2);
    if (!c) break;
    name.push_back(c);
  }
  return name;
}

bool EqualFaceNames(const WCHAR* a, const WCHAR* b) {
  for (;; ++a, ++b) {
    WCHAR x = *a, y = *b;
    if (x >= u'a' && x <= u'z') x = WCHAR(x - u'a' + u'A');
    if (y >= u'a' && y <= u'z') y = WCHAR(y - u'a' + u'A');
    if (x != y) return false;
    if (!x) return true;
  }
}

// The full name the realised font must have: a font the player installed from the journal
// carries its new name as its full name as well (both were renamed), truncated as a face name
// is; another the one the entry recorded.
bool FullNameMatches(HDC dc, const LOGFONTW& asked, const FontEntry* entry) {
  if (asked.lfClipPrecision & CLIP_EMBEDDED) {
    std::u16string full = FullNameOf(dc);
    if (full.size() > LF_FACESIZE - 1) full.resize(LF_FACESIZE - 1);
    full.push_back(u'\0');
    return EqualFaceNames(reinterpret_cast<const WCHAR*>(full.c_str()), asked.lfFaceName);
  }
  return entry->fullName.empty() || FullNameOf(dc) == entry->fullName;
}

// Whether the font selected in `dc` is the TrueType font the request and entry describe.
bool Accepted(HDC dc, const LOGFONTW& asked, const FontEntry* entry, bool first,
              TEXTMETRICW* metrics) {
  if (!GetTextMetricsW(dc, metrics) || !(metrics->tmPitchAndFamily & TMPF_TRUETYPE)) return false;
  if (!first) {
    WCHAR face[LF_FACESIZE] = {};
    GetTextFaceW(dc, LF_FACESIZE, face);
    // TMPF_FIXED_PITCH set means a variable pitch.
    bool variable = (metrics->tmPitchAndFamily & TMPF_FIXED_PITCH) != 0;
    BYTE pitch = asked.lfPitchAndFamily & 0x03;
    if (!EqualFaceNames(face, asked.lfFaceName) || metrics->tmWeight != asked.lfWeight ||
        !metrics->tmItalic != !asked.lfItalic || !metrics->tmUnderlined != !asked.lfUnderline ||
        !metrics->tmStruckOut != !asked.lfStrikeOut ||
        (metrics->tmPitchAndFamily & 0xF0) != (asked.lfPitchAndFamily & 0xF0) ||
        (pitch == FIXED_PITCH && variable) || (pitch == VARIABLE_PITCH && !variable))
      return false;
  }
  return FullNameMatches(dc, asked, entry);
}

// Looks for the font the request names on the DC: the font asked as it is, then in each
// character set of the retries; every font made for the search is deleted again.
FontAnswer FindFont(HDC dc, const LOGFONTW& logFont, const FontEntry* entry) {
  FontAnswer answer;
  HFONT font = CreateFontIndirectW(&logFont);
  if (!font) return answer;
  HGDIOBJ previous = SelectObject(dc, font);
  bool outline = GetOutlineTextMetricsW(dc, 0, nullptr) != 0;
  SelectObject(dc, previous);
  if (!outline) {
    DeleteObject(font);
    answer.kind = FontAnswer::kNoOutline;
    return answer;
  }
  LOGFONTW asked = logFont;
  bool tried[256] = {};
  for (int attempt = -1; attempt < int(std::size(kCharSetRetries)); ++attempt) {
    if (attempt >= 0) {
      BYTE charSet = kCharSetRetries[attempt];
      if (tried[charSet]) continue;
      asked.lfCharSet = charSet;
      font = CreateFontIndirectW(&asked);
      if (!font) continue;
    }
    tried[asked.lfCharSet] = true;
    TEXTMETRICW metrics{};
    previous = SelectObject(dc, font);
    bool accepted = Accepted(dc, asked, entry, attempt < 0, &metrics);
    SelectObject(dc, previous);
    DeleteObject(font);
    if (accepted) {
      answer.kind = FontAnswer::kAccepted;
      answer.askedCharSet = asked.lfCharSet;
      answer.givenCharSet = metrics.tmCharSet;
      return answer;
    }
  }
  return answer;
}

// The request's key among the answers: the logical font's bytes and the full name asked.
std::string AnswerKey(const LOGFONTW& logFont, const FontEntry* entry) {
  std::string key(reinterpret_cast<const char*>(&logFont), sizeof logFont);
  key.push_back(entry ? 1 : 0);
  if (entry)
    key.append(reinterpret_cast<const char*>(entry->fullName.data()),
               entry->fullName.size() * sizeof(char16_t));
  return key;
}

// The most answers kept; a document of more fonts starts them afresh.
constexpr size_t kMostFontAnswers = 256;

}  // namespace

HFONT CreatePlayerFont(PlayerContext* context, const LOGFONTW& logFont, FontEntry* entry) {
  HDC dc = context->printerDC;
  if (logFont.lfOutPrecision != OUT_TT_PRECIS || !dc ||
      (entry && (entry->flags & kFontEntryAccepted)))
    return CreateFontIndirectW(&logFont);
  // An entry's font once accepted is made as it was accepted, whatever turn it is drawn at;
  // another entry of the same request finds what the first one found.
  DrawingObjects& objects = context->objects;
  if (objects.answersOn != dc) {
    objects.fontAnswers.clear();
    objects.answersOn = dc;
  }
  std::string key = AnswerKey(logFont, entry);
  auto known = objects.fontAnswers.find(key);
  FontAnswer answer;
  if (known != objects.fontAnswers.end()) {
    answer = known->second;
  } else {
    answer = FindFont(dc, logFont, entry);
    if (objects.fontAnswers.size() >= kMostFontAnswers) objects.fontAnswers.clear();
    objects.fontAnswers.emplace(std::move(key), answer);
  }
  if (answer.kind != FontAnswer::kAccepted) return CreateFontIndirectW(&logFont);
  if (entry) {
    entry->logFont.lfCharSet = answer.givenCharSet;
    entry->flags |= kFontEntryAccepted;
  }
  LOGFONTW asked = logFont;
  asked.lfCharSet = answer.askedCharSet;
  return CreateFontIndirectW(&asked);
}

void ForgetFontAnswers(PlayerContext* context) {
  context->objects.fontAnswers.clear();
  context->objects.answersOn = nullptr;
}

bool LoadGlyphTable(PlayerContext* context, FontEntry* entry) {
  size_t count = std::min<size_t>(entry->glyphList.size(), 255);
  entry->flags &= ~kFontEntryGlyphTable;
  entry->glyphTable.clear();
  if (!count || !context->printerDC) return false;
  constexpr size_t kHead = 79;
  std::vector<BYTE> buffer(kHead + count * sizeof(GlyphTableEntry), 0);
  const LOGFONTW& font = entry->logFont;
  WORD kind = 13;
  memcpy(buffer.data(), &kind, 2);
  size_t faceLength = std::char_traits<char16_t>::length(font.lfFaceName);
  memcpy(buffer.data() + 2, font.lfFaceName, std::min<size_t>(faceLength, 31) * 2);
  LONG weight = font.lfWeight;
  memcpy(buffer.data() + 66, &weight, 4);
  BYTE styles[8] = {font.lfItalic,  font.lfUnderline,    font.lfStrikeOut,     font.lfCharSet,
                    font.lfCharSet, font.lfOutPrecision, font.lfClipPrecision, font.lfQuality};
  memcpy(buffer.data() + 70, styles, sizeof styles);
  buffer[78] = BYTE(count);
  int answer = ExtEscape(context->printerDC, JFESC_DEVICEQUERY, int(buffer.size()),
                         reinterpret_cast<LPCSTR>(buffer.data()), int(buffer.size()),
                         reinterpret_cast<LPSTR>(buffer.data()));
  if (answer <= 0) return false;
  entry->glyphTable.resize(count);
  memcpy(entry->glyphTable.data(), buffer.data() + kHead, count * sizeof(GlyphTableEntry));
  std::stable_sort(entry->glyphTable.begin(), entry->glyphTable.end(),
                   [](const GlyphTableEntry& a, const GlyphTableEntry& b) {
                     return a.glyph < b.glyph;
                   });
  entry->flags |= kFontEntryGlyphTable;
  return true;
}

}  // namespace player
