// The start of a program of the set (NAME.EXE): its command line split by the platform's rules
// and handed to the program's wmain, or whole to its wWinMain, or in the ANSI code page to its
// WinMain; its result is the exit code, reported to a parent on the root with all 32 bits.
#include <windows.h>

#include <string>
#include <vector>

#include "loader/loader-private.h"

extern "C" int wmain(int argc, WCHAR** argv) __attribute__((weak));
extern "C" int WINAPI wWinMain(HINSTANCE instance, HINSTANCE previous, LPWSTR commandLine, int show)
    __attribute__((weak));
extern "C" int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show)
    __attribute__((weak));

namespace {

// What follows the program name on a command line, as wWinMain and WinMain receive it.
template <class Char>
Char* ArgumentsOf(Char* line) {
  bool quoted = false;
  for (; *line && (quoted || (*line != Char(' ') && *line != Char('\t'))); ++line)
    if (*line == Char('"')) quoted = !quoted;
  while (*line == Char(' ') || *line == Char('\t')) ++line;
  return line;
}

}  // namespace

int main() {
  LPWSTR commandLine = GetCommandLineW();
  int code = 0;
  if (wmain) {
    std::vector<std::u16string> arguments = platform::SplitCommandLine(commandLine);
    std::vector<WCHAR*> argv;
    for (std::u16string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    code = wmain(static_cast<int>(arguments.size()), argv.data());
  } else if (wWinMain) {
    code =
        wWinMain(GetModuleHandleW(nullptr), nullptr, ArgumentsOf(commandLine), 1);  // SW_SHOWNORMAL
  } else if (WinMain) {
    code = WinMain(GetModuleHandleW(nullptr), nullptr, ArgumentsOf(GetCommandLineA()), 1);
  }
  ExitProcess(static_cast<UINT>(code));
}
