// Every host forwarder calls its own slot of the host's table, with the session of the sheet.
#include <gtest/gtest.h>
#include <windows.h>

#include "shared/rule-stream.h"
#include "uiengine/sheet/host-forwarders-internal.h"
#include "uiengine/testing/sheet-fixture.h"

namespace {

// Runs the listed forwarders one by one on an open sheet and checks that the host's call log then
// holds exactly one call at the slot number paired with the forwarder. The table in the test joins
// that number to a name for failure messages and to a small adapter, which fits the forwarder's
// own parameter list to one common signature. A single loop serves the whole table: clear the log,
// make the call, count. What the forwarders return is dropped, so the check is about where a call
// lands. The sheet stays locked from the first row to the last.
const ModelRuleStream kRule[] = {1, kRuleEnd};
// Gives the reload row a real array to pass on. Like the rule above, it sits at namespace scope so
// that an adapter without captures can name it.
const LONG kOffsets[] = {0};
// HostQueryProviderSetting takes an address for its answer, and this is the variable behind it.
// Static storage makes it start at 0, and no check below reads it back.
LONG providerAnswer;
// Static storage means the event is zeroed before the test runs and still exists when the callback
// row passes its address. The test fills in no field, since only the arrival at slot 56 is
// counted.
UIHostEvent hostEvent;

using HostForwarderTest = SheetTest;

// To cover a further forwarder, add a row with its slot, its name and an adapter; the loop needs
// no change. A row whose number does not match its forwarder fails with a count of 0: if the row
// said 27 and the call landed on 28, the log would hold nothing at 27.
TEST_F(HostForwarderTest, EachForwarderCallsItsSlot) {
  // The array takes its length from the rows, so there is no count to keep in step when one is
  // added or removed.
  const struct {
    // Index into the host's table at which the call must be counted. The loop goes by this number
    // and not by the row's place, so rows need not be sorted: 45 is followed by 24, and 114 by 86.
    int slot;
    // Used for the failure trace alone. Nothing compares it with the forwarder in the adapter, so
    // a copied row needs its slot, name and call changed together.
    const char* name;
    // A plain function pointer, to which a lambda converts only if it captures nothing. That is
    // why the adapters get the sheet and its values as parameters, and why other data they point
    // at has static storage. Adapters whose forwarder has no use for the values simply leave that
    // parameter alone.
    void (*call)(UISheetState* state, CompleteDevmode* values);
  } cases[] = {
      {1, "HostEvaluateSettingExpression",
       [](UISheetState* s, CompleteDevmode* values) {
         // The same working values serve as both settings arguments, because the count at slot 1
         // does not depend on how they differ. The rule is properly ended by kRuleEnd.
         HostEvaluateSettingExpression(s, kRule, values, values);
       }},
      {9, "HostQueryProviderSetting",
       [](UISheetState* s, CompleteDevmode* values) {
         // This forwarder and the next share their first three arguments, and only this one has an
         // address for the answer. Slots 9 and 10 keep the two apart.
         HostQueryProviderSetting(s, values, 0, &providerAnswer);
       }},
      {10, "HostQueryProviderOption",
       [](UISheetState* s, CompleteDevmode* values) { HostQueryProviderOption(s, values, 0, 0); }},
      {11, "HostReloadPrinterSettings",
       [](UISheetState* s, CompleteDevmode* values) {
         // The array goes in without a length, so its size is not visible to the forwarder through
         // the parameters.
         HostReloadPrinterSettings(s, values, kOffsets);
       }},
      {12, "HostCanReloadPrinterSettings",
       [](UISheetState* s, CompleteDevmode* values) { HostCanReloadPrinterSettings(s); }},
      {13, "HostGetModuleListCount",
       [](UISheetState* s, CompleteDevmode* values) { HostGetModuleListCount(s); }},
      {14, "HostGetModuleListRow",
       [](UISheetState* s, CompleteDevmode* values) { HostGetModuleListRow(s, 0); }},
      {15, "HostGetModuleStringId",
       [](UISheetState* s, CompleteDevmode* values) { HostGetModuleStringId(s, 0); }},
      {16, "HostGetModuleFileName",
       [](UISheetState* s, CompleteDevmode* values) { HostGetModuleFileName(s, 0); }},
      {17, "HostIsKernelModeModule",
       [](UISheetState* s, CompleteDevmode* values) { HostIsKernelModeModule(s, 0); }},
      {18, "HostIsPortrait",
       [](UISheetState* s, CompleteDevmode* values) { HostIsPortrait(s, values); }},
      {19, "HostGetMirror",
       [](UISheetState* s, CompleteDevmode* values) { HostGetMirror(s, values); }},
      {20, "HostGetNegative",
       [](UISheetState* s, CompleteDevmode* values) { HostGetNegative(s, values); }},
      {21, "HostGetEdgeToEdge",
       [](UISheetState* s, CompleteDevmode* values) { HostGetEdgeToEdge(s, values); }},
      {22, "HostGetPaperKind",
       [](UISheetState* s, CompleteDevmode* values) { HostGetPaperKind(s, values); }},
      {23, "HostGetPaperUnits",
       [](UISheetState* s, CompleteDevmode* values) { HostGetPaperUnits(s, values); }},
      {26, "HostGetMultiSeparatorLines",
       [](UISheetState* s, CompleteDevmode* values) { HostGetMultiSeparatorLines(s, values); }},
      {27, "HostGetMinCustomPaperWidth",
       [](UISheetState* s, CompleteDevmode* values) { HostGetMinCustomPaperWidth(s, values); }},
      {28, "HostGetMinCustomPaperHeight",
       [](UISheetState* s, CompleteDevmode* values) { HostGetMinCustomPaperHeight(s, values); }},
      {29, "HostGetMaxCustomPaperWidth",
       [](UISheetState* s, CompleteDevmode* values) { HostGetMaxCustomPaperWidth(s, values); }},
      {30, "HostGetMaxCustomPaperHeight",
       [](UISheetState* s, CompleteDevmode* values) { HostGetMaxCustomPaperHeight(s, values); }},
      {31, "HostGetScale",
       [](UISheetState* s, CompleteDevmode* values) { HostGetScale(s, values); }},
      {32, "HostGetRotation",
       [](UISheetState* s, CompleteDevmode* values) { HostGetRotation(s, values); }},
      {33, "HostGetPaperDimensionUnit",
       [](UISheetState* s, CompleteDevmode* values) { HostGetPaperDimensionUnit(s, values); }},
      {34, "HostGetMultiImage",
       [](UISheetState* s, CompleteDevmode* values) { HostGetMultiImage(s, values); }},
      {37, "HostGetTopMargin",
       [](UISheetState* s, CompleteDevmode* values) { HostGetTopMargin(s, values); }},
      {38, "HostGetLeftMargin",
       [](UISheetState* s, CompleteDevmode* values) { HostGetLeftMargin(s, values); }},
      {39, "HostGetBottomMargin",
       [](UISheetState* s, CompleteDevmode* values) { HostGetBottomMargin(s, values); }},
      {40, "HostGetRightMargin",
       [](UISheetState* s, CompleteDevmode* values) { HostGetRightMargin(s, values); }},
      {41, "HostGetPaperWidth",
       [](UISheetState* s, CompleteDevmode* values) { HostGetPaperWidth(s, values); }},
      {42, "HostGetPaperHeight",
       [](UISheetState* s, CompleteDevmode* values) { HostGetPaperHeight(s, values); }},
      {43, "HostGetPaperMeasureSystem",
       [](UISheetState* s, CompleteDevmode* values) { HostGetPaperMeasureSystem(s, values); }},
      {44, "HostGetPaperSizeCount",
       [](UISheetState* s, CompleteDevmode* values) { HostGetPaperSizeCount(s, values); }},
      {45, "HostGetOrientationCount",
       [](UISheetState* s, CompleteDevmode* values) { HostGetOrientationCount(s, values); }},
      {24, "HostIsPaperSizeAvailable",
       [](UISheetState* s, CompleteDevmode* values) { HostIsPaperSizeAvailable(s, values, 0); }},
      {25, "HostIsOrientationAvailable",
       [](UISheetState* s, CompleteDevmode* values) { HostIsOrientationAvailable(s, values, 0); }},
      {35, "HostQueryProviderListA",
       [](UISheetState* s, CompleteDevmode* values) { HostQueryProviderListA(s, 0); }},
      {36, "HostQueryProviderListB",
       [](UISheetState* s, CompleteDevmode* values) { HostQueryProviderListB(s, 0); }},
      {46, "HostGetPaperSizeItemOffset",
       [](UISheetState* s, CompleteDevmode* values) { HostGetPaperSizeItemOffset(s); }},
      {47, "HostGetOrientationItemOffset",
       [](UISheetState* s, CompleteDevmode* values) { HostGetOrientationItemOffset(s); }},
      {48, "HostReadPrinterDriverDataInt",
       [](UISheetState* s, CompleteDevmode* values) {
         // Reading and writing an integer take the same four arguments in these two rows, so only
         // the slot tells them apart. If both forwarders went to 48, this row would pass and the
         // next would count 0 at 49.
         HostReadPrinterDriverDataInt(s, u"", u"", 0);
       }},
      {49, "HostWritePrinterDriverDataInt",
       [](UISheetState* s, CompleteDevmode* values) {
         // Mirrors the arguments of the read row above, with 49 as the slot that must be hit.
         HostWritePrinterDriverDataInt(s, u"", u"", 0);
       }},
      {56, "HostCallSessionCallback",
       [](UISheetState* s, CompleteDevmode* values) { HostCallSessionCallback(s, &hostEvent); }},
      {57, "HostCallComPropSheet",
       [](UISheetState* s, CompleteDevmode* values) { HostCallComPropSheet(s, nullptr, 0, 0, 0); }},
      {58, "HostEndSheetSessionCall",
       [](UISheetState* s, CompleteDevmode* values) { HostEndSheetSessionCall(s, 0, 0); }},
      {59, "HostGetSheetPageList",
       [](UISheetState* s, CompleteDevmode* values) { HostGetSheetPageList(s); }},
      {60, "HostGetSheetDialogList",
       [](UISheetState* s, CompleteDevmode* values) { HostGetSheetDialogList(s); }},
      {61, "HostGetSheetChangeMessages",
       [](UISheetState* s, CompleteDevmode* values) { HostGetSheetChangeMessages(s); }},
      {62, "HostGetSheetPageLeaveMessages",
       [](UISheetState* s, CompleteDevmode* values) { HostGetSheetPageLeaveMessages(s); }},
      {63, "HostGetSheetApplyMessages",
       [](UISheetState* s, CompleteDevmode* values) { HostGetSheetApplyMessages(s); }},
      {64, "HostGetSheetHtmlViewValue",
       [](UISheetState* s, CompleteDevmode* values) { HostGetSheetHtmlViewValue(s); }},
      {66, "HostGetSheetResourceModule",
       [](UISheetState* s, CompleteDevmode* values) { HostGetSheetResourceModule(s); }},
      {67, "HostGetSheetDriverModule",
       [](UISheetState* s, CompleteDevmode* values) { HostGetSheetDriverModule(s); }},
      {68, "HostGetSheetDeviceName",
       [](UISheetState* s, CompleteDevmode* values) { HostGetSheetDeviceName(s); }},
      {69, "HostGetSheetTitle",
       [](UISheetState* s, CompleteDevmode* values) { HostGetSheetTitle(s); }},
      {70, "HostGetSheetAboutTitle",
       [](UISheetState* s, CompleteDevmode* values) { HostGetSheetAboutTitle(s); }},
      {71, "HostGetSheetContextValue",
       [](UISheetState* s, CompleteDevmode* values) { HostGetSheetContextValue(s); }},
      {73, "HostGetSheetComPropHandle",
       [](UISheetState* s, CompleteDevmode* values) { HostGetSheetComPropHandle(s); }},
      {74, "HostGetSheetPageEntries",
       [](UISheetState* s, CompleteDevmode* values) { HostGetSheetPageEntries(s); }},
      {75, "HostGetSheetPageEntryCount",
       [](UISheetState* s, CompleteDevmode* values) { HostGetSheetPageEntryCount(s); }},
      {76, "HostGetSheetDevmodeSize",
       [](UISheetState* s, CompleteDevmode* values) { HostGetSheetDevmodeSize(s); }},
      {77, "HostGetSheetRuntimeOffset",
       [](UISheetState* s, CompleteDevmode* values) { HostGetSheetRuntimeOffset(s); }},
      {78, "HostGetSheetSettingsSize",
       [](UISheetState* s, CompleteDevmode* values) { HostGetSheetSettingsSize(s); }},
      {79, "HostGetSheetDevmodeSizeAtStart",
       [](UISheetState* s, CompleteDevmode* values) { HostGetSheetDevmodeSizeAtStart(s); }},
      {80, "HostGetSheetRuntimeOffsetAtStart",
       [](UISheetState* s, CompleteDevmode* values) { HostGetSheetRuntimeOffsetAtStart(s); }},
      {81, "HostGetSheetSettings",
       [](UISheetState* s, CompleteDevmode* values) { HostGetSheetSettings(s); }},
      {82, "HostGetSheetDefaultSettings",
       [](UISheetState* s, CompleteDevmode* values) { HostGetSheetDefaultSettings(s); }},
      {88, "HostHasComPropSheet",
       [](UISheetState* s, CompleteDevmode* values) { HostHasComPropSheet(s); }},
      {89, "HostHasSheetEndFunction",
       [](UISheetState* s, CompleteDevmode* values) { HostHasSheetEndFunction(s); }},
      {91, "HostIsDocumentSheet",
       [](UISheetState* s, CompleteDevmode* values) { HostIsDocumentSheet(s); }},
      {92, "HostIsDeviceSheet",
       [](UISheetState* s, CompleteDevmode* values) { HostIsDeviceSheet(s); }},
      {93, "HostIsSheetBusy", [](UISheetState* s, CompleteDevmode* values) { HostIsSheetBusy(s); }},
      {94, "HostIsSheetNoPermission",
       [](UISheetState* s, CompleteDevmode* values) { HostIsSheetNoPermission(s); }},
      {95, "HostIsSheetAlternatePageSet",
       [](UISheetState* s, CompleteDevmode* values) { HostIsSheetAlternatePageSet(s); }},
      {96, "HostIsNotDeviceSheet",
       [](UISheetState* s, CompleteDevmode* values) { HostIsNotDeviceSheet(s); }},
      {111, "HostGetSheetOptionFlag",
       [](UISheetState* s, CompleteDevmode* values) { HostGetSheetOptionFlag(s); }},
      {112, "HostIsSheetRightToLeft",
       [](UISheetState* s, CompleteDevmode* values) { HostIsSheetRightToLeft(s); }},
      {113, "HostGetSheetCreatedPageCount",
       [](UISheetState* s, CompleteDevmode* values) { HostGetSheetCreatedPageCount(s); }},
      {83, "HostSetSheetResult",
       [](UISheetState* s, CompleteDevmode* values) { HostSetSheetResult(s, 0); }},
      {84, "HostSetSheetUserValue",
       [](UISheetState* s, CompleteDevmode* values) { HostSetSheetUserValue(s, 0); }},
      {85, "HostAdjustSheetBusyCount",
       [](UISheetState* s, CompleteDevmode* values) { HostAdjustSheetBusyCount(s, 0); }},
      {87, "HostSetSheetPageEntryCount",
       [](UISheetState* s, CompleteDevmode* values) { HostSetSheetPageEntryCount(s, 0); }},
      {114, "HostSetSheetCreatedPageCount",
       [](UISheetState* s, CompleteDevmode* values) { HostSetSheetCreatedPageCount(s, 0); }},
      {86, "HostSetSheetPageEntries",
       [](UISheetState* s, CompleteDevmode* values) { HostSetSheetPageEntries(s, nullptr); }},
  };
  // The sheet must be open before Lock, which supplies the state that the adapters hand to the
  // forwarders.
  OpenSheet();
  // One lock covers the whole loop, so the same state pointer is valid for the rows from first to
  // last.
  UISheetState* state = Lock();
  for (const auto& c : cases) {
    // The trace lives until the end of this pass of the loop and adds the forwarder's name to a
    // failure, which would otherwise show just two counts.
    SCOPED_TRACE(c.name);
    // Drops what opening the sheet or earlier rows left in the log. Without this, a call made
    // before the row could be counted as the row's own.
    host_.calls.clear();
    // The working values are fetched anew for the row, after the log was cleared.
    c.call(state, WorkingValues(state));
    // Exactly one call is wanted: 0 means the forwarder went elsewhere or nowhere, 2 that it
    // called the slot twice. EXPECT rather than ASSERT lets the remaining rows run and keeps the
    // way to Unlock open.
    EXPECT_EQ(host_.CallCount(c.slot), 1);
  }
  // Reached even when rows failed, since nothing in the loop returns early on a failed check.
  Unlock();
}

}  // namespace
