// A document sheet of the sheet tests' language module, opened and closed while one call fails:
// in turn each window, window class, control state, GDI object and growth of the UI core heap
// that the UI core's attach, the sheet's opening and its closing make. Whatever fails, the sheet
// opens or answers that it could not, and once it is closed nothing it made is left behind: no
// window, class, handle of any kind, UI core heap block or entry of the UI core's handle cache.
// The sheets: the paper and finishing pages of check boxes, in a sheet of the UI core's own and
// added to the common printer UI's, and the pages of the UI core's own controls and window
// classes, which keep state beside their windows and draw with GDI objects.
#include <gtest/gtest.h>
#include <windows.h>
#include <prsht.h>

#include <map>
#include <string>
#include <vector>

#include <platform/handle-table.h>
#include <platform/testing.h>
#include <platform/user.h>

#include "uiengine/controls/control-type-internal.h"
#include "uiengine/core/core-heap-internal.h"
#include "uiengine/core/handle-cache-internal.h"
#include "uiengine/sheet/page-builder-internal.h"
#include "uiengine/core/process-state-internal.h"
#include "shared/ui-page.h"
#include "uiengine/testing/fixtures/ui-test-sheet-resources.h"
#include "uiengine/testing/sheet-run-fixture.h"

namespace {

using platform::HandleKind;
using platform::testing::FaultSite;
using platform::testing::FaultSweep;
using platform::testing::SweepFaultSite;

constexpr unsigned kHandleKinds = static_cast<unsigned>(HandleKind::Test) + 1;

// What the UI core and the platform hold at one moment.
struct Holdings {
  std::vector<size_t> handles = std::vector<size_t>(kHandleKinds);  // open handles by kind
  size_t classes = 0;
  int heapBlocks = 0;     // blocks in use in the UI core heap
  int cachedHandles = 0;  // entries of the UI core's handle cache
};

// True when `held` has anything more than `expected` (a run that failed may have made less).
bool HoldsMore(const Holdings& held, const Holdings& expected) {
  for (unsigned kind = 0; kind < kHandleKinds; ++kind)
    if (held.handles[kind] > expected.handles[kind]) return true;
  return held.classes > expected.classes || held.heapBlocks > expected.heapBlocks ||
         held.cachedHandles > expected.cachedHandles;
}

Holdings HeldNow() {
  Holdings held;
  for (unsigned kind = 0; kind < kHandleKinds; ++kind)
    held.handles[kind] = platform::OpenHandleCount(static_cast<HandleKind>(kind));
  held.classes = platform::user::RegisteredClassCount();
  if (uiCoreProcess.attached) {
    held.heapBlocks = CountCoreHeap(&uiCoreHeap).usedBlocks;
    held.cachedHandles = RegisteredHandleCount();
  }
  return held;
}

std::string Describe(const Holdings& held) {
  std::string text = "handles by kind:";
  for (size_t count : held.handles) text += " " + std::to_string(count);
  text += "; classes " + std::to_string(held.classes) + "; heap blocks " +
          std::to_string(held.heapBlocks) + "; cached handles " +
          std::to_string(held.cachedHandles);
  for (HWND window : platform::user::FindWindows({}))
    text += "\n" + platform::user::DescribeWindowTree(window);
  return text;
}

// The sites the sweep fails, each with the name its count is recorded under.
struct SweptSite {
  const char* name;
  FaultSite site;
};
constexpr SweptSite kSweptSites[] = {
    {"window", FaultSite::WindowCreation},
    {"class", FaultSite::ClassRegistration},
    {"control state", FaultSite::ControlStateAllocation},
    {"UI core heap growth", FaultSite::UICoreHeapGrowth},
    {"GDI object", FaultSite::GdiObjectCreation},
};

class SheetFaultTest : public SheetRunTest {
 protected:
  // Opens and closes the sheet of the pages in use once with nothing failing, then once for each
  // call of each site that a run makes, failing that call, and checks what each run left. The
  // calls each site counted in a run are in calls_, by the site's name.
  void Sweep(std::vector<SweptSite> sites = {std::begin(kSweptSites), std::end(kSweptSites)});

  std::map<std::string, int> calls_;
  size_t shownPages_ = 0;  // the pages the common UI showed in the last run
  // What the user does in each run before OK closes the sheet (each step is skipped once the
  // sheet has ended).
  std::string script_ = "sheet ok\n";

  // Under the common printer UI (answers[88]), what the common UI does with the pages the UI
  // core added: shows them in a sheet of its own when the UI core answered that it made them,
  // which destroys them as the sheet ends, and destroys them unshown when it did not.
  void ShowAddedPages(bool made) {
    std::vector<HPROPSHEETPAGE> pages;
    for (const HostDouble::ComPropCall& call : host_.comPropCalls)
      if (call.function == kComPropAddPage && call.first)
        pages.push_back(reinterpret_cast<HPROPSHEETPAGE>(call.first));
    shownPages_ = made ? pages.size() : 0;
    if (!made || pages.empty()) {
      for (HPROPSHEETPAGE page : pages) DestroyPropertySheetPage(page);
      return;
    }
    PROPSHEETHEADERW header{};
    header.dwSize = sizeof header;
    header.dwFlags = PSH_NOAPPLYNOW;
    header.pszCaption = u"Common UI";
    header.nPages = static_cast<UINT>(pages.size());
    header.phpage = pages.data();
    PropertySheetW(&header);
  }

