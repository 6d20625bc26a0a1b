// Embedded control groups: the page's group array in its property, creating a group's controls
// from its sub-template, showing and hiding with the controls' state kept, the records of shown
// groups added to every walk, and the end of it all with the page.
#include "uiengine/sheet/page-groups-internal.h"

#include <windows.h>

#include <cstring>

#include "uiengine/controls/control-record-internal.h"
#include "uiengine/controls/control-type-internal.h"
#include "uiengine/core/core-heap-internal.h"
#include "uiengine/sheet/dialog-template-internal.h"
#include "uiengine/sheet/host-forwarders-internal.h"
#include "uiengine/sheet/sheet-state-internal.h"

// One block of CoreAlloc: this header and then `count` records, copied by value from the list a
// walk came with and from the group's definition. Extend makes the lists, ExtendPageRecords hands
// them to the walk, and DestroyPageGroups frees them through the chain in `next`.
struct ExtendedRecordList {
  ExtendedRecordList* next;
  LONG_PTR count;
  UIControlRecord records[1];  // `count` of them
};

namespace {

// The page's group array, locked for the scope; null without one.
class LockedGroups {
 public:
  // GlobalLock counts its locks, so a second scope opened on the same page while this one is held
  // sees the same address. The entries may be used only while the scope lives, since the block is
  // movable.
  explicit LockedGroups(HWND page)
      : memory_(page ? static_cast<HGLOBAL>(GetPropW(page, kPageGroupsProperty)) : nullptr) {
    if (memory_) entries_ = static_cast<ControlGroupEntry*>(GlobalLock(memory_));
  }
  ~LockedGroups() {
    if (entries_) GlobalUnlock(memory_);
  }
  LockedGroups(const LockedGroups&) = delete;
  LockedGroups& operator=(const LockedGroups&) = delete;
  ControlGroupEntry* get() const { return entries_; }
  // The entry of a group index; null for a bad one.
  ControlGroupEntry* at(LONG_PTR index) const {
    // The block stores no count, so the index is checked by walking to the end mark. With two
    // groups, index 1 gives the second entry and index 2 meets template id 0 and gives null.
    if (!entries_ || index < 0) return nullptr;
    for (LONG_PTR i = 0; entries_[i].templateId; ++i)
      if (i == index) return &entries_[i];
    return nullptr;
  }

