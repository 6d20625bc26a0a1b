// Where the watermark list file lies: the user's My Documents folder, as the shell names it, and
// the file name of the language module.
#include <windows.h>

#include "watermark/list-file-private.h"
#include "watermark/model-data-private.h"

namespace {

// placeholder: the path of the user's My Documents folder from the shell's item list of
// CSIDL_PERSONAL; until the shell is there no folder is known, and the list file has no path.
void GetDocumentsFolder(LPWSTR path) { path[0] = 0; }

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
