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

#include "engine/engine-private.h"

namespace platform::engine {
namespace {

std::atomic<ULONG> nextUniqueness{1};

struct LockState {
  std::mutex lock;
  std::unordered_multimap<const SURFOBJ*, std::shared_ptr<SurfaceRecord>> locked;
};

LockState& Locks() {
  static LockState* locks = new LockState;  // surfaces may be unlocked by drivers at exit
  return *locks;
}

// Bits per pixel of the formats a surface may have; 0 for any other.
ULONG BitsPerPixel(ULONG format) {
  switch (format) {
    case BMF_1BPP: return 1;
    case BMF_4BPP: return 4;
    case BMF_8BPP: return 8;
    case BMF_16BPP: return 16;
    case BMF_24BPP: return 24;
    case BMF_32BPP: return 32;
    default: return 0;
  }
}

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

// Sets the pixels [left, right) of one row to a colour index in the row's format.
void FillRow(BYTE* row, ULONG format, LONG left, LONG right, ULONG color) {
  switch (format) {
    case BMF_1BPP: {
      BYTE fill = (color & 1) ? 0xFF : 0x00;
      LONG x = left;
      for (; x < right && (x & 7); ++x)
        row[x >> 3] = static_cast<BYTE>((row[x >> 3] & ~(0x80 >> (x & 7))) | (fill & (0x80 >> (x & 7))));
      if (LONG wholeBytes = (right - x) >> 3; wholeBytes > 0) {
        memset(row + (x >> 3), fill, static_cast<size_t>(wholeBytes));
        x += wholeBytes << 3;
      }
      for (; x < right; ++x)
        row[x >> 3] = static_cast<BYTE>((row[x >> 3] & ~(0x80 >> (x & 7))) | (fill & (0x80 >> (x & 7))));
      return;
    }
    case BMF_4BPP:
      for (LONG x = left; x < right; ++x) {
        BYTE& pair = row[x >> 1];
        pair = (x & 1) ? static_cast<BYTE>((pair & 0xF0) | (color & 0x0F))
                       : static_cast<BYTE>((pair & 0x0F) | ((color & 0x0F) << 4));
      }
      return;
    case BMF_8BPP:
      memset(row + left, static_cast<int>(color & 0xFF), static_cast<size_t>(right - left));
      return;
    default: {
      size_t bytes = BitsPerPixel(format) / 8;
      for (LONG x = left; x < right; ++x) memcpy(row + static_cast<size_t>(x) * bytes, &color, bytes);
      return;
    }
  }
}

}  // namespace

SurfaceRecord::~SurfaceRecord() { free(ownBits); }

bool QuerySurfaceState(HSURF surface, SurfaceState* state) {
  auto record = LookupEngineObject<SurfaceRecord>(surface);
  if (!record || !state) return false;
  state->device = record->object.hdev;
  state->hooks = record->hooks;
  state->banding = record->banding;
  return true;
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
  uint64_t stride = lWidth ? uint64_t(lWidth) : (uint64_t(sizl.cx) * bits + 31) / 32 * 4;
  uint64_t total = stride * uint64_t(sizl.cy);
  if (stride < rowBytes || total > 0x7FFFFFFF) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto surface = std::make_shared<SurfaceRecord>();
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
  object.pvScan0 = topDown ? start : start + (uint64_t(sizl.cy) - 1) * stride;
  object.lDelta = topDown ? static_cast<LONG>(stride) : -static_cast<LONG>(stride);
  object.iUniq = nextUniqueness++;
  object.iBitmapFormat = iFormat;
  object.iType = STYPE_BITMAP;
  object.fjBitmap = static_cast<USHORT>(fl & 0xFFFF);
  return reinterpret_cast<HBITMAP>(InsertSurface(std::move(surface)));
}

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
  SURFOBJ* object = &surface->object;
  LockState& locks = Locks();
  std::lock_guard<std::mutex> guard(locks.lock);
  locks.locked.emplace(object, std::move(surface));
  return object;
}

extern "C" VOID APIENTRY EngUnlockSurface(SURFOBJ* pso) {
  if (!pso) return;
  std::shared_ptr<SurfaceRecord> released;  // freed after the lock is let go
  LockState& locks = Locks();
  std::lock_guard<std::mutex> guard(locks.lock);
  auto entry = locks.locked.find(pso);
  if (entry == locks.locked.end()) return;
  released = std::move(entry->second);
  locks.locked.erase(entry);
}

extern "C" BOOL APIENTRY EngDeleteSurface(HSURF hsurf) {
  return RemoveEngineObject<SurfaceRecord>(hsurf);
}

extern "C" BOOL APIENTRY EngEraseSurface(SURFOBJ* pso, RECTL* prcl, ULONG iColor) {
  if (!pso || !prcl) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (pso->iType != STYPE_BITMAP || !pso->pvScan0 || !BitsPerPixel(pso->iBitmapFormat)) {
    // placeholder: a device-managed surface is erased through the driver's hooked DrvBitBlt,
    // which comes with the engine's drawing calls.
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
  }
  LONG left = std::max<LONG>(prcl->left, 0);
  LONG top = std::max<LONG>(prcl->top, 0);
  LONG right = std::min<LONG>(prcl->right, pso->sizlBitmap.cx);
  LONG bottom = std::min<LONG>(prcl->bottom, pso->sizlBitmap.cy);
  for (LONG y = top; y < bottom && left < right; ++y)
    FillRow(static_cast<BYTE*>(pso->pvScan0) + int64_t{y} * pso->lDelta, pso->iBitmapFormat, left,
            right, iColor);
  ++pso->iUniq;
  return TRUE;
}
