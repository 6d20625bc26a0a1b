// The page lists: finding their part, the page-list grammar (parser and formatter), the overlap
// checks and the lists of a part.
#include <cstring>

#include "settings/model/page-lists-private.h"
#include "shared/add-on.h"

namespace {

// A page list's items as closed intervals of pages; a single page is [page, page].
struct PageRange {
  // ReadPageRange leaves the ends in the order the list holds them, and ListPageRanges swaps them
  // so that first <= last. The interval tests below need the swapped form.
  int first;
  int last;
  bool isRange;  // written "first-last", even when both are the same page
};

// The first code points of the runs of ten decimal digits that the platform classifies as digits
// (the Basic Multilingual Plane's decimal digit runs), and the superscript digits it also counts.
constexpr WCHAR kDigitRunStarts[] = {0x0030, 0x0660, 0x06F0, 0x07C0, 0x0966, 0x09E6, 0x0A66, 0x0AE6,
                                     0x0B66, 0x0BE6, 0x0C66, 0x0CE6, 0x0D66, 0x0DE6, 0x0E50, 0x0ED0,
                                     0x0F20, 0x1040, 0x1090, 0x17E0, 0x1810, 0x1946, 0x19D0, 0x1A80,
                                     0x1A90, 0x1B50, 0x1BB0, 0x1C40, 0x1C50, 0xA620, 0xA8D0, 0xA900,
                                     0xA9D0, 0xA9F0, 0xAA50, 0xABF0, 0xFF10};
constexpr WCHAR kSuperscriptDigits[] = {0x00B2, 0x00B3, 0x00B9};

// ParsePageList uses this wider test only to tell digits from separators. ParsePageNumber takes
// just 0 to 9, so U+0663 passes here (0x0660 + 3) and the parse then ends in kUdpNonDigit rather
// than kUdpInvalidCharacter.
bool IsPlatformDigit(WCHAR c) {
  for (WCHAR start : kDigitRunStarts) {
    if (c >= start && c < start + 10) return true;
  }
  for (WCHAR digit : kSuperscriptDigits) {
    if (c == digit) return true;
  }
  return false;
}

bool IsBlank(WCHAR c) { return c == u' ' || c == u'\t'; }

enum class RangeRead { Item, End, Malformed };

// Reads the item at `*position` of the first `count` entries: a page, or a page and the range
// end after it. A range end where an item must start is malformed.
RangeRead ReadPageRange(const UdpList* list, int count, int* position, PageRange* range) {
  // Running out of entries is the normal end of a list, kept apart from Malformed so that an empty
  // list is valid.
  if (*position >= count) return RangeRead::End;
  WORD first = list->entries[*position];
  if (first & kUdpRangeEnd) return RangeRead::Malformed;
  ++*position;
  range->first = range->last = first;
  // Looks one entry ahead, within the count. Entries 3, 7 with kUdpRangeEnd, and 9 give [3, 7] and
  // then [9, 9]. Two range ends in a row make the next call return Malformed.
  range->isRange = *position < count && (list->entries[*position] & kUdpRangeEnd);
  if (range->isRange) range->last = list->entries[(*position)++] & kUdpPageMask;
  return RangeRead::Item;
}

// The items of a list with first <= last, at most kUdpListEntryCount; -1 for a malformed list.
int ListPageRanges(const UdpList* list, PageRange* ranges) {
  // The clamped count keeps the reads inside the entries. Each item uses up at least one entry, so
  // a `ranges` array of kUdpListEntryCount items is large enough.
  int count = CountUdpEntries(list);
  int position = 0;
  int items = 0;
  PageRange range;
  for (;;) {
    switch (ReadPageRange(list, count, &position, &range)) {
      case RangeRead::End:
        return items;
      case RangeRead::Malformed:
        return -1;
      case RangeRead::Item:
        // A stored range may run backwards, so 9-4 becomes [4, 9]. The swap hides the wrong order
        // from callers, which is why ParsePageList tests the order itself.
        if (range.first > range.last) {
          int first = range.first;
          range.first = range.last;
          range.last = first;
        }
        ranges[items++] = range;
        break;
    }
  }
}

bool RangesMeet(const PageRange& a, const PageRange& b) {
  // Both ends belong to an interval: [1, 5] and [5, 9] meet, [1, 4] and [5, 9] do not. An interval
  // with first > last would give wrong answers.
  return a.first <= b.last && b.first <= a.last;
}

bool RangesOverlapThemselves(const PageRange* ranges, int count) {
  for (int i = 0; i < count; ++i) {
    // Starting at i + 1 tests each pair once and never an item against itself. A page listed twice
    // counts as an overlap, and a count of 0 or less gives false.
    for (int j = i + 1; j < count; ++j) {
      if (RangesMeet(ranges[i], ranges[j])) return true;
    }
  }
  return false;
}

// The decimal text of a 16-bit `value` into `text` (at most 5 characters); its length.
int FormatNumber(unsigned value, WCHAR* text) {
  WCHAR reversed[5];
  int length = 0;
  // The digits come out lowest first, so 120 is collected as 0, 2, 1 and then turned round.
  // Testing after the first pass makes 0 print as one digit. No terminator is written; the caller
  // adds it.
  do {
    reversed[length++] = static_cast<WCHAR>(u'0' + value % 10);
    value /= 10;
  } while (value && length < 5);
  for (int i = 0; i < length; ++i) text[i] = reversed[length - 1 - i];
  return length;
}

}  // namespace

