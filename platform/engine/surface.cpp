// Engine surfaces: bitmaps whose bits the engine (or the driver) holds, and device-managed
// surfaces that only the driver draws on. A surface is associated with a device and the drawing
// operations the driver hooks on it; EngLockSurface lends out its SURFOBJ, which stays valid
// until it is unlocked even when the surface is deleted meanwhile.
#include <winddi.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include <platform/engine.h>

#include "engine/bitmap-private.h"
#include "engine/engine-private.h"

namespace platform::engine {
namespace {

// Shared by bitmaps and device surfaces, and atomic because surfaces may be created on several
// threads at once. It starts at 1, so the first surface made does not get 0.
std::atomic<ULONG> nextUniqueness{1};

// Holds one entry for each outstanding EngLockSurface. It is a multimap because a surface locked
// twice has two entries under the same SURFOBJ, and each entry's shared_ptr keeps the record alive
// on its own.
struct LockState {
  std::mutex lock;
  std::unordered_multimap<const SURFOBJ*, std::shared_ptr<SurfaceRecord>> locked;
};

LockState& Locks() {
  static LockState* locks = new LockState;  // surfaces may be unlocked by drivers at exit
  return *locks;
}

// The raw pointer is taken first because the shared_ptr is moved into the object table. The handle
// exists only after the insertion, so hsurf is filled in last.
HSURF InsertSurface(std::shared_ptr<SurfaceRecord> surface) {
  SurfaceRecord* record = surface.get();
  HSURF handle = InsertEngineObject<HSURF>(std::move(surface));
  if (!handle) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  record->object.hsurf = handle;
  return handle;
}

// A device-managed surface is erased by the driver: the rectangle painted white with a solid
// brush through its hooked DrvBitBlt (PATCOPY), else its hooked DrvPaint.
BOOL EraseDeviceSurface(SURFOBJ* pso, const RECTL& area) {
  // Both shared_ptrs are held to the end of the function, so neither the surface nor the device
  // record can be freed while the driver is drawing.
  auto surface = LookupEngineObject<SurfaceRecord>(pso->hsurf);
  auto device = pso->hdev ? LookupEngineObject<DeviceRecord>(pso->hdev) : nullptr;
  if (!surface || !device || !device->driver) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
  }
  // The driver gets only pixels that lie on the surface. A rectangle entirely outside it counts as
  // success, and the driver is not called.
  RECTL target = IntersectRect(area, RECTL{0, 0, pso->sizlBitmap.cx, pso->sizlBitmap.cy});
  if (IsEmptyRect(target)) return TRUE;
  PaletteDescription palette;
  if (!DescribePalette(device->information.hpalDefault, &palette)) palette.mode = PAL_RGB;
  BRUSHOBJ white{};
  white.iSolidColor = ValueOfColor(palette, 0xFFFFFF);
  ClipObject clip(target);
  POINTL origin{0, 0};
  // Setting the hook bit is not enough: the driver must also supply the function. If either is
  // missing, control falls through to DrvPaint. 0xF0F0 has PATCOPY in both halves of the ROP4, so
  // no source or mask is needed.
  if (surface->hooks & HOOK_BITBLT) {
    if (auto blit = device->driver->Get<PFN_DrvBitBlt>(INDEX_DrvBitBlt))
      return blit(pso, nullptr, nullptr, clip.Get(), nullptr, &target, nullptr, nullptr, &white,
                  &origin, 0xF0F0);
  }
  if (surface->hooks & HOOK_PAINT) {
    // The foreground mix is in the low byte and the background mix in the next one; both copy the
    // brush.
    if (auto paint = device->driver->Get<PFN_DrvPaint>(INDEX_DrvPaint))
      return paint(pso, clip.Get(), &white, &origin, R2_COPYPEN | R2_COPYPEN << 8);
  }
  SetLastError(ERROR_NOT_SUPPORTED);
  return FALSE;
}

}  // namespace

// ownBits is set only when EngCreateBitmap allocated the memory, so a buffer passed in by the
// caller is left for the caller to free.
SurfaceRecord::~SurfaceRecord() { free(ownBits); }

