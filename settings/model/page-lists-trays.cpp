// The trays of the page lists: the tray and media tables, and the operations that the
// consistency rules and the property sheets run per tray (emptying a tray's lists when its
// option goes away, the trays' in-use fields, the media the printer reports).
#include <cstring>

#include "settings/model/page-lists-private.h"

#define UDP_TRAY(n) \
  { (n) - 1, offsetof(CompleteDevmode, UDefTray##n##InUse), (n)-1 }
#define CHAPTER_TRAY(n) \
  { 7382 + (n), offsetof(CompleteDevmode, ChapterTray##n##InUse) }

const UdpTrayRow UdpTrayTable[kUdpTrayCount] = {
    {kNoTableIndex, kNoSettingField, -1},
    UDP_TRAY(1),
    UDP_TRAY(2),
    UDP_TRAY(3),
    UDP_TRAY(4),
    UDP_TRAY(5),
    UDP_TRAY(6),
    UDP_TRAY(7),
};

const UdpMediaRow UdpMediaTable[kUdpMediaCount] = {
    {7286, 7328, 0x1},       // plain
    {7287, 7329, 0x2},       // recycled
    {7288, 7330, 0x4},       // special
    {7292, 7334, 0x1000},    // thick
    {7297, 7339, 0x800},     // transparency
    {7298, 7340, 0x20000},   // translucent
    {7300, 7342, 0x80000},   // colour 1
    {7301, 7343, 0x100000},  // colour 2
    {7302, 7344, 0x10},      // letterhead
    {7303, 7345, 0x20},      // preprinted
    {7305, 7347, 0x80},      // labels
    {7304, 7346, 0x40},      // prepunched
    {7311, 7349, 0x200},     // cardstock
    {7306, 7348, 0x100},     // bond
    {7312, 7350, 0x400},     // tab stock
    {7314, 7351, 0x800002},  // yellow
    {7315, 7352, 0x800003},  // green
    {7316, 7353, 0x800004},  // blue
    {7317, 7354, 0x800005},  // purple
    {7318, 7355, 0x800006},  // ivory
    {7319, 7357, 0x800007},  // orange
    {7320, 7356, 0x800008},  // pink
    {7321, 7358, 0x800009},  // red
    {7322, 7359, 0x80000A},  // grey
};

const ChapterTrayRow ChapterTrayTable[kChapterTrayCount] = {
    CHAPTER_TRAY(1),         CHAPTER_TRAY(2),         CHAPTER_TRAY(3),
    CHAPTER_TRAY(4),         CHAPTER_TRAY(5),         CHAPTER_TRAY(6),
    CHAPTER_TRAY(7),         {7394, kNoSettingField},  // upper tray of the cover interposer
    {7395, kNoSettingField},                           // lower tray of the cover interposer
};

#undef UDP_TRAY
#undef CHAPTER_TRAY

const UdpMediaRow* FindUdpMediaRow(int medium) {
  return medium >= 0 && medium < kUdpMediaCount ? &UdpMediaTable[medium] : nullptr;
}

const ChapterTrayRow* FindChapterTrayRow(int tray) {
  return tray >= 0 && tray < kChapterTrayCount ? &ChapterTrayTable[tray] : nullptr;
}

namespace {

void WriteInUseField(CompleteDevmode* settings, DWORD offset, LONG value) {
  memcpy(reinterpret_cast<BYTE*>(settings) + offset, &value, sizeof(value));
}

// The page list of a UdpTrayTable row, or null for a row without one or a part without it.
UdpList* TrayList(const DriverInstance* instance, CompleteDevmode* settings, int row) {
  if (row < 0 || row >= kUdpTrayCount) return nullptr;
  DWORD index = UdpTrayTable[row].listIndex;
  if (index == kNoTableIndex) return nullptr;
  return GetUdpList(FindPageListPart(instance, settings), static_cast<int>(index));
}

// The UdpMediaTable row of a printer media code, 0 (plain) when the table has none.
BYTE MediumOfCode(LONG mediaCode) {
  for (int row = 0; row < kUdpMediaCount; ++row) {
    if (UdpMediaTable[row].mediaCode == static_cast<DWORD>(mediaCode)) {
      return static_cast<BYTE>(row);
    }
  }
  return 0;
}

bool EntryUsesTray(const ChapterEntry& entry, int tray) {
  return ChapterEntryMode(entry) != kChapterLeadPage && entry.tray == tray;
}

}  // namespace

int SetUserDefTrayInUse(CompleteDevmode* settings, int row, LONG value) {
  if (!settings || row < 0 || row >= kUdpTrayCount) return 0;
  DWORD offset = UdpTrayTable[row].inUseOffset;
  if (offset == kNoSettingField) return 0;
  WriteInUseField(settings, offset, value);
  return 1;
}

int HasUserDefPages(const DriverInstance* instance, CompleteDevmode* settings, int row) {
  return CountUdpEntries(TrayList(instance, settings, row)) > 0 ? 1 : 0;
}

int ClearUserDefTrayList(const DriverInstance* instance, CompleteDevmode* settings, int row) {
  if (row < 0 || row >= kUdpTrayCount || UdpTrayTable[row].listIndex == kNoTableIndex) return 0;
  UdpList* list = TrayList(instance, settings, row);
  int emptied = CountUdpEntries(list) > 0 ? 1 : 0;
  ClearUdpList(list);
  SetUserDefTrayInUse(settings, row, kTrayNotInUse);
  return emptied;
}

int UpdateUserDefMediaFromPrinter(const DriverInstance* instance, CompleteDevmode* settings,
                                  const PrinterTrayRecord* trays, int trayCount) {
  PageListPart* part = FindPageListPart(instance, settings);
  int lists = CountUdpLists(part);
  if (!trays) return 0;
  int updated = 0;
  for (int index = 0; index < lists; ++index) {
    const UdpTrayRow* owner = nullptr;
    for (const UdpTrayRow& row : UdpTrayTable) {
      if (row.listIndex == static_cast<DWORD>(index)) {
        owner = &row;
        break;
      }
    }
    if (!owner || owner->printerTrayIndex < 0 || owner->printerTrayIndex >= trayCount) continue;
    LONG mediaCode = trays[owner->printerTrayIndex].mediaCode;
    if (mediaCode == -1) continue;
    SetUdpListMedia(&part->lists[index], MediumOfCode(mediaCode));
    updated = 1;
  }
  return updated;
}

int IsChapterTrayUsed(const DriverInstance* instance, CompleteDevmode* settings, int tray) {
  PageListPart* part = FindPageListPart(instance, settings);
  if (!part) return 0;
  int count = CountChapterEntries(&part->chapters);
  for (int i = 0; i < count; ++i) {
    if (EntryUsesTray(part->chapters.entries[i], tray)) return 1;
  }
  return 0;
}

int RemoveChapterTrayEntries(const DriverInstance* instance, CompleteDevmode* settings, int tray) {
  const ChapterTrayRow* row = FindChapterTrayRow(tray);
  if (!settings || !row) return 0;
  int removed = 0;
  if (PageListPart* part = FindPageListPart(instance, settings)) {
    for (int i = CountChapterEntries(&part->chapters) - 1; i >= 0; --i) {
      if (!EntryUsesTray(part->chapters.entries[i], tray)) continue;
      DeleteChapterEntry(&part->chapters, i);
      removed = 1;
    }
  }
  if (row->inUseOffset != kNoSettingField) {
    WriteInUseField(settings, row->inUseOffset, kTrayNotInUse);
  }
  return removed;
}
