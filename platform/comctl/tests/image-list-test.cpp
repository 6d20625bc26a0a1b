// Image lists: images added from bitmaps, masks, mask colours and icons, kept as copies, drawn
// transparent, on a background, blended or as their mask; and a list that cannot grow.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <platform/testing.h>

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kMagenta = RGB(255, 0, 255);
constexpr COLORREF kWhite = RGB(255, 255, 255);

// A memory DC with a 32-bit bitmap, filled with one colour.
class Surface {
 public:
  Surface(int width, int height, COLORREF fill) {
    dc_ = CreateCompatibleDC(nullptr);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    old_ = SelectObject(dc_, bitmap_);
    Fill(RECT{0, 0, width, height}, fill);
  }
  ~Surface() {
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  HDC Dc() const { return dc_; }
  // The bitmap on its own (deselected), for handing to an image list.
  HBITMAP Take() {
    SelectObject(dc_, old_);
    old_ = nullptr;
    return bitmap_;
  }
  void Fill(RECT area, COLORREF colour) {
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc_, &area, brush);
    DeleteObject(brush);
  }
  COLORREF At(int x, int y) const { return GetPixel(dc_, x, y); }

 private:
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_ = nullptr;
};

// A 4x4 image: red with a magenta (mask colour) left half.
HBITMAP HalfMaskedBitmap() {
  Surface surface(4, 4, kRed);
  surface.Fill(RECT{0, 0, 2, 4}, kMagenta);
  HBITMAP bitmap = surface.Take();
  // The surface deletes its bitmap; hand out a copy.
  return static_cast<HBITMAP>(CopyImage(bitmap, IMAGE_BITMAP, 0, 0, 0));
}

TEST(ImageList, AddMaskedDrawsTheMaskColourTransparentOrOnTheBackground) {
  HIMAGELIST list = ImageList_Create(4, 4, ILC_MASK | ILC_COLOR24, 1, 1);
  ASSERT_NE(list, nullptr);
  HBITMAP bitmap = HalfMaskedBitmap();
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(ImageList_AddMasked(list, bitmap, kMagenta), 0);
  DeleteObject(bitmap);  // the list keeps its own copy
  EXPECT_EQ(ImageList_GetImageCount(list), 1);
  int cx = 0, cy = 0;
  EXPECT_TRUE(ImageList_GetIconSize(list, &cx, &cy));
  EXPECT_EQ(cx, 4);
  EXPECT_EQ(cy, 4);

  Surface target(8, 4, kBlue);
  EXPECT_TRUE(ImageList_Draw(list, 0, target.Dc(), 0, 0, ILD_TRANSPARENT));
  EXPECT_EQ(target.At(0, 0), kBlue);  // the destination shows through
  EXPECT_EQ(target.At(3, 3), kRed);
  // With a background colour the masked pixels take it; ILD_TRANSPARENT still wins.
  EXPECT_EQ(ImageList_SetBkColor(list, kGreen), static_cast<COLORREF>(CLR_NONE));
  EXPECT_TRUE(ImageList_Draw(list, 0, target.Dc(), 4, 0, ILD_NORMAL));
  EXPECT_EQ(target.At(4, 0), kGreen);
  EXPECT_EQ(target.At(7, 0), kRed);
  target.Fill(RECT{0, 0, 8, 4}, kBlue);
  EXPECT_TRUE(ImageList_Draw(list, 0, target.Dc(), 0, 0, ILD_TRANSPARENT));
  EXPECT_EQ(target.At(0, 0), kBlue);
  // The mask alone: black where the image is, white elsewhere.
  EXPECT_TRUE(ImageList_Draw(list, 0, target.Dc(), 4, 0, ILD_MASK));
  EXPECT_EQ(target.At(4, 0), kWhite);
  EXPECT_EQ(target.At(7, 0), RGB(0, 0, 0));
  // Blended half with the given colour; only the image's own pixels.
  target.Fill(RECT{0, 0, 8, 4}, kBlue);
  EXPECT_TRUE(ImageList_DrawEx(list, 0, target.Dc(), 0, 0, 0, 0, CLR_NONE, kBlue, ILD_BLEND50));
  EXPECT_EQ(target.At(3, 0), RGB(127, 0, 127));
  EXPECT_EQ(target.At(0, 0), kBlue);
  // Bad indexes and handles are refused.
  EXPECT_FALSE(ImageList_Draw(list, 1, target.Dc(), 0, 0, ILD_NORMAL));
  EXPECT_FALSE(ImageList_Draw(nullptr, 0, target.Dc(), 0, 0, ILD_NORMAL));
  EXPECT_TRUE(ImageList_Destroy(list));
  EXPECT_FALSE(ImageList_Destroy(list));
}

