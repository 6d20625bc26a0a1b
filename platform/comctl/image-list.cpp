// Image lists: images of one size, each a copy of its pixels with a mask of which are opaque,
// drawn onto any device context, transparently or on a background colour, blended or as their
// mask.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <set>

#include "comctl/comctl-private.h"

namespace platform::comctl {

namespace {

// A pixel of a list: 0x00RRGGBB as a 32-bit DIB holds it (blue in the low byte), with
// kOpaque set where the mask lets the image show.
constexpr DWORD kOpaque = 0xFF000000u;
constexpr DWORD kColourBits = 0x00FFFFFFu;

}  // namespace

// The list behind an HIMAGELIST. Its pixels are one block from the process heap, room for
// `capacity` images of cx * cy pixels one after the other, grown by `grow` images at a time.
// Every list keeps 24-bit colour, whatever depth its ILC_COLOR flag names.
struct ImageList {
  int cx = 0;
  int cy = 0;
  UINT flags = 0;
  int grow = 1;
  int count = 0;
  int capacity = 0;
  COLORREF background = CLR_NONE;
  DWORD* pixels = nullptr;

  size_t ImagePixels() const { return static_cast<size_t>(cx) * static_cast<size_t>(cy); }
  DWORD* Image(int index) { return pixels + ImagePixels() * static_cast<size_t>(index); }
  bool Masked() const { return (flags & ILC_MASK) != 0; }
};

namespace {

std::mutex listsLock;
std::set<ImageList*> liveLists;  // guarded by listsLock

ImageList* LookupList(HIMAGELIST handle) {
  auto* list = reinterpret_cast<ImageList*>(handle);
  std::lock_guard<std::mutex> guard(listsLock);
  return liveLists.count(list) ? list : nullptr;
}

// Makes room for `more` images; false (the list unchanged) when the heap has none.
bool Reserve(ImageList& list, int more) {
  if (list.count + more <= list.capacity) return true;
  int capacity = std::max(list.count + more, list.capacity + list.grow);
  size_t bytes = list.ImagePixels() * static_cast<size_t>(capacity) * sizeof(DWORD);
  auto* pixels = static_cast<DWORD*>(HeapAlloc(GetProcessHeap(), 0, bytes));
  if (!pixels) return false;
  if (list.pixels) {
    std::memcpy(pixels, list.pixels, list.ImagePixels() * list.count * sizeof(DWORD));
    HeapFree(GetProcessHeap(), 0, list.pixels);
  }
  list.pixels = pixels;
  list.capacity = capacity;
  return true;
}

// A 32-bit top-down DIB section selected into a memory DC: what the list reads bitmaps and icons
// through and composes its drawing in.
class Canvas {
 public:
  Canvas(int width, int height) : width_(width), height_(height) {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    dc_ = CreateCompatibleDC(nullptr);
    bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    bits_ = static_cast<DWORD*>(bits);
    if (dc_ && bitmap_) old_ = SelectObject(dc_, bitmap_);
  }
  ~Canvas() {
    if (old_) SelectObject(dc_, old_);
    if (bitmap_) DeleteObject(bitmap_);
    if (dc_) DeleteDC(dc_);
  }
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  bool Valid() const { return dc_ && bitmap_ && bits_; }
  HDC Dc() const { return dc_; }
  DWORD& At(int x, int y) { return bits_[static_cast<size_t>(y) * width_ + x]; }
  void Fill(COLORREF colour) {
    RECT all = {0, 0, width_, height_};
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc_, &all, brush);
    DeleteObject(brush);
  }
  // A bitmap's top left part copied in; a monochrome one as black (0) and white (1).
  void CopyBitmap(HBITMAP source, int left) {
    HDC sourceDc = CreateCompatibleDC(dc_);
    HGDIOBJ old = SelectObject(sourceDc, source);
    SetTextColor(dc_, RGB(0, 0, 0));
    SetBkColor(dc_, RGB(255, 255, 255));
    BitBlt(dc_, 0, 0, width_, height_, sourceDc, left, 0, SRCCOPY);
    SelectObject(sourceDc, old);
    DeleteDC(sourceDc);
  }

 private:
  int width_;
  int height_;
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_ = nullptr;
  DWORD* bits_ = nullptr;
};

SIZE BitmapSize(HBITMAP bitmap) {
  BITMAP info = {};
  if (!bitmap || !GetObjectW(bitmap, sizeof info, &info)) return SIZE{0, 0};
  return SIZE{info.bmWidth, info.bmHeight};
}

DWORD DibColourOf(COLORREF colour) {
  return (GetRValue(colour) << 16) | (GetGValue(colour) << 8) | GetBValue(colour);
}

// `part` of `over` mixed into `under` (both 0x00RRGGBB), in quarters.
DWORD Mix(DWORD under, DWORD over, int quarters) {
  DWORD mixed = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    int a = (under >> shift) & 0xFF;
    int b = (over >> shift) & 0xFF;
    mixed |= static_cast<DWORD>((a * (4 - quarters) + b * quarters) / 4) << shift;
  }
  return mixed;
}

