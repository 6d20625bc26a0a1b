// Control types: lookup through the sheet's one-entry cache, the built-in table and the tree of
// types registered at run time; registration and removal (UI slots 41 and 42); the class walks
// of process attach and detach; and one dispatcher per handler slot with the slot's default.
#include <windows.h>

#include <atomic>
#include <initializer_list>

#include "uiengine/core/avl-tree-internal.h"
#include "uiengine/controls/control-record-internal.h"
#include "uiengine/controls/control-type-internal.h"
#include "uiengine/core/core-heap-internal.h"
#include "uiengine/core/process-state-internal.h"
#include "uiengine/sheet/sheet-state-internal.h"

namespace {

// An item of the registered types' tree: the node, the item's size and a copy of the record.
struct RegisteredType {
  // The node must stay the first member: the tree hands out AvlNode pointers that are cast
  // straight to RegisteredType, and CoreFree gets the node's address as that of the whole item.
  AvlNode node;
  LONG_PTR itemSize;
  UIControlType type;
};

// The root of the tree, null while nothing is registered. It is read and changed only while a Lock
// is held.
AvlNode* registeredTypes = nullptr;
// Counts the removals, so that a sheet's cached type is never one that was removed.
std::atomic<ULONG_PTR> registeredTypesGeneration{1};

// Orders by comparison and not by subtraction, because the difference of two LONG_PTR ids need not
// fit into the int that is returned.
int CompareTypeId(const void* key, const AvlNode* node) {
  LONG_PTR id = *static_cast<const LONG_PTR*>(key);
  LONG_PTR other = reinterpret_cast<const RegisteredType*>(node)->type.id;
  return id < other ? -1 : id > other ? 1 : 0;
}

// Gives AvlCheck a node's key in the form CompareTypeId reads, a pointer to a LONG_PTR id.
const void* TypeIdOf(const AvlNode* node) {
  return &reinterpret_cast<const RegisteredType*>(node)->type.id;
}

// A binary search over the half-open range low to high, so the built-in table must stay sorted by
// ascending id. With five entries the first probe is index 2; a larger id goes on in 3 to 4, a
// smaller one in 0 to 1. An id that is not in the table ends with low equal to high and gives
// null.
const UIControlType* FindBuiltInType(LONG_PTR id) {
  size_t low = 0, high = kBuiltInControlTypeCount;
  while (low < high) {
    size_t middle = (low + high) / 2;
    LONG_PTR found = kBuiltInControlTypes[middle].id;
    if (found == id) return &kBuiltInControlTypes[middle];
    if (found < id)
      low = middle + 1;
    else
      high = middle;
  }
  return nullptr;
}

// Holds the process-wide critical section for the scope it is declared in, so that the early
// returns release it too. The section must have been initialized before the first registered type
// is looked up or added.
struct Lock {
  Lock() { EnterCriticalSection(&uiCoreProcess.controlTypesLock); }
  ~Lock() { LeaveCriticalSection(&uiCoreProcess.controlTypesLock); }
};

}  // namespace

// Joins the two parts into name, where a null part counts as empty. A result that does not fit is
// not truncated: name becomes empty and the answer is false. With a capacity of 4, "AB" and "C"
// fit together with the terminator, while "AB" and "CD" fail at the D. A capacity of 0 writes
// nothing and gives false.
bool ComposeClassName(LPCWSTR classPrefix, LPCWSTR suffix, WCHAR* name, size_t capacity) {
  size_t length = 0;
  for (LPCWSTR part : {classPrefix, suffix}) {
    for (LPCWSTR c = part; c && *c; ++c) {
      // The one added keeps room for the terminator, which is why the write after the loops stays
      // in bounds.
      if (length + 1 >= capacity) {
        if (capacity) name[0] = 0;
        return false;
      }
      name[length++] = *c;
    }
  }
  if (capacity) name[length] = 0;
  return capacity != 0;
}

// Stops at the first class that fails and does not undo the ones before it; taking those back is
// left to the caller. A type without the callback counts as done.
BOOL RegisterControlTypeClasses(const UIControlType* types, size_t count, HMODULE module,
                                LPCWSTR classPrefix) {
  for (size_t i = 0; i < count; ++i) {
    if (types[i].registerWindowClass && !types[i].registerWindowClass(module, classPrefix))
      return FALSE;
  }
  return TRUE;
}

// Walks the table in the same order as the registration and ends at the first callback that
// answers 0, so the classes of the types after it are not touched.
void UnregisterControlTypeClasses(const UIControlType* types, size_t count, HMODULE module,
                                  LPCWSTR classPrefix) {
  for (size_t i = 0; i < count; ++i) {
    if (types[i].unregisterWindowClass && !types[i].unregisterWindowClass(module, classPrefix))
      return;
  }
}

