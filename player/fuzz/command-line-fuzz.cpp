// The player's command line on any bytes, as WinMain receives it: the input as the ANSI line and,
// a byte to a character, as the wide line. Each parse must stay inside its line, and the paths it
// gives must be inside the line, ended within it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "player/player-private.h"

namespace {

template <class Char>
void CheckWithin(const std::basic_string<Char>& line, const Char* value) {
  if (!value) return;
  const Char* begin = line.data();
  const Char* end = begin + line.size();
  if (value < begin || value > end) __builtin_trap();
  while (*value) ++value;  // the terminator is found before the line's own
  if (value > end) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string ansi(reinterpret_cast<const char*>(data), size);
  // The line ends at its first NUL, as a command line does.
  ansi.resize(ansi.find('\0') == std::string::npos ? ansi.size() : ansi.find('\0'));
  std::u16string wide(ansi.begin(), ansi.end());

  char* journal = nullptr;
  char* language = nullptr;
  player::ParseCommandLine(ansi.data(), &journal, &language);
  CheckWithin(ansi, journal);
  CheckWithin(ansi, language);

  char16_t* wideJournal = nullptr;
  char16_t* wideLanguage = nullptr;
  bool deleteJournal = false;
  player::ParseCommandLineWide(wide.data(), &wideJournal, &wideLanguage, &deleteJournal);
  CheckWithin(wide, wideJournal);
  CheckWithin(wide, wideLanguage);
  return 0;
}
