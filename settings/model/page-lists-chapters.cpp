// The chapter page list: entries sorted by page, each with a print mode and a tray, and the
// tray-setting slots that the slip sheets of one tray share. A slot serves one tray for blank
// slip sheets plus one kind of printed slip sheet; lead chapter pages use no slot.
#include "settings/model/page-lists-private.h"

namespace {

BYTE ModeSlotBit(int mode) {
  switch (mode) {
    case kChapterBlankSlipSheet:
      return kChapterSlotBlank;
    case kChapterSingleSidedSlipSheet:
      return kChapterSlotSingleSided;
    case kChapterBothSidedSlipSheet:
      return kChapterSlotBothSided;
    default:
      return 0;
  }
}

bool UsesSlot(int mode) { return ModeSlotBit(mode) != 0; }

bool IsChapterTray(int tray) { return FindChapterTrayRow(tray) != nullptr; }

BYTE ModeSlotByte(int mode, int slot) { return static_cast<BYTE>((mode << 4) | (slot & 0x0F)); }

// The first slot not in use, kNoChapterSlot when all are.
BYTE FirstFreeSlot(const ChapterPageList* list) {
  for (BYTE slot = 0; slot < kChapterSlotCount; ++slot) {
    if (list->slots[slot] < kChapterSlotInUse) return slot;
  }
  return kNoChapterSlot;
}

DWORD CountSlotsInUse(const ChapterPageList* list) {
  DWORD used = 0;
  for (ChapterTraySlot slot : list->slots) used += slot >= kChapterSlotInUse;
  return used;
}

// A slot for a slip sheet of `mode` on `tray`: a fitting slot in use, else the first free one
// (which then serves the tray); kNoChapterSlot when neither exists. The slot is marked for mode.
BYTE TakeSlot(ChapterPageList* list, int mode, int tray) {
  BYTE slot = FindChapterSlot(list, mode, tray);
  if (slot == kNoChapterSlot) {
    slot = FirstFreeSlot(list);
    if (slot == kNoChapterSlot) return slot;
    list->slots[slot] = static_cast<BYTE>(tray);
  }
  list->slots[slot] = static_cast<BYTE>(list->slots[slot] | ModeSlotBit(mode));
  list->slotCount = CountSlotsInUse(list);
  return slot;
}

}  // namespace

int CountChapterEntries(const ChapterPageList* list) {
  if (!list) return 0;
  return list->count < static_cast<DWORD>(kChapterEntryCount) ? static_cast<int>(list->count)
                                                              : kChapterEntryCount;
}

int ChapterEntryMode(const ChapterEntry& entry) { return entry.modeSlot >> 4; }

int ChapterEntrySlot(const ChapterEntry& entry) {
  int slot = entry.modeSlot & 0x0F;
  return slot < kChapterSlotCount ? slot : kNoChapterSlot;
}

WORD FindChapterPage(const ChapterPageList* list, int page) {
  int count = CountChapterEntries(list);
  for (int i = 0; i < count; ++i) {
    if (list->entries[i].page == page) return static_cast<WORD>(i);
  }
  return kNoChapterEntry;
}

BYTE FindChapterSlot(const ChapterPageList* list, int mode, int tray) {
  if (!list || !UsesSlot(mode)) return kNoChapterSlot;
  for (BYTE slot = 0; slot < kChapterSlotCount; ++slot) {
    BYTE value = list->slots[slot];
    if (value < kChapterSlotInUse || (value & 0x0F) != tray) continue;
    if (mode == kChapterSingleSidedSlipSheet && (value & kChapterSlotBothSided)) continue;
    if (mode == kChapterBothSidedSlipSheet && (value & kChapterSlotSingleSided)) continue;
    return slot;
  }
  return kNoChapterSlot;
}

