// Playback of enhanced metafiles: the records of a metafile enumerated in order onto a DC,
// each played by the player of its type with the metafile's handle table; the frame mapped to
// the destination rectangle.
#include <windows.h>

#include <array>
#include <cstddef>
#include <cstring>
#include <vector>

#include "gdi/metafile-private.h"

namespace platform::gdi {

namespace {

using PlayerTable = std::array<PlayRecordFunction, EMR_MAX + 1>;

const PlayerTable& Players() {
  static const PlayerTable table = [] {
    PlayerTable players{};
    for (auto part : {CoreRecordPlayers(), StateRecordPlayers(), ShapeRecordPlayers(),
                      TextRecordPlayers(), BitmapRecordPlayers()})
      for (const RecordPlayer& player : part)
        if (player.type <= EMR_MAX) players[player.type] = player.play;
    return players;
  }();
  return table;
}

// Plays one record whose framing is checked here: its size holds its type and size and is a
// multiple of 4. A record no part plays is skipped.
bool PlayOne(MetafilePlayback& playback, const ENHMETARECORD* record) {
  if (record->nSize < sizeof(EMR) || record->nSize % 4) {
    SetLastError(ERROR_INVALID_DATA);
    return false;
  }
  PlayRecordFunction play = record->iType <= EMR_MAX ? Players()[record->iType] : nullptr;
  if (!play) return true;
  return play(playback, MetafileRecord(record));
}

// The header plays nothing: the playback read it when it began.
bool PlayHeader(MetafilePlayback&, const MetafileRecord& record) {
  return record.Size() >= offsetof(ENHMETAHEADER, cbPixelFormat);
}

// The end record plays nothing: its palette is for those who ask for it.
bool PlayEnd(MetafilePlayback&, const MetafileRecord& record) {
  return record.Size() >= sizeof(EMREOF);
}

// Comments draw nothing: public comments (groups, embedded formats) and EMF+ records alike are
// skipped, and the plain records that follow them are played.
bool PlayComment(MetafilePlayback&, const MetafileRecord& record) {
  EMRGDICOMMENT comment;
  if (!record.Read(&comment, offsetof(EMRGDICOMMENT, Data))) return false;
  return record.Holds(offsetof(EMRGDICOMMENT, Data), comment.cbData, 1);
}

constexpr RecordPlayer kCorePlayers[] = {
    {EMR_HEADER, PlayHeader},
    {EMR_EOF, PlayEnd},
    {EMR_GDICOMMENT, PlayComment},
};

// The reference device's pixels of a metafile to the logical units of a rectangle: the frame
// (0.01 mm) in the reference device's pixels, by its size in micrometres when the header holds
// it, else in millimetres, mapped edge to edge onto the rectangle (both include their right and
// bottom edges).
Transform FrameToRectangle(const ENHMETAHEADER& header, const RECT& rect) {
  auto pixelsPerUnit = [](LONG pixels, LONG millimeters, LONG micrometers) {
    return micrometers > 0 ? pixels * 10.0 / micrometers : pixels / (millimeters * 100.0);
  };
  double unitX =
      pixelsPerUnit(header.szlDevice.cx, header.szlMillimeters.cx, header.szlMicrometers.cx);
  double unitY =
      pixelsPerUnit(header.szlDevice.cy, header.szlMillimeters.cy, header.szlMicrometers.cy);
  auto scale = [](double frameExtent, LONG rectExtent) {
    // A frame without extent has nothing to stretch: its pixels keep their size.
    return frameExtent == 0 ? 1.0 : rectExtent / frameExtent;
  };
  Transform map;
  map.m11 = scale((static_cast<double>(header.rclFrame.right) - header.rclFrame.left) * unitX,
                  rect.right - rect.left);
  map.m22 = scale((static_cast<double>(header.rclFrame.bottom) - header.rclFrame.top) * unitY,
                  rect.bottom - rect.top);
  map.dx = rect.left - header.rclFrame.left * unitX * map.m11;
  map.dy = rect.top - header.rclFrame.top * unitY * map.m22;
  return map;
}

// Enumerates a metafile's records onto a DC (or none), with the playback set up around them
// when there is a DC. False when the enumeration was stopped; *allPlayed tells whether every
// record PlayEnhMetaFileRecord was given during it played.
bool Enumerate(HDC hdc, HENHMETAFILE hmf, ENHMFENUMPROC proc, LPVOID param, const RECT* rect,
               bool* allPlayed, bool rehearsal = false) {
  // Held for the whole enumeration: a callback that deletes the metafile or the DC does not
  // take their bytes or state away from under it.
  auto metafile = LookupGdiObject<EnhMetaFileObject>(hmf);
  std::shared_ptr<DeviceContext> dc = hdc ? ResolveDC(hdc) : nullptr;
  if (!metafile || (hdc && !dc)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
  }
  if (!proc || (dc && !rect)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  MetafilePlayback playback;
  playback.dc = hdc;
  playback.rehearsal = rehearsal;
  playback.header = metafile->Header();
  playback.handleCount = playback.header.nHandles;
  std::vector<HGDIOBJ> handles(playback.handleCount);
  handles[0] = hmf;
  playback.handles = reinterpret_cast<HANDLETABLE*>(handles.data());
  MetafilePlayback* outer = nullptr;
  if (dc) {
    playback.referenceToStart = FrameToRectangle(playback.header, *rect);
    playback.startWorld = dc->state.world;
    outer = dc->playback;
    dc->playback = &playback;
    if (!StartPlaybackState(playback)) {
      dc->playback = outer;
      return false;
    }
  }
  // The records' framing was checked when the metafile was opened: each lies within the
  // metafile, and the end record is the last.
  bool completed = true;
  const std::vector<BYTE>& bytes = metafile->bytes;
  for (size_t offset = 0; offset < bytes.size();) {
    const auto* record = reinterpret_cast<const ENHMETARECORD*>(bytes.data() + offset);
    if (!proc(hdc, playback.handles, record, static_cast<int>(playback.handleCount),
              reinterpret_cast<LPARAM>(param))) {
      completed = false;
      break;
    }
    offset += record->nSize;
  }
  if (dc) {
    EndPlaybackState(playback);
    dc->playback = outer;
  }
  // What the records made and left in the table goes with the playback.
  for (UINT i = 1; i < playback.handleCount; ++i)
    if (handles[i]) DeleteObject(handles[i]);
  if (allPlayed) *allPlayed = !playback.failed;
  return completed;
}

int CALLBACK PlayEach(HDC hdc, HANDLETABLE* table, const ENHMETARECORD* record, int count, LPARAM) {
  if (!PlayEnhMetaFileRecord(hdc, table, record, static_cast<UINT>(count))) {
    MetafilePlayback* playback = PlaybackOf(hdc);
    if (playback) playback->failed = true;
  }
  return 1;
}

}  // namespace

std::span<const RecordPlayer> CoreRecordPlayers() { return kCorePlayers; }

MetafilePlayback* PlaybackOf(HDC dc) {
  std::shared_ptr<DeviceContext> context = LookupGdiObject<DeviceContext>(dc);
  return context ? context->playback : nullptr;
}

HGDIOBJ PlaybackObject(const MetafilePlayback& playback, DWORD index) {
  if (index & ENHMETA_STOCK_OBJECT) {
    std::shared_ptr<GdiObject> stock = StockObject(static_cast<int>(index & ~ENHMETA_STOCK_OBJECT));
    return stock ? stock->handle : nullptr;
  }
  if (!playback.handles || index == 0 || index >= playback.handleCount) return nullptr;
  return playback.handles->objectHandle[index];
}

bool SetPlaybackObject(MetafilePlayback& playback, DWORD index, HGDIOBJ object) {
  if (!playback.handles || index == 0 || index >= playback.handleCount ||
      (index & ENHMETA_STOCK_OBJECT)) {
    if (object) DeleteObject(object);
    return false;
  }
  HGDIOBJ& slot = playback.handles->objectHandle[index];
  if (slot) DeleteObject(slot);
  slot = object;
  return true;
}

}  // namespace platform::gdi

namespace platform::gdi {

bool RehearseEnhMetaFile(HDC dc, HENHMETAFILE metafile, const RECT* area) {
  if (!dc) {
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
  }
  bool allPlayed = false;
  return Enumerate(dc, metafile, PlayEach, nullptr, area, &allPlayed, true) && allPlayed;
}

}  // namespace platform::gdi

using namespace platform::gdi;

extern "C" BOOL WINAPI PlayEnhMetaFileRecord(HDC hdc, LPHANDLETABLE pht, const ENHMETARECORD* pmr,
                                             UINT cht) {
  std::shared_ptr<DeviceContext> dc = ResolveDC(hdc);
  if (!dc) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!pmr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Outside an enumeration on this DC, the record plays alone: the DC's own transforms map
  // its coordinates.
  MetafilePlayback alone;
  alone.startWorld = dc->state.world;
  MetafilePlayback& playback = dc->playback ? *dc->playback : alone;
  playback.dc = hdc;
  playback.handles = pht;
  playback.handleCount = pht ? cht : 0;
  return PlayOne(playback, pmr);
}

extern "C" BOOL WINAPI EnumEnhMetaFile(HDC hdc, HENHMETAFILE hmf, ENHMFENUMPROC proc, LPVOID param,
                                       const RECT* lpRect) {
  return Enumerate(hdc, hmf, proc, param, lpRect, nullptr);
}

// Every record that can be played is; the answer tells whether all were.
extern "C" BOOL WINAPI PlayEnhMetaFile(HDC hdc, HENHMETAFILE hmf, const RECT* lprect) {
  if (!hdc) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  bool allPlayed = false;
  return Enumerate(hdc, hmf, PlayEach, nullptr, lprect, &allPlayed) && allPlayed;
}
