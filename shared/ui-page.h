// The property-sheet records that the model's page lists hold and that the UI core reads: the
// control record and its list entries, the page definition with its list entry (the page
// descriptor) and the page and dialog lists, the page entry of a created page, the item event the
// UI core hands to the driver's item handlers, and the control type. In-memory records: one
// pointer-sized slot per field, in this order.
#ifndef VELMAR_SHARED_UI_PAGE_H
#define VELMAR_SHARED_UI_PAGE_H

#include <windows.h>

#include <cstddef>

#include "shared/complete-devmode.h"

struct DriverCallbackTable;
struct SheetSession;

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

// An entry of a control's list: a string id and its condition (0 and -1 hold, else a rule stream,
// which holds when it gives nonzero; a rule giving 0 keeps a value without a choice in its place).
struct UIListEntry {
  LONG_PTR stringId;
  LONG_PTR condition;
};
static_assert(sizeof(UIListEntry) == 2 * sizeof(void*));

// The larger list entry of the image list, animation and HTML view types: its first four fields
// are always an item count, the items (UIListEntry pairs or the type's nodes), a value offset and
// a condition.
struct UIGroupedListEntry {
  LONG_PTR itemCount;
  const void* items;
  LONG_PTR valueOffset;
  LONG_PTR condition;
  LONG_PTR typeFields[7];
};
static_assert(sizeof(UIGroupedListEntry) == 11 * sizeof(void*));

// An option of the option list type (the type-35 record's entries): the grouped entry's layout
// with the words the list reads named. Of its string pairs only the string ids are read: pair 0
// is the item string, pair 1 the label, pairs 2 on the value strings of values 0 on.
struct OptionEntry {
  LONG_PTR stringCount;
  const UIListEntry* strings;
  LONG_PTR valueOffset;              // SettingOffset of the option's setting
  LONG_PTR condition;                // the option exists while it holds
  const LONG_PTR* dependentOffsets;  // compared for the change test, -1 ended
  LONG_PTR unread5;
  LONG_PTR unread6;
  const LONG_PTR* furtherOffsets;  // compared for the change test, -1 ended
  LONG_PTR unread8;
  LONG_PTR unread9;
  LONG_PTR unread10;
};
static_assert(sizeof(OptionEntry) == sizeof(UIGroupedListEntry));
static_assert(offsetof(OptionEntry, dependentOffsets) == 4 * sizeof(void*));
static_assert(offsetof(OptionEntry, furtherOffsets) == 7 * sizeof(void*));

// What the host writes into an option list's UIEV_LISTENTRY event's extra data for a value past
// the option's value strings: the value's text and its normal and selected icon ids (0-1023).
struct UIOptionValueEntry {
  LPCWSTR text;
  LONG_PTR icon;
  LONG_PTR selectedIcon;
};

// A node of the HTML view type's tree (the type-45 record's entries and the nodes below them):
// the grouped entry's layout with the fields the view reads named. The innermost children are
// UIListEntry pairs, of which only the string ids are read.
struct HtmlViewNode {
  LONG_PTR childCount;
  const void* children;  // HtmlViewNode[], or UIListEntry[] at the innermost level
  LONG_PTR valueOffset;  // SettingOffset of an element's value; -1 none
  LONG_PTR condition;    // an element's hide condition, a choice's show condition
  LONG_PTR unread[4];
  LONG_PTR disableCondition;  // an element's
  LONG_PTR length;            // a text element's capacity is 2 x length characters
  LONG_PTR hasValue;          // nonzero: the value may be restored from default values
};
static_assert(sizeof(HtmlViewNode) == sizeof(UIGroupedListEntry));
static_assert(offsetof(HtmlViewNode, disableCondition) == 8 * sizeof(void*));