// Adds `images` images read from `readPixel` (x, y, image) to the end of the list; the index of
// the first, or -1 when there is no room.
template <typename Read>
int Append(ImageList& list, int images, Read readPixel) {
  if (images <= 0 || !Reserve(list, images)) return -1;
  int first = list.count;
  for (int image = 0; image < images; ++image) {
    DWORD* pixel = list.Image(first + image);
    for (int y = 0; y < list.cy; ++y)
      for (int x = 0; x < list.cx; ++x) *pixel++ = readPixel(x, y, image);
  }
  list.count += images;
  return first;
}

// Adds the images side by side in `image`, opaque where `transparent` (x, y, image, colour)
// says no.
template <typename Transparent>
int AppendBitmap(ImageList& list, HBITMAP image, Transparent transparent) {
  SIZE size = BitmapSize(image);
  int images = size.cx / list.cx;
  if (images <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  Canvas canvas(size.cx, list.cy);
  if (!canvas.Valid()) return -1;
  canvas.Fill(RGB(0, 0, 0));
  canvas.CopyBitmap(image, 0);
  return Append(list, images, [&](int x, int y, int index) {
    int column = index * list.cx + x;
    DWORD colour = canvas.At(column, y) & kColourBits;
    bool clear = list.Masked() && transparent(column, y, colour);
    return clear ? colour : colour | kOpaque;
  });
}

}  // namespace

}  // namespace platform::comctl

using platform::comctl::ImageList;

