// The driver callback table's session slots: the calls through a property-sheet session and the
// reads and writes of its fields.
#include <windows.h>

#include "printerui/callback-table-private.h"
#include "printerui/sheet-session-private.h"

namespace {

// The positions of the model-field copies (kSessionModelFields: 17, 18, 19, 20, 22).
constexpr int kCopyPageList = 0;
// The positions are dense although the field numbers are not: field 21 has no copy, so field 22
// sits at position 4, not 5.
constexpr int kCopyChangeMessages = 1;
constexpr int kCopyPageLeaveMessages = 2;
constexpr int kCopyApplyMessages = 3;
constexpr int kCopyDialogList = 4;
// Field 79 is not among the session's copies, so it is looked up through the instance at each
// call.
constexpr int kModelValue79 = 79;

// The language module's right-to-left code pages (Hebrew, Arabic).
constexpr ULONG_PTR kHebrewCodePage = 1255;
constexpr ULONG_PTR kArabicCodePage = 1256;

}  // namespace

// Returns 0 both when there is no session or callback and when the callback itself answers 0.
LONG_PTR CallSessionCallback(SheetSession* session, LONG_PTR context, UIHostEvent* event) {
  if (!session || !session->sessionCallback) return 0;
  return session->sessionCallback(session, context, event);
}

LONG_PTR CallComPropSheet(SheetSession* session, HANDLE handle, LONG function, LPARAM lParam1,
                          LPARAM lParam2) {
  // The handle passed on is the caller's argument; the session's own comPropHandle is not filled
  // in here. GetSheetComPropHandle hands that one out.
  if (!session || !session->comPropSheet) return 0;
  return session->comPropSheet(handle, static_cast<UINT>(function), lParam1, lParam2);
}

// Only the low 16 bits of the end function's result count, and they are sign-extended: 0xFFFF
// comes back as -1, 0x10001 as 1.
LONG EndSheetSessionCall(SheetSession* session, LONG_PTR a, LONG final) {
  if (!session || !session->endFunction) return 0;
  return static_cast<SHORT>(session->endFunction(session, a, final));
}

// Unlike the three calls above, the field accessors from here on do not test the session, so a
// caller must pass a valid one.
const void* GetSheetPageList(SheetSession* session) { return session->modelFields[kCopyPageList]; }
const void* GetSheetDialogList(SheetSession* session) {
  return session->modelFields[kCopyDialogList];
}
const void* GetSheetChangeMessages(SheetSession* session) {
  return session->modelFields[kCopyChangeMessages];
}
const void* GetSheetPageLeaveMessages(SheetSession* session) {
  return session->modelFields[kCopyPageLeaveMessages];
}
const void* GetSheetApplyMessages(SheetSession* session) {
  return session->modelFields[kCopyApplyMessages];
}

// The model's field 79 holds the address of the HTML view's host values (none for the models of
// this driver set).
const HtmlViewHostValues* GetSheetModelValue79(SheetSession* session) {
  DriverInstance* instance = session->instance;
  // The lookup yields the address of the field, not its value, so there are two steps: a null
  // address means the model lacks the field, and otherwise the number stored there is itself the
  // pointer to return. That pointer may also be null.
  auto value =
      static_cast<const LONG_PTR*>(instance->getModelField(instance->descriptor, kModelValue79));
  return value ? reinterpret_cast<const HtmlViewHostValues*>(*value) : nullptr;
}

