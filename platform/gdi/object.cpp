// GDI objects in general: the stock objects, selecting objects into a DC, deleting them, and
// reading their logical description back with GetObjectW.
#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "gdi/gdi-private.h"
#include "gdi/metafile-private.h"
#include "gdi/text-private.h"

namespace platform::gdi {
namespace {

// Builds the predefined GDI objects and carries out selection, deletion and description for GDI
// objects of several types. StockObject makes one table on first use, and GetStockObject hands out
// handles from it. SelectObject replaces a shared pointer in the DC's state and returns the old
// object's handle, so a selected object outlives its handle. For bitmaps, MarkBitmapSelection
// keeps selectedInto current, and both SelectObject and DeleteObject refuse on the strength of
// that mark. GetObjectW picks a description by object type and copies as much of it as the
// caller's count allows.
std::shared_ptr<GdiObject> MakeStockObject(int index) {
  auto solid = [](COLORREF color, UINT style = BS_SOLID) {
    auto brush = std::make_shared<BrushObject>();
    brush->style = style;
    brush->color = color;
    return brush;
  };
  auto pen = [](DWORD style, COLORREF color) {
    auto made = std::make_shared<PenObject>(OBJ_PEN);
    made->style = style;
    // A pen keeps its colour in a LOGBRUSH, so DescribePen can read cosmetic and extended pens
    // from the same field.
    made->brush = LOGBRUSH{BS_SOLID, color, 0};
    return made;
  };
  switch (index) {
    case WHITE_BRUSH:
      return solid(RGB(255, 255, 255));
    case LTGRAY_BRUSH:
      return solid(RGB(192, 192, 192));
    case GRAY_BRUSH:
      return solid(RGB(128, 128, 128));
    case DKGRAY_BRUSH:
      return solid(RGB(64, 64, 64));
    case BLACK_BRUSH:
      return solid(RGB(0, 0, 0));
    case NULL_BRUSH:
      return solid(0, BS_NULL);
    case WHITE_PEN:
      return pen(PS_SOLID, RGB(255, 255, 255));
    case BLACK_PEN:
      return pen(PS_SOLID, RGB(0, 0, 0));
    case NULL_PEN:
      return pen(PS_NULL, 0);
    case DC_BRUSH: {
      auto brush = solid(RGB(255, 255, 255));
      // The colour alone would make this the same as WHITE_BRUSH; the flag is what sets the two
      // apart.
      brush->dcColor = true;
      return brush;
    }
    case DC_PEN: {
      auto made = pen(PS_SOLID, 0);
      made->dcColor = true;
      return made;
    }
    case OEM_FIXED_FONT:
    case ANSI_FIXED_FONT:
    case ANSI_VAR_FONT:
    case SYSTEM_FONT:
    case DEVICE_DEFAULT_FONT:
    case SYSTEM_FIXED_FONT:
    case DEFAULT_GUI_FONT:
      return MakeStockFont(index);
    case DEFAULT_PALETTE:
      return MakeDefaultPalette();
    default:
      // An index without a stock object, such as 9, gives null. StockTable leaves that slot empty
      // and GetStockObject then returns null.
      return nullptr;
  }
}

// The stock objects, made once per process on first use.
struct StockTable {
  std::shared_ptr<GdiObject> objects[STOCK_LAST + 1];
  StockTable() {
    for (int index = 0; index <= STOCK_LAST; ++index) {
      objects[index] = MakeStockObject(index);
      if (!objects[index]) continue;
      // Marked before the object gets its handle, so it cannot be reached by handle without the
      // mark that makes DeleteObject leave it alone.
      objects[index]->stock = true;
      InsertGdiObject<HGDIOBJ>(objects[index]);
    }
  }
};

// Applies GetObjectW's buffer rules: without a buffer it returns the size needed, and a count of
// zero or less copies nothing. A short buffer gets the leading bytes, so a count of 8 receives the
// first 8 bytes and returns 8.
template <class Record>
int CopyOut(const Record& record, size_t size, int count, void* out) {
  if (!out) return static_cast<int>(size);
  if (count <= 0) return 0;
  size_t copied = std::min(size, static_cast<size_t>(count));
  memcpy(out, &record, copied);
  return static_cast<int>(copied);
}

// Gives a BITMAP, or a whole DIBSECTION when the bitmap is a DIB section and the buffer has room
// for one. A size query without a buffer is answered with the size of BITMAP in both cases.
int DescribeBitmap(const BitmapObject& bitmap, int count, void* out) {
  BITMAP description{};
  description.bmWidth = bitmap.Width();
  description.bmHeight = bitmap.Height();
  description.bmPlanes = 1;
  description.bmBitsPixel = static_cast<WORD>(bitmap.bitCount);
  if (!bitmap.dibSection) {
    // A device bitmap's rows are counted WORD-aligned; its bits are not the application's.
    description.bmWidthBytes = (bitmap.Width() * LONG(bitmap.bitCount) + 15) / 16 * 2;
    return CopyOut(description, sizeof description, count, out);
  }
  description.bmWidthBytes = bitmap.Stride();
  description.bmBits = bitmap.surface->pvBits;
  // Only a count that holds the full DIBSECTION selects it; anything smaller falls through to the
  // plain BITMAP below.
  if (out && count >= static_cast<int>(sizeof(DIBSECTION))) {
    DIBSECTION section{};
    section.dsBm = description;
    section.dsBmih.biSize = sizeof(BITMAPINFOHEADER);
    section.dsBmih.biWidth = bitmap.Width();
    // A negative lDelta means the rows are stored bottom-up, which a DIB header shows by a
    // positive height. Top-down rows get a negative height.
    section.dsBmih.biHeight = bitmap.surface->lDelta < 0 ? bitmap.Height() : -bitmap.Height();
    section.dsBmih.biPlanes = 1;
    section.dsBmih.biBitCount = static_cast<WORD>(bitmap.bitCount);
    section.dsBmih.biCompression = (bitmap.bitCount == 16 || bitmap.bitCount == 32) ? BI_BITFIELDS
                                                                                    : BI_RGB;
    section.dsBmih.biSizeImage = bitmap.surface->cjBits;
    // Only bitmaps of at most 8 bits per pixel have a colour table to count.
    section.dsBmih.biClrUsed = bitmap.bitCount <= 8 ? static_cast<DWORD>(bitmap.colors.size()) : 0;
    memcpy(section.dsBitfields, bitmap.masks, sizeof section.dsBitfields);
    return CopyOut(section, sizeof section, count, out);
  }
  return CopyOut(description, sizeof description, count, out);
}

// An OBJ_PEN is described by a fixed-size LOGPEN, an extended pen by an EXTLOGPEN whose length
// depends on its dash entries.
int DescribePen(const PenObject& pen, int count, void* out) {
  if (pen.ObjectType() == OBJ_PEN) {
    // LOGPEN holds the width in the x of a POINT; y is unused and set to 0.
    LOGPEN description{pen.style, POINT{static_cast<LONG>(pen.width), 0}, pen.brush.lbColor};
    return CopyOut(description, sizeof description, count, out);
  }
  // At least one style entry is counted even when the pen has none, as the structure declares one.
  // Three entries add 12 bytes to the fixed part.
  size_t size = offsetof(EXTLOGPEN, elpStyleEntry) +
                sizeof(DWORD) * std::max<size_t>(pen.styleEntries.size(), 1);
  // Zero-filled, so the single entry of a pen without a style array reads as 0.
  std::vector<BYTE> record(size, 0);
  auto* description = reinterpret_cast<EXTLOGPEN*>(record.data());
  description->elpPenStyle = pen.style;
  description->elpWidth = pen.width;
  description->elpBrushStyle = pen.brush.lbStyle;
  description->elpColor = pen.brush.lbColor;
  description->elpHatch = pen.brush.lbHatch;
  description->elpNumEntries = static_cast<DWORD>(pen.styleEntries.size());
  if (!pen.styleEntries.empty())
    memcpy(record.data() + offsetof(EXTLOGPEN, elpStyleEntry), pen.styleEntries.data(),
           pen.styleEntries.size() * sizeof(DWORD));
  // The same buffer rules as CopyOut, applied to a record whose size is known only at run time.
  if (!out) return static_cast<int>(size);
  if (count <= 0) return 0;
  size_t copied = std::min(size, static_cast<size_t>(count));
  memcpy(out, record.data(), copied);
  return static_cast<int>(copied);
}

// Puts `object` into a DC slot and returns the handle of what was there. The handle is read first,
// because the assignment may drop the last reference to the old object.
template <class T>
HGDIOBJ Swap(std::shared_ptr<T>& slot, std::shared_ptr<T> object) {
  HGDIOBJ previous = slot ? slot->handle : nullptr;
  slot = std::move(object);
  return previous;
}

}  // namespace

std::shared_ptr<GdiObject> StockObject(int index) {
  // The initialisation of a local static runs once even if several threads arrive together. The
  // table is never deleted, so no stock object is destroyed while the process is exiting.
  static StockTable* table = new StockTable;  // lives to the process's end, with its handles
  if (index < 0 || index > STOCK_LAST) return nullptr;
  return table->objects[index];
}

// Recomputes a bitmap's owner mark from the DC's present state, so it must run after the slot has
// changed. Stock bitmaps are left unmarked, which lets several DCs hold one.
void MarkBitmapSelection(DeviceContext& dc, const std::shared_ptr<BitmapObject>& bitmap) {
  if (!bitmap || bitmap->stock) return;
  bool held = dc.state.bitmap == bitmap;
  // A bitmap also counts as held while a saved state refers to it, since restoring that state
  // would select it again. Until then it can be neither deleted nor selected into another DC.
  for (const DcState& saved : dc.savedStates) held = held || saved.bitmap == bitmap;
  if (held)
    bitmap->selectedInto = dc.Handle();
  else if (bitmap->selectedInto == dc.Handle())
    bitmap->selectedInto = nullptr;
}

}  // namespace platform::gdi

