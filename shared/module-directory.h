// Loading a module from the directory of another, as the driver set's modules load their
// siblings: never from the current directory or the search path.
#ifndef VELMAR_SHARED_MODULE_DIRECTORY_H
#define VELMAR_SHARED_MODULE_DIRECTORY_H

#include <windows.h>

// Loads `fileName` from the directory of `self`, with LoadLibraryExW's `flags` (a data file, for
// instance). Null for a null or empty name, when the path of `self` cannot be had, or when the
// path would be MAX_PATH - 1 characters or longer.
inline HMODULE LoadModuleBeside(HMODULE self, LPCWSTR fileName, DWORD flags = 0) {
  if (!fileName || !fileName[0]) return nullptr;
  WCHAR path[MAX_PATH + 1];
  DWORD length = GetModuleFileNameW(self, path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return nullptr;
  DWORD nameLength = static_cast<DWORD>(lstrlenW(fileName));
  if (length + nameLength >= MAX_PATH - 1) return nullptr;
  DWORD directoryEnd = length;
  while (directoryEnd > 0 && path[directoryEnd - 1] != u'\\') --directoryEnd;
  for (DWORD i = 0; i <= nameLength; ++i) path[directoryEnd + i] = fileName[i];
  return flags ? LoadLibraryExW(path, nullptr, flags) : LoadLibraryW(path);
}

#endif
