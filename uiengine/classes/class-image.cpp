// The image list window class: pictures kept in drawing order over a centred background, drawn
// double-buffered with the transparent colour left out, selected in their groups by clicks that
// the hit masks decide, in a palette mode of packed DIBs besides.
#include "uiengine/classes/class-image-internal.h"

#include <windows.h>

#include <cstring>

#include "uiengine/classes/class-registration-private.h"
#include "uiengine/controls/control-type-internal.h"
#include "uiengine/core/process-state-internal.h"
#include "uiengine/sheet/right-to-left-internal.h"
#include "uiengine/sheet/theme-api-internal.h"

namespace {

// The 12-byte header of core DIBs, whose colours are 3-byte {blue, green, red} triples.
struct CoreHeader {
  // The fields add up to 4 + 4 * 2 = 12 bytes, the value that `size` itself must hold for the
  // header to be read this way. The assertion guards this, since the struct is filled by memcpy
  // straight from DIB bytes.
  DWORD size;
  WORD width;
  WORD height;
  WORD planes;
  WORD bitCount;
};
static_assert(sizeof(CoreHeader) == 12);
constexpr size_t kCoreColourBytes = 3;
constexpr DWORD kDestinationAndNotSource = 0x00220326;  // DSna

// Null until WM_NCCREATE has stored the record and again once WM_NCDESTROY has cleared the slot.
// Code that sends a notification calls this again afterwards, because the parent may have
// destroyed the window in its handler.
ImageState* StateOf(HWND window) {
  return reinterpret_cast<ImageState*>(GetWindowLongPtrW(window, 0));
}

bool DibMode(const ImageState* state) { return (state->style & IMGS_DIB) != 0; }
// A strip of three holds the normal frame, the selected frame and the hit mask; a strip of two
// holds the selected frame and the mask. The mask is the last frame in both.
LONG_PTR FrameCount(const ImageItem& item) { return item.threeFrames ? 3 : 2; }
// The hit rectangle starts at 0, so its right edge is the width of one frame, not of the strip.
LONG FrameWidth(const ImageItem& item) { return item.hit.right; }
bool HasBackground(const ImageState* state) {
  return state->backgroundBitmap || state->backgroundDib;
}

// ---- Pictures and their bitmaps ----

void FreeItem(ImageItem* item) {
  if (item->bitmap) DeleteObject(item->bitmap);
  if (item->palette) DeleteObject(item->palette);
  if (item->dib) GlobalFree(item->dib);
  item->bitmap = nullptr;
  item->palette = nullptr;
  item->dib = nullptr;
}

// The size goes to 0 together with the handles, since HasBackground and the geometry read them as
// one. Calling it with no background set is harmless.
void FreeBackground(ImageState* state) {
  if (state->backgroundBitmap) DeleteObject(state->backgroundBitmap);
  if (state->backgroundPalette) DeleteObject(state->backgroundPalette);
  if (state->backgroundDib) GlobalFree(state->backgroundDib);
  state->backgroundBitmap = nullptr;
  state->backgroundPalette = nullptr;
  state->backgroundDib = nullptr;
  state->backgroundWidth = state->backgroundHeight = 0;
}

// Empties the list but keeps the array and its capacity for later additions.
void FreePictures(ImageState* state) {
  for (LONG_PTR i = 0; i < state->count; ++i) FreeItem(&state->items[i]);
  state->count = 0;
}

// The bitmap of a description: the resource of the primary module, else of the fallback module,
// or the ready handle when both are 0.
HBITMAP LoadPictureBitmap(const ImagePictureDesc& desc) {
  // A ready handle is taken over as it is: once stored in a picture or the background, it is
  // deleted with it by FreeItem or FreeBackground.
  if (!desc.primaryModule && !desc.fallbackModule) return reinterpret_cast<HBITMAP>(desc.bitmap);
  LPCWSTR id = MAKEINTRESOURCEW(static_cast<WORD>(desc.bitmap));
  HBITMAP bitmap = desc.primaryModule ? LoadBitmapW(desc.primaryModule, id) : nullptr;
  // The fallback module is asked when there is no primary module or when the primary one lacks the
  // resource.
  if (!bitmap && desc.fallbackModule) bitmap = LoadBitmapW(desc.fallbackModule, id);
  return bitmap;
}

// A copy of a module's bitmap resource in movable global memory.
HGLOBAL CopyDibResource(HMODULE module, WORD id) {
  // A null module counts as "not found", so LoadPictureDib can try both modules without checking
  // them first.
  if (!module) return nullptr;
  HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), RT_BITMAP);
  if (!found) return nullptr;
  HGLOBAL loaded = LoadResource(module, found);
  DWORD size = SizeofResource(module, found);
  // The locked bytes belong to the module and must not be freed. The copy below gives the picture
  // memory of its own, which FreeItem can hand to GlobalFree like any other DIB. An RT_BITMAP
  // resource is already a packed DIB, without a file header.
  const void* bytes = loaded ? LockResource(loaded) : nullptr;
  if (!bytes || !size) return nullptr;
  HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
  if (!copy) return nullptr;
  void* to = GlobalLock(copy);
  if (!to) {
    GlobalFree(copy);
    return nullptr;
  }
  memcpy(to, bytes, size);
  GlobalUnlock(copy);
  return copy;
}

// The DIB of a description, its palette and size; false when any step failed (what was made is
// freed; a handle the caller gave stays the caller's).
bool LoadPictureDib(const ImagePictureDesc& desc, HGLOBAL* dib, HPALETTE* palette, LONG* width,
                    LONG* height) {
  // Remembered up front because it decides who frees the memory on failure: a copy made here is
  // freed, a handle passed in is not.
  bool given = !desc.primaryModule && !desc.fallbackModule;
  HGLOBAL made = nullptr;
  if (given) {
    made = reinterpret_cast<HGLOBAL>(desc.bitmap);
  } else {
    made = CopyDibResource(desc.primaryModule, static_cast<WORD>(desc.bitmap));
    if (!made) made = CopyDibResource(desc.fallbackModule, static_cast<WORD>(desc.bitmap));
  }
  if (!made) return false;
  const BYTE* bytes = static_cast<const BYTE*>(GlobalLock(made));
  // GlobalSize gives the real extent of the block, which ImageDibPalette needs as the bound for
  // the header, the colour table and the bits.
  bool read = bytes && ImageDibPalette(bytes, GlobalSize(made), palette, width, height);
  // The lock is held just while the header and colours are read; DrawDibCentred locks the handle
  // again at each drawing.
  if (bytes) GlobalUnlock(made);
  if (!read) {
    if (!given) GlobalFree(made);
    return false;
  }
  *dib = made;
  return true;
}

// Makes room for one more picture: the array grows by 5 when the new count would reach the
// capacity.
bool Reserve(ImageState* state) {
  // One slot stays free after an addition. With a capacity of 5, the fourth picture still fits (3
  // + 1 < 5), while the fifth (4 + 1 = 5) first grows the array to 10. AddPicture relies on this
  // room when it shifts items up by one.
  if (state->count + 1 < state->capacity && state->items) return true;
  LONG_PTR capacity = state->capacity + kImageGrowth;
  auto* grown =
      static_cast<ImageItem*>(LocalAlloc(LPTR, static_cast<size_t>(capacity) * sizeof(ImageItem)));
  // The old array is untouched at this point, so a failed allocation leaves the list as it was.
  if (!grown) return false;
  // The items are moved as raw bytes, handles included. The old block is therefore freed without
  // FreeItem, which would destroy bitmaps that the new array now refers to.
  if (state->items) {
    memcpy(grown, state->items, static_cast<size_t>(state->count) * sizeof(ImageItem));
    LocalFree(state->items);
  }
  state->items = grown;
  state->capacity = capacity;
  return true;
}

