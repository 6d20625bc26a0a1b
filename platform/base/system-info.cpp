// The user's and the computer's names and the processor and memory layout.
#include <unistd.h>

#include <windows.h>

#include <string>

#include <platform/root-settings.h>

namespace {

// Copies a name with its terminator when `capacity` characters hold it; the characters needed,
// terminator included, either way.
DWORD CopyName(const std::u16string& name, LPWSTR buffer, DWORD capacity, bool* copied) {
  DWORD needed = static_cast<DWORD>(name.size()) + 1;
  *copied = buffer && capacity >= needed;
  if (*copied) {
    name.copy(buffer, name.size());
    buffer[name.size()] = 0;
  }
  return needed;
}

}  // namespace

extern "C" BOOL WINAPI GetUserNameW(LPWSTR lpBuffer, LPDWORD pcbBuffer) {
  if (!pcbBuffer) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  bool copied;
  // The count includes the terminator both on success and when the buffer is too small.
  *pcbBuffer = CopyName(platform::GetRootSetting("UserName"), lpBuffer, *pcbBuffer, &copied);
  if (!copied) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  return TRUE;
}

extern "C" BOOL WINAPI GetComputerNameW(LPWSTR lpBuffer, LPDWORD nSize) {
  if (!nSize) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  bool copied;
  DWORD needed = CopyName(platform::GetRootSetting("ComputerName"), lpBuffer, *nSize, &copied);
  // On success the count leaves the terminator out; when the buffer is too small it is the size
  // needed, terminator included.
  if (!copied) {
    *nSize = needed;
    SetLastError(ERROR_BUFFER_OVERFLOW);
    return FALSE;
  }
  *nSize = needed - 1;
  return TRUE;
}

extern "C" void WINAPI GetSystemInfo(LPSYSTEM_INFO lpSystemInfo) {
  *lpSystemInfo = {};
  lpSystemInfo->wProcessorArchitecture = PROCESSOR_ARCHITECTURE_INTEL;
  lpSystemInfo->dwPageSize = 4096;
  lpSystemInfo->dwAllocationGranularity = 65536;
  lpSystemInfo->lpMinimumApplicationAddress = reinterpret_cast<LPVOID>(0x10000);
  // The host process's address space: blocks the platform hands out lie anywhere in it.
  lpSystemInfo->lpMaximumApplicationAddress = reinterpret_cast<LPVOID>(0x7FFFFFFEFFFFull);
  long processors = sysconf(_SC_NPROCESSORS_ONLN);
  DWORD count = processors > 0 ? static_cast<DWORD>(processors) : 1;
  if (count > 8 * sizeof(DWORD_PTR)) count = 8 * sizeof(DWORD_PTR);
  lpSystemInfo->dwNumberOfProcessors = count;
  lpSystemInfo->dwActiveProcessorMask =
      count == 8 * sizeof(DWORD_PTR) ? ~DWORD_PTR{0} : (DWORD_PTR{1} << count) - 1;
  lpSystemInfo->dwProcessorType = PROCESSOR_INTEL_PENTIUM;
  lpSystemInfo->wProcessorLevel = 6;
}
