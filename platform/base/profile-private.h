// A profile (INI) file as the profile services see it: its lines as they stand, so that a
// rewrite keeps comments, blank lines and the order of everything it does not change.
#ifndef VELMAR_PLATFORM_PROFILE_PRIVATE_H
#define VELMAR_PLATFORM_PROFILE_PRIVATE_H

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct ProfileText {
  std::vector<std::u16string> lines;
  bool unicode = false;  // UTF-16 LE with a byte-order mark, else the ANSI code page
};

// Reads a file's bytes: UTF-16 LE when they start with its byte-order mark, else ANSI.
ProfileText DecodeProfile(std::string_view bytes);
// The file's bytes, lines ended by CR LF. Text the ANSI code page cannot hold turns the file
// into UTF-16 LE, so that nothing written is lost.
std::string EncodeProfile(ProfileText& text);

// What one line is. Names and values are trimmed of spaces and tabs.
enum class ProfileLineKind { Blank, Comment, Section, Entry };
struct ProfileLine {
  ProfileLineKind kind;
  std::u16string_view name;   // the section's, or the entry's key
  std::u16string_view value;  // an entry's value as written (quotes kept); empty without '='
  std::u16string_view text;   // the whole line, trimmed
};
ProfileLine ParseProfileLine(std::u16string_view line);

// Trims spaces and tabs at both ends.
std::u16string_view TrimProfileText(std::u16string_view text);
// A value as the services return it: a pair of matching quotes around it removed.
std::u16string_view UnquoteProfileValue(std::u16string_view value);

// The lines of a section: its header and the lines up to the next header.
struct ProfileSection {
  size_t header;
  size_t end;
};

// The first section of the name (case-insensitive).
std::optional<ProfileSection> FindProfileSection(const ProfileText& text, std::u16string_view name);
// The line of the first entry of the key in the section.
std::optional<size_t> FindProfileEntry(const ProfileText& text, const ProfileSection& section,
                                       std::u16string_view key);
std::vector<std::u16string> ProfileSectionNames(const ProfileText& text);
// The entry lines of a section: keys, or whole lines ("key=value").
std::vector<std::u16string> ProfileKeyNames(const ProfileText& text, const ProfileSection& section);
std::vector<std::u16string> ProfileEntryLines(const ProfileText& text,
                                              const ProfileSection& section);

// Edits; each returns whether the text changed.
bool SetProfileValue(ProfileText& text, std::u16string_view section, std::u16string_view key,
                     std::u16string_view value);
bool DeleteProfileKey(ProfileText& text, std::u16string_view section, std::u16string_view key);
// Removes every section of the name, with its lines.
bool DeleteProfileSection(ProfileText& text, std::u16string_view section);
// Replaces the lines of the first section of the name (made when missing) with `lines`.
bool ReplaceProfileSection(ProfileText& text, std::u16string_view section,
                           const std::vector<std::u16string>& lines);

}  // namespace platform

#endif
