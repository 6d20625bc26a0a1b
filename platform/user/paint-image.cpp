// Images: icons and cursors as handles (a colour bitmap and an AND mask), loaded from a module's
// icon and cursor groups (the 32 x 32 or 16 x 16 image asked for) or made from bitmaps; bitmaps
// loaded from resources; the system's standard icons, cursors and bitmaps (the platform
// library's own resources); DrawIconEx.
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <tuple>
#include <utility>
#include <vector>

#include <platform/module.h>

#include "gdi/gdi-internal.h"
#include "loader/loader-internal.h"
#include "user/paint-private.h"

namespace platform::user {
namespace {

using gdi::BitmapObject;

LONG ReadWordAt(const BYTE* at) { return LONG(at[0] | at[1] << 8); }

const std::vector<RGBQUAD> kMonochrome = {RGBQUAD{0, 0, 0, 0}, RGBQUAD{255, 255, 255, 0}};

std::shared_ptr<BitmapObject> NewColorBitmap(LONG width, LONG height) {
  return BitmapObject::Create(width, height, 32, {}, nullptr, true, nullptr);
}

std::shared_ptr<BitmapObject> NewMask(LONG width, LONG height) {
  auto mask = BitmapObject::Create(width, height, 1, kMonochrome, nullptr, true, nullptr);
  if (mask) mask->monochromeDevice = true;
  return mask;
}

HBITMAP Insert(const std::shared_ptr<BitmapObject>& bitmap) {
  return bitmap ? gdi::InsertGdiObject<HBITMAP>(bitmap) : nullptr;
}

// A copy of the rows [top, top + height) of a bitmap: 1-bit stays 1-bit, the rest becomes 32-bit.
// Rows whose pixels keep their values (1-bit) or whose fields are the copy's own (32-bit with 8-8-8
// fields) are copied whole, less what lies past the width (padding bits) or outside the fields.
std::shared_ptr<BitmapObject> CopyRows(const BitmapObject& source, LONG top, LONG height) {
  bool mono = source.bitCount == 1;
  LONG width = source.Width();
  auto copy = mono ? NewMask(width, height) : NewColorBitmap(width, height);
  if (!copy) return nullptr;
  bool sameFields = source.bitCount == 32 &&
                    std::equal(source.masks, source.masks + 3, copy->masks, copy->masks + 3);
  DWORD fields = copy->masks[0] | copy->masks[1] | copy->masks[2];
  for (LONG y = 0; y < height; ++y) {
    const BYTE* from = source.Row(top + y);
    BYTE* to = copy->Row(y);
    LONG x = 0;
    if (mono) {
      memcpy(to, from, size_t(width / 8));
      x = width / 8 * 8;
    } else if (sameFields) {
      for (; x < width; ++x) {
        DWORD pixel;
        memcpy(&pixel, from + 4 * x, 4);
        pixel &= fields;
        memcpy(to + 4 * x, &pixel, 4);
      }
    }
    for (; x < width; ++x) {
      ULONG pixel = source.GetPixelValue(x, top + y);
      copy->SetPixelValue(x, y, mono ? pixel : copy->PixelOf(source.PixelColor(pixel)));
    }
  }
  return copy;
}

// An icon's image as a resource holds it: a BITMAPINFOHEADER whose height counts the XOR image
// and the AND mask, the colours, the XOR bits and the 1-bit mask's bits, both bottom-up.
std::shared_ptr<IconObject> IconFromImage(const ResourceBytes& bytes, bool icon, POINT hotSpot) {
  if (!bytes.data || bytes.size < sizeof(BITMAPINFOHEADER)) return nullptr;
  BITMAPINFOHEADER header;
  memcpy(&header, bytes.data, sizeof header);
  // The header is rewritten in place below, so it must be at least as long as its kind.
  if (header.biSize < sizeof(BITMAPINFOHEADER)) return nullptr;
  LONG width = header.biWidth, height = header.biHeight / 2;
  if (width <= 0 || height <= 0 || width > 256 || height > 256 || header.biCompression != BI_RGB)
    return nullptr;
  size_t infoSize = gdi::DibInfoSize(header, DIB_RGB_COLORS);
  if (infoSize > bytes.size) return nullptr;
  std::vector<BYTE> info(bytes.data, bytes.data + infoSize);
  reinterpret_cast<BITMAPINFOHEADER*>(info.data())->biHeight = height;
  reinterpret_cast<BITMAPINFOHEADER*>(info.data())->biSizeImage = 0;
  gdi::DibFormat format;
  if (!gdi::ReadDibFormat(reinterpret_cast<const BITMAPINFO*>(info.data()), DIB_RGB_COLORS,
                          &format))
    return nullptr;
  size_t xorSize = format.Stride() * height;
  size_t maskStride = (size_t(width) + 31) / 32 * 4;
  if (infoSize + xorSize + maskStride * height > bytes.size) return nullptr;
  std::shared_ptr<BitmapObject> image = gdi::DecodeDib(format, bytes.data + infoSize);
  auto color = NewColorBitmap(width, height);
  auto mask = NewMask(width, height);
  if (!image || !color || !mask) return nullptr;
  const BYTE* maskBits = bytes.data + infoSize + xorSize;
  for (LONG y = 0; y < height; ++y) {
    const BYTE* row = maskBits + maskStride * (height - 1 - y);
    for (LONG x = 0; x < width; ++x) {
      bool transparent = (row[x / 8] >> (7 - x % 8)) & 1;
      mask->SetPixelValue(x, y, transparent ? 1 : 0);
      COLORREF pixel = image->PixelColor(image->GetPixelValue(x, y));
      color->SetPixelValue(x, y, color->PixelOf(pixel));
    }
  }
  auto made = std::make_shared<IconObject>();
  made->isIcon = icon;
  made->hotSpot = hotSpot;
  made->size = SIZE{width, height};
  made->color = Insert(color);
  made->mask = Insert(mask);
  return made;
}

HICON InsertIcon(const std::shared_ptr<IconObject>& icon) {
  if (!icon) return nullptr;
  HICON handle = HandleFromValue<HICON>(InsertHandle(icon));
  if (!handle) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return handle;
}

// Shared images (LoadIconW, LoadCursorW, LR_SHARED, the system's): one handle per module, name,
// kind and size, valid while the module stays loaded (a system module's for the whole process).
// The lock is never held while an image is made: the loader calls DropSharedImages under its own
// lock.
using SharedKey = std::tuple<HINSTANCE, std::u16string, UINT, int, int>;
std::mutex sharedLock;
std::map<SharedKey, HANDLE>& SharedImages() {
  static auto* images = new std::map<SharedKey, HANDLE>;
  return *images;
}

void DestroySharedImage(HANDLE image, UINT type) {
  if (type == IMAGE_BITMAP)
    DeleteObject(image);
  else
    RemoveHandle(HandleValue(image), HandleKind::Icon);
}

// The loader's call as a module goes: its shared images are destroyed with it.
void DropSharedImages(HMODULE module) {
  std::vector<std::pair<HANDLE, UINT>> dropped;
  {
    std::lock_guard<std::mutex> guard(sharedLock);
    auto& images = SharedImages();
    for (auto at = images.begin(); at != images.end();) {
      if (std::get<0>(at->first) == module) {
        dropped.emplace_back(at->second, std::get<2>(at->first));
        at = images.erase(at);
      } else {
        ++at;
      }
    }
  }
  for (const auto& [image, type] : dropped) DestroySharedImage(image, type);
}

std::u16string NameKey(LPCWSTR name) {
  if (IS_INTRESOURCE(name)) {
    std::string digits = std::to_string(reinterpret_cast<ULONG_PTR>(name));
    std::u16string key(1, u'#');
    key.append(digits.begin(), digits.end());
    return key;
  }
  return name;
}

// An image of a module's resources; the system's (a null instance: OBM_, OCR_ and OIC_ ids) are
// the platform library's own, which the build draws.
HANDLE LoadFresh(HINSTANCE instance, LPCWSTR name, UINT type, int cx, int cy) {
  if (!instance) instance = SystemResourceModule();
  if (!instance) return nullptr;
  switch (type) {
    case IMAGE_BITMAP: {
      ResourceBytes bytes = BitmapBytes(instance, name);
      if (!bytes.data) return nullptr;
      return Insert(gdi::DecodePackedDib(bytes.data, bytes.size, DIB_RGB_COLORS));
    }
    case IMAGE_ICON:
      return InsertIcon(IconFromImage(IconImageBytes(instance, name, cx, cy), true, POINT{0, 0}));
    case IMAGE_CURSOR: {
      ResourceBytes bytes = CursorImageBytes(instance, name, cx, cy);
      if (!bytes.data || bytes.size < 4) return nullptr;
      POINT hotSpot{ReadWordAt(bytes.data), ReadWordAt(bytes.data + 2)};
      return InsertIcon(
          IconFromImage(ResourceBytes{bytes.data + 4, bytes.size - 4}, false, hotSpot));
    }
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
  }
}

}  // namespace

IconObject::IconObject() : HandleObject(HandleKind::Icon) {}

IconObject::~IconObject() {
  if (color) DeleteObject(color);
  if (mask) DeleteObject(mask);
}

std::shared_ptr<IconObject> LookupIcon(HICON icon) {
  return LookupHandleAs<IconObject>(icon, HandleKind::Icon);
}

}  // namespace platform::user