using namespace platform::gdi;

extern "C" HGDIOBJ WINAPI GetStockObject(int i) {
  std::shared_ptr<GdiObject> object = StockObject(i);
  return object ? object->handle : nullptr;
}

extern "C" HGDIOBJ WINAPI SelectObject(HDC hdc, HGDIOBJ h) {
  // The lookup covers GDI handles of all types. The casts to a concrete type further down are
  // valid only because ObjectType() is tested first.
  auto object = std::static_pointer_cast<GdiObject>(
      platform::LookupHandle(platform::HandleValue(h), platform::HandleKind::Gdi));
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  // A region selects a copy of itself as the clip region and gives the region's kind.
  if (object->ObjectType() == OBJ_REGION) {
    int kind = SelectClipRgn(hdc, static_cast<HRGN>(h));
    // ERROR is 0 and as a pointer would look like null, so it is turned into HGDI_ERROR. The other
    // kinds are returned as small integers, not as handles.
    return kind == ERROR ? HGDI_ERROR : reinterpret_cast<HGDIOBJ>(static_cast<INT_PTR>(kind));
  }
  return WithDC(hdc, HGDIOBJ(nullptr), [&](DeviceContext& dc) -> HGDIOBJ {
    // A recording DC records the brushes, pens and fonts selected into it.
    DWORD type = object->ObjectType();
    bool recorded = type == OBJ_BRUSH || type == OBJ_PEN || type == OBJ_EXTPEN || type == OBJ_FONT;
    // Recording comes before the change: if it fails, the DC keeps its old object and the call
    // returns null.
    if (recorded && IsRecording(dc) && !RecordSelectObject(dc, object)) return nullptr;
    switch (object->ObjectType()) {
      case OBJ_BRUSH:
        return Swap(dc.state.brush, std::static_pointer_cast<BrushObject>(object));
      case OBJ_PEN:
      case OBJ_EXTPEN:
        return Swap(dc.state.pen, std::static_pointer_cast<PenObject>(object));
      case OBJ_FONT:
        return Swap(dc.state.font, std::static_pointer_cast<FontObject>(object));
      case OBJ_BITMAP: {
        auto bitmap = std::static_pointer_cast<BitmapObject>(object);
        // Only a memory DC draws on a bitmap, and a bitmap is in one DC at a time.
        if (!dc.IsMemory() || (bitmap->selectedInto && bitmap->selectedInto != dc.Handle())) {
          SetLastError(ERROR_INVALID_PARAMETER);
          return nullptr;
        }
        // Keeps the outgoing bitmap alive and known after the swap, so that its mark can be
        // updated too. Selecting the same bitmap again works as well: both calls find it held.
        std::shared_ptr<BitmapObject> before = dc.state.bitmap;
        HGDIOBJ previous = Swap(dc.state.bitmap, bitmap);
        MarkBitmapSelection(dc, before);
        MarkBitmapSelection(dc, bitmap);
        return previous;
      }
      default:
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
  });
}

extern "C" HGDIOBJ WINAPI GetCurrentObject(HDC hdc, UINT type) {
  return WithDC(hdc, HGDIOBJ(nullptr), [&](DeviceContext& dc) -> HGDIOBJ {
    switch (type) {
      case OBJ_BRUSH:
        // Brush, pen and font are read without a null check, so a DC must hold one of each at all
        // times. Only the bitmap may be absent.
        return dc.state.brush->handle;
      case OBJ_PEN:
      case OBJ_EXTPEN:
        return dc.state.pen->handle;
      case OBJ_FONT:
        return dc.state.font->handle;
      case OBJ_BITMAP:
        return dc.state.bitmap ? dc.state.bitmap->handle : nullptr;
      default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
  });
}

// Stock objects stay. A bitmap selected into a DC cannot be deleted; a brush or pen still
// selected lives on in the DC until it is replaced, its handle gone.
extern "C" BOOL WINAPI DeleteObject(HGDIOBJ ho) {
  auto object = std::static_pointer_cast<GdiObject>(
      platform::LookupHandle(platform::HandleValue(ho), platform::HandleKind::Gdi));
  // DCs go with DeleteDC, metafiles with DeleteEnhMetaFile.
  if (!object || object->ObjectType() == OBJ_DC || object->ObjectType() == OBJ_MEMDC ||
      object->ObjectType() == OBJ_ENHMETADC || object->ObjectType() == OBJ_ENHMETAFILE) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Reports success without touching the object, so its handle stays valid for other users.
  if (object->stock) return TRUE;
  // selectedInto is also set while only a saved state holds the bitmap, so deletion is refused
  // then too.
  if (object->ObjectType() == OBJ_BITMAP &&
      std::static_pointer_cast<BitmapObject>(object)->selectedInto) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The metafiles being recorded that hold the object delete it too.
  ForgetRecordedObject(*object);
  // This drops the handle table's reference. The object itself is destroyed when the last DC or
  // other holder releases its own.
  return platform::RemoveHandle(platform::HandleValue(ho), platform::HandleKind::Gdi);
}

extern "C" int WINAPI GetObjectW(HANDLE h, int c, LPVOID pv) {
  auto object = std::static_pointer_cast<GdiObject>(
      platform::LookupHandle(platform::HandleValue(h), platform::HandleKind::Gdi));
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  switch (object->ObjectType()) {
    case OBJ_BRUSH: {
      const auto& brush = static_cast<const BrushObject&>(*object);
      LOGBRUSH description{brush.style, brush.color, brush.hatch};
      return CopyOut(description, sizeof description, c, pv);
    }
    case OBJ_PEN:
    case OBJ_EXTPEN:
      return DescribePen(static_cast<const PenObject&>(*object), c, pv);
    case OBJ_BITMAP:
      return DescribeBitmap(static_cast<const BitmapObject&>(*object), c, pv);
    case OBJ_FONT: {
      const auto& font = static_cast<const FontObject&>(*object);
      return CopyOut(font.font, sizeof font.font, c, pv);
    }
    // Types without a description here, regions among them, are reported as an invalid handle even
    // though the handle exists.
    default:
      SetLastError(ERROR_INVALID_HANDLE);
      return 0;
  }
}
