// Fonts installed for the process: AddFontResource and RemoveFontResource of a TrueType file or
// of a font resource file, and CreateScalableFontResource writing such a resource. Every DC asks
// its faces again after a change (font-realize.cpp).
#include <windows.h>

#include <string>

#include <platform/engine-fonts.h>

namespace {

// A path of the ANSI code page; false when it does not convert.
bool WidePath(LPCSTR path, std::u16string* wide) {
  if (!path) return false;
  int units = MultiByteToWideChar(CP_ACP, 0, path, -1, nullptr, 0);
  if (units <= 0) return false;
  wide->assign(size_t(units), u'\0');
  if (MultiByteToWideChar(CP_ACP, 0, path, -1, wide->data(), units) <= 0) return false;
  wide->resize(size_t(units - 1));
  return true;
}

BOOL Refuse() {
  SetLastError(ERROR_INVALID_PARAMETER);
  return FALSE;
}

}  // namespace

extern "C" int WINAPI AddFontResourceW(LPCWSTR lpFileName) {
  if (!lpFileName || !*lpFileName) return Refuse();
  return platform::engine::AddFontFile(lpFileName);
}

extern "C" int WINAPI AddFontResourceA(LPCSTR lpFileName) {
  std::u16string wide;
  if (!WidePath(lpFileName, &wide)) return Refuse();
  return AddFontResourceW(wide.c_str());
}

extern "C" BOOL WINAPI RemoveFontResourceW(LPCWSTR lpFileName) {
  if (!lpFileName || !*lpFileName) return Refuse();
  return platform::engine::RemoveFontFile(lpFileName) ? TRUE : FALSE;
}

extern "C" BOOL WINAPI RemoveFontResourceA(LPCSTR lpFileName) {
  std::u16string wide;
  if (!WidePath(lpFileName, &wide)) return Refuse();
  return RemoveFontResourceW(wide.c_str());
}

// A file name with a path names the file in that directory; a full file name takes no path.
extern "C" BOOL WINAPI CreateScalableFontResourceW(DWORD fdwHidden, LPCWSTR lpszFont,
                                                   LPCWSTR lpszFile, LPCWSTR lpszPath) {
  if (!lpszFont || !*lpszFont || !lpszFile || !*lpszFile || fdwHidden > 1) return Refuse();
  std::u16string file(lpszFile);
  if (lpszPath && *lpszPath) {
    std::u16string path(lpszPath);
    if (path.back() != u'\\' && path.back() != u'/') path += u'\\';
    file = path + file;
  }
  return platform::engine::WriteFontResourceFile(lpszFont, file, fdwHidden == 1) ? TRUE : FALSE;
}

extern "C" BOOL WINAPI CreateScalableFontResourceA(DWORD fdwHidden, LPCSTR lpszFont,
                                                   LPCSTR lpszFile, LPCSTR lpszPath) {
  std::u16string font, file, path;
  if (!WidePath(lpszFont, &font) || !WidePath(lpszFile, &file) ||
      (lpszPath && !WidePath(lpszPath, &path)))
    return Refuse();
  return CreateScalableFontResourceW(fdwHidden, font.c_str(), file.c_str(),
                                     lpszPath ? path.c_str() : nullptr);
}