// The HTML view's messages (wParam 0, lParam an ArgumentListBase*, shared/argument-list.h).
constexpr UINT UIHV_START = 2025;          // default URL
constexpr UINT UIHV_REFRESH = 2026;        // refresh text
constexpr UINT UIHV_GETVALUE = 2028;       // element name; the result string is its value
constexpr UINT UIHV_SETPROPERTY = 2029;    // name, value text
constexpr UINT UIHV_SETOPTION = 2033;      // integer a
constexpr UINT UIHV_SETNUMBER2 = 2034;     // integer e
constexpr UINT UIHV_SETNUMBER1 = 2035;     // integer d
constexpr UINT UIHV_SETCODETEXT = 2036;    // code 120-125, its text
constexpr UINT UIHV_SETMAINMODULE = 2037;  // driver module path, integer b, integer c
constexpr UINT UIHV_SETLANGMODULE = 2038;  // language module path
constexpr UINT UIHV_SETHOSTVALUE = 2039;   // name, value
// The view's WM_NOTIFY code when an element's value changed.
constexpr UINT UIHVN_VALUECHANGED = 1;
struct HtmlViewNotification {
  NMHDR header;
  LPCWSTR name;
  LPCWSTR value;
};

// The host's values for the view (driver callback slot 64): pairs sent as UIHV_SETHOSTVALUE.
struct HtmlViewHostValue {
  LPCWSTR name;
  LPCWSTR value;
};
struct HtmlViewHostValues {
  LONG_PTR count;
  const HtmlViewHostValue* values;
};

// An entry of a page list or dialog list: the page's condition, then its definition.
struct PageDescriptor {
  LONG_PTR condition;
  UIPageDefinition page;
};

// The model's page list (driver callback slot 59).
struct PageList {
  ULONG_PTR count;
  const PageDescriptor* pages;
  LONG_PTR iconId;          // icon of an own sheet
  LONG_PTR bannerBitmapId;  // bitmap beside the buttons; 0 none
  LONG_PTR menuId;          // menu bar of the frame; 0 none
  LONG_PTR applyLabel;      // nonzero: the apply button reads "[Apply]" and the button row hides
  LONG_PTR singleTab;       // nonzero: a sheet of one page shows no tab row
};

// An embedded control group: controls a page makes from a sub-template of the language module
// and shows as one pane while a switching control (a tab, an option list) selects it.
struct EmbeddedGroupDef {
  LONG_PTR templateId;  // the sub-template; 0 ends the host's array
  LONG_PTR passedOn1;   // the UI core only passes these on to the host
  LONG_PTR passedOn2;
  LONG_PTR eventId;  // above 0: the group's page events go to the host
  LONG_PTR passedOn3;
  LONG_PTR passedOn4;
  LONG_PTR controlCount;
  const UIControlRecord* controls;
};
static_assert(sizeof(EmbeddedGroupDef) == 8 * sizeof(void*));

// The model's dialog list (driver callback slot 60): dependent dialogs and embedded groups.
struct DialogList {
  ULONG_PTR count;
  const PageDescriptor* dialogs;
  ULONG_PTR groupCount;
  const EmbeddedGroupDef* groups;
};

// The model's message lists (driver callback slots 61-63: after a change, on leaving a page,
// before apply): the first entry whose condition holds shows a message box.
struct SheetMessageEntry {
  LONG_PTR condition;  // 0 never, -1 always, else a rule stream
  LONG_PTR captionId;
  LONG_PTR textId;
  LONG_PTR style;  // MessageBoxW's
};
struct SheetMessageList {
  ULONG_PTR count;
  const SheetMessageEntry* entries;
};

// One created page of a sheet; the pages point at their entry.
struct UIPageEntry {
  const UIPageDefinition* definition;
  HANDLE pageHandle;  // the property-sheet page
  LONG_PTR pageId;    // sort key
  HMODULE driverModule;
  HMODULE languageModule;
  LONG_PTR addOnValue;  // appended pages: nonzero keeps the page number as it is
  SheetSession* session;
  CompleteDevmode* settings;
  CompleteDevmode* defaults;
  DLGPROC dialogProc;
  DLGPROC addOnProc;
  void* pageCallback;
  const DriverCallbackTable* hostTable;
};
static_assert(sizeof(UIPageEntry) == 13 * sizeof(void*));