// Adds one picture (at the end, or by descending value); its index, -1 when it could not be added.
LONG_PTR AddPicture(ImageState* state, const ImagePictureDesc& desc, bool byValue) {
  ImageItem item{};
  LONG width = 0, height = 0;
  if (DibMode(state)) {
    if (!LoadPictureDib(desc, &item.dib, &item.palette, &width, &height)) return -1;
  } else {
    item.bitmap = LoadPictureBitmap(desc);
    if (!item.bitmap) return -1;
  }
  // Room is made before the list is changed, so a failure here has just the new item's own
  // resources to release.
  if (!Reserve(state)) {
    FreeItem(&item);
    return -1;
  }
  // In DIB mode the size already came from LoadPictureDib; a bitmap has to be asked for its own.
  if (!DibMode(state)) {
    BITMAP size{};
    if (!GetObjectW(item.bitmap, sizeof size, &size)) {
      FreeItem(&item);
      return -1;
    }
    width = size.bmWidth;
    height = size.bmHeight;
  }
  item.x = desc.x;
  item.y = desc.y;
  item.value = desc.value;
  item.group = desc.group;
  item.threeFrames = desc.threeFrames ? 1 : 0;
  // The strip is divided evenly and a remainder is dropped: a strip 60 pixels wide gives frames of
  // 20 with three frames and 30 with two, and one of 61 with three still gives 20.
  item.hit = RECT{0, 0, static_cast<LONG>(width / FrameCount(item)), height};
  item.enabled = desc.enabled;
  item.zOrder = desc.zOrder;
  LONG_PTR at = state->count;
  if (byValue) {
    // The new picture goes before the first one whose value is not greater, so it precedes
    // pictures of equal value. Inserting 5 into 9, 5, 5, 2 stops at index 1.
    at = 0;
    while (at < state->count && state->items[at].value > item.value) ++at;
    memmove(&state->items[at + 1], &state->items[at],
            static_cast<size_t>(state->count - at) * sizeof(ImageItem));
  } else {
    // An appended picture may belong lower in the z-order. The sort is left to Changed, so a batch
    // of additions is sorted once; the index returned here is the one before that sort.
    state->sortPending = 1;
  }
  state->items[at] = item;
  ++state->count;
  return at;
}

// The background of a description; its handle, 0 for none.
LRESULT SetBackground(ImageState* state, const ImagePictureDesc& desc) {
  // The old background goes first, so each return of 0 below leaves the window without one, and
  // the geometry falls back to the client area.
  FreeBackground(state);
  LONG width = 0, height = 0;
  if (DibMode(state)) {
    HGLOBAL dib = nullptr;
    HPALETTE palette = nullptr;
    if (!LoadPictureDib(desc, &dib, &palette, &width, &height)) return 0;
    state->backgroundDib = dib;
    state->backgroundPalette = palette;
  } else {
    // In bitmap mode a description with bitmap 0 serves to take the background away.
    if (desc.bitmap == 0) return 0;
    HBITMAP bitmap = LoadPictureBitmap(desc);
    BITMAP size{};
    if (!bitmap) return 0;
    if (!GetObjectW(bitmap, sizeof size, &size)) {
      DeleteObject(bitmap);
      return 0;
    }
    state->backgroundBitmap = bitmap;
    width = size.bmWidth;
    height = size.bmHeight;
  }
  state->backgroundLeft = state->backgroundTop = 0;
  state->backgroundWidth = width;
  state->backgroundHeight = height;
  // The handle doubles as the success value: AddPictures repaints when it is not 0. It stays owned
  // by the state.
  return DibMode(state) ? reinterpret_cast<LRESULT>(state->backgroundDib)
                        : reinterpret_cast<LRESULT>(state->backgroundBitmap);
}

// Ascending z-order, equal keys keeping their order.
void SortPictures(ImageState* state) {
  // An insertion sort: the strict comparison below stops at an equal key, which keeps equal
  // pictures in the order they were added. Keys 2, 1a, 1b become 1a, 1b, 2.
  for (LONG_PTR i = 1; i < state->count; ++i) {
    ImageItem moving = state->items[i];
    LONG_PTR j = i;
    while (j > 0 && state->items[j - 1].zOrder > moving.zOrder) {
      state->items[j] = state->items[j - 1];
      --j;
    }
    state->items[j] = moving;
  }
  state->sortPending = 0;
}

// After a change of the pictures: sorted when a sort is pending, repainted unless repainting is
// switched off.
void Changed(HWND window, ImageState* state) {
  // The sort takes place even while repainting is switched off, so the array order that hit
  // testing and the returned indices depend on is up to date.
  if (state->sortPending) SortPictures(state);
  if (!(state->flags & kImageNoRedraw)) InvalidateRect(window, nullptr, FALSE);
}

// Value and group together identify a picture towards the parent. If two pictures share both, the
// first in the array is found.
LONG_PTR FindPicture(const ImageState* state, LONG_PTR value, LONG_PTR group) {
  for (LONG_PTR i = 0; i < state->count; ++i)
    if (state->items[i].value == value && state->items[i].group == group) return i;
  return -1;
}

// Does not repaint or notify; callers follow it with Changed. Called before a new picture is
// marked, it keeps at most one picture of the group selected.
void ClearGroup(ImageState* state, LONG_PTR group) {
  for (LONG_PTR i = 0; i < state->count; ++i)
    if (state->items[i].group == group) state->items[i].selected = 0;
}

// Whole {value, group} pairs of the pictures (the selected ones only), at most `max` integers.
LRESULT CopyPairs(const ImageState* state, WPARAM max, INT* out, bool selectedOnly) {
  if (!out) return 0;
  size_t written = 0;
  for (LONG_PTR i = 0; i < state->count; ++i) {
    if (selectedOnly && !state->items[i].selected) continue;
    // A pair is written whole or not at all: with room for 5 integers, two pairs go out and 4 is
    // returned.
    if (written + 2 > max) break;
    out[written++] = static_cast<INT>(state->items[i].value);
    out[written++] = static_cast<INT>(state->items[i].group);
  }
  return static_cast<LRESULT>(written);
}

// ---- Geometry and hit testing ----

struct Geometry {
  LONG offsetX;
  LONG offsetY;
  LONG areaWidth;  // the background's, else the client area's
  LONG areaHeight;
  bool mirrored;  // the sheet mirrors its windows natively
};

// Computed afresh for each painting and hit test, so both follow the current client size and
// background without anything being cached.
Geometry GeometryOf(HWND window, const ImageState* state) {
  RECT client;
  GetClientRect(window, &client);
  Geometry geometry{};
  geometry.mirrored = HasNativeMirroring(window) != 0;
  if (HasBackground(state)) {
    // A background larger than the client area gets a negative offset and is cut on both sides.
    // The shift rounds down: 100 - 151 = -51 gives -26, where a division by 2 would give -25. DIB
    // drawing centres in the same way.
    geometry.offsetX = (client.right - static_cast<LONG>(state->backgroundWidth)) >> 1;
    geometry.offsetY = (client.bottom - static_cast<LONG>(state->backgroundHeight)) >> 1;
    geometry.areaWidth = static_cast<LONG>(state->backgroundWidth);
    geometry.areaHeight = static_cast<LONG>(state->backgroundHeight);
  } else {
    geometry.areaWidth = client.right;
    geometry.areaHeight = client.bottom;
  }
  return geometry;
}

