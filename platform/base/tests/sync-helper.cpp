// A second process for the tests of named mutexes: it works on the root that its environment
// names and takes commands from its standard input, one a line, answering each on its output.
//   create NAME OWNER   CreateMutexW; answers the last error
//   open NAME           OpenMutexW; answers the last error
//   wait MILLISECONDS   WaitForSingleObject on the mutex; answers the result
//   release             ReleaseMutex; answers 1 or 0
//   abandon             ends the process at once, owning what it owns
#include <unistd.h>

#include <windows.h>

#include <iostream>
#include <sstream>
#include <string>

#include "base/base-internal.h"

int main() {
  HANDLE mutex = nullptr;
  std::string line;
  while (std::getline(std::cin, line)) {
    std::istringstream words(line);
    std::string command, argument;
    words >> command >> argument;
    std::u16string name = platform::Utf8ToUtf16(argument);
    if (command == "create") {
      int owner = 0;
      words >> owner;
      mutex = CreateMutexW(nullptr, owner, name.c_str());
      std::cout << GetLastError() << std::endl;
    } else if (command == "open") {
      mutex = OpenMutexW(MUTEX_ALL_ACCESS, FALSE, name.c_str());
      std::cout << (mutex ? 0 : GetLastError()) << std::endl;
    } else if (command == "wait") {
      std::cout << WaitForSingleObject(mutex, static_cast<DWORD>(std::stoul(argument)))
                << std::endl;
    } else if (command == "release") {
      std::cout << ReleaseMutex(mutex) << std::endl;
    } else if (command == "abandon") {
      _exit(0);
    }
  }
  return 0;
}
