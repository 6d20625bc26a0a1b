// One-line forwarders into the host's driver callback table: each takes the table and the session
// from the sheet state and calls one slot; those that need the driver instance first ask the host
// for it (slot 65). Controls' conditions go through EvaluateCondition
// (controls/control-record-internal.h), which holds 0 and -1 without calling slot 1.
#ifndef VELMAR_UIENGINE_SHEET_HOST_FORWARDERS_INTERNAL_H
#define VELMAR_UIENGINE_SHEET_HOST_FORWARDERS_INTERNAL_H

#include <windows.h>

#include "shared/driver-callback-table.h"
#include "shared/ui-page.h"
#include "uiengine/sheet/sheet-state-internal.h"

// A state that holds only the host table and the session, for the host calls made before a sheet
// has its state (building the pages, decorating the frame).
inline UISheetState HostSessionView(const DriverCallbackTable* table, SheetSession* session) {
  // The members not set below are value-initialized, so the view serves the forwarders here but
  // not code that needs a full sheet state. It borrows both pointers and must not outlive them.
  // The forwarders take a non-const pointer, so the caller needs a named view to take the address
  // of.
  UISheetState view{};
  view.session = session;
  view.hostTable = table;
  return view;
}

inline DriverInstance* HostInstance(UISheetState* state) {
  // Asked anew on each call and not stored in the state, so a forwarder that needs the instance
  // makes two calls into the host. The state and its table must be set, as neither is checked, and
  // the instance is passed on as it comes, without a test for null.
  return state->hostTable->getSheetInstance(state->session);
}
inline LONG HostEvaluateSettingExpression(UISheetState* state, const ModelRuleStream* rule,
                                          CompleteDevmode* values, CompleteDevmode* reference) {
  // This slot lies in the nested hostServices table, not in the callback table itself. The last
  // argument is fixed at 0 for each caller, and `values` comes before `reference`; both have the
  // same type, so the compiler does not catch a swap.
  return state->hostTable->hostServices.evaluateSettingExpression(HostInstance(state), rule, values,
                                                                  reference, 0);
}
inline LONG HostQueryProviderSetting(UISheetState* state, CompleteDevmode* values, LONG code,
                                     LONG* answer) {
  // The return value and *answer are separate results. The forwarder neither presets nor checks
  // *answer, so a caller that reads it whatever the return value should set it first.
  return state->hostTable->queryProviderSetting(HostInstance(state), values, code, answer);
}
inline LONG HostQueryProviderOption(UISheetState* state, CompleteDevmode* values, LONG code,
                                    LONG fallback) {
  // The fallback is handed to the host and not applied here; whatever the host returns goes back
  // unchanged.
  return state->hostTable->queryProviderOption(HostInstance(state), values, code, fallback);
}
inline void HostReloadPrinterSettings(UISheetState* state, CompleteDevmode* buffer,
                                      const LONG* valueOffsets) {
  // Does not ask HostCanReloadPrinterSettings first; that check is left to the caller. There is no
  // result, and `buffer` is open to writing while the offsets are read-only.
  state->hostTable->hostReloadPrinterSettings(HostInstance(state), buffer, valueOffsets);
}
inline LONG HostCanReloadPrinterSettings(UISheetState* state) {
  return state->hostTable->canReloadPrinterSettings(HostInstance(state));
}
inline LONG HostGetModuleListCount(UISheetState* state) {
  // The count is fetched from the host at each call, so a loop that uses it as its bound and calls
  // it in the condition asks twice per round.
  return state->hostTable->getModuleListCount(HostInstance(state));
}
inline LONG HostGetModuleListRow(UISheetState* state, LONG index) {
  // Takes an index, while the three forwarders below take a row. Both are plain LONGs, so handing
  // an index to those instead of the row returned here compiles without a warning.
  return state->hostTable->getModuleListRow(HostInstance(state), index);
}
inline LONG HostGetModuleStringId(UISheetState* state, LONG row) {
  return state->hostTable->getModuleStringId(HostInstance(state), row);
}
inline LPCWSTR HostGetModuleFileName(UISheetState* state, LONG row) {
  // The string is the host's pointer, not a copy made here, and callers may only read it.
  return state->hostTable->getModuleFileName(HostInstance(state), row);
}
inline LONG HostIsKernelModeModule(UISheetState* state, LONG row) {
  return state->hostTable->isKernelModeModule(HostInstance(state), row);
}
inline LONG HostIsPortrait(UISheetState* state, CompleteDevmode* values) {
  // The answer is about the settings passed in, not about settings held by the state, so the same
  // sheet can ask about its current, its default or a trial set. The same holds for the other
  // forwarders that take `values`.
  return state->hostTable->isPortrait(HostInstance(state), values);
}
inline LONG HostGetMirror(UISheetState* state, CompleteDevmode* values) {
  return state->hostTable->getMirror(HostInstance(state), values);
}
inline LONG HostGetNegative(UISheetState* state, CompleteDevmode* values) {
  return state->hostTable->getNegative(HostInstance(state), values);
}
inline LONG HostGetEdgeToEdge(UISheetState* state, CompleteDevmode* values) {
  return state->hostTable->getEdgeToEdge(HostInstance(state), values);
}
inline LONG HostGetPaperKind(UISheetState* state, CompleteDevmode* values) {
  return state->hostTable->getPaperKind(HostInstance(state), values);
}
inline LONG HostGetPaperUnits(UISheetState* state, CompleteDevmode* values) {
  // A separate slot from HostGetPaperKind and HostGetPaperDimensionUnit; the three answers are not
  // combined or compared here.
  return state->hostTable->getPaperUnits(HostInstance(state), values);
}
inline LONG HostGetMultiSeparatorLines(UISheetState* state, CompleteDevmode* values) {
  return state->hostTable->getMultiSeparatorLines(HostInstance(state), values);
}
inline LONG HostGetMinCustomPaperWidth(UISheetState* state, CompleteDevmode* values) {
  // The smallest and largest sizes are four independent calls. Nothing here checks that a minimum
  // lies below its maximum or clamps a size to them, so a caller that needs a consistent range
  // must pass the same `values` to all four.
  return state->hostTable->getMinCustomPaperWidth(HostInstance(state), values);
}
inline LONG HostGetMinCustomPaperHeight(UISheetState* state, CompleteDevmode* values) {
  return state->hostTable->getMinCustomPaperHeight(HostInstance(state), values);
}
inline LONG HostGetMaxCustomPaperWidth(UISheetState* state, CompleteDevmode* values) {
  return state->hostTable->getMaxCustomPaperWidth(HostInstance(state), values);
}
inline LONG HostGetMaxCustomPaperHeight(UISheetState* state, CompleteDevmode* values) {
  return state->hostTable->getMaxCustomPaperHeight(HostInstance(state), values);
}
inline LONG HostGetScale(UISheetState* state, CompleteDevmode* values) {
  return state->hostTable->getScale(HostInstance(state), values);
}
inline LONG HostGetRotation(UISheetState* state, CompleteDevmode* values) {
  return state->hostTable->getRotation(HostInstance(state), values);
}
inline LONG HostGetPaperDimensionUnit(UISheetState* state, CompleteDevmode* values) {
  return state->hostTable->getPaperDimensionUnit(HostInstance(state), values);
}
inline LONG HostGetMultiImage(UISheetState* state, CompleteDevmode* values) {
  return state->hostTable->getMultiImage(HostInstance(state), values);
}
inline LONG HostGetTopMargin(UISheetState* state, CompleteDevmode* values) {
  // The margins come one side at a time and are returned as the host gives them, with no unit
  // conversion.
  return state->hostTable->getTopMargin(HostInstance(state), values);
}
inline LONG HostGetLeftMargin(UISheetState* state, CompleteDevmode* values) {
  return state->hostTable->getLeftMargin(HostInstance(state), values);
}
inline LONG HostGetBottomMargin(UISheetState* state, CompleteDevmode* values) {
  return state->hostTable->getBottomMargin(HostInstance(state), values);
}
inline LONG HostGetRightMargin(UISheetState* state, CompleteDevmode* values) {
  return state->hostTable->getRightMargin(HostInstance(state), values);
}
inline LONG HostGetPaperWidth(UISheetState* state, CompleteDevmode* values) {
  // Returned unchanged: width and height are not swapped here for a turned page.
  return state->hostTable->getPaperWidth(HostInstance(state), values);
}
inline LONG HostGetPaperHeight(UISheetState* state, CompleteDevmode* values) {
  return state->hostTable->getPaperHeight(HostInstance(state), values);
}
inline LONG HostGetPaperMeasureSystem(UISheetState* state, CompleteDevmode* values) {
  return state->hostTable->getPaperMeasureSystem(HostInstance(state), values);
}
inline LONG HostGetPaperSizeCount(UISheetState* state, CompleteDevmode* values) {
  // Each count has its matching availability check below, which takes an index that is not
  // compared with the count here.
  return state->hostTable->getPaperSizeCount(HostInstance(state), values);
}
inline LONG HostGetOrientationCount(UISheetState* state, CompleteDevmode* values) {
  // The slot's own name begins with "host", unlike those of its neighbours, so a search for
  // getOrientationCount written in the neighbours' style misses it.
  return state->hostTable->hostGetOrientationCount(HostInstance(state), values);
}
inline LONG HostIsPaperSizeAvailable(UISheetState* state, CompleteDevmode* values, LONG index) {
  return state->hostTable->isPaperSizeAvailable(HostInstance(state), values, index);
}
inline LONG HostIsOrientationAvailable(UISheetState* state, CompleteDevmode* values, LONG index) {
  return state->hostTable->isOrientationAvailable(HostInstance(state), values, index);
}
inline LONG HostQueryProviderListA(UISheetState* state, LONG number) {
  // This and the next forwarder differ only in the slot they call, so a mix-up of the two
  // compiles.
  return state->hostTable->queryProviderListA(HostInstance(state), number);
}
inline LONG HostQueryProviderListB(UISheetState* state, LONG number) {
  return state->hostTable->queryProviderListB(HostInstance(state), number);
}
inline LONG HostGetPaperSizeItemOffset(UISheetState* state) {
  // This offset and the next depend on the instance alone; no settings are passed.
  return state->hostTable->getPaperSizeItemOffset(HostInstance(state));
}
inline LONG HostGetOrientationItemOffset(UISheetState* state) {
  return state->hostTable->getOrientationItemOffset(HostInstance(state));
}
inline LONG HostReadPrinterDriverDataInt(UISheetState* state, LPCWSTR printerName,
                                         LPCWSTR valueName, LONG fallback) {
  // Needs neither the instance nor the session: the state supplies only the table, and the printer
  // is chosen by name.
  return state->hostTable->readPrinterDriverDataInt(printerName, valueName, fallback);
}
inline LONG HostWritePrinterDriverDataInt(UISheetState* state, LPCWSTR printerName,
                                          LPCWSTR valueName, LONG number) {
  // Takes the same argument types as the read above, with the number to store where the read has
  // its fallback. Calling the wrong one of the two compiles and turns a default into a written
  // value.
  return state->hostTable->writePrinterDriverDataInt(printerName, valueName, number);
}
// `context` is 0 but for the multi-select fill, which hands over its entry callback.
inline LONG_PTR HostCallSessionCallback(UISheetState* state, UIHostEvent* event,
                                        LONG_PTR context = 0) {
  // The slot wants the context before the event. The forwarder takes it last so that it can have a
  // default, hence the changed order.
  return state->hostTable->callSessionCallback(state->session, context, event);
}
inline LONG_PTR HostCallComPropSheet(UISheetState* state, HANDLE handle, LONG function,
                                     LPARAM lParam1, LPARAM lParam2) {
  // The handle is the caller's argument and is not fetched here through HostGetSheetComPropHandle.
  return state->hostTable->callComPropSheet(state->session, handle, function, lParam1, lParam2);
}
inline LONG HostEndSheetSessionCall(UISheetState* state, LONG_PTR settings, LONG final) {
  // The settings travel as a pointer-sized integer, so the compiler does not check what kind of
  // pointer, if any, is passed.
  return state->hostTable->endSheetSessionCall(state->session, settings, final);
}
inline const PageList* HostGetSheetPageList(UISheetState* state) {
  // The cast checks nothing at run time: the host and the UI core must agree on the layout of
  // PageList. A null pointer stays null.
  return static_cast<const PageList*>(state->hostTable->getSheetPageList(state->session));
}
inline const DialogList* HostGetSheetDialogList(UISheetState* state) {
  return static_cast<const DialogList*>(state->hostTable->getSheetDialogList(state->session));
}
inline const void* HostGetSheetChangeMessages(UISheetState* state) {
  // Left untyped, unlike the two lists above, so the caller has to know the type behind the
  // pointer. The page-leave and apply messages below come back the same way.
  return state->hostTable->getSheetChangeMessages(state->session);
}
inline const void* HostGetSheetPageLeaveMessages(UISheetState* state) {
  return state->hostTable->getSheetPageLeaveMessages(state->session);
}
inline const void* HostGetSheetApplyMessages(UISheetState* state) {
  return state->hostTable->getSheetApplyMessages(state->session);
}
inline const HtmlViewHostValues* HostGetSheetHtmlViewValue(UISheetState* state) {
  return state->hostTable->getSheetHtmlViewValue(state->session);
}
inline HMODULE HostGetSheetResourceModule(UISheetState* state) {
  // The resource module and the driver module have separate slots and the same type; take care
  // which one a string or template is loaded from. No reference is added here to either.
  return state->hostTable->getSheetResourceModule(state->session);
}
inline HMODULE HostGetSheetDriverModule(UISheetState* state) {
  return state->hostTable->getSheetDriverModule(state->session);
}
inline LPCWSTR HostGetSheetDeviceName(UISheetState* state) {
  // The device name and the titles below are passed on as the host's pointers, without a copy or a
  // test for null.
  return state->hostTable->getSheetDeviceName(state->session);
}
inline LPCWSTR HostGetSheetTitle(UISheetState* state) {
  return state->hostTable->getSheetTitle(state->session);
}
inline LPCWSTR HostGetSheetAboutTitle(UISheetState* state) {
  return state->hostTable->getSheetAboutTitle(state->session);
}
inline LONG_PTR HostGetSheetContextValue(UISheetState* state) {
  return state->hostTable->getSheetContextValue(state->session);
}
inline HANDLE HostGetSheetComPropHandle(UISheetState* state) {
  return state->hostTable->getSheetComPropHandle(state->session);
}
inline UIPageEntry* HostGetSheetPageEntries(UISheetState* state) {
  // The entries come without their number, which HostGetSheetPageEntryCount gives. The pointer is
  // not const, so a caller can change the entries in place.
  return state->hostTable->getSheetPageEntries(state->session);
}
inline LONG HostGetSheetPageEntryCount(UISheetState* state) {
  return state->hostTable->getSheetPageEntryCount(state->session);
}
inline LONG HostGetSheetDevmodeSize(UISheetState* state) {
  // The sizes and offsets are asked separately, and those with AtStart have slots of their own.
  // Arithmetic on a settings block should take its size and its offset from the same pair.
  return state->hostTable->getSheetDevmodeSize(state->session);
}
inline LONG HostGetSheetRuntimeOffset(UISheetState* state) {
  return state->hostTable->getSheetRuntimeOffset(state->session);
}
inline LONG HostGetSheetSettingsSize(UISheetState* state) {
  return state->hostTable->getSheetSettingsSize(state->session);
}
inline LONG HostGetSheetDevmodeSizeAtStart(UISheetState* state) {
  return state->hostTable->getSheetDevmodeSizeAtStart(state->session);
}
inline LONG HostGetSheetRuntimeOffsetAtStart(UISheetState* state) {
  return state->hostTable->getSheetRuntimeOffsetAtStart(state->session);
}
inline CompleteDevmode* HostGetSheetSettings(UISheetState* state) {
  // The pointer is not const, so writes go straight into the block the host handed out. The
  // default settings below have the same type, and the compiler will not notice if one is taken
  // for the other.
  return state->hostTable->getSheetSettings(state->session);
}
inline CompleteDevmode* HostGetSheetDefaultSettings(UISheetState* state) {
  return state->hostTable->getSheetDefaultSettings(state->session);
}
inline LONG HostHasComPropSheet(UISheetState* state) {
  return state->hostTable->hasComPropSheet(state->session);
}
inline LONG HostHasSheetEndFunction(UISheetState* state) {
  return state->hostTable->hasSheetEndFunction(state->session);
}
inline LONG HostIsDocumentSheet(UISheetState* state) {
  // The flags from here on are LONGs passed through as they come, so test them against zero rather
  // than for equality with 1.
  return state->hostTable->isDocumentSheet(state->session);
}
inline LONG HostIsDeviceSheet(UISheetState* state) {
  return state->hostTable->isDeviceSheet(state->session);
}
inline LONG HostIsSheetBusy(UISheetState* state) {
  return state->hostTable->isSheetBusy(state->session);
}
inline LONG HostIsSheetNoPermission(UISheetState* state) {
  return state->hostTable->isSheetNoPermission(state->session);
}
inline LONG HostIsSheetAlternatePageSet(UISheetState* state) {
  return state->hostTable->isSheetAlternatePageSet(state->session);
}
inline LONG HostIsNotDeviceSheet(UISheetState* state) {
  // Asks a slot of its own instead of negating HostIsDeviceSheet, so do not replace one with the
  // negation of the other on the strength of the names.
  return state->hostTable->isNotDeviceSheet(state->session);
}
inline LONG HostGetSheetOptionFlag(UISheetState* state) {
  return state->hostTable->getSheetOptionFlag(state->session);
}
inline LONG HostIsSheetRightToLeft(UISheetState* state) {
  return state->hostTable->isSheetRightToLeft(state->session);
}
inline LONG HostGetSheetCreatedPageCount(UISheetState* state) {
  // A different number from HostGetSheetPageEntryCount: each has its own slot to read and its own
  // slot to set.
  return state->hostTable->getSheetCreatedPageCount(state->session);
}
inline void HostSetSheetResult(UISheetState* state, LONG_PTR value) {
  // This setter and the ones below return nothing, so a caller cannot tell from the call whether
  // the host took the value.
  state->hostTable->setSheetResult(state->session, value);
}
inline void HostSetSheetUserValue(UISheetState* state, LONG_PTR value) {
  state->hostTable->setSheetUserValue(state->session, value);
}
inline void HostAdjustSheetBusyCount(UISheetState* state, LONG_PTR value) {
  state->hostTable->adjustSheetBusyCount(state->session, value);
}
inline void HostSetSheetPageEntryCount(UISheetState* state, LONG_PTR value) {
  // The setters take a LONG_PTR while the getter returns a LONG, so on 64-bit Windows only a count
  // that fits in 32 bits can be read back whole.
  state->hostTable->setSheetPageEntryCount(state->session, value);
}
inline void HostSetSheetCreatedPageCount(UISheetState* state, LONG_PTR value) {
  state->hostTable->setSheetCreatedPageCount(state->session, value);
}
inline void HostSetSheetPageEntries(UISheetState* state, UIPageEntry* entries) {
  // Only the pointer goes to the host here. The count is set by HostSetSheetPageEntryCount in a
  // separate call, so a caller that replaces the array must keep the two in step.
  state->hostTable->setSheetPageEntries(state->session, entries);
}

#endif
