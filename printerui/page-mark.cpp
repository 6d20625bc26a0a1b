// The page mark: the journal player tells the driver of every side and cell it prints by escape
// 15212 with a PageMarkRecord, which VelmarU answers in the player's process; at the end of a
// cell the watermark add-on draws the job's watermark into it.
#include <windows.h>

#include <cstring>

#include "printerui/document-events-private.h"
#include "printerui/printerui.h"
#include "settings/instance.h"
#include "shared/add-on.h"
#include "shared/private-escapes.h"
#include "shared/watermark-records.h"

namespace {

constexpr ULONG_PTR kWatermarkModuleId = 6969;
constexpr int kPageMarkEvent = 21;
// The landscape bit of the mark.
constexpr LONG kPageMarkLandscapeBit = 0x2;

// The item codes of the page-mark record's fields.
enum PageMarkItem : int {
  kItemMark = 512,
  kItemTurn180 = 513,
  kItemQuarterTurn = 521,
  kItemCellNumber = 522,
  kItemCellsPerSide = 523,
  kItemTileCount = 524,
  kItemRotationExtent = 525,
  kItemBodyPage = 534,
};

LONG ItemValue(const ExtendedJobRecord* record, int code) {
  return static_cast<LONG>(static_cast<ULONGLONG>(QueryEventRecordValue(record, code)));
}

WatermarkPageInfo PageInfoOf(const ExtendedJobRecord* record) {
  WatermarkPageInfo page{};
  LONG mark = ItemValue(record, kItemMark);
  page.dwValid = (mark & kPageMarkCellBit) ? 1 : 0;
  page.dwLandscape = (mark & kPageMarkLandscapeBit) ? 1 : 0;
  page.sRotationA = static_cast<SHORT>(ItemValue(record, kItemTurn180));
  if (page.dwValid) {
    page.sRotationB = static_cast<SHORT>(ItemValue(record, kItemQuarterTurn));
    page.sCellNumber = static_cast<SHORT>(ItemValue(record, kItemCellNumber));
    page.sPageNumber = static_cast<SHORT>(ItemValue(record, kItemBodyPage));
    page.sCellsPerSide = static_cast<SHORT>(ItemValue(record, kItemCellsPerSide));
    page.sTileCount = static_cast<SHORT>(ItemValue(record, kItemTileCount));
    page.dwPageExtent = static_cast<DWORD>(ItemValue(record, kItemRotationExtent));
  }
  return page;
}

}  // namespace

const CoreModuleRecord* FindWatermarkModule(const DriverInstance* instance) {
  if (!instance) return nullptr;
  const CoreModuleRecord* records = CoreModuleRecords(instance);
  for (ULONG_PTR i = 0; i < instance->coreModuleCount; ++i)
    if (records[i].addOn && records[i].addOn->idAddOn == kWatermarkModuleId) return &records[i];
  return nullptr;
}

void* GetWatermarkDocPart(const DriverInstance* instance, CompleteDevmode* settings) {
  const CoreModuleRecord* watermark = FindWatermarkModule(instance);
  if (!watermark || !settings) return nullptr;
  return reinterpret_cast<BYTE*>(settings) + watermark->documentPartOffset;
}

void DrawCellWatermark(DriverInstance* instance, HDC dc, CompleteDevmode* settings,
                       const ExtendedJobRecord* record) {
  const CoreModuleRecord* watermark = FindWatermarkModule(instance);
  if (!watermark || !settings || !dc) return;
  const AddOnServiceTable* services = watermark->addOn->pServices;
  if (!services || services->count < 1) return;
  auto draw = reinterpret_cast<const DrawWatermarkPageImageService*>(services + 1)[0];
  if (!draw) return;
  WatermarkPageInfo page = PageInfoOf(record);
  draw(instance, dc, settings, &page);
}

int HandlePageMarkEscape(DriverInstance* instance, HDC dc, ULONG escape, ULONG inSize,
                         const void* in, ULONG outSize, void* out) {
  if (escape != JFESC_PAGEMARK || !in || !out || inSize != outSize || inSize < kPageMarkRecordSize)
    return 0;
  PageMarkRecord record;
  memcpy(&record, in, sizeof record);
  if (record.wKind != kPageMarkRecordKind) return 0;
  ULONG size = 0;
  CompleteDevmode* settings = ReadJobSettings(dc, &size);
  // The record's answer cell is the sender's; the answer goes to the same bytes of its copy.
  DWORD answer = static_cast<DWORD>(
      HandleModelHostEvent(instance, nullptr, reinterpret_cast<LONG_PTR>(settings), dc,
                           kPageMarkEvent, reinterpret_cast<const ExtendedJobRecord*>(&record)));
  memcpy(static_cast<BYTE*>(out) + offsetof(PageMarkRecord, dwAnswer), &answer, sizeof answer);
  FreeJobSettings(settings);
  return answer == 1 ? 1 : 0;
}