// Gives null for a null record or an unknown id. The state may be null, in which case nothing is
// cached and each call searches. For a registered type the result points into the tree's own item,
// so it lasts only as long as the registration does.
const UIControlType* FindControlType(const UIControlRecord* record, UISheetState* state) {
  if (!record) return nullptr;
  LONG_PTR id = record->iType;
  if (state && state->cachedType && state->cachedType->id == id &&
      (id <= kLastBuiltInControlTypeId || state->cachedTypeGeneration == registeredTypesGeneration))
    return state->cachedType;
  const UIControlType* type = nullptr;
  ULONG_PTR generation = 0;
  // Only ids above the built-in range need the lock, since the built-in table does not change at
  // run time. The count is read under the same lock as the search, so the cached pair belongs
  // together.
  if (id > kLastBuiltInControlTypeId) {
    Lock lock;
    if (AvlNode* node = AvlFind(registeredTypes, &id, CompareTypeId))
      type = &reinterpret_cast<RegisteredType*>(node)->type;
    generation = registeredTypesGeneration;
  } else {
    type = FindBuiltInType(id);
  }
  // A failed search leaves the earlier entry in the cache and is repeated the next time.
  if (type && state) {
    state->cachedType = type;
    state->cachedTypeGeneration = generation;
  }
  return type;
}

// Answers 0 for a null record, an id in the built-in range, an id already taken, a failed
// allocation or a failed window class. Otherwise it gives the class callback's own answer, or 1
// when there is no callback.
LONG_PTR RegisterControlType(const UIControlType* type, HMODULE module, LPCWSTR classPrefix) {
  if (!type || type->id <= kLastBuiltInControlTypeId) return 0;
  {
    // The lock ends with this block, so the class callback below runs without it.
    Lock lock;
    if (AvlFind(registeredTypes, &type->id, CompareTypeId)) return 0;
    auto* item = static_cast<RegisteredType*>(CoreAlloc(sizeof(RegisteredType)));
    if (!item) return 0;
    item->itemSize = sizeof(RegisteredType);
    // The record is copied, so the caller's need not outlive the call. What its pointers refer to
    // is shared and has to stay valid while the type is registered.
    item->type = *type;
    AvlInsert(&registeredTypes, &item->node, &item->type.id, CompareTypeId);
  }
  if (!type->registerWindowClass) return 1;
  LONG_PTR registered = type->registerWindowClass(module, classPrefix);
  if (!registered) {
    // A type without its window class is not left registered.
    Lock lock;
    CoreFree(AvlRemove(&registeredTypes, &type->id, CompareTypeId));
  }
  return registered;
}

// The callback comes from the caller's record, and its answer is ignored. It runs before the tree
// is searched, so even for an id that was never registered, where the answer is 0. Only the id is
// used to find the item.
LONG_PTR UnregisterControlType(const UIControlType* type, HMODULE module, LPCWSTR classPrefix) {
  if (!type) return 0;
  if (type->unregisterWindowClass) type->unregisterWindowClass(module, classPrefix);
  Lock lock;
  AvlNode* removed = AvlRemove(&registeredTypes, &type->id, CompareTypeId);
  if (!removed) return 0;
  // A registered type that a sheet cached at count 1 no longer matches at count 2, which sends the
  // next lookup back to the tree.
  ++registeredTypesGeneration;
  CoreFree(removed);
  return 1;
}

// Frees the items and empties the tree in one locked step. No window class is unregistered here.
void ForgetRegisteredControlTypes() {
  Lock lock;
  AvlVisit(
      registeredTypes, [](AvlNode* node, void*) { CoreFree(node); }, nullptr);
  registeredTypes = nullptr;
  ++registeredTypesGeneration;
}

int CheckRegisteredControlTypes() {
  Lock lock;
  return AvlCheck(registeredTypes, CompareTypeId, TypeIdOf);
}

// ---- The dispatchers ----

#define CONTROL_TYPE_SLOT(slot)                               \
  const UIControlType* type = FindControlType(record, state); \
  if (type && type->slot) return type->slot

// The macro ends in the handler's name, so the argument list written after it completes the return
// statement. The default below is reached when the type is unknown, its slot is empty or the
// record is null.
LONG_PTR ControlInit(HWND page, const UIControlRecord* record, UISheetState* state,
                     LONG_PTR first) {
  CONTROL_TYPE_SLOT(init)(page, record, state, first);
  return 0;
}

LONG_PTR ControlRefresh(HWND page, const UIControlRecord* record, UISheetState* state) {
  CONTROL_TYPE_SLOT(refresh)(page, record, state);
  return 0;
}

LONG_PTR ControlCommand(HWND page, const UIControlRecord* record, UISheetState* state,
                        LONG_PTR controlId, LONG_PTR code, LONG_PTR position) {
  CONTROL_TYPE_SLOT(command)(page, record, state, controlId, code, position);
  return 0;
}

