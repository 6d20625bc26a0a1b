// A document sheet of the sheet tests' language module, opened and closed while one call fails:
// in turn each window, window class, control state, GDI object and growth of the UI core heap
// that the UI core's attach, the sheet's opening and its closing make. Whatever fails, the sheet
// opens or answers that it could not, and once it is closed nothing it made is left behind: no
// window, class, handle of any kind, UI core heap block or entry of the UI core's handle cache.
#include <gtest/gtest.h>
#include <windows.h>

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
#include "uiengine/testing/sheet-run-fixture.h"

namespace {

using platform::HandleKind;
using platform::testing::FaultSite;
using platform::testing::ScopedFailNth;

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

class SheetFaultTest : public SheetRunTest {
 protected:
  // Opens and closes the sheet of the pages in use once with nothing failing, then once for each
  // call of each site that a run makes, failing that call, and checks what each run left.
  void Sweep();

  // From the UI core as the fixture attached it: detaches it, attaches it again as the loader
  // does (a failed attach is followed by a detach), registers the fixture's control types, opens
  // the document sheet, presses OK and gives what is held once it closed. False in *attached when
  // the attach failed.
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
    EXPECT_TRUE(platform::user::LoadScript("sheet ok\n", &error)) << error;
    LONG_PTR result = CreatePropertyPages(host_.table(), host_.session());
    EXPECT_TRUE(result == 0 || result == 1) << result;
    platform::user::ClearScript();
    platform::user::ClearScriptRecords();
    return HeldNow();
  }
};

void SheetFaultTest::Sweep() {
  host_.answers[91] = 1;  // a document sheet
  bool attached;
  // The first run makes what a process makes once (stock objects, system brushes, the
  // registered messages); what the second leaves is what every run leaves.
  OpenAndClose(&attached);
  const Holdings afterRun = OpenAndClose(&attached);
  ASSERT_TRUE(attached);
  ASSERT_EQ(host_.sheetResult, 1);
  DetachUICoreProcess();
  const Holdings afterFailedAttach = HeldNow();

  const struct {
    const char* name;
    FaultSite site;
  } kSites[] = {
      {"window", FaultSite::WindowCreation},
      {"class", FaultSite::ClassRegistration},
      {"control state", FaultSite::ControlStateAllocation},
      {"UI core heap growth", FaultSite::UICoreHeapGrowth},
      {"GDI object", FaultSite::GdiObjectCreation},
  };
  for (const auto& site : kSites) {
    SCOPED_TRACE(site.name);
    int calls;
    {
      ScopedFailNth count(site.site, 0);
      OpenAndClose(&attached);
      calls = count.Calls();
    }
    RecordProperty(site.name, calls);  // how many calls the sweep failed, one run each
    for (int failing = 1; failing <= calls; ++failing) {
      SCOPED_TRACE(failing);
      Holdings held;
      {
        ScopedFailNth fault(site.site, failing);
        held = OpenAndClose(&attached);
      }
      const Holdings& expected = attached ? afterRun : afterFailedAttach;
      EXPECT_FALSE(HoldsMore(held, expected))
          << "left: " << Describe(held) << "\nexpected: " << Describe(expected);
    }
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

}  // namespace