// Where a picture is drawn, in client coordinates.
POINT DrawingPosition(const Geometry& geometry, const ImageItem& item) {
  // Mirrored coordinates count from the right edge. With an offset of 50, an area 100 wide, a
  // frame of 20 and x = 10, the result is 50 + 100 - 20 - 10 = 120. The picture then covers 120 to
  // 140 and ends 10 short of the area's left side at 150, so it keeps its place on the picture.
  LONG x = geometry.mirrored ? geometry.offsetX + geometry.areaWidth - FrameWidth(item) -
                                   static_cast<LONG>(item.x)
                             : geometry.offsetX + static_cast<LONG>(item.x);
  return POINT{x, geometry.offsetY + static_cast<LONG>(item.y)};
}

// The source x of frame `frame`: mirrored device contexts address the strip from its other end.
LONG FrameSourceX(const Geometry& geometry, const ImageItem& item, LONG_PTR frame) {
  // For three frames of width 20, frame 0 starts at 0 normally and at 2 * 20 = 40 when mirrored;
  // the mask, frame 2, moves from 40 to 0.
  LONG_PTR index = geometry.mirrored ? FrameCount(item) - 1 - frame : frame;
  return static_cast<LONG>(index) * FrameWidth(item);
}

// A memory context of the layout the window's contexts have.
HDC LayoutDc(HDC compatible, bool mirrored) {
  HDC dc = CreateCompatibleDC(compatible);
  // Both ends of a BitBlt must have the same layout, otherwise the image comes out flipped. That
  // is why every helper context for drawing or reading frames is made here.
  if (dc && mirrored) SetLayout(dc, LAYOUT_RTL);
  return dc;
}

// Answers which picture lies under a client point, by reading the mask frames through one memory
// context shared by all tests of a query. It is used as a temporary, so the context is gone, and
// the bitmaps are free again, by the end of the statement, before a notification can lead to
// painting or deletion.
class HitTester {
 public:
  HitTester(HWND window, const ImageState* state)
      : state_(state), geometry_(GeometryOf(window, state)) {}
  // The first bitmap the context held is put back before the deletion. A picture left selected
  // could not be selected into the painting context or deleted.
  ~HitTester() {
    if (dc_) {
      SelectObject(dc_, old_);
      DeleteDC(dc_);
    }
  }
  HitTester(const HitTester&) = delete;
  HitTester& operator=(const HitTester&) = delete;

  // The left and top edges belong to the area, the right and bottom ones do not. A picture
  // reaching beyond the background takes no clicks on the part outside.
  bool InsideArea(POINT point) const {
    LONG x = point.x - geometry_.offsetX, y = point.y - geometry_.offsetY;
    return x >= 0 && y >= 0 && x < geometry_.areaWidth && y < geometry_.areaHeight;
  }

  // The point lies in the picture's hit rectangle and its hit mask is not black there.
  bool Under(LONG_PTR index, POINT point) {
    const ImageItem& item = state_->items[index];
    // Pictures of palette mode have a DIB and no bitmap, so they are not hit here.
    if (!item.bitmap) return false;
    POINT at = DrawingPosition(geometry_, item);
    POINT inside{point.x - at.x, point.y - at.y};
    // The cheap rectangle test comes first, so that a context and a pixel read are spent just on
    // pictures the point really falls on.
    if (!PtInRect(&item.hit, inside)) return false;
    if (!dc_) {
      dc_ = LayoutDc(nullptr, geometry_.mirrored);
      if (!dc_) return false;
      // Only this first selection yields the context's original bitmap. The later ones would
      // return the previous picture, so their result is not kept.
      old_ = SelectObject(dc_, item.bitmap);
    } else {
      SelectObject(dc_, item.bitmap);
    }
    // The point inside the frame is carried over to the same place in the mask. With three frames
    // of 20, not mirrored, a point 5 pixels into the picture reads the strip at x = 40 + 5 = 45.
    LONG sourceX = FrameSourceX(geometry_, item, FrameCount(item) - 1) + inside.x;
    COLORREF pixel = GetPixel(dc_, sourceX, inside.y);
    return pixel != CLR_INVALID && (pixel & 0xFFFFFF) != 0;
  }

  // The first enabled picture under the point; -1 for none.
  LONG_PTR Plain(POINT point) {
    if (!InsideArea(point)) return -1;
    // Where pictures overlap, the one earliest in the array wins, which is the one drawn lowest.
    for (LONG_PTR i = 0; i < state_->count; ++i)
      if (state_->items[i].enabled && Under(i, point)) return i;
    return -1;
  }

  // A selected picture under the point passes the click on to the next unselected, enabled one
  // of its group under it, in array order and around.
  LONG_PTR Click(POINT point) {
    if (!InsideArea(point)) return -1;
    for (LONG_PTR i = 0; i < state_->count; ++i) {
      if (!state_->items[i].selected || !Under(i, point)) continue;
      // With pictures 0, 1 and 2 stacked in one group and 1 selected, step 1 tries 2 and step 2
      // tries (1 + 2) % 3 = 0. Repeated clicks on one spot thus go round the stack.
      for (LONG_PTR step = 1; step < state_->count; ++step) {
        LONG_PTR j = (i + step) % state_->count;
        const ImageItem& other = state_->items[j];
        if (other.enabled && !other.selected && other.group == state_->items[i].group &&
            Under(j, point))
          return j;
      }
      // The first selected picture under the point settles the matter. If its group has no other
      // candidate, Plain decides, and it may return the selected picture itself, which ButtonDown
      // then ignores.
      break;
    }
    return Plain(point);
  }

 private:
  const ImageState* state_;
  Geometry geometry_;
  HDC dc_ = nullptr;
  HGDIOBJ old_ = nullptr;
};

// ---- Notifications ----

LRESULT Notify(HWND window, UINT code, LONG_PTR value, LONG_PTR group, RECT box = {},
               HDC dc = nullptr) {
  // The box carries x, y, width and height in its four fields, not a right and a bottom edge. The
  // call is synchronous, and the parent's result is a decision for some codes: 0 skips the item
  // for IMGN_PREPAINTITEM, refuses the click for IMGN_SELECTING and declines the hand for
  // IMGN_HOVER.
  ImageNotify notify{};
  notify.header.hwndFrom = window;
  notify.header.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(window));
  notify.header.code = code;
  notify.value = value;
  notify.group = group;
  notify.x = box.left;
  notify.y = box.top;
  notify.width = box.right;
  notify.height = box.bottom;
  notify.dc = dc;
  return SendMessageW(GetParent(window), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&notify));
}

// ---- Painting ----

