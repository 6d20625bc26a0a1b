// The text of a profile file: decoding and encoding its bytes, reading its lines, and the edits
// the profile services make to it.
#include "base/profile-private.h"

#include <algorithm>

#include "base/base-internal.h"

namespace platform {
namespace {

// Profile files without a byte-order mark are in the ANSI code page. No code page makes more
// characters than bytes, so one conversion into a buffer of the bytes' size does; the count is
// asked first only should one ever do.
std::u16string AnsiToUnicode(std::string_view bytes) {
  // An empty file returns early, since MultiByteToWideChar fails on a length of 0.
  if (bytes.empty()) return {};
  // The code page is read once, so that the retry below converts with the same one as the first
  // attempt.
  UINT codePage = GetACP();
  int size = static_cast<int>(bytes.size());
  std::u16string text(bytes.size(), u'\0');
  int count = MultiByteToWideChar(codePage, 0, bytes.data(), size, text.data(), size);
  if (count <= 0 && GetLastError() == ERROR_INSUFFICIENT_BUFFER) {
    count = MultiByteToWideChar(codePage, 0, bytes.data(), size, nullptr, 0);
    text.assign(count > 0 ? count : 0, u'\0');
    if (count > 0) count = MultiByteToWideChar(codePage, 0, bytes.data(), size, text.data(), count);
  }
  // A multi-byte code page can make fewer characters than bytes, so the unused end of the buffer
  // is cut off. Without this the text would end in null characters.
  text.resize(count > 0 ? count : 0);
  return text;
}

// The text in the ANSI code page, or false when the code page cannot hold one of its characters.
bool UnicodeToAnsi(std::u16string_view text, std::string& bytes) {
  if (text.empty()) return true;
  UINT codePage = GetACP();
  BOOL usedDefault = FALSE;
  int size = static_cast<int>(text.size());
  // This first call only measures, but it also reports whether a character had to be replaced by
  // the default one. The answer is known before `bytes` grows, so a refusal leaves `bytes` as it
  // was.
  int count =
      WideCharToMultiByte(codePage, 0, text.data(), size, nullptr, 0, nullptr, &usedDefault);
  if (count <= 0 || usedDefault) return false;
  // The converted text is appended after whatever `bytes` already holds.
  size_t start = bytes.size();
  bytes.resize(start + count);
  WideCharToMultiByte(codePage, 0, text.data(), size, bytes.data() + start, count, nullptr,
                      nullptr);
  return true;
}

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

// Splits at CR LF, a lone CR or a lone LF. A break at the very end adds no empty line after it,
// while two breaks in a row give an empty line between them: "a\r\n\r\nb\r\n" gives "a", "" and
// "b".
void SplitLines(std::u16string_view text, std::vector<std::u16string_view>& lines) {
  // This count is an upper bound used for reserving: CR LF counts as two breaks though it ends one
  // line.
  size_t breaks = 0;
  for (char16_t c : text) breaks += c == u'\n' || c == u'\r';
  lines.reserve(breaks + 1);
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find_first_of(u"\r\n", start);
    if (end == std::u16string_view::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    // For CR LF, `end` moves on to the LF, so that the pair is skipped as one break.
    if (end < text.size() && text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n')
      ++end;
    start = end + 1;
  }
}

// The line after which a new entry of the section goes: its last line that is not blank, so
// that blank lines before the next section stay there.
size_t LastUsedLine(const ProfileText& text, const ProfileSection& section) {
  // Starting from the header makes a section without entries or comments take its new line
  // directly below the header. With a header at 0, an entry at 1, a blank at 2 and `end` at 3, the
  // result is 1, so a new entry goes in at 2 and the blank moves to 3.
  size_t last = section.header;
  for (size_t i = section.header + 1; i < section.end; ++i)
    if (ParseProfileLine(text.lines[i]).kind != ProfileLineKind::Blank) last = i;
  return last;
}

std::u16string EntryLine(std::u16string_view key, std::u16string_view value) {
  std::u16string line(key);
  line += u'=';
  line += value;
  return line;
}

std::u16string HeaderLine(std::u16string_view section) {
  std::u16string line = u"[";
  line += section;
  line += u']';
  return line;
}

}  // namespace

// Call this once per text, before any line is read from it: replacing `decoded_` leaves earlier
// views pointing at released characters. The view is taken from the member after the move, because
// a short string keeps its characters inside the object itself.
std::u16string_view ProfileText::HoldDecoded(std::u16string decoded) {
  decoded_ = std::move(decoded);
  return decoded_;
}

// A kept line is released only with the whole text, even when a later edit takes its view out of
// `lines`.
std::u16string_view ProfileText::Keep(std::u16string line) {
  made_.push_back(std::move(line));
  return made_.back();
}

void DecodeProfile(std::string_view bytes, ProfileText* text) {
  std::u16string decoded;
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
      static_cast<unsigned char>(bytes[1]) == 0xFE) {
    text->unicode = true;
    // The two bytes of the mark are left out and the rest is paired: 6 bytes give (6 - 2) / 2 = 2
    // characters. The low byte comes first, so 41 00 reads as 0x0041.
    decoded.resize((bytes.size() - 2) / 2);
    for (size_t i = 0; i < decoded.size(); ++i)
      decoded[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 + 2 * i]) |
                                         (static_cast<unsigned char>(bytes[3 + 2 * i]) << 8));
  } else {
    decoded = AnsiToUnicode(bytes);
  }
  // The text must be handed over before it is split, so that the views point into the member and
  // not into the local string.
  SplitLines(text->HoldDecoded(std::move(decoded)), text->lines);
}

