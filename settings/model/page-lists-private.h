// User-defined page lists and chapter pages: the lists that say, page by page, which tray a page
// is printed from. Both live in the document part of the add-on module with id 5151; without
// that module there is no part and both lists count as empty.
//
// In user-defined-pages mode each of trays 1-7 has a list of page numbers and ranges, typed as
// text ("1,3-5,8") and kept as 16-bit entries, and a medium. In the chapter modes the record
// keeps a sorted list of chapter pages, each with a print mode and a tray, and the tray-setting
// slots that the slip sheets share.
//
// Every count in these structures comes from a settings record that an application may have
// written, so each read clamps it to its array; tray and medium bytes that would index a table
// past its end count as none. Everything here is allocation-free and exception-free, so that the
// kernel-mode driver carries the same code.
#ifndef VELMAR_SETTINGS_MODEL_PAGE_LISTS_PRIVATE_H
#define VELMAR_SETTINGS_MODEL_PAGE_LISTS_PRIVATE_H

#include <windows.h>

#include <cstddef>

#include "settings/model/model-settings.h"
#include "shared/complete-devmode.h"
#include "shared/device-tools.h"
#include "shared/driver-instance.h"

constexpr int kUdpListCount = 7;        // one page list per tray 1-7
constexpr int kUdpListEntryCount = 46;  // a range takes two entries
constexpr WORD kUdpRangeEnd = 0x8000;   // an entry with this bit ends the range before it
constexpr WORD kUdpPageMask = 0x7FFF;
constexpr int kMaxPageNumber = 32767;
constexpr int kPageListTextCapacity = 128;  // characters of the page-list edit box
constexpr WORD kNoUdpList = 0xFFFF;         // "no list" where a list index is asked for

constexpr int kChapterEntryCount = 100;
constexpr int kChapterSlotCount = 8;
constexpr BYTE kNoChapterSlot = 8;              // the slot nibble of an entry that uses no slot
constexpr WORD kNoChapterEntry = 0xFFFF;        // FindChapterPage: the page is not listed
constexpr BYTE kChapterSlotInUse = 32;          // a slot byte of 32 or more is in use
constexpr BYTE kChapterSlotBlank = 0x80;        // used by blank slip sheets (mode 0)
constexpr BYTE kChapterSlotBothSided = 0x40;    // used by both-sided slip sheets (mode 2)
constexpr BYTE kChapterSlotSingleSided = 0x20;  // used by single-sided slip sheets (mode 1)

// The in-use value of a tray that carries no user-defined or chapter pages.
constexpr LONG kTrayNotInUse = 999;

// The print modes of a chapter entry.
enum ChapterMode : BYTE {
  kChapterBlankSlipSheet = 0,
  kChapterSingleSidedSlipSheet = 1,
  kChapterBothSidedSlipSheet = 2,
  kChapterLeadPage = 3,  // takes no tray and no slot
};

// Results of the page-list operations.
enum UdpLog : int {
  kUdpSuccess = 0,
  kUdpNonDigit = 1,
  kUdpValueOverflow = 2,
  kUdpNumberTooLong = 3,
  kUdpNoInput = 4,
  kUdpInvalidCharacter = 5,
  kUdpInvalidFormat = 6,
  kUdpOverlap = 7,
  kUdpInvalidList = 8,
  kUdpOutputTooSmall = 9,
  kUdpListFull = 10,
  kUdpNoLists = 11,
  kUdpUndefinedIndex = 12,
  kUdpBadRegistryContents = 13,
  kUdpCannotLoad = 14,
  kUdpCannotSave = 15,
  kUdpLastEntry = 16,
};

// Results of the chapter operations.
enum ChapterLog : int {
  kChapterOk = 0,
  kChapterInvalidIndex = 1,
  kChapterListFull = 2,
  kChapterSlotsFull = 3,
  kChapterInvalidPage = 4,
  kChapterPageDefined = 5,
  kChapterPageNotDefined = 6,
  kChapterBufferTooSmall = 7,
  kChapterNoMemory = 8,
  kChapterLastEntry = 9,
};

// The stored structures: little-endian and packed, laid out byte for byte as the part keeps them.
#pragma pack(push, 1)

struct UdpList {
  WORD count;     // 0-46
  BYTE reserved;  // written 0
  BYTE medium;    // a row of UdpMediaTable
  WORD entries[kUdpListEntryCount];
};

struct ChapterEntry {
  WORD page;      // 1-32767
  BYTE modeSlot;  // high nibble the print mode, low nibble the slot index (8: none)
  BYTE tray;      // a row of ChapterTrayTable
};

// Bits 7, 6 and 5 say which slip sheets use a slot, its low nibble is the tray.
using ChapterTraySlot = BYTE;

