// The property-sheet records that the model's page lists hold and that the UI core reads: the
// control record, the page definition with its list entry (the page descriptor), and the item
// event the UI core hands to the driver's item handlers. In-memory records: one pointer-sized
// slot per field, in this order.
#ifndef VELMAR_SHARED_UI_PAGE_H
#define VELMAR_SHARED_UI_PAGE_H

#include <windows.h>

struct UIControlRecord {
  LONG_PTR iType;
  LONG_PTR iCtrlId;
  LONG_PTR iHelpStringId;
  LONG_PTR iHelpContext;
  LONG_PTR iEventId;
  LONG_PTR nEntries;
  const void* pEntries;
  const LONG_PTR* pDependOffsets;  // setting offsets ended by -1
  LONG_PTR iDisableCond;           // 0 never, -1 always, else a rule stream
  LONG_PTR iDisabledValue;
  LONG_PTR iHideCond;
  LONG_PTR iHiddenValue;
  LONG_PTR fHasValue;     // the value at iValueOffset belongs to this control
  LONG_PTR iLength;       // value length in 32-bit words
  LONG_PTR iValueOffset;  // SettingOffset of the value; -1 none
};
static_assert(sizeof(UIControlRecord) == 15 * sizeof(void*));

struct UIPageDefinition {
  LONG_PTR templateId;  // dialog template id in the language module; the page's id
  LONG_PTR flags;
  LONG_PTR helpContext;
  LONG_PTR pageEventId;
  LONG_PTR openCounter;
  const void* helpMap;
  LONG_PTR controlCount;
  const UIControlRecord* controls;
  LONG_PTR iconId;
  LONG_PTR pageNumber;
  LONG_PTR reserved10;
  LONG_PTR reserved11;
};
static_assert(sizeof(UIPageDefinition) == 12 * sizeof(void*));

// An entry of a page list: the page's condition, then its definition.
struct PageDescriptor {
  LONG_PTR condition;
  UIPageDefinition page;
};

struct PageList {
  ULONG_PTR count;
  const PageDescriptor* pages;
};

// Host event codes.
constexpr LONG_PTR kItemEventChanged = 2;
// The result that has the page refreshed.
constexpr LONG_PTR kItemResultRefresh = -1;

struct UIHostEvent {
  LONG_PTR eventId;
  HWND window;
  LONG_PTR controlId;
  LONG_PTR code;
  LONG_PTR value;
  LONG_PTR result;
  void* workingValues;
  LONG_PTR readOnly;
  const void* controlRecord;
  LONG_PTR reserved;
  void* extra;
};
static_assert(sizeof(UIHostEvent) == 11 * sizeof(void*));

#endif