// The handler gets neither the page nor the state; the state serves only the type lookup. By
// default a record owns just the control with its own id, and a null record owns none.
LONG_PTR ControlOwnsControl(const UIControlRecord* record, UISheetState* state,
                            LONG_PTR controlId) {
  CONTROL_TYPE_SLOT(ownsControl)(record, controlId);
  return record && controlId == record->iCtrlId;
}

LONG_PTR ControlApply(HWND page, const UIControlRecord* record, UISheetState* state) {
  CONTROL_TYPE_SLOT(apply)(page, record, state);
  return 0;
}

// Without a handler the answer depends on the phase alone: 1 for phase 1 and 0 for any other.
LONG_PTR ControlResetToDefault(HWND page, const UIControlRecord* record, UISheetState* state,
                               LONG_PTR phase, const CompleteDevmode* source) {
  CONTROL_TYPE_SLOT(resetToDefault)(page, record, state, phase, source);
  return phase == 1 ? 1 : 0;
}

LONG_PTR ControlDestroy(HWND page, const UIControlRecord* record, UISheetState* state) {
  CONTROL_TYPE_SLOT(destroy)(page, record, state);
  return 0;
}

LONG_PTR ControlNotify(HWND page, const UIControlRecord* record, UISheetState* state,
                       NMHDR* header) {
  CONTROL_TYPE_SLOT(notify)(page, record, state, header);
  return 0;
}

LONG_PTR ControlIsChanged(const UIControlRecord* record, UISheetState* state) {
  CONTROL_TYPE_SLOT(isChanged)(record, state);
  return DependentsChanged(record, state);
}

LONG_PTR ControlMeasureItem(HWND page, const UIControlRecord* record, UISheetState* state,
                            LONG_PTR controlId, MEASUREITEMSTRUCT* measure) {
  CONTROL_TYPE_SLOT(measureItem)(page, record, state, controlId, measure);
  return 0;
}

LONG_PTR ControlDrawItem(HWND page, const UIControlRecord* record, UISheetState* state,
                         LONG_PTR controlId, DRAWITEMSTRUCT* draw) {
  CONTROL_TYPE_SLOT(drawItem)(page, record, state, controlId, draw);
  return 0;
}

// The default reads the control id from the record, so a record is required here.
LONG_PTR ControlDisable(HWND page, const UIControlRecord* record, UISheetState* state) {
  CONTROL_TYPE_SLOT(disable)(page, record, state);
  EnableWindow(GetDlgItem(page, static_cast<int>(record->iCtrlId)), FALSE);
  return 1;
}

LONG_PTR ControlCtlColor(HWND page, const UIControlRecord* record, UISheetState* state, HDC dc,
                         UINT message) {
  CONTROL_TYPE_SLOT(ctlColor)(page, record, state, dc, message);
  return 0;
}

LONG_PTR ControlGetHelpText(HWND page, const UIControlRecord* record, UISheetState* state,
                            LONG_PTR controlId, POINT* point) {
  CONTROL_TYPE_SLOT(getHelpText)(page, record, state, controlId, point);
  return record ? record->iHelpStringId : 0;
}

LONG_PTR ControlKillActive(HWND page, const UIControlRecord* record, UISheetState* state) {
  CONTROL_TYPE_SLOT(killActive)(page, record, state);
  return 0;
}

#undef CONTROL_TYPE_SLOT

// Codes 1-13 go to slots 18-30; the slot's answer, or the result as it came, is the result.
LONG_PTR DefaultControlEvent(UIHostEvent* event) {
  if (!event) return 0;
  HWND window = event->window;
  // From here on, each return must be preceded by ReleaseSheetState. Only the null answer just
  // below has nothing to release.
  UISheetState* state = GetSheetState(window, nullptr);
  if (!state) return 0;
  const auto* record = static_cast<const UIControlRecord*>(event->controlRecord);
  if (!record) {
    event->result = 1;
    ReleaseSheetState(window);
    return 0;
  }
  const UIControlType* type = FindControlType(record, state);
  // Starting from the host's own result means that a code without a handler leaves it unchanged.
  LONG_PTR result = event->result;
  LONG_PTR code = event->code;
  if (type && code == UIEV_FILL && type->valueToControl) {
    result = type->valueToControl(window, record, state, result);
  } else if (type && code == UIEV_CHANGED && type->controlToValue) {
    result = type->controlToValue(window, record, state, event->value, event->extra, result);
  } else if (type && code >= UIEV_ENABLED && code <= UIEV_DRAWITEM &&
             type->defaultEvent[code - UIEV_ENABLED]) {
    // UIEV_ENABLED is index 0 of the array, and the range test above keeps the index from going
    // below it or past UIEV_DRAWITEM.
    result = type->defaultEvent[code - UIEV_ENABLED](window, record, state, result);
  }
  event->result = result;
  ReleaseSheetState(window);
  return 1;
}
