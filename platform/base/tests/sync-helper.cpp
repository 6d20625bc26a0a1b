// A second process for the tests of named mutexes, events and semaphores: it works on the root
// that its environment names and takes commands from its standard input, one a line, answering
// each on its output. The object of the last create or open command is the one the others use.
//   create NAME OWNER             CreateMutexW; answers the last error
//   open NAME                     OpenMutexW; answers the last error
//   event NAME MANUAL INITIAL     CreateEventW; answers the last error
//   openevent NAME                OpenEventW; answers the last error
//   semaphore NAME INITIAL MAX    CreateSemaphoreW; answers the last error
//   set, reset                    SetEvent, ResetEvent; answer 1 or 0
//   post COUNT                    ReleaseSemaphore; answers the previous count, or -1
//   wait MILLISECONDS             WaitForSingleObject on the object; answers the result
//   release                       ReleaseMutex; answers 1 or 0
//   abandon                       ends the process at once, owning what it owns
#include <unistd.h>

#include <windows.h>

#include <iostream>
#include <sstream>
#include <string>

#include "base/base-internal.h"

int main() {
  HANDLE object = nullptr;
  std::string line;
  auto opened = [&](HANDLE handle) {
    object = handle;
    std::cout << (handle ? 0 : GetLastError()) << std::endl;
  };
  while (std::getline(std::cin, line)) {
    std::istringstream words(line);
    std::string command, argument;
    words >> command >> argument;
    std::u16string name = platform::Utf8ToUtf16(argument);
    if (command == "create") {
      int owner = 0;
      words >> owner;
      object = CreateMutexW(nullptr, owner, name.c_str());
      std::cout << GetLastError() << std::endl;
    } else if (command == "open") {
      opened(OpenMutexW(MUTEX_ALL_ACCESS, FALSE, name.c_str()));
    } else if (command == "event") {
      int manual = 0, initial = 0;
      words >> manual >> initial;
      object = CreateEventW(nullptr, manual, initial, name.c_str());
      std::cout << GetLastError() << std::endl;
    } else if (command == "openevent") {
      opened(OpenEventW(EVENT_ALL_ACCESS, FALSE, name.c_str()));
    } else if (command == "semaphore") {
      LONG initial = 0, maximum = 1;
      words >> initial >> maximum;
      object = CreateSemaphoreW(nullptr, initial, maximum, name.c_str());
      std::cout << GetLastError() << std::endl;
    } else if (command == "set") {
      std::cout << SetEvent(object) << std::endl;
    } else if (command == "reset") {
      std::cout << ResetEvent(object) << std::endl;
    } else if (command == "post") {
      LONG previous = -1;
      if (!ReleaseSemaphore(object, std::stol(argument), &previous)) previous = -1;
      std::cout << previous << std::endl;
    } else if (command == "wait") {
      std::cout << WaitForSingleObject(object, static_cast<DWORD>(std::stoul(argument)))
                << std::endl;
    } else if (command == "release") {
      std::cout << ReleaseMutex(object) << std::endl;
    } else if (command == "abandon") {
      _exit(0);
    }
  }
  return 0;
}