using namespace platform;
using namespace platform::user;

extern "C" HANDLE WINAPI LoadImageW(HINSTANCE hInst, LPCWSTR name, UINT type, int cx, int cy,
                                    UINT fuLoad) {
  if (!name || (fuLoad & LR_LOADFROMFILE)) {
    // Images are read from resources only.
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (type != IMAGE_BITMAP && (fuLoad & LR_DEFAULTSIZE)) {
    if (cx == 0) cx = GetSystemMetrics(type == IMAGE_ICON ? SM_CXICON : SM_CXCURSOR);
    if (cy == 0) cy = GetSystemMetrics(type == IMAGE_ICON ? SM_CYICON : SM_CYCURSOR);
  }
  bool shared = (fuLoad & LR_SHARED) || !hInst;
  if (!shared) return LoadFresh(hInst, name, type, cx, cy);
  static bool listening = (AddModuleUnloadListener(DropSharedImages), true);
  (void)listening;
  SharedKey key{hInst, NameKey(name), type, cx, cy};
  {
    std::lock_guard<std::mutex> guard(sharedLock);
    auto found = SharedImages().find(key);
    if (found != SharedImages().end()) return found->second;
  }
  HANDLE loaded = LoadFresh(hInst, name, type, cx, cy);
  if (!loaded) return nullptr;
  if (auto icon = LookupIcon(static_cast<HICON>(loaded))) icon->shared = true;
  std::lock_guard<std::mutex> guard(sharedLock);
  // Another thread may have made the same image meanwhile: the first one made stays.
  auto [at, inserted] = SharedImages().emplace(key, loaded);
  if (!inserted) DestroySharedImage(loaded, type);
  return at->second;
}

extern "C" HICON WINAPI LoadIconW(HINSTANCE hInstance, LPCWSTR lpIconName) {
  return static_cast<HICON>(
      LoadImageW(hInstance, lpIconName, IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED));
}

extern "C" HCURSOR WINAPI LoadCursorW(HINSTANCE hInstance, LPCWSTR lpCursorName) {
  return static_cast<HCURSOR>(
      LoadImageW(hInstance, lpCursorName, IMAGE_CURSOR, 0, 0, LR_DEFAULTSIZE | LR_SHARED));
}

extern "C" HBITMAP WINAPI LoadBitmapW(HINSTANCE hInstance, LPCWSTR lpBitmapName) {
  // A system bitmap is the caller's to delete, as a module's is.
  if (!hInstance) return static_cast<HBITMAP>(LoadFresh(nullptr, lpBitmapName, IMAGE_BITMAP, 0, 0));
  return static_cast<HBITMAP>(LoadImageW(hInstance, lpBitmapName, IMAGE_BITMAP, 0, 0, 0));
}

extern "C" HICON WINAPI CreateIconIndirect(PICONINFO piconinfo) {
  if (!piconinfo) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto mask = gdi::LookupGdiObject<gdi::BitmapObject>(piconinfo->hbmMask);
  auto color = gdi::LookupGdiObject<gdi::BitmapObject>(piconinfo->hbmColor);
  if (!mask || (piconinfo->hbmColor && !color)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto icon = std::make_shared<IconObject>();
  icon->isIcon = piconinfo->fIcon != FALSE;
  icon->hotSpot = icon->isIcon
                      ? POINT{mask->Width() / 2, (color ? mask->Height() : mask->Height() / 2) / 2}
                      : POINT{LONG(piconinfo->xHotspot), LONG(piconinfo->yHotspot)};
  LONG height = color ? mask->Height() : mask->Height() / 2;
  icon->size = SIZE{mask->Width(), height};
  // A monochrome icon's mask holds its AND mask above its XOR image.
  icon->mask = Insert(CopyRows(*mask, 0, height));
  icon->color =
      Insert(color ? CopyRows(*color, 0, color->Height()) : CopyRows(*mask, height, height));
  if (!icon->mask || !icon->color) return nullptr;
  return InsertIcon(icon);
}

extern "C" BOOL WINAPI GetIconInfo(HICON hIcon, PICONINFO piconinfo) {
  auto icon = LookupIcon(hIcon);
  if (!icon || !piconinfo) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  auto mask = gdi::LookupGdiObject<gdi::BitmapObject>(icon->mask);
  auto color = gdi::LookupGdiObject<gdi::BitmapObject>(icon->color);
  if (!mask || !color) return FALSE;
  piconinfo->fIcon = icon->isIcon;
  piconinfo->xHotspot = DWORD(icon->hotSpot.x);
  piconinfo->yHotspot = DWORD(icon->hotSpot.y);
  piconinfo->hbmMask = Insert(CopyRows(*mask, 0, mask->Height()));
  piconinfo->hbmColor = Insert(CopyRows(*color, 0, color->Height()));
  if (piconinfo->hbmMask && piconinfo->hbmColor) return TRUE;
  // The caller deletes the copies only when it gets both: one made without the other goes.
  if (piconinfo->hbmMask) DeleteObject(piconinfo->hbmMask);
  if (piconinfo->hbmColor) DeleteObject(piconinfo->hbmColor);
  piconinfo->hbmMask = piconinfo->hbmColor = nullptr;
  return FALSE;
}

extern "C" HICON WINAPI CopyIcon(HICON hIcon) {
  ICONINFO info;
  if (!GetIconInfo(hIcon, &info)) return nullptr;
  HICON copy = CreateIconIndirect(&info);
  auto source = LookupIcon(hIcon);
  if (auto made = LookupIcon(copy); made && source) made->hotSpot = source->hotSpot;
  DeleteObject(info.hbmMask);
  DeleteObject(info.hbmColor);
  return copy;
}

extern "C" HANDLE WINAPI CopyImage(HANDLE h, UINT type, int cx, int cy, UINT flags) {
  (void)cx;
  (void)cy;
  HANDLE copy = nullptr;
  if (type == IMAGE_ICON || type == IMAGE_CURSOR) {
    copy = CopyIcon(static_cast<HICON>(h));
    if (copy && (flags & LR_COPYDELETEORG)) DestroyIcon(static_cast<HICON>(h));
  } else if (type == IMAGE_BITMAP) {
    auto bitmap = gdi::LookupGdiObject<gdi::BitmapObject>(h);
    if (!bitmap) {
      SetLastError(ERROR_INVALID_HANDLE);
      return nullptr;
    }
    copy = Insert(CopyRows(*bitmap, 0, bitmap->Height()));
    if (copy && (flags & LR_COPYDELETEORG)) DeleteObject(h);
  } else {
    SetLastError(ERROR_INVALID_PARAMETER);
  }
  return copy;
}

// A shared icon (the system's, LoadIconW's) stays; DestroyIcon answers TRUE for it all the same.
extern "C" BOOL WINAPI DestroyIcon(HICON hIcon) {
  auto icon = LookupIcon(hIcon);
  if (!icon) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!icon->shared) RemoveHandle(HandleValue(hIcon), HandleKind::Icon);
  return TRUE;
}

extern "C" BOOL WINAPI DestroyCursor(HCURSOR hCursor) { return DestroyIcon(hCursor); }

extern "C" BOOL WINAPI DrawIconEx(HDC hdc, int xLeft, int yTop, HICON hIcon, int cxWidth,
                                  int cyWidth, UINT istepIfAniCur, HBRUSH hbrFlickerFreeDraw,
                                  UINT diFlags) {
  (void)istepIfAniCur;
  auto icon = LookupIcon(hIcon);
  if (!icon) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (cxWidth == 0)
    cxWidth = (diFlags & DI_DEFAULTSIZE) ? GetSystemMetrics(SM_CXICON) : icon->size.cx;
  if (cyWidth == 0)
    cyWidth = (diFlags & DI_DEFAULTSIZE) ? GetSystemMetrics(SM_CYICON) : icon->size.cy;
  if (hbrFlickerFreeDraw) {
    RECT area{xLeft, yTop, xLeft + cxWidth, yTop + cyWidth};
    FillRect(hdc, &area, hbrFlickerFreeDraw);
  }
  HDC source = CreateCompatibleDC(hdc);
  if (!source) return FALSE;
  COLORREF text = SetTextColor(hdc, RGB(0, 0, 0));
  COLORREF back = SetBkColor(hdc, RGB(255, 255, 255));
  int stretch = SetStretchBltMode(hdc, COLORONCOLOR);
  HGDIOBJ old = SelectObject(source, icon->mask);
  BOOL drawn = TRUE;
  bool masked = (diFlags & DI_MASK) != 0;
  if (masked)
    drawn = StretchBlt(hdc, xLeft, yTop, cxWidth, cyWidth, source, 0, 0, icon->size.cx,
                       icon->size.cy, SRCAND);
  if (diFlags & DI_IMAGE) {
    SelectObject(source, icon->color);
    drawn = StretchBlt(hdc, xLeft, yTop, cxWidth, cyWidth, source, 0, 0, icon->size.cx,
                       icon->size.cy, masked ? SRCINVERT : SRCCOPY) &&
            drawn;
  }
  SelectObject(source, old);
  DeleteDC(source);
  SetStretchBltMode(hdc, stretch);
  SetTextColor(hdc, text);
  SetBkColor(hdc, back);
  return drawn;
}

extern "C" BOOL WINAPI DrawIcon(HDC hDC, int X, int Y, HICON hIcon) {
  return DrawIconEx(hDC, X, Y, hIcon, 0, 0, 0, nullptr, DI_NORMAL | DI_DEFAULTSIZE);
}