// The lines joined, each ended by CR LF.
std::u16string JoinedLines(const ProfileText& text) {
  // Each line counts two more characters for its CR LF. The last line gets one too, even if the
  // file had none there.
  size_t size = 0;
  for (std::u16string_view line : text.lines) size += line.size() + 2;
  std::u16string joined;
  joined.reserve(size);
  for (std::u16string_view line : text.lines) {
    joined += line;
    joined += u"\r\n";
  }
  return joined;
}

std::string EncodeProfile(ProfileText& text) {
  std::u16string joined = JoinedLines(text);
  if (!text.unicode) {
    std::string bytes;
    if (UnicodeToAnsi(joined, bytes)) return bytes;
    // The flag stays set on the text, so encoding it again goes straight to UTF-16.
    text.unicode = true;
  }
  std::string bytes(2 + 2 * joined.size(), '\0');
  bytes[0] = '\xFF';
  bytes[1] = '\xFE';
  for (size_t i = 0; i < joined.size(); ++i) {
    bytes[2 + 2 * i] = static_cast<char>(joined[i] & 0xFF);
    bytes[3 + 2 * i] = static_cast<char>(joined[i] >> 8);
  }
  return bytes;
}

// Only the bounds of the view move, so the result still points into the caller's characters and
// lives no longer than they do.
std::u16string_view TrimProfileText(std::u16string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

std::u16string_view UnquoteProfileValue(std::u16string_view value) {
  // The size check keeps a lone quote from being taken as both ends of a pair. Only one pair goes,
  // and blanks inside it stay.
  if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
      value.back() == value.front())
    return value.substr(1, value.size() - 2);
  return value;
}

ProfileLine ParseProfileLine(std::u16string_view line) {
  ProfileLine parsed{ProfileLineKind::Blank, {}, {}, TrimProfileText(line)};
  std::u16string_view text = parsed.text;
  if (text.empty()) return parsed;
  if (text.front() == u';') {
    parsed.kind = ProfileLineKind::Comment;
  } else if (text.front() == u'[') {
    parsed.kind = ProfileLineKind::Section;
    size_t close = text.find(u']');
    // For "[abc]" the bracket closes at 4, so the name is the 4 - 1 = 3 characters from 1. Without
    // a closing bracket the name runs to the end of the line.
    parsed.name =
        TrimProfileText(text.substr(1, close == std::u16string_view::npos ? close : close - 1));
  } else {
    parsed.kind = ProfileLineKind::Entry;
    // The first '=' divides the line, so "a=b=c" has the key "a" and the value "b=c". A line
    // without one is still an entry, its whole text being the key.
    size_t equals = text.find(u'=');
    parsed.name = TrimProfileText(text.substr(0, equals));
    if (equals != std::u16string_view::npos)
      parsed.value = TrimProfileText(text.substr(equals + 1));
  }
  return parsed;
}

std::optional<ProfileSection> FindProfileSection(const ProfileText& text,
                                                 std::u16string_view name) {
  for (size_t i = 0; i < text.lines.size(); ++i) {
    ProfileLine line = ParseProfileLine(text.lines[i]);
    if (line.kind != ProfileLineKind::Section || !EqualNoCase(line.name, name)) continue;
    size_t end = i + 1;
    while (end < text.lines.size() &&
           ParseProfileLine(text.lines[end]).kind != ProfileLineKind::Section)
      ++end;
    // `end` is one past the section's last line, so a header at 2 directly followed by another
    // gives {2, 3}. Both are indexes into `lines` and go stale once an edit inserts or removes
    // lines before them.
    return ProfileSection{i, end};
  }
  return std::nullopt;
}

std::optional<size_t> FindProfileEntry(const ProfileText& text, const ProfileSection& section,
                                       std::u16string_view key) {
  for (size_t i = section.header + 1; i < section.end; ++i) {
    ProfileLine line = ParseProfileLine(text.lines[i]);
    if (line.kind == ProfileLineKind::Entry && EqualNoCase(line.name, key)) return i;
  }
  return std::nullopt;
}

