// A profile (INI) file as the profile services see it: its lines as they stand, so that a
// rewrite keeps comments, blank lines and the order of everything it does not change.
#ifndef VELMAR_PLATFORM_PROFILE_PRIVATE_H
#define VELMAR_PLATFORM_PROFILE_PRIVATE_H

#include <windows.h>

#include <list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The lines are views of the file's text as decoded, or of lines an edit made, which the text
// keeps: a read decodes the whole file into one string rather than one string a line. The views
// point into the text itself, so it is neither copied nor moved.
struct ProfileText {
  ProfileText() = default;
  ProfileText(const ProfileText&) = delete;
  ProfileText& operator=(const ProfileText&) = delete;

  std::vector<std::u16string_view> lines;
  bool unicode = false;  // UTF-16 LE with a byte-order mark, else the ANSI code page

  // Holds the file's text as decoded, which the lines read are views of: its view.
  std::u16string_view HoldDecoded(std::u16string decoded);
  // Keeps a line an edit made for as long as the text: its view, to put among the lines.
  std::u16string_view Keep(std::u16string line);

 private:
  std::u16string decoded_;
  std::list<std::u16string> made_;  // a list, whose elements stay where they are
};

// Reads a file's bytes: UTF-16 LE when they start with its byte-order mark, else ANSI.
void DecodeProfile(std::string_view bytes, ProfileText* text);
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
// Names, keys and lines are views of the text's lines.
std::vector<std::u16string_view> ProfileSectionNames(const ProfileText& text);
// The entry lines of a section: keys, or whole lines ("key=value").
std::vector<std::u16string_view> ProfileKeyNames(const ProfileText& text,
                                                 const ProfileSection& section);
std::vector<std::u16string_view> ProfileEntryLines(const ProfileText& text,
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