// Copies a frame leaving out its pixels of the transparent colour: the destination ANDed with a
// mask of them, a copy of the frame with them turned black ORed over it.
void TransparentCopy(HDC destination, int x, int y, int width, int height, HDC source, int sourceX,
                     int sourceY, bool mirrored) {
  if (width <= 0 || height <= 0) return;
  // The arguments for contexts and bitmaps are all taken from the destination, not from the new
  // contexts: a fresh memory context holds a monochrome bitmap, and a copy compatible with it
  // would lose its colours.
  HDC maskDc = LayoutDc(destination, mirrored);
  HDC copyDc = LayoutDc(destination, mirrored);
  HBITMAP mask = CreateBitmap(width, height, 1, 1, nullptr);
  HBITMAP copy = CreateCompatibleBitmap(destination, width, height);
  if (maskDc && copyDc && mask && copy) {
    HGDIOBJ oldMask = SelectObject(maskDc, mask);
    HGDIOBJ oldCopy = SelectObject(copyDc, copy);
    COLORREF oldBack = SetBkColor(source, kImageTransparent);
    // A copy from colour to monochrome turns pixels of the source's background colour white and
    // the others black, so the mask is white exactly where the frame is transparent.
    BitBlt(maskDc, 0, 0, width, height, source, sourceX, sourceY, SRCCOPY);
    SetBkColor(source, oldBack);
    BitBlt(copyDc, 0, 0, width, height, source, sourceX, sourceY, SRCCOPY);
    SetBkColor(copyDc, RGB(255, 255, 255));
    SetTextColor(copyDc, RGB(0, 0, 0));
    // The mask expands to white and black through the colours just set, and the operation keeps
    // the copy where the mask is black. The transparent pixels become black, which changes nothing
    // in the OR below.
    BitBlt(copyDc, 0, 0, width, height, maskDc, 0, 0, kDestinationAndNotSource);
    COLORREF destinationBack = SetBkColor(destination, RGB(255, 255, 255));
    COLORREF destinationText = SetTextColor(destination, RGB(0, 0, 0));
    // White mask pixels leave the destination alone, black ones clear it to 0. The OR that follows
    // then puts the frame's colours into the cleared places, so these two steps must run in this
    // order.
    BitBlt(destination, x, y, width, height, maskDc, 0, 0, SRCAND);
    BitBlt(destination, x, y, width, height, copyDc, 0, 0, SRCPAINT);
    SetBkColor(destination, destinationBack);
    SetTextColor(destination, destinationText);
    // A bitmap still selected into a context cannot be deleted, so both are taken out before the
    // clean-up, which also covers the case where just some of the objects could be made.
    SelectObject(maskDc, oldMask);
    SelectObject(copyDc, oldCopy);
  }
  if (mask) DeleteObject(mask);
  if (copy) DeleteObject(copy);
  if (maskDc) DeleteDC(maskDc);
  if (copyDc) DeleteDC(copyDc);
}

// Steps 1 and 2: the client area filled with the background brush, or the themed background.
void PaintGround(HWND window, const ImageState* state, HDC dc, const RECT& client, bool themed) {
  if (themed) {
    DrawPageThemeBackground(window, dc, &client);
    return;
  }
  HBRUSH brush = nullptr;
  bool own = false;
  if (state->style & IMGS_TRANSPARENT) {
    // The null brush paints nothing, which leaves the screen contents that Paint has copied into
    // the buffer.
    brush = static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
  } else if (state->style & IMGS_DEEPEDGE) {
    brush = reinterpret_cast<HBRUSH>(SendMessageW(GetParent(window), WM_CTLCOLORLISTBOX,
                                                  reinterpret_cast<WPARAM>(dc),
                                                  reinterpret_cast<LPARAM>(window)));
  }
  // Reached for the plain style and also when the parent answers with no brush. Just this brush is
  // deleted below; a stock brush or the parent's is not this window's to delete.
  if (!brush) {
    brush = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
    own = true;
  }
  HGDIOBJ oldBrush = SelectObject(dc, brush);
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
  // With the null pen, Rectangle fills one pixel less at the right and bottom, hence the + 1 on
  // both.
  Rectangle(dc, client.left, client.top, client.right + 1, client.bottom + 1);
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  if (own) DeleteObject(brush);
}

// Draws a one-pixel frame just inside the box. LineTo leaves out its end point, so the first
// colour keeps the bottom left and top right corners and the second takes the bottom right one.
void Edge(HDC dc, const RECT& box, COLORREF topLeft, COLORREF bottomRight) {
  HPEN first = CreatePen(PS_SOLID, 1, topLeft);
  HPEN second = CreatePen(PS_SOLID, 1, bottomRight);
  HGDIOBJ old = SelectObject(dc, first);
  MoveToEx(dc, box.left, box.bottom - 1, nullptr);
  LineTo(dc, box.left, box.top);
  LineTo(dc, box.right, box.top);
  SelectObject(dc, second);
  MoveToEx(dc, box.right - 1, box.top + 1, nullptr);
  LineTo(dc, box.right - 1, box.bottom - 1);
  LineTo(dc, box.left, box.bottom - 1);
  SelectObject(dc, old);
  DeleteObject(first);
  DeleteObject(second);
}

// Steps 6 and 7: the frame styles' edges and the focus rectangle.
void PaintFrame(const ImageState* state, HDC dc, const RECT& client, bool themed) {
  bool sunken = (state->style & IMGS_SUNKEN) != 0;
  // Sunken wins when both styles are set.
  bool raised = !sunken && (state->style & IMGS_RAISED);
  bool deep = (state->style & IMGS_DEEPEDGE) != 0;
  if (!themed && (sunken || raised)) {
    COLORREF highlight = GetSysColor(COLOR_BTNHIGHLIGHT), shadow = GetSysColor(COLOR_BTNSHADOW);
    COLORREF face = GetSysColor(COLOR_BTNFACE), black = RGB(0, 0, 0);
    Edge(dc, client,
         sunken ? shadow
         : deep ? face
                : highlight,
         sunken ? highlight
         : deep ? black
                : shadow);
    // The deep edge adds a second ring one pixel further in, so the frame is two pixels thick:
    // black and face inside the sunken edge, highlight and shadow inside the raised one.
    if (deep) {
      RECT inner = {client.left + 1, client.top + 1, client.right - 1, client.bottom - 1};
      Edge(dc, inner, sunken ? black : highlight, sunken ? face : shadow);
    }
  }
  if (state->flags & kImageFocused) {
    // Must be the same rectangle as in ToggleFocus, which draws over this one to remove it.
    RECT focus = {client.left + 3, client.top + 3, client.right - 4, client.bottom - 4};
    DrawFocusRect(dc, &focus);
  }
}

// Draws the pictures into the buffer, each between its two notifications.
void PaintPictures(HWND window, ImageState* state, HDC buffer, const Geometry& geometry) {
  bool notify = (state->style & IMGS_NOTIFY) != 0;
  HDC source = LayoutDc(buffer, geometry.mirrored);
  if (!source) return;
  HGDIOBJ old = nullptr;
  if (state->backgroundBitmap) {
    // One source context serves the background and the pictures in turn. The first object taken
    // out of it is kept in `old` and goes back at the end, before the context is deleted.
    old = SelectObject(source, state->backgroundBitmap);
    TransparentCopy(buffer, geometry.offsetX, geometry.offsetY,
                    static_cast<int>(state->backgroundWidth),
                    static_cast<int>(state->backgroundHeight), source, 0, 0, geometry.mirrored);
  }
  for (LONG_PTR i = 0; i < state->count; ++i) {
    ImageItem item = state->items[i];
    POINT at = DrawingPosition(geometry, item);
    RECT box = {at.x, at.y, FrameWidth(item), item.hit.bottom};
    if (notify) {
      // A result of 0 means the picture is not drawn and gets no IMGN_POSTPAINTITEM either.
      if (!Notify(window, IMGN_PREPAINTITEM, item.value, item.group, box, buffer)) continue;
      // The handler may have destroyed the window or removed pictures, so the record is fetched
      // anew and the index checked against the new count.
      if (!(state = StateOf(window)) || i >= state->count) break;
    }
    // A two-frame picture has no normal look: unselected, it shows just the background beneath it.
    // A three-frame one is drawn either way, frame 0 normally and frame 1 when selected.
    if ((item.selected || item.threeFrames) && item.bitmap) {
      LONG_PTR frame = item.selected && item.threeFrames ? 1 : 0;
      HGDIOBJ previous = SelectObject(source, item.bitmap);
      if (!old) old = previous;
      TransparentCopy(buffer, at.x, at.y, FrameWidth(item), item.hit.bottom, source,
                      FrameSourceX(geometry, item, frame), 0, geometry.mirrored);
    }
    if (notify) {
      Notify(window, IMGN_POSTPAINTITEM, item.value, item.group, box, buffer);
      if (!(state = StateOf(window))) break;
    }
  }
  if (old) SelectObject(source, old);
  DeleteDC(source);
  // The closing notification covers the whole background and uses -1 for value and group. It goes
  // out while the buffer is not yet on the screen, so the parent can still draw over the pictures.
  if (notify && state) {
    RECT box = {geometry.offsetX, geometry.offsetY, static_cast<LONG>(state->backgroundWidth),
                static_cast<LONG>(state->backgroundHeight)};
    Notify(window, IMGN_POSTPAINT, -1, -1, box, buffer);
  }
}