// Names come in file order, and a section that occurs twice is listed twice.
std::vector<std::u16string_view> ProfileSectionNames(const ProfileText& text) {
  std::vector<std::u16string_view> names;
  for (std::u16string_view raw : text.lines) {
    ProfileLine line = ParseProfileLine(raw);
    if (line.kind == ProfileLineKind::Section) names.emplace_back(line.name);
  }
  return names;
}

std::vector<std::u16string_view> ProfileKeyNames(const ProfileText& text,
                                                 const ProfileSection& section) {
  std::vector<std::u16string_view> keys;
  for (size_t i = section.header + 1; i < section.end; ++i) {
    ProfileLine line = ParseProfileLine(text.lines[i]);
    if (line.kind == ProfileLineKind::Entry) keys.emplace_back(line.name);
  }
  return keys;
}

std::vector<std::u16string_view> ProfileEntryLines(const ProfileText& text,
                                                   const ProfileSection& section) {
  std::vector<std::u16string_view> entries;
  for (size_t i = section.header + 1; i < section.end; ++i) {
    ProfileLine line = ParseProfileLine(text.lines[i]);
    if (line.kind == ProfileLineKind::Entry) entries.emplace_back(line.text);
  }
  return entries;
}

// Works on the first section of the name and the first entry of the key there; later duplicates
// stay as they are. A missing section is added at the end of the text.
bool SetProfileValue(ProfileText& text, std::u16string_view section, std::u16string_view key,
                     std::u16string_view value) {
  std::optional<ProfileSection> found = FindProfileSection(text, section);
  if (!found) {
    text.lines.push_back(text.Keep(HeaderLine(section)));
    text.lines.push_back(text.Keep(EntryLine(key, value)));
    return true;
  }
  std::optional<size_t> entry = FindProfileEntry(text, *found, key);
  if (!entry) {
    text.lines.insert(text.lines.begin() + LastUsedLine(text, *found) + 1,
                      text.Keep(EntryLine(key, value)));
    return true;
  }
  // The entry keeps its place and the key its spelling in the file.
  std::u16string line = EntryLine(ParseProfileLine(text.lines[*entry]).name, value);
  // The whole line is compared as it stands, so "Key = 1" set to "1" becomes "Key=1" and counts as
  // a change.
  if (line == text.lines[*entry]) return false;
  text.lines[*entry] = text.Keep(std::move(line));
  return true;
}

bool DeleteProfileKey(ProfileText& text, std::u16string_view section, std::u16string_view key) {
  std::optional<ProfileSection> found = FindProfileSection(text, section);
  if (!found) return false;
  bool changed = false;
  // Every entry of the key goes, so that no second one shows through afterwards.
  while (std::optional<size_t> entry = FindProfileEntry(text, *found, key)) {
    text.lines.erase(text.lines.begin() + *entry);
    // The section is now one line shorter. Without this step the next search would run into the
    // following section and could delete its entry of the same key.
    --found->end;
    changed = true;
  }
  return changed;
}

bool DeleteProfileSection(ProfileText& text, std::u16string_view section) {
  bool changed = false;
  // The search starts afresh after each removal, since the old indexes no longer fit. It ends
  // because every pass removes at least the header it found.
  while (std::optional<ProfileSection> found = FindProfileSection(text, section)) {
    text.lines.erase(text.lines.begin() + found->header, text.lines.begin() + found->end);
    changed = true;
  }
  return changed;
}

bool ReplaceProfileSection(ProfileText& text, std::u16string_view section,
                           const std::vector<std::u16string>& lines) {
  std::optional<ProfileSection> found = FindProfileSection(text, section);
  // Copies the caller's lines into the text and returns their views. It runs only once a change is
  // certain, so an unchanged section adds nothing to the text.
  auto kept = [&] {
    std::vector<std::u16string_view> views;
    views.reserve(lines.size());
    for (const std::u16string& line : lines) views.push_back(text.Keep(line));
    return views;
  };
  if (!found) {
    text.lines.push_back(text.Keep(HeaderLine(section)));
    std::vector<std::u16string_view> views = kept();
    text.lines.insert(text.lines.end(), views.begin(), views.end());
    return true;
  }
  auto first = text.lines.begin() + found->header + 1;
  // Blank lines at the section's end lie outside the range and so survive the replacement, while
  // comments inside it are replaced with the entries.
  auto last = text.lines.begin() + LastUsedLine(text, *found) + 1;
  if (std::equal(first, last, lines.begin(), lines.end())) return false;
  std::vector<std::u16string_view> views = kept();
  // Erasing invalidates `first`, so the insertion uses the position that erase returns.
  first = text.lines.erase(first, last);
  text.lines.insert(first, views.begin(), views.end());
  return true;
}

}  // namespace platform
