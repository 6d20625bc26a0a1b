// The graphics DLL's sibling files: the directory they are loaded from, remembered from the DLL's
// own file at the first device, and the paths joined into it.
#include <cstring>
#include <mutex>

#include "kmdriver/kmdriver-private.h"

namespace {

struct DriverFiles {
  std::mutex lock;  // guards both fields: devices of several printers may be enabled at once
  WCHAR directory[kKernelPathChars];
  HANDLE driverFileModule = nullptr;
  DriverFiles() { memcpy(directory, kInitialDriverDirectory, sizeof kInitialDriverDirectory); }
};

DriverFiles& Files() {
  static DriverFiles files;
  return files;
}

size_t TextLength(LPCWSTR text) {
  size_t length = 0;
  while (text[length]) ++length;
  return length;
}

// The driver directory followed by `fileName` in `path`; false for a null or empty name or when
// the joined path and its terminator do not fit.
bool JoinSiblingPath(LPCWSTR fileName, WCHAR (&path)[kKernelPathChars]) {
  if (!fileName || !fileName[0]) return false;
  CopyKernelDriverDirectory(path);
  size_t directoryLength = TextLength(path);
  size_t nameLength = TextLength(fileName);
  if (directoryLength + nameLength >= kKernelPathChars) return false;
  memcpy(path + directoryLength, fileName, (nameLength + 1) * sizeof(WCHAR));
  return true;
}

}  // namespace

void CopyKernelDriverDirectory(LPWSTR directory) {
  DriverFiles& files = Files();
  std::lock_guard<std::mutex> guard(files.lock);
  memcpy(directory, files.directory, sizeof files.directory);
}

BOOL RememberDriverDirectory(HDEV hdev) {
  if (!hdev) return TRUE;
  DriverFiles& files = Files();
  std::lock_guard<std::mutex> guard(files.lock);
  if (files.driverFileModule) return TRUE;
  LPWSTR driverPath = EngGetDriverName(hdev);
  if (!driverPath) return FALSE;
  size_t length = TextLength(driverPath);
  // A path that does not fit is refused whole rather than cut to a directory it does not name.
  if (length >= kKernelPathChars) return FALSE;
  HANDLE module = EngLoadModule(driverPath);
  if (!module) return FALSE;
  files.driverFileModule = module;
  size_t directoryEnd = length;
  while (directoryEnd > 0 && driverPath[directoryEnd - 1] != u'\\') --directoryEnd;
  // A bare file name says nothing of its directory: the current one stays.
  if (directoryEnd > 0) {
    memcpy(files.directory, driverPath, directoryEnd * sizeof(WCHAR));
    files.directory[directoryEnd] = 0;
  }
  return TRUE;
}

HANDLE LoadSiblingImage(LPCWSTR fileName) {
  WCHAR path[kKernelPathChars];
  return JoinSiblingPath(fileName, path) ? EngLoadImage(path) : nullptr;
}

HANDLE LoadKernelSiblingModule(LPCWSTR fileName) {
  WCHAR path[kKernelPathChars];
  return JoinSiblingPath(fileName, path) ? EngLoadModule(path) : nullptr;
}

HANDLE KernelDriverFileModule() {
  DriverFiles& files = Files();
  std::lock_guard<std::mutex> guard(files.lock);
  return files.driverFileModule;
}

void FreeKernelDriverFileModule() {
  DriverFiles& files = Files();
  std::lock_guard<std::mutex> guard(files.lock);
  if (files.driverFileModule) EngFreeModule(files.driverFileModule);
  files.driverFileModule = nullptr;
}
