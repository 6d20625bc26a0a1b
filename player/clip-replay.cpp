// Clip records and the clip selection of the drawing records: rectangles made into the built
// region in device units, clip paths selected within the cell, and each drawing record's clip
// selected only when it differs from the one in force.
#include <algorithm>
#include <cstring>
#include <vector>

#include "player/player-private.h"

namespace player {

namespace {

// The rectangle of the recorded page in device units of the cell.
RECT DeviceRect(const PlayerContext* context, RECT rect) {
  if (context->cellFlags & kPlayQuarterTurn) rect = TurnRect(context, rect);
  POINT corners[2] = {{rect.left, rect.top}, {rect.right, rect.bottom}};
  LPtoDP(context->printerDC, corners, 2);
  RECT device{std::min(corners[0].x, corners[1].x), std::min(corners[0].y, corners[1].y),
              std::max(corners[0].x, corners[1].x), std::max(corners[0].y, corners[1].y)};
  if (context->cellFlags & kPlayTurn180) InflateRect(&device, -1, -1);
  return device;
}

// The union of the rectangles becomes the built region of `key`.
bool BuildClipRegion(PlayerContext* context, DWORD key, const std::vector<RECT>& rects) {
  HDC dc = context->printerDC;
  SelectClipRgn(dc, context->cellClip);
  context->selectedClipKey = 0;
  if (context->clipRegion) DeleteObject(context->clipRegion);
  context->clipRegion = nullptr;
  context->builtClipKey = 0;
  HRGN region = CreateRectRgn(0, 0, 0, 0);
  if (!region) {
    context->error = kPlayFailed;
    return false;
  }
  for (const RECT& rect : rects) {
    RECT device = DeviceRect(context, rect);
    HRGN part = CreateRectRgnIndirect(&device);
    if (!part || CombineRgn(region, region, part, RGN_OR) == ERROR) {
      if (part) DeleteObject(part);
      DeleteObject(region);
      context->error = kPlayFailed;
      return false;
    }
    DeleteObject(part);
  }
  context->clipRegion = region;
  context->builtClipKey = key;
  return true;
}

// A clip that lets nothing through, as `key`'s: what its record draws is clipped away.
bool SelectEmptyClip(PlayerContext* context, DWORD key) {
  HRGN empty = CreateRectRgn(0, 0, 0, 0);
  int selected = empty ? SelectClipRgn(context->printerDC, empty) : ERROR;
  if (empty) DeleteObject(empty);
  if (selected == ERROR) {
    context->error = kPlayFailed;
    return false;
  }
  context->selectedClipKey = key;
  return true;
}

bool ReadRects(PlayerContext* context, DWORD count, std::vector<RECT>* rects) {
  std::string bytes;
  if (!ReadRecordBlock(context, ByteCount(count, sizeof(RECT)), &bytes)) return false;
  rects->resize(count);
  if (count) memcpy(rects->data(), bytes.data(), bytes.size());
  return true;
}

}  // namespace

void PlayClipRecord(PlayerContext* context) {
  ClipRecordHead head{};
  if (!ReadRecordField(context, &head, sizeof head)) return;
  DWORD key = head.dwOwnOffset;
  bool built = key != 0 && key == context->builtClipKey;
  std::vector<RECT> rects;
  switch (head.bKind) {
    case kClipKindRect:
      if (!ReadRects(context, 1, &rects)) return;
      break;
    case kClipKindRects: {
      DWORD count = 0;
      if (!ReadRecordField(context, &count, sizeof count) || !ReadRects(context, count, &rects))
        return;
      break;
    }
    case kClipKindPath: {
      if (built) {
        DWORD length = 0;
        std::string data;
        if (ReadRecordField(context, &length, sizeof length))
          ReadRecordBlock(context, length, &data);
        return;
      }
      if (!DrawPathOrClip(context, nullptr, false)) return;
      HDC dc = context->printerDC;
      SelectClipRgn(dc, context->cellClip);
      int fillMode = SetPolyFillMode(dc, ALTERNATE);
      BOOL selected = SelectClipPath(dc, RGN_AND);
      SetPolyFillMode(dc, fillMode);
      // A path that encloses nothing lets nothing through.
      if (!selected) {
        SelectEmptyClip(context, key);
        return;
      }
      context->selectedClipKey = key;
      return;
    }
    default:
      context->error = kPlayFailed;
      return;
  }
  // A clip without rectangles builds nothing: the region built before stays with its own key.
  if (built || rects.empty()) return;
  BuildClipRegion(context, key, rects);
}

bool SelectClip(PlayerContext* context, DWORD key) {
  if (key == context->selectedClipKey) return true;
  HDC dc = context->printerDC;
  if (key == 0) {
    if (SelectClipRgn(dc, context->cellClip) == ERROR) {
      context->error = kPlayFailed;
      return false;
    }
    context->selectedClipKey = 0;
    return true;
  }
  if (key != context->builtClipKey) {
    if (!LoadObjectAt(context, key, kObjectClip)) {
      context->error = kPlayFailed;
      return false;
    }
    if (context->selectedClipKey == key) return true;
  }
  // A clip of no rectangles built nothing: everything the record draws is clipped away.
  if (key != context->builtClipKey || !context->clipRegion) return SelectEmptyClip(context, key);
  if ((context->cellClip &&
       CombineRgn(context->clipRegion, context->clipRegion, context->cellClip, RGN_AND) == ERROR) ||
      SelectClipRgn(dc, context->clipRegion) == ERROR) {
    context->error = kPlayFailed;
    return false;
  }
  context->selectedClipKey = key;
  return true;
}

}  // namespace player