// Host event codes.
enum UIHostEventCode : LONG_PTR {
  UIEV_FILL = 1,
  UIEV_CHANGED = 2,
  UIEV_ENABLED = 3,
  UIEV_DISABLED = 4,
  UIEV_HIDDEN = 5,
  UIEV_SHOWN = 6,
  UIEV_QUERYFILL = 7,
  UIEV_APPLY = 8,
  UIEV_DEFAULT = 9,
  UIEV_DESTROY = 10,
  UIEV_INIT = 11,
  UIEV_MEASUREITEM = 12,
  UIEV_DRAWITEM = 13,
  UIEV_HELPTEXT = 14,
  UIEV_LISTENTRY = 15,
  UIEV_KEEPENABLED = 16,
};
constexpr LONG_PTR kItemEventChanged = UIEV_CHANGED;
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

// The help-text event's longer form: the host answers in `text` with a string pointer (any value
// above 0xFFFF) or a string id (1-0xFFFE).
struct UIHostHelpTextEvent {
  UIHostEvent event;
  void* buffer;
  LONG_PTR text;
};
static_assert(sizeof(UIHostHelpTextEvent) == 13 * sizeof(void*));

struct UISheetState;

// A control type: its id and 31 handler slots; an empty slot takes its default. `page` is the
// page or dialog window.
struct UIControlType {
  LONG_PTR id;
  LONG_PTR(*init)
  (HWND page, const UIControlRecord* record, UISheetState* state,
   LONG_PTR first);                                                                    // 0
  LONG_PTR (*refresh)(HWND page, const UIControlRecord* record, UISheetState* state);  // 1
  LONG_PTR(*command)
  (HWND page, const UIControlRecord* record, UISheetState* state, LONG_PTR controlId, LONG_PTR code,
   LONG_PTR position);                                                               // 2
  LONG_PTR (*ownsControl)(const UIControlRecord* record, LONG_PTR controlId);        // 3
  LONG_PTR (*apply)(HWND page, const UIControlRecord* record, UISheetState* state);  // 4
  LONG_PTR(*resetToDefault)
  (HWND page, const UIControlRecord* record, UISheetState* state, LONG_PTR phase,
   const CompleteDevmode* source);                                                     // 5
  LONG_PTR (*destroy)(HWND page, const UIControlRecord* record, UISheetState* state);  // 6
  LONG_PTR(*notify)
  (HWND page, const UIControlRecord* record, UISheetState* state,
   NMHDR* header);                                                            // 7
  LONG_PTR (*isChanged)(const UIControlRecord* record, UISheetState* state);  // 8
  LONG_PTR(*measureItem)
  (HWND page, const UIControlRecord* record, UISheetState* state, LONG_PTR controlId,
   MEASUREITEMSTRUCT* measure);  // 9
  LONG_PTR(*drawItem)
  (HWND page, const UIControlRecord* record, UISheetState* state, LONG_PTR controlId,
   DRAWITEMSTRUCT* draw);                                                              // 10
  LONG_PTR (*disable)(HWND page, const UIControlRecord* record, UISheetState* state);  // 11
  LONG_PTR(*ctlColor)
  (HWND page, const UIControlRecord* record, UISheetState* state, HDC dc,
   UINT message);                                                          // 12
  LONG_PTR (*registerWindowClass)(HMODULE module, LPCWSTR classPrefix);    // 13
  LONG_PTR (*unregisterWindowClass)(HMODULE module, LPCWSTR classPrefix);  // 14
  LONG_PTR(*getHelpText)
  (HWND page, const UIControlRecord* record, UISheetState* state, LONG_PTR controlId,
   POINT* point);  // 15
  void* reserved;  // 16
  LONG_PTR (*killActive)(HWND page, const UIControlRecord* record,
                         UISheetState* state);  // 17
  LONG_PTR(*valueToControl)
  (HWND window, const UIControlRecord* record, UISheetState* state,
   LONG_PTR result);  // 18
  LONG_PTR(*controlToValue)
  (HWND window, const UIControlRecord* record, UISheetState* state, LONG_PTR value, void* extra,
   LONG_PTR result);  // 19
  // 20-30: the defaults of host event codes 3-13.
  LONG_PTR(*defaultEvent[11])
  (HWND window, const UIControlRecord* record, UISheetState* state, LONG_PTR result);
};
static_assert(sizeof(UIControlType) == 32 * sizeof(void*));
static_assert(offsetof(UIControlType, registerWindowClass) == 14 * sizeof(void*));
static_assert(offsetof(UIControlType, valueToControl) == 19 * sizeof(void*));

#endif
