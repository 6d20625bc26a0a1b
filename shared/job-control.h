// What VelmarU and the job-control module agree on: the module's two entries and its interface,
// a table of operations by position, in this build's pointer width. The module keeps text values
// per printer (authentication user name, password, network key).
#ifndef VELMAR_SHARED_JOB_CONTROL_H
#define VELMAR_SHARED_JOB_CONTROL_H

#include <windows.h>

// The module's file, in the spooler's driver directory of the NT 4 layout.
inline constexpr char16_t kJobControlModuleName[] = u"Brevjc32.dll";
// The interface version VelmarU asks for.
constexpr DWORD kJobControlInterfaceVersion = 260;

// The values VelmarU keeps there, each UTF-16 text.
constexpr DWORD kJobControlUserName = 9;
constexpr DWORD kJobControlPassword = 10;
constexpr DWORD kJobControlNetworkKey = 11;

// The operations; each answers 0 for success. Position 1 and the ones after 6 are not used.
struct JobControlInterface {
  LONG(WINAPI* selectPrinter)(LPCWSTR printerName);                        // 0
  void* unused1;                                                           // 1
  LONG(WINAPI* open)(LPCWSTR printerName, HANDLE* handle);                 // 2
  LONG(WINAPI* close)(HANDLE handle);                                      // 3
  LONG(WINAPI* prepareValue)(HANDLE handle, DWORD valueId, DWORD* value);  // 4
  // With no buffer: the size the value needs in bytes, its terminator included.
  LONG(WINAPI* readValue)
  (HANDLE handle, DWORD valueId, DWORD kind, void* buffer, DWORD bytes,
   DWORD* needed);  // 5
  // `chars` counts the terminator.
  LONG(WINAPI* writeValue)
  (HANDLE handle, DWORD valueId, DWORD kind, LPCWSTR text,
   DWORD chars);  // 6
};
static_assert(sizeof(JobControlInterface) == 7 * sizeof(void*));

// The value kind of operations 5 and 6: text.
constexpr DWORD kJobControlTextValue = 1;

// "JCGetInterface" and "JCDisposeInterface".
using JobControlGetInterface = LONG(WINAPI*)(DWORD version, JobControlInterface** table);
using JobControlDisposeInterface = LONG(WINAPI*)(JobControlInterface* table);

#endif
