// Images from a module's resources (the language module's icon, cursor and bitmap, mapped as a
// data file) and the system's: their sizes and hot spots, and icons drawn through their masks.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <platform/handle-table.h>
#include <platform/module.h>
#include <platform/testing-module-file.h>
#include <platform/testing.h>

#include "user/paint-private.h"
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
  EXPECT_EQ(At(0, 0), kGreen);              // transparent
  EXPECT_EQ(At(3, 3), RGB(255, 255, 255));  // the white balloon
  EXPECT_EQ(At(0, 3), RGB(0, 0, 0));        // its outline
  EXPECT_EQ(At(6, 7), RGB(0, 0, 255));      // the blue "i"
  EXPECT_EQ(At(20, 20), kGreen);            // the rest of the icon is transparent
  // Stretched to 64 x 64, every pixel twice as wide and high.
  EXPECT_TRUE(DrawIconEx(dc, 40, 0, icon, 64, 64, 0, nullptr, DI_NORMAL));
  EXPECT_EQ(At(40, 0), kGreen);
  EXPECT_EQ(At(40 + 13, 15), RGB(0, 0, 255));
  EXPECT_EQ(At(40 + 14, 15), RGB(0, 0, 255));
  EXPECT_EQ(At(40 + 16, 15), RGB(255, 255, 255));
  EXPECT_TRUE(DestroyIcon(icon));
  EXPECT_FALSE(DrawIconEx(dc, 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL));
}

// A copy (CopyImage, GetIconInfo) keeps each pixel: a 1-bit bitmap its values, whatever its width,
// any other its colours at 32 bits, without what lies outside a 32-bit pixel's colour fields.
TEST_F(PaintImage, ACopiedBitmapKeepsEveryPixel) {
  struct Case {
    UINT bitCount;
    int width;
  };
  for (const Case& c :
       {Case{1, 13}, Case{1, 16}, Case{1, 3}, Case{32, 5}, Case{16, 7}, Case{8, 6}, Case{24, 3}}) {
    SCOPED_TRACE(testing::Message() << c.bitCount << " bits, " << c.width << " wide");
    constexpr int kRows = 4;
    size_t stride = (size_t(c.width) * c.bitCount + 15) / 16 * 2;
    std::string bits(stride * kRows, '\0');
    for (size_t at = 0; at < bits.size(); ++at) bits[at] = char(0x5A ^ (at * 37));  // and padding
    HBITMAP source = CreateBitmap(c.width, kRows, 1, c.bitCount, bits.data());
    ASSERT_NE(source, nullptr);
    auto copy = static_cast<HBITMAP>(CopyImage(source, IMAGE_BITMAP, 0, 0, 0));
    ASSERT_NE(copy, nullptr);
    BITMAP shape{};
    GetObjectW(copy, sizeof shape, &shape);
    EXPECT_EQ(shape.bmBitsPixel, c.bitCount == 1 ? 1 : 32);
    HDC from = CreateCompatibleDC(nullptr), to = CreateCompatibleDC(nullptr);
    HGDIOBJ oldFrom = SelectObject(from, source), oldTo = SelectObject(to, copy);
    for (int y = 0; y < kRows; ++y)
      for (int x = 0; x < c.width; ++x)
        ASSERT_EQ(GetPixel(to, x, y), GetPixel(from, x, y)) << x << "," << y;
    SelectObject(from, oldFrom);
    SelectObject(to, oldTo);
    // The copy's own bits: nothing outside a 32-bit pixel's colour fields.
    BITMAPINFO info{};
    info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), c.width, -kRows, 1, 0, BI_RGB};
    ASSERT_NE(GetDIBits(to, copy, 0, kRows, nullptr, &info, DIB_RGB_COLORS), 0);
    struct {
      BITMAPINFOHEADER header;
      RGBQUAD colors[2];
    } described{};
    described.header = info.bmiHeader;
    described.header.biHeight = -kRows;
    std::vector<BYTE> read(described.header.biSizeImage);
    ASSERT_EQ(GetDIBits(to, copy, 0, kRows, read.data(), reinterpret_cast<BITMAPINFO*>(&described),
                        DIB_RGB_COLORS),
              kRows);
    size_t readStride = read.size() / kRows;
    for (int y = 0; y < kRows; ++y) {
      const BYTE* row = read.data() + y * readStride;
      if (c.bitCount != 1)
        for (int x = 0; x < c.width; ++x) EXPECT_EQ(row[4 * x + 3], 0) << x << "," << y;
    }
    DeleteDC(from);
    DeleteDC(to);
    DeleteObject(copy);
    DeleteObject(source);
  }
}