// One packed DIB drawn centred in the client area through its palette.
void DrawDibCentred(HDC dc, const RECT& client, HGLOBAL dib, HPALETTE palette, LONG width,
                    LONG height) {
  auto* bytes = static_cast<const BYTE*>(GlobalLock(dib));
  if (!bytes) return;
  const auto* info = reinterpret_cast<const BITMAPINFO*>(bytes);
  DWORD headerSize = info->bmiHeader.biSize;
  size_t colours = 0, entry = sizeof(RGBQUAD);
  WORD bits = 0;
  if (headerSize == sizeof(CoreHeader)) {
    CoreHeader core;
    memcpy(&core, bytes, sizeof core);
    bits = core.bitCount;
    entry = kCoreColourBytes;
    colours = bits <= 8 ? size_t{1} << bits : 0;
  } else {
    bits = info->bmiHeader.biBitCount;
    colours = info->bmiHeader.biClrUsed ? info->bmiHeader.biClrUsed
              : bits <= 8               ? size_t{1} << bits
                                        : 0;
    if (colours > 256) colours = 256;
    // The three colour masks stand where the colour table would, 3 * 4 = 12 bytes, and have to be
    // stepped over as one.
    if (info->bmiHeader.biCompression == BI_BITFIELDS && headerSize == sizeof(BITMAPINFOHEADER))
      colours = 3;
  }
  // The pixels follow the header and table directly. An 8-bit DIB with a 40-byte header and
  // biClrUsed 0 has them at 40 + 256 * 4 = 1064, a 4-bit core DIB at 12 + 16 * 3 = 60.
  const BYTE* pixels = bytes + headerSize + colours * entry;
  HPALETTE oldPalette = nullptr;
  if (palette) {
    // The DIB's colours have to be realized before it is drawn for a palette display to show them.
    // The old palette is put back afterwards, so that the DIB's own can be deleted later.
    oldPalette = SelectPalette(dc, palette, FALSE);
    RealizePalette(dc);
  }
  int x = (client.right - width) >> 1, y = (client.bottom - height) >> 1;
  SetDIBitsToDevice(dc, x, y, static_cast<DWORD>(width), static_cast<DWORD>(height), 0, 0, 0,
                    static_cast<UINT>(height), pixels, info, DIB_RGB_COLORS);
  if (oldPalette) SelectPalette(dc, oldPalette, FALSE);
  GlobalUnlock(dib);
}

// Palette mode: the background DIB in its frame, then every selected picture, all centred;
// nothing else is filled.
void PaintDibs(HWND window, ImageState* state, HDC dc, const RECT& client) {
  if (state->backgroundDib) {
    LONG width = static_cast<LONG>(state->backgroundWidth);
    LONG height = static_cast<LONG>(state->backgroundHeight);
    if (state->style & (IMGS_RAISED | IMGS_SUNKEN)) {
      LONG x = (client.right - width) >> 1, y = (client.bottom - height) >> 1;
      // Two pixels of room on each side: the edge line is drawn on the outermost one and a gap of
      // one pixel remains around the DIB.
      RECT box = {x - 2, y - 2, x + width + 2, y + height + 2};
      bool sunken = (state->style & IMGS_SUNKEN) != 0;
      COLORREF highlight = GetSysColor(COLOR_BTNHIGHLIGHT), shadow = GetSysColor(COLOR_BTNSHADOW);
      Edge(dc, box, sunken ? shadow : highlight, sunken ? highlight : shadow);
    }
    DrawDibCentred(dc, client, state->backgroundDib, state->backgroundPalette, width, height);
  }
  for (LONG_PTR i = 0; state && i < state->count; ++i) {
    ImageItem item = state->items[i];
    // Unselected pictures are not drawn in this mode, whether they have two frames or three.
    if (!item.selected || !item.dib) continue;
    if (state->style & IMGS_NOTIFY) {
      RECT box = {0, 0, item.hit.right * static_cast<LONG>(FrameCount(item)), item.hit.bottom};
      if (!Notify(window, IMGN_PREPAINTITEM, item.value, item.group, box, dc)) continue;
      if (!(state = StateOf(window)) || i >= state->count) break;
    }
    // The whole strip is shown, not one frame; its width is rebuilt from the frame width, so
    // pixels lost in the division into frames are left out.
    DrawDibCentred(dc, client, item.dib, item.palette,
                   item.hit.right * static_cast<LONG>(FrameCount(item)), item.hit.bottom);
  }
}

// Bitmap mode composes ground, background, pictures and frame in an off-screen buffer and copies
// the result to the window in one go; palette mode draws directly. Each way out after BeginPaint
// has to call EndPaint, or the window would stay invalid and be asked to paint again.
void Paint(HWND window, ImageState* state) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window, &paint);
  if (!dc) return;
  RECT client;
  GetClientRect(window, &client);
  // Pictures are drawn in array order, so a pending sort has to be finished before the first one.
  if (state->sortPending) SortPictures(state);
  if (DibMode(state)) {
    PaintDibs(window, state, dc, client);
    EndPaint(window, &paint);
    return;
  }
  bool themed = IsPageThemed(window) != 0;
  // The layout is taken from the paint context itself, because the final copy runs between it and
  // the buffer and the two have to agree.
  bool mirrored = (GetLayout(dc) & LAYOUT_RTL) != 0;
  HDC buffer = LayoutDc(dc, mirrored);
  // Without a buffer the ground and the frame still go straight to the window, but no pictures.
  if (!buffer) {
    PaintGround(window, state, dc, client, themed);
    PaintFrame(state, dc, client, themed);
    EndPaint(window, &paint);
    return;
  }
  // Made from the window's context, since the buffer still holds its initial monochrome bitmap.
  HBITMAP bitmap = CreateCompatibleBitmap(dc, client.right, client.bottom);
  if (!bitmap) {
    DeleteDC(buffer);
    EndPaint(window, &paint);
    return;
  }
  HGDIOBJ old = SelectObject(buffer, bitmap);
  if (state->style & IMGS_TRANSPARENT) {
    // What the screen shows under the control stays: read back through the window's context.
    HDC screen = GetDC(window);
    if (screen) {
      BitBlt(buffer, 0, 0, client.right, client.bottom, screen, 0, 0, SRCCOPY);
      ReleaseDC(window, screen);
    }
  }
  PaintGround(window, state, buffer, client, themed);
  Geometry geometry = GeometryOf(window, state);
  PaintPictures(window, state, buffer, geometry);
  // PaintPictures works on its own copy of the pointer, so the record has to be fetched again
  // here. The frame comes last to lie over the pictures.
  if ((state = StateOf(window)) != nullptr) PaintFrame(state, buffer, client, themed);
  BitBlt(dc, 0, 0, client.right, client.bottom, buffer, 0, 0, SRCCOPY);
  SelectObject(buffer, old);
  DeleteObject(bitmap);
  DeleteDC(buffer);
  EndPaint(window, &paint);
}

