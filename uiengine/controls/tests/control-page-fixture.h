// The controls page of the test language module as a sheet for the tests of the built-in
// control types: records opened on it with their first Init, refreshed, the working copy's
// values and the sheet's changed flag.
#ifndef VELMAR_UIENGINE_CONTROLS_TESTS_CONTROL_PAGE_FIXTURE_H
#define VELMAR_UIENGINE_CONTROLS_TESTS_CONTROL_PAGE_FIXTURE_H

#include <windows.h>

#include <string>
#include <vector>

#include "uiengine/controls/control-type-internal.h"
#include "uiengine/testing/sheet-fixture.h"
#include "uiengine/sheet/value-store-internal.h"

inline std::u16string WindowTextOf(HWND window) {
  WCHAR text[512] = {};
  GetWindowTextW(window, text, 512);
  return text;
}

class ControlPageTest : public SheetTest {
 protected:
  void Open(std::vector<UIControlRecord> records, int templateId = kControlsPage) {
    OpenSheet(std::move(records), templateId);
    UISheetState* state = Lock();
    for (const UIControlRecord& record : records_) ControlInit(dialog_, &record, state, 1);
    Unlock();
  }
  void Open(const UIControlRecord& record) { Open(std::vector<UIControlRecord>{record}); }
  void Refresh() {
    UISheetState* state = Lock();
    for (const UIControlRecord& record : records_) ControlRefresh(dialog_, &record, state);
    Unlock();
  }
  LONG Get(LONG offset) {
    UISheetState* state = Lock();
    LONG value = ReadValue(state, offset);
    Unlock();
    return value;
  }
  void Set(LONG offset, LONG value) {
    UISheetState* state = Lock();
    WriteValue(state, offset, value);
    Unlock();
  }
  // The sheet's changed flag, cleared for the next step.
  bool Changed() {
    UISheetState* state = Lock();
    bool changed = (state->flags & kSheetChanged) != 0;
    state->flags &= ~kSheetChanged;
    Unlock();
    return changed;
  }
};

#endif
