// Control types: the built-in table, run-time registration, lookup and one dispatcher per slot,
// each calling the type's handler or giving the slot's default.
#ifndef VELMAR_UIENGINE_CONTROLS_CONTROL_TYPE_INTERNAL_H
#define VELMAR_UIENGINE_CONTROLS_CONTROL_TYPE_INTERNAL_H

#include <windows.h>

#include <cstddef>

#include "shared/ui-page.h"

constexpr size_t kBuiltInControlTypeCount = 48;
// Ids above this one are registered at run time.
constexpr LONG_PTR kLastBuiltInControlTypeId = 1000;

// What the extra field of a type's UIEV_CHANGED event carries, which the host's item handlers
// read per type: the clicked control's id itself, a pointer to the record's control id, a pointer
// to the scroll bar's or trackbar's thumb position, or the up-down partner's notification header
// (for the value -722).
enum UIChangeExtra : int {
  kChangeExtraNone = 0,
  kChangeExtraControlId = 1,
  kChangeExtraControlIdPointer = 2,
  kChangeExtraThumbPointer = 3,
  kChangeExtraNotifyHeader = 4,
};

// The built-in types by id 0-47, and their names, class suffixes (empty: no own class) and the
// form of their change events' extra field.
extern const UIControlType kBuiltInControlTypes[kBuiltInControlTypeCount];
struct UIControlTypeName {
  LONG_PTR id;
  const char* name;
  const WCHAR* classSuffix;
  UIChangeExtra changeExtra = kChangeExtraNone;
};
extern const UIControlTypeName kControlTypeNames[kBuiltInControlTypeCount];

// The class name of an own window class: the class prefix followed by the suffix; false (and an
// empty name) when it does not fit in `capacity` characters.
bool ComposeClassName(LPCWSTR classPrefix, LPCWSTR suffix, WCHAR* name, size_t capacity);

// Slot 13 of each type in table order with (module, prefix), stopping at the first that returns
// 0: FALSE then. Slot 14 likewise at detach.
BOOL RegisterControlTypeClasses(const UIControlType* types, size_t count, HMODULE module,
                                LPCWSTR classPrefix);
void UnregisterControlTypeClasses(const UIControlType* types, size_t count, HMODULE module,
                                  LPCWSTR classPrefix);

// The type of a record, from the state's one-entry cache, the built-in table or the registered
// types; null when it is neither.
const UIControlType* FindControlType(const UIControlRecord* record, UISheetState* state);

// UI slots 41 and 42.
LONG_PTR RegisterControlType(const UIControlType* type, HMODULE module, LPCWSTR classPrefix);
LONG_PTR UnregisterControlType(const UIControlType* type, HMODULE module, LPCWSTR classPrefix);
// Removes every type registered at run time (process detach, and tests).
void ForgetRegisteredControlTypes();
// Checks the registered types' tree: the order of its keys and its balance marks; the number of
// types, or -1 when the tree is not sound.
int CheckRegisteredControlTypes();

// The dispatchers: the type's slot, or the slot's default.
LONG_PTR ControlInit(HWND page, const UIControlRecord* record, UISheetState* state, LONG_PTR first);
LONG_PTR ControlRefresh(HWND page, const UIControlRecord* record, UISheetState* state);
LONG_PTR ControlCommand(HWND page, const UIControlRecord* record, UISheetState* state,
                        LONG_PTR controlId, LONG_PTR code, LONG_PTR position);
LONG_PTR ControlOwnsControl(const UIControlRecord* record, UISheetState* state, LONG_PTR controlId);
LONG_PTR ControlApply(HWND page, const UIControlRecord* record, UISheetState* state);
LONG_PTR ControlResetToDefault(HWND page, const UIControlRecord* record, UISheetState* state,
                               LONG_PTR phase, const CompleteDevmode* source);
LONG_PTR ControlDestroy(HWND page, const UIControlRecord* record, UISheetState* state);
LONG_PTR ControlNotify(HWND page, const UIControlRecord* record, UISheetState* state,
                       NMHDR* header);
LONG_PTR ControlIsChanged(const UIControlRecord* record, UISheetState* state);
LONG_PTR ControlMeasureItem(HWND page, const UIControlRecord* record, UISheetState* state,
                            LONG_PTR controlId, MEASUREITEMSTRUCT* measure);
LONG_PTR ControlDrawItem(HWND page, const UIControlRecord* record, UISheetState* state,
                         LONG_PTR controlId, DRAWITEMSTRUCT* draw);
LONG_PTR ControlDisable(HWND page, const UIControlRecord* record, UISheetState* state);
LONG_PTR ControlCtlColor(HWND page, const UIControlRecord* record, UISheetState* state, HDC dc,
                         UINT message);
LONG_PTR ControlGetHelpText(HWND page, const UIControlRecord* record, UISheetState* state,
                            LONG_PTR controlId, POINT* point);
LONG_PTR ControlKillActive(HWND page, const UIControlRecord* record, UISheetState* state);

// The state a control keeps beside its window (the owner button's, a list's bitmap strip): a
// zeroed local block, null when there is no memory for it; freed with LocalFree.
void* AllocControlState(size_t byteCount);

// UI slot 13: the default handling of a host event the host did not take.
LONG_PTR DefaultControlEvent(UIHostEvent* event);

#endif