bool QuerySurfaceState(HSURF surface, SurfaceState* state) {
  auto record = LookupEngineObject<SurfaceRecord>(surface);
  if (!record || !state) return false;
  state->device = record->object.hdev;
  state->hooks = record->hooks;
  state->banding = record->banding;
  return true;
}

// The copy is always top-down with DWORD-aligned rows, whatever the original's direction or
// stride, and it belongs to no device. The caller owns the returned handle.
HSURF CopyBitmap(const SURFOBJ* original) {
  if (!IsEngineBitmap(original)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto copy = reinterpret_cast<HSURF>(
      EngCreateBitmap(original->sizlBitmap, 0, original->iBitmapFormat, BMF_TOPDOWN, nullptr));
  auto record = copy ? LookupEngineObject<SurfaceRecord>(copy) : nullptr;
  if (!record) return nullptr;
  // Rows are copied by their used bytes because the two strides may differ. Five pixels at 4 bits
  // are 20 bits, and (20 + 7) / 8 gives 3 bytes.
  size_t rowBytes = (size_t(original->sizlBitmap.cx) * BitsPerPixel(original->iBitmapFormat) + 7) /
                    8;
  for (LONG y = 0; y < original->sizlBitmap.cy; ++y)
    memcpy(ScanLine(&record->object, y), ScanLine(original, y), rowBytes);
  return copy;
}

}  // namespace platform::engine

using namespace platform::engine;

extern "C" HBITMAP APIENTRY EngCreateBitmap(SIZEL sizl, LONG lWidth, ULONG iFormat, FLONG fl,
                                            PVOID pvBits) {
  ULONG bits = BitsPerPixel(iFormat);
  if (!bits || sizl.cx <= 0 || sizl.cy <= 0 || lWidth < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // lWidth is the distance between scan lines in bytes; 0 asks for DWORD-aligned lines.
  uint64_t rowBytes = (uint64_t(sizl.cx) * bits + 7) / 8;
  // Five pixels at 24 bits need 15 bytes; (120 + 31) / 32 * 4 rounds that up to 16. The arithmetic
  // is 64-bit so that an oversized bitmap reaches the check below instead of wrapping.
  uint64_t stride = lWidth ? uint64_t(lWidth) : (uint64_t(sizl.cx) * bits + 31) / 32 * 4;
  uint64_t total = stride * uint64_t(sizl.cy);
  // The limit also lets the stride fit a LONG, which lDelta needs for its sign.
  if (stride < rowBytes || total > 0x7FFFFFFF) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto surface = std::make_shared<SurfaceRecord>();
  // A buffer from the caller is used in place, so it must hold stride * cy bytes and outlive the
  // surface.
  BYTE* start = static_cast<BYTE*>(pvBits);
  if (!start) {
    surface->ownBits = (fl & BMF_NOZEROINIT) ? malloc(total) : calloc(1, total);
    if (!surface->ownBits) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return nullptr;
    }
    start = static_cast<BYTE*>(surface->ownBits);
  }
  SURFOBJ& object = surface->object;
  object.sizlBitmap = sizl;
  object.cjBits = static_cast<ULONG>(total);
  object.pvBits = start;
  bool topDown = (fl & BMF_TOPDOWN) != 0;
  // Row y is found at pvScan0 + y * lDelta in both directions. Bottom-up with three rows of 16
  // bytes, pvScan0 is start + 32 and lDelta is -16, so row 2 lies at start.
  object.pvScan0 = topDown ? start : start + (uint64_t(sizl.cy) - 1) * stride;
  object.lDelta = topDown ? static_cast<LONG>(stride) : -static_cast<LONG>(stride);
  object.iUniq = nextUniqueness++;
  object.iBitmapFormat = iFormat;
  object.iType = STYPE_BITMAP;
  object.fjBitmap = static_cast<USHORT>(fl & 0xFFFF);
  return reinterpret_cast<HBITMAP>(InsertSurface(std::move(surface)));
}

