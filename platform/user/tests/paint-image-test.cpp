// Images from a module's resources (the language module's icon, cursor and bitmap, mapped as a
// data file) and the system's: their sizes and hot spots, and icons drawn through their masks.
#include <gtest/gtest.h>
#include <windows.h>

#include "user/tests/paint-canvas.h"

namespace {

constexpr char16_t kVelmarL[] = u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\2\\VelmarL.DLL";
constexpr COLORREF kGreen = RGB(0, 255, 0);

class PaintImage : public platform::user::testing::Canvas {
 protected:
  void SetUp() override {
    Canvas::SetUp();
    module = LoadLibraryExW(kVelmarL, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module, nullptr);
    HBRUSH green = CreateSolidBrush(kGreen);
    RECT all{0, 0, kWidth, kHeight};
    FillRect(dc, &all, green);
    DeleteObject(green);
  }
  void TearDown() override {
    FreeLibrary(module);
    Canvas::TearDown();
  }
  HMODULE module = nullptr;
};

TEST_F(PaintImage, AnIconIsDrawnThroughItsMaskAtAnySize) {
  HICON icon = static_cast<HICON>(LoadImageW(module, MAKEINTRESOURCEW(888), IMAGE_ICON, 32, 32, 0));
  ASSERT_NE(icon, nullptr);
  ICONINFO info{};
  ASSERT_TRUE(GetIconInfo(icon, &info));
  BITMAP color{};
  GetObjectW(info.hbmColor, sizeof color, &color);
  EXPECT_EQ(color.bmWidth, 32);
  EXPECT_EQ(color.bmHeight, 32);
  DeleteObject(info.hbmMask);
  DeleteObject(info.hbmColor);
  EXPECT_TRUE(DrawIconEx(dc, 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL));
  EXPECT_EQ(At(0, 0), kGreen);                  // transparent
  EXPECT_EQ(At(15, 5), RGB(255, 255, 255));     // the white top
  EXPECT_EQ(At(5, 15), RGB(192, 192, 192));     // the silver body
  EXPECT_EQ(At(23, 14), RGB(0, 0, 255));        // the blue light
  // Stretched to 64 x 64, every pixel twice as wide and high.
  EXPECT_TRUE(DrawIconEx(dc, 40, 0, icon, 64, 64, 0, nullptr, DI_NORMAL));
  EXPECT_EQ(At(40, 0), kGreen);
  EXPECT_EQ(At(40 + 46, 28), RGB(0, 0, 255));
  EXPECT_TRUE(DestroyIcon(icon));
  EXPECT_FALSE(DrawIconEx(dc, 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL));
}

TEST_F(PaintImage, CursorsKeepTheirHotSpotAndBitmapsTheirSize) {
  HCURSOR cursor = LoadCursorW(module, MAKEINTRESOURCEW(19000));
  ASSERT_NE(cursor, nullptr);
  EXPECT_EQ(LoadCursorW(module, MAKEINTRESOURCEW(19000)), cursor);  // shared
  ICONINFO info{};
  ASSERT_TRUE(GetIconInfo(cursor, &info));
  EXPECT_FALSE(info.fIcon);
  EXPECT_EQ(info.xHotspot, 12u);
  EXPECT_EQ(info.yHotspot, 1u);
  DeleteObject(info.hbmMask);
  DeleteObject(info.hbmColor);
  HBITMAP logo = LoadBitmapW(module, MAKEINTRESOURCEW(751));
  ASSERT_NE(logo, nullptr);
  BITMAP described{};
  GetObjectW(logo, sizeof described, &described);
  EXPECT_EQ(described.bmWidth, 179);
  EXPECT_EQ(described.bmHeight, 105);
  DeleteObject(logo);
  EXPECT_EQ(LoadBitmapW(module, MAKEINTRESOURCEW(752)), nullptr);
  EXPECT_EQ(LoadIconW(module, MAKEINTRESOURCEW(887)), nullptr);
}

TEST_F(PaintImage, TheSystemsImagesComeInTheirSizes) {
  struct Case {
    LPCWSTR name;
    UINT type;
    int size;
    int expected;
  };
  const Case cases[] = {
      {IDI_APPLICATION, IMAGE_ICON, 0, 32}, {IDI_ERROR, IMAGE_ICON, 16, 16},
      {IDI_QUESTION, IMAGE_ICON, 32, 32},   {IDI_INFORMATION, IMAGE_ICON, 16, 16},
      {IDC_ARROW, IMAGE_CURSOR, 0, 32},     {IDC_IBEAM, IMAGE_CURSOR, 0, 32},
  };
  for (const Case& c : cases) {
    HANDLE image = LoadImageW(nullptr, c.name, c.type, c.size, c.size, LR_DEFAULTSIZE);
    ASSERT_NE(image, nullptr);
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(static_cast<HICON>(image), &info));
    BITMAP mask{};
    GetObjectW(info.hbmMask, sizeof mask, &mask);
    EXPECT_EQ(mask.bmWidth, c.expected);
    DeleteObject(info.hbmMask);
    DeleteObject(info.hbmColor);
    // A system image stays after DestroyIcon.
    EXPECT_TRUE(DestroyIcon(static_cast<HICON>(image)));
    EXPECT_TRUE(DrawIconEx(dc, 0, 0, static_cast<HICON>(image), 0, 0, 0, nullptr, DI_NORMAL));
  }
  HBITMAP close = LoadBitmapW(nullptr, MAKEINTRESOURCEW(OBM_CLOSE));
  ASSERT_NE(close, nullptr);
  DeleteObject(close);
  EXPECT_EQ(LoadBitmapW(nullptr, MAKEINTRESOURCEW(1)), nullptr);
}

}  // namespace