int AddChapterEntry(ChapterPageList* list, int page, int mode, int tray) {
  if (!list) return kChapterInvalidIndex;
  int count = CountChapterEntries(list);
  if (count == kChapterEntryCount) return kChapterListFull;
  if (page < 1 || page > kMaxPageNumber) return kChapterInvalidPage;
  if (FindChapterPage(list, page) != kNoChapterEntry) return kChapterPageDefined;
  // A print mode the list does not know, or a slip sheet on a tray the tray table does not
  // have, would be stored as a slot the printer cannot serve.
  if (mode < kChapterBlankSlipSheet || mode > kChapterLeadPage) return kChapterInvalidIndex;
  if (UsesSlot(mode) && !IsChapterTray(tray)) return kChapterInvalidIndex;

  ChapterEntry entry = {static_cast<WORD>(page), ModeSlotByte(mode, kNoChapterSlot),
                        static_cast<BYTE>(IsChapterTray(tray) ? tray : 0)};
  if (UsesSlot(mode)) {
    BYTE slot = TakeSlot(list, mode, tray);
    if (slot == kNoChapterSlot) return kChapterSlotsFull;
    entry.modeSlot = ModeSlotByte(mode, slot);
  }
  int at = 0;
  while (at < count && list->entries[at].page <= page) ++at;
  for (int i = count; i > at; --i) list->entries[i] = list->entries[i - 1];
  list->entries[at] = entry;
  list->count = static_cast<DWORD>(count + 1);
  return kChapterOk;
}

int DeleteChapterEntry(ChapterPageList* list, int index) {
  int count = CountChapterEntries(list);
  if (index < 0 || index >= count) return kChapterInvalidIndex;
  bool usedSlot = UsesSlot(ChapterEntryMode(list->entries[index]));
  for (int i = index; i + 1 < count; ++i) list->entries[i] = list->entries[i + 1];
  list->entries[count - 1] = ChapterEntry{};
  list->count = static_cast<DWORD>(count - 1);
  if (usedSlot) RebuildChapterSlots(list);
  return kChapterOk;
}

int RemoveChapterPage(ChapterPageList* list, int page) {
  WORD index = FindChapterPage(list, page);
  if (index == kNoChapterEntry) return kChapterPageNotDefined;
  return DeleteChapterEntry(list, index);
}

void RebuildChapterSlots(ChapterPageList* list) {
  if (!list) return;
  for (ChapterTraySlot& slot : list->slots) slot = 0;
  list->slotCount = 0;
  int count = CountChapterEntries(list);
  for (int i = 0; i < count; ++i) {
    ChapterEntry& entry = list->entries[i];
    int mode = ChapterEntryMode(entry);
    // Entries the list cannot serve (an unknown mode or tray, or no slot left) keep no slot.
    BYTE slot = UsesSlot(mode) && IsChapterTray(entry.tray) ? TakeSlot(list, mode, entry.tray)
                                                            : kNoChapterSlot;
    entry.modeSlot = ModeSlotByte(mode, slot);
  }
}

const char* ChapterLogText(int code) {
  static const char* const kTexts[] = {
      "OK",
      "Invalid Index",
      "Space is Full",
      "Chapter Tray settings are Full",
      "The Page Number is Invalid",
      "Page has been already Defined",
      "Page is not defined",
      "Not enough buffer to show entire message",
      "Cannot allocate memory from system",
      "Last Entry",
  };
  if (code < 0 || code > kChapterLastEntry) return "Unknown CP Log code";
  return kTexts[code];
}

const char* ChapterPrintModeText(int mode) {
  static const char* const kTexts[] = {"Insert Blank SS", "Single-sided SS", " Both-sided  SS",
                                       "Lead Chapter PG"};
  if (mode < kChapterBlankSlipSheet || mode > kChapterLeadPage) return "Un-defined Print Mode";
  return kTexts[mode];
}

const char* ChapterTrayText(int tray) {
  static const char* const kTexts[] = {"Tray 1", "Tray 2", "Tray 3", "Tray 4", "Tray 5",
                                       "Tray 6", "Tray 7", "   LCT", "Bypass"};
  if (tray < 0 || tray >= static_cast<int>(sizeof(kTexts) / sizeof(kTexts[0]))) return "   N/A";
  return kTexts[tray];
}