TEST_F(PaintImage, AnIconOrCursorWhoseHeaderIsShorterThanItsKindIsRefused) {
  // A group naming one 16 x 16 image whose BITMAPINFOHEADER says it is shorter than itself: the
  // load fails rather than reading or writing past the header it was given.
  constexpr char16_t kBroken[] = u"C:\\WINDOWS\\system32\\short-header.dll";
  for (DWORD headerSize : {DWORD{0}, DWORD{4}, DWORD{12}}) {
    for (bool cursor : {false, true}) {
      SCOPED_TRACE(testing::Message() << "biSize " << headerSize << (cursor ? " cursor" : " icon"));
      BITMAPINFOHEADER header{headerSize, 16, 32, 1, 1, BI_RGB};
      std::string image(cursor ? 4 : 0, '\0');
      image.append(reinterpret_cast<const char*>(&header), sizeof header);
      image.resize(image.size() + 2 * 4 + 16 * 4 + 16 * 4, '\0');
      // The group: reserved, type, count, then one entry ending in its size and image's name.
      const WORD head[3] = {0, WORD(cursor ? 2 : 1), 1};
      const BYTE shape[4] = {16, 16, 2, 0};
      const WORD planesAndBits[2] = {1, 1};
      const DWORD bytesInImage = DWORD(image.size());
      const WORD imageName = 1;
      std::string group(reinterpret_cast<const char*>(head), sizeof head);
      group.append(reinterpret_cast<const char*>(shape), sizeof shape);
      group.append(reinterpret_cast<const char*>(planesAndBits), sizeof planesAndBits);
      group.append(reinterpret_cast<const char*>(&bytesInImage), sizeof bytesInImage);
      group.append(reinterpret_cast<const char*>(&imageName), sizeof imageName);
      WORD imageType = cursor ? 1 : 3, groupType = cursor ? 12 : 14;
      std::ofstream(platform::testing::HostPathOf(kBroken), std::ios::binary | std::ios::trunc)
          << module_file_writer::ModuleFile(module_file_writer::Resource(imageType, 1, image) +
                                            module_file_writer::Resource(groupType, 1, group));
      HMODULE broken = LoadLibraryExW(kBroken, nullptr, LOAD_LIBRARY_AS_DATAFILE);
      ASSERT_NE(broken, nullptr);
      EXPECT_EQ(LoadImageW(broken, MAKEINTRESOURCEW(1), cursor ? IMAGE_CURSOR : IMAGE_ICON, 16, 16,
                           0),
                nullptr);
      FreeLibrary(broken);
    }
  }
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

// A shared image is valid while its module stays loaded (the cache is keyed by module handle):
// the module's last FreeLibrary destroys its icons, cursors and LR_SHARED bitmaps, so that loads
// and frees of a module do not pile up images, and a module loaded again gets images of its own.
TEST_F(PaintImage, AModulesSharedImagesGoWithItsLastFree) {
  size_t icons = platform::OpenHandleCount(platform::HandleKind::Icon);
  HICON icon = LoadIconW(module, MAKEINTRESOURCEW(888));
  HCURSOR cursor = LoadCursorW(module, MAKEINTRESOURCEW(19000));
  HANDLE logo = LoadImageW(module, MAKEINTRESOURCEW(751), IMAGE_BITMAP, 0, 0, LR_SHARED);
  ASSERT_NE(icon, nullptr);
  ASSERT_NE(cursor, nullptr);
  ASSERT_NE(logo, nullptr);
  EXPECT_EQ(platform::OpenHandleCount(platform::HandleKind::Icon), icons + 2);
  // A second reference keeps them.
  HMODULE again = LoadLibraryExW(kVelmarL, nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_EQ(again, module);
  FreeLibrary(again);
  EXPECT_TRUE(DrawIconEx(dc, 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL));
  BITMAP described{};
  EXPECT_EQ(GetObjectW(logo, sizeof described, &described), int(sizeof described));

  FreeLibrary(module);
  EXPECT_FALSE(DrawIconEx(dc, 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL));
  ICONINFO info{};
  EXPECT_FALSE(GetIconInfo(cursor, &info));
  EXPECT_EQ(GetObjectW(logo, sizeof described, &described), 0);
  EXPECT_EQ(platform::OpenHandleCount(platform::HandleKind::Icon), icons);

  module = LoadLibraryExW(kVelmarL, nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(module, nullptr);
  HICON reloaded = LoadIconW(module, MAKEINTRESOURCEW(888));
  ASSERT_NE(reloaded, nullptr);
  EXPECT_NE(reloaded, icon);
  EXPECT_TRUE(DrawIconEx(dc, 0, 0, reloaded, 0, 0, 0, nullptr, DI_NORMAL));
  EXPECT_EQ(At(6, 7), RGB(0, 0, 255));  // the blue "i"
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

// The system's images are the platform library's own resources, drawn at build time: each id
// is there, and each image looks as its kind should (a screenshot of them all is written too).
TEST_F(PaintImage, TheSystemsImagesAreThePlatformsResources) {
  HMODULE system = platform::SystemResourceModule();
  ASSERT_NE(system, nullptr);
  for (WORD id : {OBM_CLOSE, OBM_REDUCE, OBM_ZOOM, OBM_RESTORE, OBM_UPARROW, OBM_DNARROWD,
                  OBM_RGARROWI, OBM_COMBO, OBM_CHECK, OBM_MNARROW})
    EXPECT_NE(FindResourceW(system, MAKEINTRESOURCEW(id), RT_BITMAP), nullptr) << id;
  for (WORD id : {OCR_NORMAL, OCR_IBEAM, OCR_WAIT, OCR_CROSS, OCR_UP, OCR_SIZENWSE, OCR_SIZENESW,
                  OCR_SIZEWE, OCR_SIZENS, OCR_SIZEALL, OCR_NO, OCR_HAND, OCR_APPSTARTING, OCR_HELP})
    EXPECT_NE(FindResourceW(system, MAKEINTRESOURCEW(id), RT_GROUP_CURSOR), nullptr) << id;
  for (WORD id : {OIC_SAMPLE, OIC_HAND, OIC_QUES, OIC_BANG, OIC_NOTE, OIC_WINLOGO})
    EXPECT_NE(FindResourceW(system, MAKEINTRESOURCEW(id), RT_GROUP_ICON), nullptr) << id;

  // All of them side by side on grey, for a look.
  constexpr COLORREF kGrey = RGB(212, 208, 200);
  BITMAPINFO info{};
  info.bmiHeader =
      BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 280, -112, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP sheet = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HDC sheetDc = CreateCompatibleDC(nullptr);
  HGDIOBJ oldSheet = SelectObject(sheetDc, sheet);
  HBRUSH grey = CreateSolidBrush(kGrey);
  RECT all{0, 0, 280, 112};
  FillRect(sheetDc, &all, grey);
  DeleteObject(grey);
  HDC source = CreateCompatibleDC(nullptr);
  int x = 2;
  for (WORD id : {OBM_CLOSE, OBM_REDUCE, OBM_ZOOM, OBM_RESTORE, OBM_REDUCED, OBM_ZOOMD,
                  OBM_RESTORED, OBM_UPARROW, OBM_DNARROW, OBM_LFARROW, OBM_RGARROW, OBM_UPARROWD,
                  OBM_UPARROWI, OBM_COMBO, OBM_CHECK, OBM_MNARROW}) {
    HBITMAP bitmap = LoadBitmapW(nullptr, MAKEINTRESOURCEW(id));
    ASSERT_NE(bitmap, nullptr) << id;
    BITMAP shape{};
    GetObjectW(bitmap, sizeof shape, &shape);
    HGDIOBJ old = SelectObject(source, bitmap);
    BitBlt(sheetDc, x, 2, shape.bmWidth, shape.bmHeight, source, 0, 0, SRCCOPY);
    SelectObject(source, old);
    DeleteObject(bitmap);
    x += 17;
  }
  x = 2;
  for (LPCWSTR cursor :
       {IDC_ARROW, IDC_IBEAM, IDC_WAIT, IDC_CROSS, IDC_UPARROW, IDC_SIZENWSE, IDC_SIZENESW,
        IDC_SIZEWE, IDC_SIZENS, IDC_SIZEALL, IDC_NO, IDC_HAND, IDC_HELP}) {
    ASSERT_TRUE(
        DrawIconEx(sheetDc, x, 22, LoadCursorW(nullptr, cursor), 0, 0, 0, nullptr, DI_NORMAL));
    x += 21;
  }
  x = 2;
  for (LPCWSTR icon :
       {IDI_APPLICATION, IDI_ERROR, IDI_QUESTION, IDI_WARNING, IDI_INFORMATION, IDI_WINLOGO}) {
    ASSERT_TRUE(DrawIconEx(sheetDc, x, 56, LoadIconW(nullptr, icon), 0, 0, 0, nullptr, DI_NORMAL));
    HICON small = static_cast<HICON>(LoadImageW(nullptr, icon, IMAGE_ICON, 16, 16, 0));
    ASSERT_TRUE(DrawIconEx(sheetDc, x + 8, 92, small, 0, 0, 0, nullptr, DI_NORMAL));
    x += 36;
  }
  DeleteDC(source);
  // Written three times as large, so that each pixel shows.
  info.bmiHeader.biWidth = 3 * 280;
  info.bmiHeader.biHeight = -3 * 112;
  HBITMAP large = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HDC largeDc = CreateCompatibleDC(nullptr);
  HGDIOBJ oldLarge = SelectObject(largeDc, large);
  StretchBlt(largeDc, 0, 0, 3 * 280, 3 * 112, sheetDc, 0, 0, 280, 112, SRCCOPY);
  SelectObject(largeDc, oldLarge);
  DeleteDC(largeDc);
  std::string path = ::testing::TempDir() + "system-images.png";
  EXPECT_TRUE(platform::user::WriteBitmapPng(large, RECT{0, 0, 3 * 280, 3 * 112}, path));
  DeleteObject(large);

  // The close button: raised (white above left, dark shadow below right), its black cross.
  EXPECT_EQ(GetPixel(sheetDc, 2, 2), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(sheetDc, 2 + 15, 2 + 13), RGB(64, 64, 64));
  EXPECT_EQ(GetPixel(sheetDc, 2 + 5, 2 + 4), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(sheetDc, 2 + 4, 2 + 4), kGrey);
  // The check mark: black on white.
  int check = 2 + 14 * 17;
  EXPECT_EQ(GetPixel(sheetDc, check, 2), RGB(255, 255, 255));
  EXPECT_GT(
      [&] {
        int ink = 0;
        for (int y = 2; y < 15; ++y)
          for (int x2 = check; x2 < check + 13; ++x2)
            ink += GetPixel(sheetDc, x2, y) == RGB(0, 0, 0);
        return ink;
      }(),
      10);
  // The arrow cursor: black tip at its hot spot, white inside, the grey shows around it.
  EXPECT_EQ(GetPixel(sheetDc, 2, 22), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(sheetDc, 3, 22 + 5), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(sheetDc, 2 + 20, 22 + 2), kGrey);
  // The error icon: red round a white cross, its corners transparent.
  EXPECT_EQ(GetPixel(sheetDc, 36 + 2 + 6, 56 + 16), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(sheetDc, 36 + 2 + 16, 56 + 16), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(sheetDc, 36 + 2, 56), kGrey);
  // The warning icon: yellow.
  EXPECT_EQ(GetPixel(sheetDc, 3 * 36 + 2 + 8, 56 + 26), RGB(255, 255, 0));

  // Cursors keep their hot spots; the hand is no arrow.
  ICONINFO hand{};
  ASSERT_TRUE(GetIconInfo(LoadCursorW(nullptr, IDC_HAND), &hand));
  EXPECT_EQ(hand.xHotspot, 5u);
  EXPECT_EQ(hand.yHotspot, 0u);
  DeleteObject(hand.hbmMask);
  DeleteObject(hand.hbmColor);
  ICONINFO beam{};
  ASSERT_TRUE(GetIconInfo(LoadCursorW(nullptr, IDC_IBEAM), &beam));
  EXPECT_EQ(beam.xHotspot, 6u);
  EXPECT_EQ(beam.yHotspot, 8u);
  DeleteObject(beam.hbmMask);
  DeleteObject(beam.hbmColor);

  SelectObject(sheetDc, oldSheet);
  DeleteDC(sheetDc);
  DeleteObject(sheet);
}

}  // namespace