extern "C" HIMAGELIST WINAPI ImageList_Create(int cx, int cy, UINT flags, int cInitial, int cGrow) {
  if (cx <= 0 || cy <= 0 || cInitial < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto* list = new ImageList();
  list->cx = cx;
  list->cy = cy;
  list->flags = flags;
  list->grow = std::max(cGrow, 1);
  if (cInitial > 0 && !platform::comctl::Reserve(*list, cInitial)) {
    delete list;
    return nullptr;
  }
  std::lock_guard<std::mutex> guard(platform::comctl::listsLock);
  platform::comctl::liveLists.insert(list);
  return reinterpret_cast<HIMAGELIST>(list);
}

extern "C" BOOL WINAPI ImageList_Destroy(HIMAGELIST himl) {
  ImageList* list = platform::comctl::LookupList(himl);
  if (!list) return FALSE;
  {
    std::lock_guard<std::mutex> guard(platform::comctl::listsLock);
    platform::comctl::liveLists.erase(list);
  }
  if (list->pixels) HeapFree(GetProcessHeap(), 0, list->pixels);
  delete list;
  return TRUE;
}

extern "C" int WINAPI ImageList_GetImageCount(HIMAGELIST himl) {
  ImageList* list = platform::comctl::LookupList(himl);
  return list ? list->count : 0;
}

extern "C" BOOL WINAPI ImageList_GetIconSize(HIMAGELIST himl, int* cx, int* cy) {
  ImageList* list = platform::comctl::LookupList(himl);
  if (!list || !cx || !cy) return FALSE;
  *cx = list->cx;
  *cy = list->cy;
  return TRUE;
}

extern "C" COLORREF WINAPI ImageList_SetBkColor(HIMAGELIST himl, COLORREF clrBk) {
  ImageList* list = platform::comctl::LookupList(himl);
  if (!list) return CLR_NONE;
  COLORREF old = list->background;
  list->background = clrBk;
  return old;
}

extern "C" COLORREF WINAPI ImageList_GetBkColor(HIMAGELIST himl) {
  ImageList* list = platform::comctl::LookupList(himl);
  return list ? list->background : CLR_NONE;
}

extern "C" int WINAPI ImageList_Add(HIMAGELIST himl, HBITMAP hbmImage, HBITMAP hbmMask) {
  using platform::comctl::Canvas;
  ImageList* list = platform::comctl::LookupList(himl);
  if (!list || !hbmImage) return -1;
  SIZE size = platform::comctl::BitmapSize(hbmImage);
  if (!hbmMask || !list->Masked())
    return platform::comctl::AppendBitmap(*list, hbmImage, [](int, int, DWORD) { return false; });
  // The mask's white pixels are the transparent ones.
  Canvas mask(size.cx, list->cy);
  if (!mask.Valid()) return -1;
  mask.Fill(RGB(0, 0, 0));
  mask.CopyBitmap(hbmMask, 0);
  return platform::comctl::AppendBitmap(*list, hbmImage, [&](int x, int y, DWORD) {
    return (mask.At(x, y) & platform::comctl::kColourBits) == 0xFFFFFF;
  });
}

extern "C" int WINAPI ImageList_AddMasked(HIMAGELIST himl, HBITMAP hbmImage, COLORREF crMask) {
  ImageList* list = platform::comctl::LookupList(himl);
  if (!list || !hbmImage) return -1;
  DWORD maskColour = platform::comctl::DibColourOf(crMask);
  return platform::comctl::AppendBitmap(*list, hbmImage, [&](int, int, DWORD colour) {
    return colour == maskColour;
  });
}

extern "C" int WINAPI ImageList_ReplaceIcon(HIMAGELIST himl, int i, HICON hicon) {
  using platform::comctl::Canvas;
  using platform::comctl::kColourBits;
  using platform::comctl::kOpaque;
  ImageList* list = platform::comctl::LookupList(himl);
  if (!list || !hicon || i < -1 || i >= list->count) return -1;
  // The icon drawn at the list's size: its mask on white, its image on black.
  Canvas mask(list->cx, list->cy);
  Canvas image(list->cx, list->cy);
  if (!mask.Valid() || !image.Valid()) return -1;
  mask.Fill(RGB(255, 255, 255));
  image.Fill(RGB(0, 0, 0));
  if (!DrawIconEx(mask.Dc(), 0, 0, hicon, list->cx, list->cy, 0, nullptr, DI_MASK) ||
      !DrawIconEx(image.Dc(), 0, 0, hicon, list->cx, list->cy, 0, nullptr, DI_NORMAL))
    return -1;
  auto read = [&](int x, int y, int) {
    DWORD colour = image.At(x, y) & kColourBits;
    bool clear = list->Masked() && (mask.At(x, y) & kColourBits) == 0xFFFFFF;
    return clear ? colour : colour | kOpaque;
  };
  if (i == -1) return platform::comctl::Append(*list, 1, read);
  DWORD* pixel = list->Image(i);
  for (int y = 0; y < list->cy; ++y)
    for (int x = 0; x < list->cx; ++x) *pixel++ = read(x, y, 0);
  return i;
}

extern "C" BOOL WINAPI ImageList_Remove(HIMAGELIST himl, int i) {
  ImageList* list = platform::comctl::LookupList(himl);
  if (!list || i < -1 || i >= list->count) return FALSE;
  if (i == -1) {
    list->count = 0;
    return TRUE;
  }
  size_t imagePixels = list->ImagePixels();
  std::memmove(list->Image(i), list->Image(i + 1),
               imagePixels * static_cast<size_t>(list->count - i - 1) * sizeof(DWORD));
  --list->count;
  return TRUE;
}

extern "C" BOOL WINAPI ImageList_DrawEx(HIMAGELIST himl, int i, HDC hdcDst, int x, int y, int dx,
                                        int dy, COLORREF rgbBk, COLORREF rgbFg, UINT fStyle) {
  using platform::comctl::Canvas;
  using platform::comctl::kColourBits;
  using platform::comctl::kOpaque;
  ImageList* list = platform::comctl::LookupList(himl);
  if (!list || i < 0 || i >= list->count || !hdcDst) return FALSE;
  int width = dx > 0 ? std::min(dx, list->cx) : list->cx;
  int height = dy > 0 ? std::min(dy, list->cy) : list->cy;
  if (rgbBk == CLR_DEFAULT) rgbBk = list->background;
  bool transparent = list->Masked() && ((fStyle & ILD_TRANSPARENT) || rgbBk == CLR_NONE);
  bool blendWithDestination = rgbFg == CLR_NONE;
  if (rgbFg == CLR_DEFAULT) rgbFg = GetSysColor(COLOR_HIGHLIGHT);
  int blend = (fStyle & ILD_BLEND50) ? 2 : (fStyle & ILD_BLEND25) ? 1 : 0;
  bool maskOnly = (fStyle & ILD_MASK) != 0;
  // The destination is read in wherever it shows through.
  Canvas canvas(width, height);
  if (!canvas.Valid()) return FALSE;
  BitBlt(canvas.Dc(), 0, 0, width, height, hdcDst, x, y, SRCCOPY);
  DWORD background = rgbBk == CLR_NONE ? 0 : platform::comctl::DibColourOf(rgbBk);
  DWORD foreground = platform::comctl::DibColourOf(rgbFg);
  const DWORD* image = list->Image(i);
  for (int row = 0; row < height; ++row) {
    for (int column = 0; column < width; ++column) {
      DWORD pixel = image[static_cast<size_t>(row) * list->cx + column];
      bool opaque = (pixel & kOpaque) != 0 || !list->Masked();
      DWORD& target = canvas.At(column, row);
      DWORD under = target & kColourBits;
      if (maskOnly) {
        target = opaque ? 0 : 0xFFFFFF;
        continue;
      }
      if (!opaque) {
        if (!transparent) target = background;
        continue;
      }
      DWORD colour = pixel & kColourBits;
      if (blend)
        colour = platform::comctl::Mix(colour, blendWithDestination ? under : foreground, blend);
      target = colour;
    }
  }
  return BitBlt(hdcDst, x, y, width, height, canvas.Dc(), 0, 0, SRCCOPY);
}

extern "C" BOOL WINAPI ImageList_Draw(HIMAGELIST himl, int i, HDC hdcDst, int x, int y,
                                      UINT fStyle) {
  return ImageList_DrawEx(himl, i, hdcDst, x, y, 0, 0, CLR_DEFAULT, CLR_DEFAULT, fStyle);
}