PageListPart* FindPageListPart(const DriverInstance* instance, CompleteDevmode* settings) {
  return reinterpret_cast<PageListPart*>(GetModelDocPart(instance, settings));
}

// Skips leading zeros, so "0012" is 12, and writes `*target` only on success. A null or empty
// string and the value 0 are reported as kUdpValueOverflow.
int ParsePageNumber(WORD* target, LPCWSTR digits) {
  if (!digits) return kUdpValueOverflow;
  while (*digits == u'0') ++digits;
  if (!*digits) return kUdpValueOverflow;  // the value 0
  int length = 0;
  for (; digits[length]; ++length) {
    if (digits[length] < u'0' || digits[length] > u'9') return kUdpNonDigit;
  }
  // Ten digits are at most 9,999,999,999, which fits the 64-bit sum, so the range test below sees
  // the true value. The character test runs first, so a long text with a stray letter is reported
  // as kUdpNonDigit.
  if (length > 10) return kUdpValueOverflow;
  unsigned long long value = 0;
  for (int i = 0; i < length; ++i) value = value * 10 + (digits[i] - u'0');
  if (value < 1 || value > static_cast<unsigned long long>(kMaxPageNumber)) {
    return kUdpValueOverflow;
  }
  *target = static_cast<WORD>(value);
  return kUdpSuccess;
}

// Builds the list in locals and assigns `*target` only after every check, so a failed parse leaves
// the old list as it was.
int ParsePageList(UdpList* target, LPCWSTR text) {
  if (!target) return kUdpInvalidList;
  if (!text || !*text) return kUdpNoInput;

  // "3-5, 8" goes to kInNumber at 3, kExpectRangeEnd at the hyphen, kInRangeEnd at 5,
  // kExpectNumber at the comma and kInNumber at 8. The entries become 3, 5 with kUdpRangeEnd, and
  // 8.
  enum State { kExpectNumber, kInNumber, kExpectRangeEnd, kInRangeEnd };
  WCHAR digits[kPageListTextCapacity];
  int digitCount = 0;
  WORD entries[kUdpListEntryCount] = {};
  int count = 0;
  State state = kExpectNumber;

  // Converts the collected digits into the next entry.
  auto store = [&](WORD flags) {
    // There is room for the terminator because `collect` fails as soon as the buffer is full.
    digits[digitCount] = 0;
    digitCount = 0;
    WORD page = 0;
    int result = ParsePageNumber(&page, digits);
    if (result == kUdpSuccess) entries[count++] = static_cast<WORD>(page | flags);
    return result;
  };
  // Collects one digit; a digit that starts a number when the list is full is an overflow.
  auto collect = [&](WCHAR c, bool starts) {
    // Testing for space when a number starts means `store` can append without a test of its own.
    if (starts && count == kUdpListEntryCount) return int{kUdpValueOverflow};
    digits[digitCount++] = c;
    return digitCount == kPageListTextCapacity ? int{kUdpNumberTooLong} : int{kUdpSuccess};
  };

  for (const WCHAR* p = text;; ++p) {
    WCHAR c = *p;
    // The terminator goes through the state machine like a separator, so the last number is stored
    // before the loop ends.
    bool end = c == 0;
    int result = kUdpSuccess;
    // Blanks are dropped in every state, even between digits: "1 2" reads as page 12.
    if (!end && IsBlank(c)) continue;
    switch (state) {
      case kExpectNumber:
      case kExpectRangeEnd:
        // The end of the text is an error here, which refuses "4,", "4-" and a text of blanks
        // only.
        if (end || !IsPlatformDigit(c)) return kUdpInvalidCharacter;
        result = collect(c, true);
        state = state == kExpectNumber ? kInNumber : kInRangeEnd;
        break;
      case kInNumber:
        if (!end && IsPlatformDigit(c)) {
          result = collect(c, false);
        } else if (end || c == u',' || c == u'-') {
          result = store(0);
          state = c == u'-' ? kExpectRangeEnd : kExpectNumber;
        } else {
          return kUdpInvalidCharacter;
        }
        break;
      case kInRangeEnd:
        if (!end && IsPlatformDigit(c)) {
          result = collect(c, false);
        } else if (end || c == u',') {
          result = store(kUdpRangeEnd);
          state = kExpectNumber;
        } else {
          // A hyphen is refused after a range end, so "1-2-3" is not a list.
          return kUdpInvalidCharacter;
        }
        break;
    }
    if (result != kUdpSuccess) return result;
    if (end) break;
  }

  UdpList parsed = {};
  parsed.count = static_cast<WORD>(count);
  // The text says nothing about the medium, so it is carried over before the whole list is
  // replaced.
  parsed.medium = target->medium;
  memcpy(parsed.entries, entries, sizeof(entries));
  PageRange range;
  // This must come before the overlap check, which would read "9-4" as 4-9 and accept it.
  for (int position = 0; ReadPageRange(&parsed, count, &position, &range) == RangeRead::Item;) {
    if (range.first > range.last) return kUdpInvalidFormat;
  }
  if (PageListHasOverlap(&parsed)) return kUdpOverlap;
  *target = parsed;
  return kUdpSuccess;
}