DriverInstance* GetSheetInstance(SheetSession* session) { return session->instance; }
HMODULE GetSheetResourceModule(SheetSession* session) { return session->languageModule; }
HMODULE GetSheetDriverModule(SheetSession* session) { return session->ownModule; }
LPCWSTR GetSheetDeviceName(SheetSession* session) { return session->printerNameCopy; }
LPCWSTR GetSheetTitle(SheetSession* session) { return session->title; }
LPCWSTR GetSheetAboutTitle(SheetSession* session) { return session->aboutTitle; }
LONG_PTR GetSheetContextValue(SheetSession* session) { return session->contextValue; }
LONG_PTR GetSheetUserValue(SheetSession* session) { return session->userValue; }
HANDLE GetSheetComPropHandle(SheetSession* session) { return session->comPropHandle; }
UIPageEntry* GetSheetPageEntries(SheetSession* session) { return session->pageEntries; }
LONG GetSheetPageEntryCount(SheetSession* session) {
  return static_cast<LONG>(session->pageEntryCount);
}
LONG GetSheetDevmodeSize(SheetSession* session) { return static_cast<LONG>(session->devmodeSize); }
LONG GetSheetRuntimeOffset(SheetSession* session) {
  return static_cast<LONG>(session->runtimeOffset);
}
LONG GetSheetSettingsSize(SheetSession* session) {
  return static_cast<LONG>(session->completeSize);
}
LONG GetSheetDevmodeSizeAtStart(SheetSession* session) {
  return static_cast<LONG>(session->devmodeSizeAtStart);
}
LONG GetSheetRuntimeOffsetAtStart(SheetSession* session) {
  return static_cast<LONG>(session->runtimeOffsetAtStart);
}
CompleteDevmode* GetSheetSettings(SheetSession* session) { return session->workingSettings; }
CompleteDevmode* GetSheetDefaultSettings(SheetSession* session) { return session->defaultSettings; }

// Returns the session passed in, not the earlier result, which is overwritten.
SheetSession* SetSheetResult(SheetSession* session, LONG_PTR value) {
  session->sheetResult = value;
  return session;
}
void SetSheetUserValue(SheetSession* session, LONG_PTR value) { session->userValue = value; }
// Any nonzero flag counts up by one and zero counts down by one, so each raise needs one matching
// release. After two raises and one release the count is 1 and IsSheetBusy still answers 1.
void AdjustSheetBusyCount(SheetSession* session, LONG_PTR flag) {
  session->busyCount += flag ? 1 : -1;
}
// Only the pointer is replaced. The entry count is a separate field, so a caller that installs an
// array of another length must also call SetSheetPageEntryCount.
void SetSheetPageEntries(SheetSession* session, UIPageEntry* entries) {
  session->pageEntries = entries;
}
void SetSheetPageEntryCount(SheetSession* session, LONG_PTR count) {
  session->pageEntryCount = count;
}

// Lets a caller tell a missing function from one that answered 0, which CallComPropSheet reports
// alike.
LONG HasComPropSheet(SheetSession* session) { return session->comPropSheet != nullptr; }
LONG HasSheetEndFunction(SheetSession* session) { return session->endFunction != nullptr; }
LONG_PTR GetSheetResult(SheetSession* session) { return session->sheetResult; }
LONG IsDocumentSheet(SheetSession* session) { return static_cast<LONG>(session->documentSheet); }
LONG IsDeviceSheet(SheetSession* session) { return static_cast<LONG>(session->deviceSheet); }
// Tests for nonzero, not for a positive count, so an unmatched release (-1) also reads as busy.
LONG IsSheetBusy(SheetSession* session) { return session->busyCount != 0; }
LONG IsSheetNoPermission(SheetSession* session) { return static_cast<LONG>(session->noPermission); }
LONG IsSheetAlternatePageSet(SheetSession* session) {
  return static_cast<LONG>(session->alternatePageSet);
}
// Reads deviceSheetCopy, not the deviceSheet field behind IsDeviceSheet, so the two answers are
// opposites only while both fields agree.
LONG IsNotDeviceSheet(SheetSession* session) { return session->deviceSheetCopy == 0; }

LONG GetSheetOptionFlag(SheetSession* session) { return static_cast<LONG>(session->optionFlag); }
// The direction follows from the session's code page alone; any page other than these two gives 0.
LONG IsSheetRightToLeft(SheetSession* session) {
  return session->codePage == kHebrewCodePage || session->codePage == kArabicCodePage;
}
LONG GetSheetCreatedPageCount(SheetSession* session) {
  return static_cast<LONG>(session->createdPageCount);
}
void SetSheetCreatedPageCount(SheetSession* session, LONG_PTR count) {
  session->createdPageCount = count;
}