 private:
  HGLOBAL memory_;
  ControlGroupEntry* entries_ = nullptr;
};

// A null array gives no visits, so callers pass LockedGroups::get() without checking whether the
// page has groups.
template <class Visit>
void ForEachGroup(ControlGroupEntry* entries, Visit visit) {
  for (ControlGroupEntry* entry = entries; entry && entry->templateId; ++entry) visit(entry);
}

// A group event to the host: the template id as control id, a copy of the definition as extra.
void SendGroupEvent(HWND page, UISheetState* state, const ControlGroupEntry* entry, LONG_PTR code) {
  // The host gets the address of a local copy, so anything it writes there is lost on return and
  // the shared definition stays as it was.
  EmbeddedGroupDef copy = *entry->definition;
  SendHostEvent(page, state, entry->templateId, 0, copy.eventId, code, nullptr, &copy);
}

template <class Visit>
void ForEachGroupRecord(const ControlGroupEntry* entry, Visit visit) {
  const EmbeddedGroupDef* definition = entry->definition;
  for (LONG_PTR i = 0; definition->controls && i < definition->controlCount; ++i)
    visit(&definition->controls[i]);
}

// Sets a control's text, enabling it for that moment when it is disabled.
void SetTextEnabled(HWND control, LPCWSTR text) {
  bool disabled = !IsWindowEnabled(control);
  if (disabled) EnableWindow(control, TRUE);
  SetWindowTextW(control, text);
  if (disabled) EnableWindow(control, FALSE);
}

// Whether hiding keeps the control's text: edit-like controls and statics without mnemonics.
bool KeepsTextWhenHidden(HWND control) {
  // Text that is not kept is taken away by HideGroup, so that a hidden caption such as "&Width"
  // leaves no mnemonic behind. A static with SS_NOPREFIX shows its ampersands as they are and has
  // no mnemonic to lose.
  if (SendMessageW(control, WM_GETDLGCODE, 0, 0) & DLGC_WANTCHARS) return true;
  WCHAR name[16] = {};
  GetClassNameW(control, name, 16);
  return !lstrcmpiW(name, u"static") && (GetWindowLongW(control, GWL_STYLE) & SS_NOPREFIX);
}

// The first call creates the controls, and later ones reuse them. The records are initialised
// twice: with 1 before the saved state is put back, and with 0 after it, so that what the second
// walk sets is not overwritten by the saved text, visibility or enabled state.
void ShowGroup(HWND page, UISheetState* state, ControlGroupEntry* entry) {
  if (!entry->created) {
    LONG_PTR count = 0;
    EmbeddedControl* controls =
        CreateSubTemplateControls(page, MAKEINTRESOURCEW(entry->templateId & 0xFFFF),
                                  state->languageModule, state, entry->readOnly != FALSE, &count);
    // `shown` is still FALSE here, so the next ApplyGroups tries to create the group again.
    if (!controls) return;
    entry->controls = controls;
    entry->controlCount = count;
    entry->created = TRUE;
    // In a read-only sheet the group's controls stay disabled, whatever their conditions say.
    if (entry->readOnly)
      ForEachGroupRecord(entry, [&](const UIControlRecord* record) {
        AddLockedControl(state, record->iCtrlId);
      });
  }
  if (entry->definition->eventId > 0) SendGroupEvent(page, state, entry, UIEV_INIT);
  ForEachGroupRecord(entry,
                     [&](const UIControlRecord* record) { ControlInit(page, record, state, 1); });
  for (LONG_PTR i = 0; i < entry->controlCount; ++i) {
    EmbeddedControl& control = entry->controls[i];
    if (!control.window) continue;
    if (control.savedText) {
      // The text goes back before the enabled state, and the pointer is cleared once freed,
      // because HideGroup takes a non-null savedText to mean that the text is already put away.
      SetTextEnabled(control.window, control.savedText);
      CoreFree(control.savedText);
      control.savedText = nullptr;
    }
    if (control.wasVisible) ShowWindow(control.window, SW_SHOWNA);
    EnableWindow(control.window, control.enabled);
  }
  ForEachGroupRecord(entry,
                     [&](const UIControlRecord* record) { ControlInit(page, record, state, 0); });
  // Set last: ExtendPageRecords adds shown groups only, so a walk started from inside the calls
  // above does not yet include this group's records.
  entry->shown = TRUE;
}

// Keeps the windows and stores in each entry what ShowGroup needs to restore them. The records get
// no ControlDestroy here; for a group still hidden when the page goes, DestroyPageGroups sends it.
void HideGroup(ControlGroupEntry* entry) {
  entry->shown = FALSE;
  if (!entry->created) return;
  for (LONG_PTR i = 0; i < entry->controlCount; ++i) {
    EmbeddedControl& control = entry->controls[i];
    if (!control.window) continue;
    // The style bit is read instead of IsWindowVisible, which also gives false when a parent is
    // hidden and would then lose the control's own state.
    control.wasVisible = (GetWindowLongW(control.window, GWL_STYLE) & WS_VISIBLE) != 0;
    control.enabled = IsWindowEnabled(control.window);
    ShowWindow(control.window, SW_HIDE);
    // Text already saved is not replaced, as the control's present text may be the empty one set
    // here. A caption of 5 characters takes 6 WCHARs with its terminator. If the allocation fails,
    // the control simply keeps its text.
    if (!KeepsTextWhenHidden(control.window) && !control.savedText) {
      int length = GetWindowTextLengthW(control.window);
      auto* text =
          static_cast<LPWSTR>(CoreAlloc((static_cast<size_t>(length) + 1) * sizeof(WCHAR)));
      if (text) {
        GetWindowTextW(control.window, text, length + 1);
        control.savedText = text;
        SetTextEnabled(control.window, u"");
      }
    }
    EnableWindow(control.window, FALSE);
  }
}

bool IsSpecialControl(HWND control) {
  WCHAR name[32] = {};
  GetClassNameW(control, name, 32);
  if (!lstrcmpiW(name, u"msctls_trackbar32")) return true;
  // The low four bits of a static's style hold its kind: SS_ICON (3) counts as special, plain
  // left-aligned text, SS_LEFT (0), does not.
  return !lstrcmpiW(name, u"static") && (GetWindowLongW(control, GWL_STYLE) & 0xF) != 0;
}

void FreeLists(ExtendedRecordList* list) {
  while (list) {
    ExtendedRecordList* next = list->next;
    CoreFree(list);
    list = next;
  }
}

// The group's records after `count` records, from the entry's cache when it was made from the
// same list; a new list otherwise (the old ones stay until the page goes). Null when out of
// memory.
ExtendedRecordList* Extend(ControlGroupEntry* entry, const UIControlRecord* records,
                           LONG_PTR count) {
  // The cache compares the address and count of the input, not its contents, so a record list must
  // not change in place while the page is open. Because a hit returns the same address, the next
  // group in the chain sees the same input and hits its own cache too.
  if (entry->cached && entry->cachedInput == records && entry->cachedInputCount == count)
    return entry->cached;
  LONG_PTR added = entry->definition->controlCount;
  // The struct already declares one record, so the size is taken from the offset of `records`.
  // With 10 records before and 4 in the group, the block has room for the header and 14 records.
  size_t bytes = offsetof(ExtendedRecordList, records) +
                 static_cast<size_t>(count + added) * sizeof(UIControlRecord);
  auto* list = static_cast<ExtendedRecordList*>(CoreAlloc(bytes));
  if (!list) return nullptr;
  list->count = count + added;
  if (count > 0)
    memcpy(list->records, records, static_cast<size_t>(count) * sizeof(UIControlRecord));
  memcpy(list->records + count, entry->definition->controls,
         static_cast<size_t>(added) * sizeof(UIControlRecord));
  list->next = entry->lists;
  entry->lists = list;
  entry->cached = list;
  entry->cachedInput = records;
  entry->cachedInputCount = count;
  return list;
}

}  // namespace