// ---- Mouse, cursor and focus ----

// The hand over an enabled picture that the parent (with IMGS_NOTIFY) agrees to; else the class
// cursor. 1 when the hand was set.
LRESULT UpdateCursor(HWND window, ImageState* state, bool pressed) {
  // The pointer's present position is used, not one from a message, so the same code serves
  // WM_SETCURSOR, mouse moves and button changes.
  POINT point;
  GetCursorPos(&point);
  ScreenToClient(window, &point);
  LONG_PTR hit = HitTester(window, state).Plain(point);
  bool notify = (state->style & IMGS_NOTIFY) != 0;
  if (hit >= 0) {
    const ImageItem& item = state->items[hit];
    bool agreed = !notify || Notify(window, IMGN_HOVER, item.value, item.group);
    if (agreed && (state = StateOf(window)) != nullptr) {
      SetCursor(pressed ? state->pressedCursor : state->hoverCursor);
      return 1;
    }
  } else if (notify) {
    // With no picture under the pointer the parent gets -1 for value and group, which lets it drop
    // whatever it showed for the last one.
    Notify(window, IMGN_HOVER, -1, -1);
  }
  SetCursor(reinterpret_cast<HCURSOR>(GetClassLongPtrW(window, GCLP_HCURSOR)));
  return 0;
}

bool IsClass(HWND window, const WCHAR* name) {
  WCHAR found[32];
  // Names that do not fit into 31 characters are cut off and so cannot match; the names asked for
  // here are far shorter. A null window gives false, which covers a focus window without a parent.
  if (!window || !GetClassNameW(window, found, 32)) return false;
  return lstrcmpiW(found, name) == 0;
}

// A drop-down list left open by the focused combo box is closed.
void CloseFocusedDropDown() {
  HWND focus = GetFocus();
  if (!focus) return;
  // The low two style bits hold the combo box kind as a number (1 simple, 2 drop-down, 3 drop-down
  // list), so they are compared as a whole and not tested bit by bit. A drop-down list has the
  // focus itself.
  if (IsClass(focus, u"ComboBox") && (GetWindowLongW(focus, GWL_STYLE) & 0x3) == CBS_DROPDOWNLIST) {
    SendMessageW(focus, CB_SHOWDROPDOWN, FALSE, 0);
    return;
  }
  HWND parent = GetParent(focus);
  // In a drop-down combo box the focus is in its edit child, so the message has to go to the
  // parent.
  if (IsClass(focus, u"Edit") && IsClass(parent, u"ComboBox") &&
      (GetWindowLongW(parent, GWL_STYLE) & 0x3) == CBS_DROPDOWN)
    SendMessageW(parent, CB_SHOWDROPDOWN, FALSE, 0);
}

// Takes the capture and the focus, shows the pressed hand, then selects the picture hit. Focus
// changes and notifications run foreign code before they return, so the record is fetched again
// after them and nothing taken from it earlier is trusted.
void ButtonDown(HWND window, ImageState* state, LPARAM lParam) {
  state->flags |= kImageCaptured;
  SetCapture(window);
  if (!(state->style & IMGS_NOFOCUS) && GetFocus() != window)
    SetFocus(window);
  else
    CloseFocusedDropDown();
  if (!(state = StateOf(window)) || DibMode(state)) return;
  UpdateCursor(window, state, true);
  if (!(state = StateOf(window))) return;
  POINT point = {static_cast<LONG>(LOWORD(lParam)), static_cast<LONG>(HIWORD(lParam))};
  LONG_PTR hit = HitTester(window, state).Click(point);
  // A click on a picture that stays the chosen one sends no notifications and repaints nothing.
  if (hit < 0 || state->items[hit].selected) return;
  LONG_PTR value = state->items[hit].value, group = state->items[hit].group;
  if ((state->style & IMGS_NOTIFY) && !Notify(window, IMGN_SELECTING, value, group)) return;
  if (!(state = StateOf(window))) return;
  // The parent may have added, removed or sorted pictures during IMGN_SELECTING, so the picture is
  // looked up again by value and group instead of by the old index.
  LONG_PTR index = FindPicture(state, value, group);
  if (index < 0) return;
  ClearGroup(state, group);
  state->items[index].selected = 1;
  // Sent after the selection is updated and before the repaint is requested, so a parent that
  // queries the selection in its handler gets the new one.
  Notify(window, IMGN_SELCHANGE, value, group);
  if ((state = StateOf(window)) != nullptr) Changed(window, state);
}

// DrawFocusRect inverts pixels, so the same call draws the rectangle on gaining the focus and
// erases it on losing it. The flag check keeps the two in step: a repeated focus message would
// otherwise erase a rectangle that should stay.
void ToggleFocus(HWND window, ImageState* state, bool focused) {
  if (state->style & IMGS_NOFOCUS) return;
  if (focused == ((state->flags & kImageFocused) != 0)) return;
  state->flags ^= kImageFocused;
  if (DibMode(state)) return;
  HDC dc = GetDC(window);
  if (!dc) return;
  RECT client;
  GetClientRect(window, &client);
  RECT focus = {client.left + 3, client.top + 3, client.right - 4, client.bottom - 4};
  DrawFocusRect(dc, &focus);
  ReleaseDC(window, dc);
}

// ---- Text ----

LPWSTR CopyText(LPCWSTR text) {
  // Null and resource ordinals become the empty string, so a copy that succeeds can be read as a
  // terminated string. The caller frees it with LocalFree.
  if (!text || IS_INTRESOURCE(text)) text = u"";
  size_t length = 0;
  while (text[length]) ++length;
  auto* copy = static_cast<LPWSTR>(LocalAlloc(LMEM_FIXED, (length + 1) * sizeof(WCHAR)));
  if (copy) memcpy(copy, text, (length + 1) * sizeof(WCHAR));
  return copy;
}

size_t TextLength(const ImageState* state) {
  size_t length = 0;
  // The text is null after a failed copy in Create and after Destroy; both count as length 0.
  if (state->text)
    while (state->text[length]) ++length;
  return length;
}

// The style is read once, here. Missing cursors or text are tolerated, since their users check for
// null, but without the picture array -1 makes the window's creation fail.
LRESULT Create(HWND window, ImageState* state, const CREATESTRUCTW* create) {
  state->style = GetWindowLongW(window, GWL_STYLE);
  state->hoverCursor = LoadHandCursor(false);
  state->pressedCursor = LoadHandCursor(true);
  state->capacity = kImageGrowth;
  state->items = static_cast<ImageItem*>(
      LocalAlloc(LPTR, static_cast<size_t>(state->capacity) * sizeof(ImageItem)));
  state->text = CopyText(create ? create->lpszName : nullptr);
  return state->items ? 0 : -1;
}

// Runs at WM_DESTROY and again at WM_NCDESTROY. The handles are nulled and the counts zeroed, so
// the second run finds nothing to free, and a message arriving in between sees an empty list.
void Destroy(ImageState* state) {
  FreePictures(state);
  FreeBackground(state);
  if (state->items) LocalFree(state->items);
  if (state->text) LocalFree(state->text);
  if (state->hoverCursor) DestroyCursor(state->hoverCursor);
  if (state->pressedCursor) DestroyCursor(state->pressedCursor);
  state->items = nullptr;
  state->text = nullptr;
  state->hoverCursor = state->pressedCursor = nullptr;
  state->capacity = 0;
}