struct ChapterPageList {
  DWORD count;  // 0-100
  ChapterEntry entries[kChapterEntryCount];
  DWORD slotCount;  // 0-8
  ChapterTraySlot slots[kChapterSlotCount];
};

struct PageListPart {
  BYTE module5151[32];  // the module's own, not touched here
  WORD listCount;       // 7
  UdpList lists[kUdpListCount];
  BYTE reserved706[2];
  ChapterPageList chapters;
};

#pragma pack(pop)

static_assert(sizeof(UdpList) == 96);
static_assert(sizeof(ChapterEntry) == 4);
static_assert(sizeof(ChapterPageList) == 416);
static_assert(offsetof(ChapterPageList, slotCount) == 404);
static_assert(offsetof(PageListPart, listCount) == 32);
static_assert(offsetof(PageListPart, lists) == 34);
static_assert(offsetof(PageListPart, chapters) == 708);
static_assert(sizeof(PageListPart) == kPageListPartSize);

// The model's tables.
constexpr int kUdpTrayCount = 8;
constexpr int kUdpMediaCount = 24;
constexpr int kChapterTrayCount = 9;
constexpr DWORD kNoTableIndex = 255;  // UdpTrayRow::listIndex of a row without a list
constexpr DWORD kNoSettingField = 0xFFFF;

struct UdpTrayRow {
  DWORD listIndex;        // page list of the tray, kNoTableIndex for none
  DWORD inUseOffset;      // record offset of the tray's in-use field, kNoSettingField for none
  LONG printerTrayIndex;  // the tray's index in the printer-reported tray list, -1 for none
};

struct UdpMediaRow {
  DWORD nameId;       // language-module string of the medium's name
  DWORD shortNameId;  // its short name (ending in a tab)
  DWORD mediaCode;    // the printer's media code
};

struct ChapterTrayRow {
  DWORD nameId;       // language-module string of the tray's name
  DWORD inUseOffset;  // record offset of the tray's chapter in-use field, kNoSettingField for none
};

extern const UdpTrayRow UdpTrayTable[kUdpTrayCount];
extern const UdpMediaRow UdpMediaTable[kUdpMediaCount];
extern const ChapterTrayRow ChapterTrayTable[kChapterTrayCount];

// The row of a medium or chapter tray byte, or null for a byte past the table's end.
const UdpMediaRow* FindUdpMediaRow(int medium);
const ChapterTrayRow* FindChapterTrayRow(int tray);

// The lists' part of `settings`: the document part of the add-on with id 5151, or null when no
// such add-on is loaded or its part is too small to hold the lists.
PageListPart* FindPageListPart(const DriverInstance* instance, CompleteDevmode* settings);

// The page-list grammar. The text is a comma-separated sequence of page numbers and ranges
// ("3-5"); spaces and tabs may stand anywhere and are ignored.
int ParsePageList(UdpList* target, LPCWSTR text);
int ParsePageNumber(WORD* target, LPCWSTR digits);
int FormatPageList(const UdpList* list, LPWSTR output, int capacity);

// Checks of page lists.
int PageListHasOverlap(const UdpList* list);
int CheckPageListsDisjoint(const UdpList* stored, const UdpList* added);
int ValidateUdpList(const PageListPart* part, const UdpList* added, WORD index);

// The page lists of a part; a null part has none.
int StoreUdpList(PageListPart* part, WORD index, const UdpList* list);
UdpList* GetUdpList(PageListPart* part, int index);
const UdpList* GetUdpList(const PageListPart* part, int index);
int CountUdpLists(const PageListPart* part);
int CountUdpEntries(const UdpList* list);
void ClearUdpList(UdpList* list);
BYTE GetUdpListMedia(const UdpList* list);
void SetUdpListMedia(UdpList* list, BYTE medium);

// The page lists by UdpTrayTable row (their emptying and test: model-settings.h).
int SetUserDefTrayInUse(CompleteDevmode* settings, int row, LONG value);

// The chapter list.
int AddChapterEntry(ChapterPageList* list, int page, int mode, int tray);
int DeleteChapterEntry(ChapterPageList* list, int index);
int RemoveChapterPage(ChapterPageList* list, int page);
WORD FindChapterPage(const ChapterPageList* list, int page);
BYTE FindChapterSlot(const ChapterPageList* list, int mode, int tray);
void RebuildChapterSlots(ChapterPageList* list);
int CountChapterEntries(const ChapterPageList* list);
int ChapterEntryMode(const ChapterEntry& entry);
// The slot an entry uses; a nibble past the slots reads as kNoChapterSlot.
int ChapterEntrySlot(const ChapterEntry& entry);

// The fixed diagnostic texts of the result codes, print modes and trays (never shown to users).
const char* UdpLogText(int code);
const char* ChapterLogText(int code);
const char* ChapterPrintModeText(int mode);
const char* ChapterTrayText(int tray);

#endif