int FormatPageList(const UdpList* list, LPWSTR output, int capacity) {
  // An excessive count is an error here, where CountUdpEntries would clamp it and a shortened list
  // would be printed.
  if (!list || list->count > kUdpListEntryCount) return kUdpInvalidList;
  // Every entry takes at most five digits and one separator.
  WCHAR text[kUdpListEntryCount * 6];
  int length = 0;
  int position = 0;
  PageRange range;
  for (;;) {
    RangeRead read = ReadPageRange(list, list->count, &position, &range);
    if (read == RangeRead::Malformed) return kUdpInvalidList;
    if (read == RangeRead::End) break;
    if (length) text[length++] = u',';
    length += FormatNumber(range.first, text + length);
    // The flag, not the page numbers, decides the form, so a range 3-3 is written back as "3-3".
    if (range.isRange) {
      text[length++] = u'-';
      length += FormatNumber(range.last, text + length);
    }
  }
  // A text that does not fit leaves the output untouched.
  if (!output || length + 1 > capacity) return kUdpOutputTooSmall;
  memcpy(output, text, length * sizeof(WCHAR));
  output[length] = 0;
  return kUdpSuccess;
}

// Gives 0 for a null, empty or malformed list as well, so 0 alone does not show that a list is
// well formed.
int PageListHasOverlap(const UdpList* list) {
  PageRange ranges[kUdpListEntryCount];
  int count = list ? ListPageRanges(list, ranges) : 0;
  return count > 0 && RangesOverlapThemselves(ranges, count) ? 1 : 0;
}

// A null list counts as empty. kUdpOverlap can also come from one list that overlaps itself, not
// only from a page the two share.
int CheckPageListsDisjoint(const UdpList* stored, const UdpList* added) {
  PageRange storedRanges[kUdpListEntryCount];
  PageRange addedRanges[kUdpListEntryCount];
  int storedCount = stored ? ListPageRanges(stored, storedRanges) : 0;
  int addedCount = added ? ListPageRanges(added, addedRanges) : 0;
  if (storedCount < 0 || addedCount < 0) return kUdpInvalidList;
  if (RangesOverlapThemselves(storedRanges, storedCount) ||
      RangesOverlapThemselves(addedRanges, addedCount)) {
    return kUdpOverlap;
  }
  for (int i = 0; i < storedCount; ++i) {
    for (int j = 0; j < addedCount; ++j) {
      if (RangesMeet(storedRanges[i], addedRanges[j])) return kUdpOverlap;
    }
  }
  return kUdpSuccess;
}

int ValidateUdpList(const PageListPart* part, const UdpList* added, WORD index) {
  int lists = CountUdpLists(part);
  if (index != kNoUdpList && index >= lists) return kUdpUndefinedIndex;
  if (PageListHasOverlap(added)) return kUdpOverlap;
  for (int i = 0; i < lists; ++i) {
    // The list at `index` is the one being replaced, so its old pages must not clash with the new
    // ones. With kNoUdpList the index test above is passed over.
    if (i == index) continue;
    int result = CheckPageListsDisjoint(&part->lists[i], added);
    if (result != kUdpSuccess) return result;
  }
  return kUdpSuccess;
}

// Replaces an existing list, medium included, and never raises the list count. It does no overlap
// check; ValidateUdpList does that.
int StoreUdpList(PageListPart* part, WORD index, const UdpList* list) {
  int lists = CountUdpLists(part);
  if (!lists) return kUdpNoLists;
  if (index >= lists || !list) return kUdpUndefinedIndex;
  part->lists[index] = *list;
  return kUdpSuccess;
}