void CreatePageGroups(HWND page, UISheetState* state) {
  // A page that already has the property keeps its array, so a second call cannot replace a block
  // whose controls and lists are in use.
  if (!page || !state || !state->session || GetPropW(page, kPageGroupsProperty)) return;
  const DialogList* list = HostGetSheetDialogList(state);
  if (!list || !list->groups || !list->groupCount) return;
  // GHND gives a movable, zero-filled block: every flag starts FALSE, and the extra entry has
  // template id 0, which is the end mark.
  HGLOBAL memory = GlobalAlloc(GHND, (list->groupCount + 1) * sizeof(ControlGroupEntry));
  if (!memory) return;
  auto* entries = static_cast<ControlGroupEntry*>(GlobalLock(memory));
  if (!entries) {
    GlobalFree(memory);
    return;
  }
  size_t used = 0;
  for (ULONG_PTR i = 0; i < list->groupCount; ++i) {
    const EmbeddedGroupDef& definition = list->groups[i];
    // Template id 0 ends the array: the groups after it are not there.
    if (!definition.templateId) break;
    ControlGroupEntry& entry = entries[used++];
    entry.templateId = definition.templateId;
    // This is the address of the host's own definition, not of a copy, so the host's list must
    // stay in place until DestroyPageGroups has run.
    entry.definition = &definition;
    entry.readOnly = (state->flags & kSheetReadOnly) != 0;
  }
  GlobalUnlock(memory);
  // Once the property is set it owns the block. With no usable entry, or when the property cannot
  // be set, the block is freed here and the page has no groups.
  if (!used || !SetPropW(page, kPageGroupsProperty, memory)) GlobalFree(memory);
}

// Only sets the mark. Nothing changes on screen until ApplyGroups runs, and the same holds for
// SetGroupWanted.
LONG_PTR SetGroupActive(HWND page, UISheetState*, LONG_PTR index, BOOL flag) {
  LockedGroups groups(page);
  ControlGroupEntry* entry = groups.at(index);
  if (!entry) return 0;
  entry->active = flag != FALSE;
  return 1;
}

LONG_PTR SetGroupWanted(HWND page, UISheetState*, LONG_PTR index, BOOL flag) {
  LockedGroups groups(page);
  ControlGroupEntry* entry = groups.at(index);
  if (!entry) return 0;
  entry->wanted = flag != FALSE;
  return 1;
}

