// Playback of enhanced metafiles: the records of a metafile enumerated in order onto a DC,
// each played by the player of its type with the metafile's handle table; the frame mapped to
// the destination rectangle.
#include <windows.h>

#include <array>
#include <vector>

#include "gdi/metafile-private.h"

namespace platform::gdi {

namespace {

using PlayerTable = std::array<PlayRecordFunction, EMR_MAX + 1>;

const PlayerTable& Players() {
  static const PlayerTable table = [] {
    PlayerTable players{};
    for (auto part : {CoreRecordPlayers(), StateRecordPlayers(), ShapeRecordPlayers(), TextRecordPlayers(),
                      BitmapRecordPlayers()})
      for (const RecordPlayer& player : part)
        if (player.type <= EMR_MAX) players[player.type] = player.play;
    return players;
  }();
  return table;
}

// The playback PlayEnhMetaFileRecord uses on a DC with none in progress: an empty handle
// table and identity mappings.
bool PlayOne(MetafilePlayback& playback, const ENHMETARECORD* record) {
  if (record->nSize < sizeof(EMR) || record->nSize % 4) return false;
  PlayRecordFunction play = record->iType <= EMR_MAX ? Players()[record->iType] : nullptr;
  // A record no part plays is skipped.
  if (!play) return true;
  return play(playback, MetafileRecord(record));
}

}  // namespace

std::span<const RecordPlayer> CoreRecordPlayers() {
  // placeholder: the header, end and comment records' players.
  return {};
}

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

using namespace platform::gdi;

extern "C" BOOL WINAPI PlayEnhMetaFileRecord(HDC hdc, LPHANDLETABLE pht, const ENHMETARECORD* pmr,
                                             UINT cht) {
  if (!pmr || !ResolveDC(hdc)) {
    if (!pmr) SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  MetafilePlayback* current = PlaybackOf(hdc);
  MetafilePlayback alone;
  MetafilePlayback& playback = current ? *current : alone;
  playback.dc = hdc;
  playback.handles = pht;
  playback.handleCount = cht;
  return PlayOne(playback, pmr);
}

extern "C" BOOL WINAPI EnumEnhMetaFile(HDC hdc, HENHMETAFILE hmf, ENHMFENUMPROC proc,
                                       LPVOID param, const RECT* lpRect) {
  // placeholder: the frame's mapping onto the rectangle, the header and end records, and the
  // enumeration's checks come with the playback work; records are walked as framed here.
  auto metafile = LookupGdiObject<EnhMetaFileObject>(hmf);
  std::shared_ptr<DeviceContext> dc = ResolveDC(hdc);
  if (!metafile || !dc || !proc) {
    SetLastError(metafile && dc ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
    return FALSE;
  }
  MetafilePlayback playback;
  playback.dc = hdc;
  playback.header = metafile->Header();
  playback.handleCount = playback.header.nHandles ? playback.header.nHandles : 1;
  std::vector<HGDIOBJ> handles(playback.handleCount);
  playback.handles = reinterpret_cast<HANDLETABLE*>(handles.data());
  MetafilePlayback* outer = dc->playback;
  dc->playback = &playback;
  bool ok = StartPlaybackState(playback);
  size_t offset = 0;
  const std::vector<BYTE>& bytes = metafile->bytes;
  while (ok && offset + sizeof(EMR) <= bytes.size()) {
    const auto* record = reinterpret_cast<const ENHMETARECORD*>(bytes.data() + offset);
    if (record->nSize < sizeof(EMR) || record->nSize > bytes.size() - offset) break;
    if (!proc(hdc, playback.handles, record, static_cast<int>(playback.handleCount),
              reinterpret_cast<LPARAM>(param)))
      break;
    if (record->iType == EMR_EOF) break;
    offset += record->nSize;
  }
  EndPlaybackState(playback);
  dc->playback = outer;
  for (UINT i = 1; i < playback.handleCount; ++i)
    if (handles[i]) DeleteObject(handles[i]);
  return ok && !playback.failed;
}

namespace {

int CALLBACK PlayEach(HDC hdc, HANDLETABLE* table, const ENHMETARECORD* record, int count,
                      LPARAM) {
  MetafilePlayback* playback = PlaybackOf(hdc);
  if (!PlayEnhMetaFileRecord(hdc, table, record, static_cast<UINT>(count)) && playback)
    playback->failed = true;
  return 1;
}

}  // namespace

extern "C" BOOL WINAPI PlayEnhMetaFile(HDC hdc, HENHMETAFILE hmf, const RECT* lprect) {
  return EnumEnhMetaFile(hdc, hmf, PlayEach, nullptr, lprect);
}
