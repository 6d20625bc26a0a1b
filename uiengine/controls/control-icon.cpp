// The icon and picture types. The chosen entry is the first one whose condition holds, counted
// over all entries (a default entry 0 is passed over); with none, the default's resource id is
// shown and the index is -1. The index goes into the record's value, when it has one, without
// marking the sheet changed: it follows the other settings and is no choice of the user's.
#include "uiengine/controls/control-icon-private.h"

#include <windows.h>

#include "shared/ui-picture-classes.h"
#include "uiengine/controls/control-record-internal.h"
#include "uiengine/core/system-module-internal.h"
#include "uiengine/sheet/sheet-state-internal.h"
#include "uiengine/sheet/value-store-internal.h"

namespace {

constexpr LONG_PTR kNoValue = -1;
constexpr ULONG_PTR kLargestResourceId = 0xFFFF;
// Icon ids from here on are the common printer UI's; the sheet's modules may hold their own
// versions under the id less kPrinterUiIconShift.
constexpr ULONG_PTR kFirstPrinterUiIcon = 64000;
constexpr ULONG_PTR kPrinterUiIconShift = 32000;

HWND ControlOf(HWND page, const UIControlRecord* record) {
  return GetDlgItem(page, static_cast<int>(record->iCtrlId));
}

const UIListEntry* EntriesOf(const UIControlRecord* record) {
  return record->nEntries > 0 ? static_cast<const UIListEntry*>(record->pEntries) : nullptr;
}

bool HasDefault(const UIControlRecord* record) {
  const UIListEntry* entries = EntriesOf(record);
  return entries && entries[0].condition == 0;
}

struct Choice {
  LONG index;
  ULONG_PTR resourceId;
};

Choice Choose(HWND control, const UIControlRecord* record, UISheetState* state) {
  const UIListEntry* entries = EntriesOf(record);
  for (LONG_PTR i = HasDefault(record) ? 1 : 0; entries && i < record->nEntries; ++i)
    if (EvaluateCondition(entries[i].condition, state))
      return {static_cast<LONG>(i), static_cast<ULONG_PTR>(entries[i].stringId)};
  return {-1, reinterpret_cast<ULONG_PTR>(GetPropW(control, kDefaultImageProperty))};
}

void StoreChoice(UISheetState* state, const UIControlRecord* record, LONG index) {
  if (record->iValueOffset != kNoValue) WriteValue(state, record->iValueOffset, index);
}

// The first Init keeps the default's id on the control.
void MarkDefault(HWND page, const UIControlRecord* record) {
  HWND control = ControlOf(page, record);
  if (!control || !HasDefault(record)) return;
  auto id = static_cast<ULONG_PTR>(EntriesOf(record)[0].stringId) & kLargestResourceId;
  if (id) SetPropW(control, kDefaultImageProperty, reinterpret_cast<HANDLE>(id));
}

HICON IconOf(HMODULE module, ULONG_PTR id) {
  return module ? LoadIconW(module, MAKEINTRESOURCEW(id)) : nullptr;
}

HICON LookUpIcon(UISheetState* state, ULONG_PTR id) {
  if (id == 0 || id > kLargestResourceId) return nullptr;
  ULONG_PTR own = id >= kFirstPrinterUiIcon ? id - kPrinterUiIconShift : id;
  HICON icon = IconOf(state->languageModule, own);
  if (!icon) icon = IconOf(state->driverModule, own);
  if (!icon && id >= kFirstPrinterUiIcon) icon = IconOf(PrinterUiResources(), id);
  return icon;
}

}  // namespace

LONG_PTR IconInit(HWND page, const UIControlRecord* record, UISheetState* state, LONG_PTR first) {
  if (first == 1) {
    MarkDefault(page, record);
    return 0;
  }
  ApplyControlConditions(page, record, state);
  HWND control = ControlOf(page, record);
  if (!control) return 0;
  Choice choice = Choose(control, record, state);
  SendMessageW(control, STM_SETICON, reinterpret_cast<WPARAM>(LookUpIcon(state, choice.resourceId)),
               0);
  StoreChoice(state, record, choice.index);
  return 0;
}

LONG_PTR IconRefresh(HWND page, const UIControlRecord* record, UISheetState* state) {
  return IconInit(page, record, state, 0);
}

LONG_PTR PictureInit(HWND page, const UIControlRecord* record, UISheetState* state,
                     LONG_PTR first) {
  if (first == 1) {
    MarkDefault(page, record);
    return 0;
  }
  ApplyControlConditions(page, record, state);
  HWND control = ControlOf(page, record);
  if (!control) return 0;
  Choice choice = Choose(control, record, state);
  ImagePictureDesc picture{};
  picture.fallbackModule = state->driverModule;
  picture.primaryModule = state->languageModule;
  picture.bitmap = choice.resourceId;
  SendMessageW(control, IMGM_INSERTPICTURES, static_cast<WPARAM>(-1),
               reinterpret_cast<LPARAM>(&picture));
  // Shown again by the conditions once an entry with a picture is chosen.
  if (choice.resourceId == 0) ShowControlWindow(state, control, false);
  StoreChoice(state, record, choice.index);
  return 0;
}

LONG_PTR PictureRefresh(HWND page, const UIControlRecord* record, UISheetState* state) {
  return PictureInit(page, record, state, 0);
}

LONG_PTR ImageControlCommand(HWND /*page*/, const UIControlRecord* record, UISheetState* /*state*/,
                             LONG_PTR controlId, LONG_PTR /*code*/, LONG_PTR /*position*/) {
  return controlId == record->iCtrlId ? 1 : 0;
}

LONG_PTR ImageControlDestroy(HWND page, const UIControlRecord* record, UISheetState* /*state*/) {
  if (HWND control = ControlOf(page, record)) RemovePropW(control, kDefaultImageProperty);
  return 0;
}
