// Banding pages: on a banding surface the calls of an open page are recorded, and at its end
// played once per band between DrvStartBanding and DrvNextBand.
#include <windows.h>
#include <winddi.h>

#include <mutex>
#include <unordered_map>

#include <platform/engine-drawing.h>

#include "engine/dispatch-private.h"
#include "engine/engine-private.h"

namespace platform::engine {
namespace {

// A driver that never ends its page is stopped after this many bands.
constexpr int kMostBands = 1 << 16;

struct PageRecord {
  std::vector<std::unique_ptr<RecordedCall>> calls;
  bool playing = false;
};

struct Pages {
  std::mutex lock;
  std::unordered_map<DWORD, std::shared_ptr<PageRecord>> bySurface;
};

Pages& AllPages() {
  static Pages* pages = new Pages;  // surfaces may end at exit
  return *pages;
}

std::shared_ptr<PageRecord> PageOf(SURFOBJ* surface) {
  if (!surface) return nullptr;
  Pages& pages = AllPages();
  std::lock_guard<std::mutex> guard(pages.lock);
  auto found = pages.bySurface.find(HandleValue(surface->hsurf));
  return found == pages.bySurface.end() ? nullptr : found->second;
}

std::shared_ptr<PageRecord> TakePage(SURFOBJ* surface) {
  Pages& pages = AllPages();
  std::lock_guard<std::mutex> guard(pages.lock);
  auto found = pages.bySurface.find(HandleValue(surface->hsurf));
  if (found == pages.bySurface.end()) return nullptr;
  std::shared_ptr<PageRecord> page = std::move(found->second);
  pages.bySurface.erase(found);
  return page;
}

// The driver of the device a surface belongs to.
std::shared_ptr<DriverImage> DriverOf(SURFOBJ* surface) {
  auto device = LookupEngineObject<DeviceRecord>(surface->hdev);
  return device ? device->driver : nullptr;
}

// Plays every call of the page on one band; the first failure is kept, and the other calls
// still drawn, so that the band is as complete as it can be.
BOOL PlayBand(PageRecord& page, SURFOBJ* surface, POINTL band) {
  BOOL result = TRUE;
  DWORD error = ERROR_SUCCESS;
  for (const auto& call : page.calls) {
    if (call->Play(surface, band) || !result) continue;
    result = FALSE;
    error = GetLastError();
  }
  if (!result) SetLastError(error);
  return result;
}

}  // namespace

bool Recording(SURFOBJ* surface) {
  std::shared_ptr<PageRecord> page = PageOf(surface);
  return page && !page->playing;
}

BOOL Record(SURFOBJ* surface, std::unique_ptr<RecordedCall> call) {
  std::shared_ptr<PageRecord> page = PageOf(surface);
  if (!page || page->playing) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  page->calls.push_back(std::move(call));
  return TRUE;
}

void BeginPageDrawing(SURFOBJ* surface) {
  if (!surface) return;
  SurfaceState state;
  bool banding = QuerySurfaceState(surface->hsurf, &state) && state.banding;
  Pages& pages = AllPages();
  std::lock_guard<std::mutex> guard(pages.lock);
  DWORD key = HandleValue(surface->hsurf);
  if (banding)
    pages.bySurface[key] = std::make_shared<PageRecord>();
  else
    pages.bySurface.erase(key);
}

void DiscardPageDrawing(SURFOBJ* surface) {
  if (surface) TakePage(surface);
}

BOOL EndPageDrawing(SURFOBJ* surface) {
  if (!surface) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  std::shared_ptr<PageRecord> page = TakePage(surface);
  std::shared_ptr<DriverImage> driver = DriverOf(surface);
  auto send = driver ? driver->Get<PFN_DrvSendPage>(INDEX_DrvSendPage) : nullptr;
  if (!page) return send ? send(surface) : TRUE;

  page->playing = true;
  auto start = driver ? driver->Get<PFN_DrvStartBanding>(INDEX_DrvStartBanding) : nullptr;
  auto next = driver ? driver->Get<PFN_DrvNextBand>(INDEX_DrvNextBand) : nullptr;
  if (!start || !next) {
    // A banding surface whose driver cannot band: the page is drawn on it in one go.
    BOOL drawn = PlayBand(*page, surface, POINTL{});
    BOOL sent = send ? send(surface) : TRUE;
    return drawn && sent;
  }
  POINTL band{};
  if (!start(surface, &band)) return FALSE;
  BOOL result = TRUE;
  DWORD error = ERROR_SUCCESS;
  for (int bands = 0;; ++bands) {
    if (bands == kMostBands) {
      SetLastError(ERROR_INVALID_DATA);
      return FALSE;
    }
    if (!PlayBand(*page, surface, band) && result) {
      result = FALSE;
      error = GetLastError();
    }
    if (!next(surface, &band)) return FALSE;
    if (band.x == -1 && band.y == -1) break;
  }
  if (!result) SetLastError(error);
  return result;
}

}  // namespace platform::engine