LRESULT AddPictures(HWND window, ImageState* state, WPARAM wParam, LPARAM lParam, bool byValue) {
  // The sign of the count picks the task: positive adds that many pictures, negative sets the
  // background from the first description, and 0 just applies a pending sort and repaints.
  auto count = static_cast<LONG_PTR>(wParam);
  const auto* descs = reinterpret_cast<const ImagePictureDesc*>(lParam);
  if (count == 0) {
    Changed(window, state);
    return 0;
  }
  if (!descs) return count < 0 ? 0 : -1;
  if (count < 0) {
    LRESULT background = SetBackground(state, descs[0]);
    if (background) Changed(window, state);
    return background;
  }
  LRESULT last = -1;
  // A picture that fails does not stop the rest. The result belongs to the last description alone,
  // so -1 does not mean that nothing was added.
  for (LONG_PTR i = 0; i < count; ++i) last = AddPicture(state, descs[i], byValue);
  Changed(window, state);
  return last;
}

LRESULT PictureMessage(HWND window, ImageState* state, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case IMGM_ADDPICTURES:
      return AddPictures(window, state, wParam, lParam, false);
    case IMGM_INSERTPICTURES:
      return AddPictures(window, state, wParam, lParam, true);
    case IMGM_REMOVEPICTURE: {
      LONG_PTR index = FindPicture(state, static_cast<LONG_PTR>(wParam), lParam);
      if (index < 0) return 0;
      FreeItem(&state->items[index]);
      // Closes the gap by raw bytes, which keeps the order of the rest. FreeItem has to come
      // first, because the item's handles are overwritten here.
      memmove(&state->items[index], &state->items[index + 1],
              static_cast<size_t>(state->count - index - 1) * sizeof(ImageItem));
      --state->count;
      Changed(window, state);
      return index;
    }
    case IMGM_SELECTPICTURE: {
      LONG_PTR index = FindPicture(state, static_cast<LONG_PTR>(wParam), lParam);
      if (index < 0 || state->items[index].selected) return 0;
      // Unlike a click, a selection by message sends no notifications and does not look at
      // `enabled`.
      ClearGroup(state, lParam);
      state->items[index].selected = 1;
      Changed(window, state);
      return 0;
    }
    case IMGM_GETSELCOUNT: {
      LRESULT selected = 0;
      for (LONG_PTR i = 0; i < state->count; ++i) selected += state->items[i].selected ? 1 : 0;
      // Counted in integers, not pictures, to match the value and group pairs of
      // IMGM_GETSELECTION: three selected pictures give 6, the size of the array to pass there.
      return 2 * selected;
    }
    case IMGM_GETSELECTION:
      return CopyPairs(state, wParam, reinterpret_cast<INT*>(lParam), true);
    case IMGM_RESETCONTENT: {
      FreePictures(state);
      auto* fresh = static_cast<ImageItem*>(LocalAlloc(LPTR, kImageGrowth * sizeof(ImageItem)));
      // The array goes back to its starting size when that can be had; otherwise the old, larger
      // one is kept, which is just as usable with a count of 0.
      if (fresh) {
        if (state->items) LocalFree(state->items);
        state->items = fresh;
        state->capacity = kImageGrowth;
      }
      state->sortPending = 0;
      Changed(window, state);
      return 0;
    }
    case IMGM_GETCOUNT:
      return 2 * state->count;
    case IMGM_GETPICTURES:
      return CopyPairs(state, wParam, reinterpret_cast<INT*>(lParam), false);
    case IMGM_CLEARGROUP:
      ClearGroup(state, static_cast<LONG_PTR>(wParam));
      Changed(window, state);
      return 0;
    case IMGM_SETENABLED: {
      const auto* desc = reinterpret_cast<const ImagePictureDesc*>(lParam);
      if (!desc) return 0;
      LONG_PTR index = FindPicture(state, desc->value, desc->group);
      if (index < 0) return 0;
      state->items[index].enabled = desc->enabled;
      Changed(window, state);
      return 1;
    }
    case IMGM_HITTEST: {
      auto* point = reinterpret_cast<POINT*>(lParam);
      if (!point) return -1;
      // The caller passes screen coordinates, and the conversion is done in the caller's own
      // POINT, which holds client coordinates afterwards.
      ScreenToClient(window, point);
      if (DibMode(state)) return -1;
      LONG_PTR hit = HitTester(window, state).Plain(*point);
      if (hit < 0) return -1;
      // The group goes above the low 16 bits and the value into them: group 2 with value 5 gives
      // 0x20005.
      return (state->items[hit].group << 16) | (state->items[hit].value & 0xFFFF);
    }
    default:
      return 0;
  }
}

}  // namespace

HCURSOR LoadHandCursor(bool pressed) {
  if (!uiCoreProcess.module) return nullptr;
  // Loaded without LR_SHARED, so each call makes a cursor of its own, which Destroy may destroy.
  // Sizes of 0 with LR_DEFAULTSIZE ask for the system's cursor size.
  return static_cast<HCURSOR>(LoadImageW(
      uiCoreProcess.module, MAKEINTRESOURCEW(pressed ? kHandPressedCursorId : kHandCursorId),
      IMAGE_CURSOR, 0, 0, LR_DEFAULTSIZE));
}

bool ImageDibPalette(const BYTE* dib, size_t size, HPALETTE* palette, LONG* width, LONG* height) {
  *palette = nullptr;
  // The first four bytes decide the header type, so they must be present before anything is read.
  // The headers are copied out with memcpy, which does not depend on the alignment of the bytes.
  if (!dib || size < sizeof(DWORD)) return false;
  DWORD headerSize;
  memcpy(&headerSize, dib, sizeof headerSize);
  size_t colours = 0, entry = 0, bitsSize = 0;
  LONG w = 0, h = 0;
  if (headerSize == sizeof(CoreHeader)) {
    if (size < headerSize) return false;
    CoreHeader core;
    memcpy(&core, dib, sizeof core);
    w = core.width;
    h = core.height;
    entry = kCoreColourBytes;
    colours = core.bitCount <= 8 ? size_t{1} << core.bitCount : 0;
    // Rows are padded to whole 32-bit units: 10 pixels of 8 bits are 80 bits, (80 + 31) / 32 = 3
    // units or 12 bytes, so two rows take 24.
    bitsSize = (size_t(w) * core.bitCount + 31) / 32 * 4 * size_t(h);
  } else if (headerSize >= sizeof(BITMAPINFOHEADER)) {
    if (size < headerSize) return false;
    BITMAPINFOHEADER info;
    memcpy(&info, dib, sizeof info);
    w = info.biWidth;
    // A negative height marks rows stored from the top down; the size handed out is positive
    // either way.
    h = info.biHeight < 0 ? -info.biHeight : info.biHeight;
    entry = sizeof(RGBQUAD);
    colours = headerSize == sizeof(BITMAPINFOHEADER) && info.biClrUsed ? info.biClrUsed
              : info.biBitCount == 1                                   ? 2
              : info.biBitCount == 4                                   ? 16
              : info.biBitCount == 8                                   ? 256
                                                                       : 0;
    // A colour count beyond what 8 bits index is no colour table GDI reads.
    if (colours > 256) colours = 256;
    // The size follows from the dimensions just for uncompressed pixels; for other formats the
    // header's own figure has to be taken.
    bitsSize = info.biCompression == BI_RGB || info.biCompression == BI_BITFIELDS
                   ? (size_t(w) * info.biBitCount + 31) / 32 * 4 * size_t(h)
                   : info.biSizeImage;
    if (info.biCompression == BI_BITFIELDS && headerSize == sizeof(BITMAPINFOHEADER))
      bitsSize += 3 * sizeof(DWORD);
  } else {
    return false;
  }
  if (w <= 0 || h <= 0) return false;
  // For an 8-bit DIB of 10 by 2 pixels with a full table this asks for 40 + 1024 + 24 = 1088
  // bytes. It runs before the colour table is read, which keeps the loop below within the block.
  if (headerSize + colours * entry + bitsSize > size) return false;
  if (colours) {
    // LOGPALETTE already contains one entry, so this reserves one more than needed.
    size_t bytes = sizeof(LOGPALETTE) + colours * sizeof(PALETTEENTRY);
    auto* logical = static_cast<LOGPALETTE*>(LocalAlloc(LPTR, bytes));
    if (!logical) return false;
    logical->palVersion = 0x300;
    logical->palNumEntries = static_cast<WORD>(colours);
    const BYTE* table = dib + headerSize;
    for (size_t i = 0; i < colours; ++i) {
      // RGBQUAD and RGBTRIPLE both begin blue, green, red.
      logical->palPalEntry[i].peBlue = table[i * entry];
      logical->palPalEntry[i].peGreen = table[i * entry + 1];
      logical->palPalEntry[i].peRed = table[i * entry + 2];
      logical->palPalEntry[i].peFlags = 0;
    }
    *palette = CreatePalette(logical);
    LocalFree(logical);
    // The width and height are written just after this last possible failure, so a caller that
    // gets false finds its own values unchanged and a null palette.
    if (!*palette) return false;
  }
  *width = w;
  *height = h;
  return true;
}