  // From the UI core as the fixture attached it: detaches it, attaches it again as the loader
  // does (a failed attach is followed by a detach), registers the fixture's control types, opens
  // the document sheet, runs script_ through it and gives what is held once it closed. False in
  // *attached when the attach failed.
  Holdings OpenAndClose(bool* attached) {
    DetachUICoreProcess();
    *attached = AttachUICoreProcess(nullptr) != FALSE;
    if (!*attached) {
      DetachUICoreProcess();
      return HeldNow();
    }
    uiCoreProcess.unicodeShell = false;
    uiCoreProcess.own3DLook = true;
    uiCoreProcess.osKind = kOsKindOwnLook;
    for (UIControlType* type : {&checkBox_, &inverting_, &copying_})
      RegisterControlType(type, nullptr, uiCoreProcess.classPrefix);
    std::string error;
    EXPECT_TRUE(platform::user::LoadScript(script_, &error)) << error;
    host_.comPropCalls.clear();
    LONG_PTR result = CreatePropertyPages(host_.table(), host_.session());
    EXPECT_TRUE(result == 0 || result == 1) << result;
    if (host_.answers[88]) ShowAddedPages(result == 1);
    platform::user::ClearScript();
    platform::user::ClearScriptRecords();
    return HeldNow();
  }
};

void SheetFaultTest::Sweep(std::vector<SweptSite> sites) {
  host_.answers[91] = 1;  // a document sheet
  bool attached;
  // The first run makes what a process makes once (stock objects, system brushes, the
  // registered messages); what the second leaves is what every run leaves.
  OpenAndClose(&attached);
  const Holdings afterRun = OpenAndClose(&attached);
  ASSERT_TRUE(attached);
  if (host_.answers[88])
    ASSERT_EQ(shownPages_, pages_.size());  // the common UI showed every page
  else
    ASSERT_EQ(host_.sheetResult, 1);
  DetachUICoreProcess();
  const Holdings afterFailedAttach = HeldNow();

  for (const SweptSite& site : sites) {
    SCOPED_TRACE(site.name);
    Holdings held;
    FaultSweep sweep;
    sweep.job = [&] { held = OpenAndClose(&attached); };
    sweep.check = [&](int) {
      const Holdings& expected = attached ? afterRun : afterFailedAttach;
      EXPECT_FALSE(HoldsMore(held, expected))
          << "left: " << Describe(held) << "\nexpected: " << Describe(expected);
    };
    int calls = SweepFaultSite(site.site, sweep);
    RecordProperty(site.name, calls);  // how many calls the sweep failed, one run each
    calls_[site.name] = calls;
  }
  // The fixture's tear-down finds the UI core attached as its set-up left it.
  OpenAndClose(&attached);
  ASSERT_TRUE(attached);
}

// The sheet tests' paper and finishing pages, with the check boxes the fixture's types make.
TEST_F(SheetFaultTest, ThePaperAndFinishingPagesLeaveNothingBehindWhateverFails) {
  UsePages();
  Sweep();
}

// The same pages built into the common printer UI's sheet: the pages the UI core adds are the
// common UI's to show or destroy, and nothing of them outlives their end.
TEST_F(SheetFaultTest, ThePagesAddedToTheCommonUiLeaveNothingBehindWhateverFails) {
  host_.answers[88] = 1;
  UsePages();
  Sweep();
}

// The pages of the UI core's own controls, each of which keeps state beside its window: the
// image list, the paper and the page preview; the spinners, the track bar and the scroll bar;
// the icon and the picture; the tab control with its embedded groups. Each page is visited, so
// that each is made. Each site is swept in a test of its own, the sheet being large.
class OwnControlsSheetFaultTest : public SheetFaultTest {
 protected:
  void SweepSite(FaultSite site) {
    UseModulePages({kPicturesPage, kSheetNumbersPage, kIconsPage, kTabsPage});
    script_ = "sheet-tab 1\nsheet-tab 2\nsheet-tab 3\nsheet ok\n";
    for (const SweptSite& swept : kSweptSites) {
      if (swept.site != site) continue;
      Sweep({swept});
      // Every page was made: the site was reached.
      EXPECT_GT(calls_[swept.name], 0);
    }
  }
};

TEST_F(OwnControlsSheetFaultTest, AFailingWindowLeavesNothingBehind) {
  SweepSite(FaultSite::WindowCreation);
}
TEST_F(OwnControlsSheetFaultTest, AFailingClassLeavesNothingBehind) {
  SweepSite(FaultSite::ClassRegistration);
}
TEST_F(OwnControlsSheetFaultTest, AFailingControlStateLeavesNothingBehind) {
  SweepSite(FaultSite::ControlStateAllocation);
}
TEST_F(OwnControlsSheetFaultTest, AFailingHeapGrowthLeavesNothingBehind) {
  SweepSite(FaultSite::UICoreHeapGrowth);
}
TEST_F(OwnControlsSheetFaultTest, AFailingGdiObjectLeavesNothingBehind) {
  SweepSite(FaultSite::GdiObjectCreation);
}

}  // namespace
