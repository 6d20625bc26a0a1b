// Loading a system module by its full path in the system directory.
#include <windows.h>

#include <cstring>

#include "uiengine/core/system-module-internal.h"

HMODULE LoadSystemModule(LPCWSTR name) {
  WCHAR path[MAX_PATH] = {};
  UINT length = GetSystemDirectoryW(path, MAX_PATH);
  size_t nameLength = 0;
  while (name[nameLength]) ++nameLength;
  if (!length || length + 1 + nameLength >= MAX_PATH) return nullptr;
  path[length] = u'\\';
  memcpy(path + length + 1, name, (nameLength + 1) * sizeof(WCHAR));
  return LoadLibraryW(path);
}