void ApplyGroups(HWND page, UISheetState* state) {
  LockedGroups groups(page);
  ForEachGroup(groups.get(), [&](ControlGroupEntry* entry) {
    // An inactive group is left as it is, whatever its `wanted` mark says. An active one is
    // touched only when `wanted` and `shown` disagree, so repeated calls do not show or hide it
    // again.
    if (!entry->active) return;
    if (entry->wanted && !entry->shown)
      ShowGroup(page, state, entry);
    else if (!entry->wanted && entry->shown)
      HideGroup(entry);
  });
}

void SelectGroups(HWND page, UISheetState* state, const LONG_PTR* named, const bool* selected,
                  size_t count) {
  // Two passes are needed. With named {0, 1, 0} and selected {true, false, false}, the first
  // clears 0 and 1 and the second sets 0; in a single pass the third choice would clear group 0
  // again.
  for (size_t i = 0; i < count; ++i)
    if (named[i] >= 0) SetGroupWanted(page, state, named[i], FALSE);
  for (size_t i = 0; i < count; ++i)
    if (named[i] >= 0 && selected[i]) SetGroupWanted(page, state, named[i], TRUE);
  ApplyGroups(page, state);
}

void ReshowGroupControls(HWND page, UISheetState*, bool onlySpecial) {
  LockedGroups groups(page);
  // Read before the loop, because hiding the focused control takes the focus away from it.
  HWND focus = GetFocus();
  HWND refocus = nullptr;
  ForEachGroup(groups.get(), [&](ControlGroupEntry* entry) {
    if (!entry->created || !entry->active || !entry->shown) return;
    for (LONG_PTR i = 0; i < entry->controlCount; ++i) {
      HWND control = entry->controls[i].window;
      if (!control || !IsWindowVisible(control)) continue;
      if (onlySpecial && !IsSpecialControl(control)) continue;
      ShowWindow(control, SW_HIDE);
      ShowWindow(control, SW_SHOWNA);
      if (control == focus) refocus = control;
    }
  });
  if (refocus) SetFocus(refocus);
}

LONG_PTR ExtendPageRecords(HWND page, UISheetState* state, LONG_PTR count,
                           const UIControlRecord** records) {
  if (!state || !state->session) return count;
  LockedGroups groups(page);
  // Each group extends the list the group before it produced. A page with 10 records and shown
  // groups of 4 and 3 goes from 10 to 14 to 17. If a list cannot be made, that group is left out,
  // and the count still matches *records.
  ForEachGroup(groups.get(), [&](ControlGroupEntry* entry) {
    if (!entry->shown || !entry->active || !entry->definition->controls ||
        entry->definition->controlCount <= 0)
      return;
    if (ExtendedRecordList* list = Extend(entry, *records, count)) {
      *records = list->records;
      count = list->count;
    }
  });
  return count;
}

void DestroyPageGroups(HWND page, UISheetState* state) {
  HGLOBAL memory = page ? static_cast<HGLOBAL>(GetPropW(page, kPageGroupsProperty)) : nullptr;
  if (!memory) return;
  {
    // The inner scope ends the lock before the block is freed. Call this after the page's own
    // ControlDestroy walk: that walk reaches the shown groups through the property and their
    // lists, and both are gone afterwards.
    LockedGroups groups(page);
    ForEachGroup(groups.get(), [&](ControlGroupEntry* entry) {
      if (entry->active && !entry->shown && entry->created)
        ForEachGroupRecord(entry, [&](const UIControlRecord* record) {
          ControlDestroy(page, record, state);
        });
    });
    // The events go out in a pass of their own, before any group's lists, texts or control array
    // are freed. Unlike UIEV_INIT in ShowGroup, they are sent whatever the definition's event id
    // is.
    ForEachGroup(groups.get(), [&](ControlGroupEntry* entry) {
      SendGroupEvent(page, state, entry, UIEV_DESTROY);
    });
    ForEachGroup(groups.get(), [&](ControlGroupEntry* entry) {
      FreeLists(entry->lists);
      for (LONG_PTR i = 0; i < entry->controlCount; ++i) CoreFree(entry->controls[i].savedText);
      CoreFree(entry->controls);
      *entry = ControlGroupEntry{entry->templateId};
    });
  }
  // The property goes first, so that no lookup can find the handle of a freed block.
  RemovePropW(page, kPageGroupsProperty);
  GlobalFree(memory);
}
