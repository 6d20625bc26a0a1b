// VelmarU's own bitmaps, which the image controls of the language module's pages and dialogs find
// in the driver module: each as large as the control that shows it, 4 bits per pixel with the 16
// colours an image control in palette mode realises, and drawn, as a bitmap static shows it.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <map>
#include <string>

#include <platform/testing-png.h>
#include <platform/testing.h>
#include <platform/user.h>

#include "printerui/testing/driver-fixture.h"

namespace {

using platform::testing::PngImage;

struct BitmapCase {
  WORD id;
  const char* name;
  LONG width, height;
};

// The sizes are the controls' in pixels of the templates' font: the widest section line of a
// page (421 x 2 dialog units, the line two pixels of it), the settings picture (204 x 60), the
// About dialog's product picture (286 x 40) and the accessories page's printer (204 x 120).
const BitmapCase kBitmaps[] = {
    {1011, "section-line", 632, 2},
    {1086, "settings-picture", 306, 90},
    {1257, "product-picture", 429, 60},
    {1258, "printer-picture", 306, 180},
};

constexpr COLORREF kShadow = RGB(128, 128, 128);
constexpr COLORREF kHighlight = RGB(255, 255, 255);

std::string ScreenshotPath(const std::string& name) {
  std::string mkdir = "mkdir -p " + platform::testing::ShellQuoted(VELMAR_PRINTERUI_SCREENSHOTS);
  EXPECT_EQ(system(mkdir.c_str()), 0);
  return std::string(VELMAR_PRINTERUI_SCREENSHOTS) + "/" + name + ".png";
}

// The bitmap as a bitmap static of the module shows it, named as a template names it.
bool Shown(HMODULE module, const BitmapCase& c, PngImage* image) {
  std::u16string name = u"#";
  for (char digit : std::to_string(c.id)) name.push_back(static_cast<char16_t>(digit));
  HWND window = CreateWindowExW(0, u"Static", name.c_str(), WS_POPUP | WS_VISIBLE | SS_BITMAP, 0, 0,
                                c.width, c.height, nullptr, nullptr, module, nullptr);
  if (!window) return false;
  std::string path = ScreenshotPath(c.name);
  bool saved = platform::user::SavePng(window, path);
  DestroyWindow(window);
  return saved && platform::testing::ReadPng(path, image);
}

TEST(VelmarUBitmaps, AreAsLargeAsTheirControlsWithSixteenColoursAndDrawn) {
  HMODULE module = LoadLibraryW(driver_tests::kVelmarU);
  ASSERT_NE(module, nullptr);
  for (const BitmapCase& c : kBitmaps) {
    SCOPED_TRACE(c.name);
    // Through both loading calls, as a device-dependent bitmap of the resource's size.
    for (HBITMAP bitmap : {LoadBitmapW(module, MAKEINTRESOURCEW(c.id)),
                           static_cast<HBITMAP>(LoadImageW(module, MAKEINTRESOURCEW(c.id),
                                                           IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR))}) {
      ASSERT_NE(bitmap, nullptr);
      BITMAP info{};
      ASSERT_EQ(GetObjectW(bitmap, sizeof info, &info), int(sizeof info));
      EXPECT_EQ(info.bmWidth, c.width);
      EXPECT_EQ(info.bmHeight, c.height);
      DeleteObject(bitmap);
    }
    // The resource as the palette mode reads it: a BITMAPINFOHEADER of 4 bits per pixel,
    // uncompressed, whose 16 colours make the palette.
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(c.id), RT_BITMAP);
    ASSERT_NE(found, nullptr);
    const auto* header =
        static_cast<const BITMAPINFOHEADER*>(LockResource(LoadResource(module, found)));
    ASSERT_NE(header, nullptr);
    ASSERT_GE(SizeofResource(module, found), DWORD(sizeof *header));
    EXPECT_EQ(header->biSize, DWORD(sizeof *header));
    EXPECT_EQ(header->biWidth, c.width);
    EXPECT_EQ(header->biHeight, c.height);
    EXPECT_EQ(header->biBitCount, 4);
    EXPECT_EQ(header->biCompression, DWORD(BI_RGB));
    EXPECT_TRUE(header->biClrUsed == 0 || header->biClrUsed == 16) << header->biClrUsed;

    PngImage shown;
    ASSERT_TRUE(Shown(module, c, &shown));
    ASSERT_EQ(shown.width, c.width);
    ASSERT_EQ(shown.height, c.height);
    std::map<COLORREF, int> colours;
    for (COLORREF pixel : shown.pixels) ++colours[pixel];
    if (c.id == 1011) {
      // An etched line the whole width: shadow over highlight.
      EXPECT_EQ(shown.Count(RECT{0, 0, c.width, 1}, kShadow), c.width);
      EXPECT_EQ(shown.Count(RECT{0, 1, c.width, 2}, kHighlight), c.width);
      continue;
    }
    // A picture: several colours, and more than a tenth of it in other colours than its ground.
    EXPECT_GE(colours.size(), 4u);
    int ground = 0;
    for (const auto& [colour, count] : colours) ground = std::max(ground, count);
    EXPECT_GT(int(shown.pixels.size()) - ground, int(shown.pixels.size()) / 10);
  }
  FreeLibrary(module);
}

}  // namespace