TEST(ImageList, AStripAddsOneImagePerWidthAndRemoveClosesTheGap) {
  HIMAGELIST list = ImageList_Create(2, 2, ILC_COLOR24, 0, 2);
  Surface strip(6, 2, kRed);
  strip.Fill(RECT{2, 0, 4, 2}, kGreen);
  strip.Fill(RECT{4, 0, 6, 2}, kBlue);
  HBITMAP bitmap = strip.Take();
  EXPECT_EQ(ImageList_Add(list, bitmap, nullptr), 0);
  EXPECT_EQ(ImageList_Add(list, bitmap, nullptr), 3);
  EXPECT_EQ(ImageList_GetImageCount(list), 6);
  EXPECT_TRUE(ImageList_Remove(list, 1));  // the green one
  Surface target(2, 2, kWhite);
  EXPECT_TRUE(ImageList_Draw(list, 1, target.Dc(), 0, 0, ILD_NORMAL));
  EXPECT_EQ(target.At(0, 0), kBlue);
  EXPECT_FALSE(ImageList_Remove(list, 5));
  EXPECT_TRUE(ImageList_Remove(list, -1));
  EXPECT_EQ(ImageList_GetImageCount(list), 0);
  // A list without a mask draws every pixel.
  EXPECT_EQ(ImageList_Add(list, bitmap, nullptr), 0);
  target.Fill(RECT{0, 0, 2, 2}, kWhite);
  EXPECT_TRUE(ImageList_Draw(list, 0, target.Dc(), 0, 0, ILD_TRANSPARENT));
  EXPECT_EQ(target.At(1, 1), kRed);
  ImageList_Destroy(list);
}

TEST(ImageList, AMaskedIconIsDrawnTransparentAtTheListsSize) {
  // An 8x8 icon: a red 4x4 square in its top left corner, the rest masked out.
  Surface colour(8, 8, RGB(0, 0, 0));
  colour.Fill(RECT{0, 0, 4, 4}, kRed);
  HBITMAP mask = CreateBitmap(8, 8, 1, 1, nullptr);
  HDC maskDc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(maskDc, mask);
  RECT all = {0, 0, 8, 8}, opaque = {0, 0, 4, 4};
  FillRect(maskDc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  FillRect(maskDc, &opaque, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  SelectObject(maskDc, old);
  DeleteDC(maskDc);
  ICONINFO info = {TRUE, 0, 0, mask, colour.Take()};
  HICON icon = CreateIconIndirect(&info);
  ASSERT_NE(icon, nullptr);
  DeleteObject(mask);

  HIMAGELIST list = ImageList_Create(16, 16, ILC_MASK | ILC_COLOR32, 1, 1);
  EXPECT_EQ(ImageList_AddIcon(list, icon), 0);
  EXPECT_EQ(ImageList_ReplaceIcon(list, 0, icon), 0);
  EXPECT_EQ(ImageList_ReplaceIcon(list, 1, icon), -1);  // -1 appends; no image 1 to replace
  DestroyIcon(icon);
  Surface target(16, 16, kBlue);
  EXPECT_TRUE(ImageList_Draw(list, 0, target.Dc(), 0, 0, ILD_TRANSPARENT));
  EXPECT_EQ(target.At(2, 2), kRed);  // stretched to 16x16: the square is 8x8
  EXPECT_EQ(target.At(6, 6), kRed);
  EXPECT_EQ(target.At(9, 9), kBlue);
  EXPECT_EQ(target.At(15, 0), kBlue);
  ImageList_Destroy(list);
}

TEST(ImageList, AModulesIconStaysInTheListAfterTheModuleIsFreed) {
  HMODULE module = LoadLibraryExW(u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\2\\VelmarL.DLL",
                                  nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(module, nullptr);
  HICON icon = static_cast<HICON>(LoadImageW(module, MAKEINTRESOURCEW(888), IMAGE_ICON, 32, 32, 0));
  ASSERT_NE(icon, nullptr);
  HIMAGELIST list = ImageList_Create(16, 16, ILC_MASK | ILC_COLOR32, 1, 5);
  EXPECT_EQ(ImageList_AddIcon(list, icon), 0);
  DestroyIcon(icon);
  FreeLibrary(module);
  Surface target(16, 16, kGreen);
  EXPECT_TRUE(ImageList_Draw(list, 0, target.Dc(), 0, 0, ILD_NORMAL));
  EXPECT_EQ(target.At(12, 12), kGreen);        // transparent
  EXPECT_EQ(target.At(3, 3), RGB(0, 0, 255));  // the blue "i", drawn at half the size
  ImageList_Destroy(list);
}

TEST(ImageList, AListThatCannotGrowRefusesTheImageAndStaysAsItWas) {
  HIMAGELIST list = ImageList_Create(2, 2, ILC_COLOR24, 1, 1);
  Surface strip(2, 2, kRed);
  HBITMAP bitmap = strip.Take();
  EXPECT_EQ(ImageList_Add(list, bitmap, nullptr), 0);  // fits the initial room
  {
    platform::testing::ScopedFailNth fail(platform::testing::FaultSite::HeapAllocation, 1);
    EXPECT_EQ(ImageList_Add(list, bitmap, nullptr), -1);
  }
  EXPECT_EQ(ImageList_GetImageCount(list), 1);
  Surface target(2, 2, kWhite);
  EXPECT_TRUE(ImageList_Draw(list, 0, target.Dc(), 0, 0, ILD_NORMAL));
  EXPECT_EQ(target.At(0, 0), kRed);
  EXPECT_EQ(ImageList_Add(list, bitmap, nullptr), 1);
  ImageList_Destroy(list);
  platform::testing::ScopedFailNth fail(platform::testing::FaultSite::HeapAllocation, 1);
  EXPECT_EQ(ImageList_Create(2, 2, ILC_COLOR24, 4, 1), nullptr);
  EXPECT_EQ(ImageList_Create(0, 2, ILC_COLOR24, 4, 1), nullptr);
}

}  // namespace