// Creates the record at WM_NCCREATE, frees it at WM_NCDESTROY and hands the messages in between to
// the helpers above. Those without a record, before the first or after the last, get the default
// handling.
LRESULT CALLBACK ImageWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  ImageState* state = StateOf(window);
  if (message == WM_NCCREATE) {
    // A control without its state could neither draw nor keep pictures: its creation fails.
    void* made = AllocControlState(sizeof(ImageState));
    if (!made) return FALSE;
    // Create does not set the picture count or the flags, so the record has to start out zeroed.
    // It is stored before the default handling, which may already send messages to this window.
    SetWindowLongPtrW(window, 0, reinterpret_cast<LONG_PTR>(made));
    return DefWindowProcW(window, message, wParam, lParam);
  }
  if (!state) return DefWindowProcW(window, message, wParam, lParam);
  // The class's own messages are split off here; an unknown number in this range gives 0 and does
  // not reach DefWindowProcW.
  if (message >= WM_USER && message <= 0x7FFF)
    return PictureMessage(window, state, message, wParam, lParam);
  switch (message) {
    case WM_CREATE:
      return Create(window, state, reinterpret_cast<const CREATESTRUCTW*>(lParam));
    case WM_DESTROY:
      Destroy(state);
      return 0;
    case WM_NCDESTROY:
      Destroy(state);
      LocalFree(state);
      // From here on StateOf returns null, which is what the code after a notification checks for
      // when the window has gone.
      SetWindowLongPtrW(window, 0, 0);
      return DefWindowProcW(window, message, wParam, lParam);
    case WM_ERASEBKGND:
      // Reports the background as erased, so the system does not fill it before WM_PAINT, which
      // would flicker under the buffered drawing.
      return 1;
    case WM_PAINT:
      Paint(window, state);
      return 0;
    case WM_ENABLE:
      state->flags = wParam ? (state->flags & ~kImageDisabled) : (state->flags | kImageDisabled);
      InvalidateRect(window, nullptr, FALSE);
      return 0;
    case WM_SHOWWINDOW:
      state->flags = wParam ? (state->flags & ~kImageHidden) : (state->flags | kImageHidden);
      return DefWindowProcW(window, message, wParam, lParam);
    case WM_SETREDRAW:
      state->flags = wParam ? (state->flags & ~kImageNoRedraw) : (state->flags | kImageNoRedraw);
      // Changes made while repainting was off did not invalidate anything, so the whole window is
      // repainted when it comes back on.
      if (wParam) InvalidateRect(window, nullptr, FALSE);
      return 0;
    case WM_SETTEXT: {
      LPWSTR copy = CopyText(reinterpret_cast<LPCWSTR>(lParam));
      // The new copy exists before the old text is freed, so a failed allocation leaves the old
      // text in place.
      if (!copy) return FALSE;
      if (state->text) LocalFree(state->text);
      state->text = copy;
      return TRUE;
    }
    case WM_GETTEXT: {
      auto* out = reinterpret_cast<LPWSTR>(lParam);
      if (!out || wParam == 0) return 0;
      size_t length = TextLength(state);
      // The caller's size includes the terminator: with room for 4, a text of 10 characters is cut
      // to 3 and 3 is returned.
      if (length > wParam - 1) length = wParam - 1;
      if (length) memcpy(out, state->text, length * sizeof(WCHAR));
      out[length] = 0;
      return static_cast<LRESULT>(length);
    }
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(TextLength(state));
    case WM_CANCELMODE:
      if (state->flags & kImageCaptured) {
        // The flag is cleared before ReleaseCapture, which sends a message back to this window;
        // the capture is released just if this window still has it.
        state->flags &= ~kImageCaptured;
        if (GetCapture() == window) ReleaseCapture();
      }
      return 0;
    case WM_SETCURSOR:
      // Borders, child windows and palette mode get the default cursor handling. The hands belong
      // to the client area of bitmap mode.
      if (reinterpret_cast<HWND>(wParam) != window || LOWORD(lParam) != HTCLIENT || DibMode(state))
        return DefWindowProcW(window, message, wParam, lParam);
      return UpdateCursor(window, state, (state->flags & kImageCaptured) != 0);
    case WM_LBUTTONDOWN:
      ButtonDown(window, state, lParam);
      return 0;
    case WM_MOUSEMOVE:
      // The system sends no WM_SETCURSOR while the mouse is captured, so the cursor has to follow
      // the pointer from here during a press.
      if ((state->flags & kImageCaptured) && !DibMode(state))
        UpdateCursor(window, state, (wParam & MK_LBUTTON) != 0);
      return 0;
    case WM_LBUTTONUP:
      if (GetCapture() == window) ReleaseCapture();
      // Releasing the capture sends a message, and UpdateCursor may notify the parent, so the
      // record is fetched again after each.
      if ((state = StateOf(window)) == nullptr) return 0;
      if (!DibMode(state)) UpdateCursor(window, state, false);
      if ((state = StateOf(window)) != nullptr) state->flags &= ~kImageCaptured;
      return 0;
    case WM_SETFOCUS:
      ToggleFocus(window, state, true);
      return 0;
    case WM_KILLFOCUS:
      ToggleFocus(window, state, false);
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

LONG_PTR RegisterImageClass(HMODULE module, LPCWSTR classPrefix) {
  // Registration and removal have to use the same prefix and suffix, since the two together name
  // the class.
  return RegisterCoreWindowClass(module, classPrefix, kImageSuffix, &ImageWndProc);
}

LONG_PTR UnregisterImageClass(HMODULE module, LPCWSTR classPrefix) {
  return UnregisterCoreWindowClass(module, classPrefix, kImageSuffix);
}