// No bits are attached, and STYPE_DEVICE makes EngEraseSurface turn to the driver.
extern "C" HSURF APIENTRY EngCreateDeviceSurface(DHSURF dhsurf, SIZEL sizl, ULONG iFormatCompat) {
  if (sizl.cx <= 0 || sizl.cy <= 0 || !BitsPerPixel(iFormatCompat)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto surface = std::make_shared<SurfaceRecord>();
  SURFOBJ& object = surface->object;
  object.dhsurf = dhsurf;
  object.sizlBitmap = sizl;
  object.iUniq = nextUniqueness++;
  object.iBitmapFormat = iFormatCompat;
  object.iType = STYPE_DEVICE;
  return InsertSurface(std::move(surface));
}

extern "C" BOOL APIENTRY EngAssociateSurface(HSURF hsurf, HDEV hdev, FLONG flHooks) {
  auto surface = LookupEngineObject<SurfaceRecord>(hsurf);
  auto device = LookupEngineObject<DeviceRecord>(hdev);
  if (!surface || !device) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  surface->object.hdev = hdev;
  surface->object.dhpdev = device->driverDevice;
  // A later call replaces the earlier hooks rather than adding to them; bits outside HOOK_FLAGS
  // are dropped.
  surface->hooks = flHooks & HOOK_FLAGS;
  return TRUE;
}

extern "C" BOOL APIENTRY EngMarkBandingSurface(HSURF hsurf) {
  auto surface = LookupEngineObject<SurfaceRecord>(hsurf);
  if (!surface) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  surface->banding = true;
  return TRUE;
}

extern "C" SURFOBJ* APIENTRY EngLockSurface(HSURF hsurf) {
  auto surface = LookupEngineObject<SurfaceRecord>(hsurf);
  if (!surface) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  // Taken before the shared_ptr is moved into the map. Each successful lock needs its own
  // EngUnlockSurface.
  SURFOBJ* object = &surface->object;
  LockState& locks = Locks();
  std::lock_guard<std::mutex> guard(locks.lock);
  locks.locked.emplace(object, std::move(surface));
  return object;
}

extern "C" VOID APIENTRY EngUnlockSurface(SURFOBJ* pso) {
  if (!pso) return;
  // Declared before the guard, so it is destroyed after it: a last reference runs the record's
  // destructor with the mutex already free.
  std::shared_ptr<SurfaceRecord> released;  // freed after the lock is let go
  LockState& locks = Locks();
  std::lock_guard<std::mutex> guard(locks.lock);
  // With several locks on one surface any entry will do, since they all hold the same record. A
  // pointer that is not locked is ignored.
  auto entry = locks.locked.find(pso);
  if (entry == locks.locked.end()) return;
  released = std::move(entry->second);
  locks.locked.erase(entry);
}

// Only the handle goes away here; a locked record lives on until its last unlock.
extern "C" BOOL APIENTRY EngDeleteSurface(HSURF hsurf) {
  return RemoveEngineObject<SurfaceRecord>(hsurf);
}

extern "C" BOOL APIENTRY EngEraseSurface(SURFOBJ* pso, RECTL* prcl, ULONG iColor) {
  if (!pso || !prcl) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (pso->iType != STYPE_BITMAP || !pso->pvScan0 || !BitsPerPixel(pso->iBitmapFormat))
    return EraseDeviceSurface(pso, *prcl);
  LONG left = std::max<LONG>(prcl->left, 0);
  LONG top = std::max<LONG>(prcl->top, 0);
  LONG right = std::min<LONG>(prcl->right, pso->sizlBitmap.cx);
  LONG bottom = std::min<LONG>(prcl->bottom, pso->sizlBitmap.cy);
  // An empty or wholly outside rectangle fills nothing but still succeeds.
  for (LONG y = top; y < bottom && left < right; ++y)
    FillPixels(ScanLine(pso, y), pso->iBitmapFormat, left, right, iColor);
  // A new iUniq tells whoever cached the surface's contents under the old value that they have
  // changed.
  ++pso->iUniq;
  return TRUE;
}
