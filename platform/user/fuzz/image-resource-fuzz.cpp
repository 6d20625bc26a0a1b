// Bitmaps, icons and cursors as a module's resources give them: the input is the resource
// section (the 32-bit .res format) of a module file loaded as a data file, whose bitmaps, icon
// groups and cursor groups named 1 to 4 are loaded at the sizes a program asks for, drawn once
// on a memory DC and destroyed. The loads are not shared, so that nothing of one input's module
// outlives it.
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <platform/testing-module-file.h>
#include <platform/testing.h>

namespace {

constexpr char16_t kModuleFile[] = u"C:\\fuzz-images.dll";

struct Request {
  int width, height;
  UINT flags;
};
constexpr Request kSizes[] = {{0, 0, LR_DEFAULTSIZE}, {16, 16, 0}, {48, 48, 0}, {0, 0, 0}};

// Draws an icon or cursor, and the bitmaps it is made of, on a memory DC.
void DrawIcon(HDC dc, HICON icon) {
  DrawIconEx(dc, 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL);
  DrawIconEx(dc, 1, 1, icon, 20, 12, 0, nullptr, DI_MASK);
  ICONINFO info{};
  if (GetIconInfo(icon, &info)) {
    if (info.hbmColor) DeleteObject(info.hbmColor);
    if (info.hbmMask) DeleteObject(info.hbmMask);
  }
}

void DrawBitmap(HDC dc, HBITMAP bitmap) {
  BITMAP shape{};
  if (!GetObjectW(bitmap, sizeof shape, &shape)) return;
  HDC source = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(source, bitmap);
  BitBlt(dc, 0, 0, 64, 64, source, 0, 0, SRCCOPY);
  SelectObject(source, old);
  DeleteDC(source);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string file =
      module_file_writer::ModuleFile(std::string_view(reinterpret_cast<const char*>(data), size));
  static const std::string host = platform::testing::HostPathOf(kModuleFile);
  platform::testing::WriteHostFile(host, file);
  HMODULE module = LoadLibraryExW(kModuleFile, nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (!module) return 0;
  // The canvas is made once for the process: what an input draws on it changes nothing of how
  // the next input's images load and draw.
  static HDC dc = [] {
    HDC screen = GetDC(nullptr);
    HDC canvas = CreateCompatibleDC(screen);
    SelectObject(canvas, CreateCompatibleBitmap(screen, 64, 64));
    ReleaseDC(nullptr, screen);
    return canvas;
  }();
  for (WORD id = 1; id <= 4; ++id) {
    LPCWSTR name = MAKEINTRESOURCEW(id);
    if (HBITMAP bitmap = LoadBitmapW(module, name)) {
      DrawBitmap(dc, bitmap);
      DeleteObject(bitmap);
    }
    for (const Request& request : kSizes) {
      if (auto bitmap = static_cast<HBITMAP>(
              LoadImageW(module, name, IMAGE_BITMAP, request.width, request.height, 0))) {
        DrawBitmap(dc, bitmap);
        DeleteObject(bitmap);
      }
      if (auto icon = static_cast<HICON>(
              LoadImageW(module, name, IMAGE_ICON, request.width, request.height, request.flags))) {
        DrawIcon(dc, icon);
        DestroyIcon(icon);
      }
      if (auto cursor = static_cast<HCURSOR>(LoadImageW(module, name, IMAGE_CURSOR, request.width,
                                                        request.height, request.flags))) {
        DrawIcon(dc, cursor);
        DestroyCursor(cursor);
      }
    }
  }
  FreeLibrary(module);
  return 0;
}
