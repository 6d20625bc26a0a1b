// Where the watermark list file lies: the user's My Documents folder, as the shell names it, and
// the file name of the language module.
#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include "watermark/list-file-private.h"
#include "watermark/model-data-private.h"

namespace {

// The path of the user's My Documents folder into `path` (MAX_PATH characters); empty when the
// shell gives none.
void GetDocumentsFolder(LPWSTR path) {
  path[0] = 0;
  IMalloc* allocator = nullptr;
  bool comInitialized = false;
  if (FAILED(SHGetMalloc(&allocator)) || !allocator) {
    allocator = nullptr;
    HRESULT initialized = CoInitialize(nullptr);
    if (initialized != S_OK && initialized != S_FALSE) return;
    comInitialized = true;
    if (FAILED(SHGetMalloc(&allocator))) allocator = nullptr;
  }
  if (allocator) {
    LPITEMIDLIST items = nullptr;
    if (SUCCEEDED(SHGetSpecialFolderLocation(nullptr, CSIDL_PERSONAL, &items)) && items) {
      if (!SHGetPathFromIDListW(items, path)) path[0] = 0;
      allocator->Free(items);
    }
    allocator->Release();
  }
  if (comInitialized) CoUninitialize();
}

}  // namespace

LONG GetWatermarkListPath(HMODULE languageModule, LPWSTR buffer, LONG bufferChars) {
  if (!buffer || bufferChars <= 0) return 0;
  buffer[0] = 0;
  WCHAR folder[MAX_PATH];
  GetDocumentsFolder(folder);
  if (!folder[0]) return 0;
  WCHAR name[kWatermarkPathChars];
  int nameLength = LoadStringW(languageModule, kListFileNameStringId, name, kWatermarkPathChars);
  if (nameLength <= 0) return 0;
  LONG folderLength = lstrlenW(folder);
  LONG length = folderLength + nameLength + 1;
  if (length >= bufferChars) return 0;
  lstrcpyW(buffer, folder);
  buffer[folderLength] = u'\\';
  lstrcpyW(buffer + folderLength + 1, name);
  return length;
}

void GetWatermarkListFileName(HMODULE languageModule, LPWSTR buffer, LONG bufferChars,
                              DriverInstance* instance, CompleteDevmode* settings) {
  if (!buffer || bufferChars <= 0) return;
  buffer[0] = 0;
  if (GetListLocationFlag(instance) != 1) {
    GetWatermarkListPath(languageModule, buffer, bufferChars);
    return;
  }
  if (LoadStringW(languageModule, kListFileNameStringId, buffer, bufferChars) <= 0) buffer[0] = 0;
}