UdpList* GetUdpList(PageListPart* part, int index) {
  return index >= 0 && index < CountUdpLists(part) ? &part->lists[index] : nullptr;
}

const UdpList* GetUdpList(const PageListPart* part, int index) {
  // The cast selects the other overload to share its bounds check; nothing is written through it.
  return GetUdpList(const_cast<PageListPart*>(part), index);
}

int CountUdpLists(const PageListPart* part) {
  if (!part) return 0;
  // Clamping keeps a count that is too large from leading callers past the end of `lists`.
  return part->listCount < kUdpListCount ? part->listCount : kUdpListCount;
}

int CountUdpEntries(const UdpList* list) {
  if (!list) return 0;
  return list->count < kUdpListEntryCount ? list->count : kUdpListEntryCount;
}

void ClearUdpList(UdpList* list) {
  if (list) *list = UdpList{};
}

BYTE GetUdpListMedia(const UdpList* list) { return list ? list->medium : 0; }

void SetUdpListMedia(UdpList* list, BYTE medium) {
  if (list) list->medium = medium;
}

const char* UdpLogText(int code) {
  // Indexed by the result code, so the order must follow the code values, and a new code needs its
  // text at the same position.
  static const char* const kTexts[] = {
      "Successful",
      "The String contains some non-digit characters.",
      "The String causes an value overflow during the conversion.",
      "The Integer String has exceeded the maximum length that the Parser buffer allows.",
      "There is no Input Data.",
      "The parsed string contains some invalid characters.",
      "The parsed string's format is invalid.",
      "The parsed string contains some overlapped page range.",
      "The UDP Rule structure is invalid.",
      "The Generated String exceeds the Output Buffer.",
      "The UDP List structure is Full.",
      "There is no Entry in UDP List structure.",
      "Undefined Index Number in this UDP List structure.",
      "The Contents in the Registry are incorrect.",
      "Cannot Load a UDP List from Registry.",
      "Cannot Save a UDP List to Registry.",
      "The Last Entry of the defined UDP_LOG value.",
  };
  if (code < 0 || code > kUdpLastEntry) return "Undefined UDP_LOG number";
  return kTexts[code];
}

namespace {

// Testing one end of each range is enough only because ListPageRanges has put the ends in order.
bool PagesInRange(const PageRange* ranges, int count) {
  for (int i = 0; i < count; ++i)
    if (ranges[i].first < 1 || ranges[i].last > kMaxPageNumber) return false;
  return true;
}

bool ChaptersWellFormed(const ChapterPageList& list) {
  if (list.count > static_cast<DWORD>(kChapterEntryCount) ||
      list.slotCount > static_cast<DWORD>(kChapterSlotCount))
    return false;
  int previous = 0;
  for (DWORD i = 0; i < list.count; ++i) {
    const ChapterEntry& entry = list.entries[i];
    int slot = entry.modeSlot & 0x0F;
    // Pages must rise strictly: 3, 7, 7 fails at the third entry, and so does 7, 3 at the second.
    if (entry.page < 1 || entry.page > kMaxPageNumber || entry.page <= previous ||
        ChapterEntryMode(entry) > kChapterLeadPage || entry.tray >= kChapterTrayCount ||
        slot > kNoChapterSlot)
      return false;
    previous = entry.page;
  }
  return true;
}

}  // namespace

BOOL CheckPageListBlocks(const BYTE* pageLists, const BYTE* chapters) {
  if (!pageLists || !chapters) return FALSE;
  PageListPart part = {};
  // Copying into a local part lets the raw blocks have any alignment and leaves them unchanged.
  // The caller must supply the bytes up to `reserved706`, and a full chapter list in the other
  // block.
  memcpy(&part, pageLists, offsetof(PageListPart, reserved706));
  memcpy(&part.chapters, chapters, sizeof part.chapters);
  if (part.listCount != kUdpListCount) return FALSE;
  for (int i = 0; i < kUdpListCount; ++i) {
    const UdpList& list = part.lists[i];
    // The raw count is tested first because ListPageRanges works on a clamped count and would not
    // notice an excess.
    if (list.count > kUdpListEntryCount || list.medium >= kUdpMediaCount) return FALSE;
    PageRange ranges[kUdpListEntryCount];
    int count = ListPageRanges(&list, ranges);
    if (count < 0 || !PagesInRange(ranges, count) || RangesOverlapThemselves(ranges, count))
      return FALSE;
    // Comparing with the earlier lists only covers each pair once.
    for (int j = 0; j < i; ++j)
      if (CheckPageListsDisjoint(&part.lists[j], &list) != kUdpSuccess) return FALSE;
  }
  return ChaptersWellFormed(part.chapters) ? TRUE : FALSE;
}
