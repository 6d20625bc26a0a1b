// The common dispatcher steps on hand-made devices: the signature and cancel checks, the current
// device and surface, null slots, DrvDisablePDEV and DrvResetPDEV, the escapes the graphics DLL
// answers itself and font management's escape query.
#include <gtest/gtest.h>
#include <windows.h>
#include <winddi.h>

#include <functional>

#include "kmdriver/kmdriver-private.h"
#include "kmdriver/tests/recording-table.h"

namespace {

// What a call without a result gives the tables below: the answer when the core was reached.
ULONG_PTR Answered() { return SlotCalls().empty() ? 0 : ULONG_PTR(kSlotAnswer); }

// `call` turns each result into a ULONG_PTR so that handles, BOOLs and counts can share one
// comparison. `check` says whether a cancelled job must stop the call before the core.
struct Operation {
  const char* name;
  CoreSlot slot;
  CancelCheck check;
  std::function<ULONG_PTR(TestDevice&)> call;
};

// One call of every dispatcher that takes an existing device.
std::vector<Operation> Operations(TestDevice& other) {
  using C = CancelCheck;
  // The DrvResetPDEV row keeps a reference to `other`, so that device must outlive the returned
  // list.
  return {
      {"DrvCompletePDEV", kCoreCompletePdev, C::Exempt,
       [](TestDevice& t) {
         DrvCompletePDEV(t.handle(), nullptr);
         // The dispatcher returns nothing, so the answer is derived from the recorded calls. This
         // is right only if SlotCalls() was emptied before the row ran.
         return Answered();
       }},
      {"DrvDisablePDEV", kCoreDisablePdev, C::Exempt,
       [](TestDevice& t) {
         DrvDisablePDEV(t.handle());
         return Answered();
       }},
      {"DrvEnableSurface", kCoreEnableSurface, C::Applies,
       [](TestDevice& t) { return HookArgumentWord(DrvEnableSurface(t.handle())); }},
      {"DrvDisableSurface", kCoreDisableSurface, C::Exempt,
       [](TestDevice& t) {
         DrvDisableSurface(t.handle());
         return Answered();
       }},
      {"DrvResetPDEV", kCoreResetPdev, C::Applies,
       [&other](TestDevice& t) {
         // The device under test is passed as the new one and `other` as the old one, so an
         // altered signature or abort flag in `t` tests the checks on the new device.
         return HookArgumentWord(DrvResetPDEV(other.handle(), t.handle()));
       }},
      {"DrvTextOut", kCoreTextOut, C::Applies,
       [](TestDevice& t) {
         return HookArgumentWord(DrvTextOut(&t.surface, nullptr, nullptr, nullptr, nullptr, nullptr,
                                            nullptr, nullptr, nullptr, 0x0D0D));
       }},
      {"DrvQueryFont", kCoreQueryFont, C::Applies,
       [](TestDevice& t) { return HookArgumentWord(DrvQueryFont(t.handle(), 0, 1, nullptr)); }},
      {"DrvQueryFontTree", kCoreQueryFontTree, C::Exempt,
       [](TestDevice& t) {
         return HookArgumentWord(DrvQueryFontTree(t.handle(), 0, 1, 2, nullptr));
       }},
      {"DrvQueryFontData", kCoreQueryFontData, C::Applies,
       [](TestDevice& t) {
         return HookArgumentWord(DrvQueryFontData(t.handle(), nullptr, 1, 2, nullptr, nullptr, 0));
       }},
      {"DrvGetGlyphMode", kCoreGetGlyphMode, C::Applies,
       [](TestDevice& t) { return HookArgumentWord(DrvGetGlyphMode(t.handle(), nullptr)); }},
      {"DrvQueryAdvanceWidths", kCoreQueryAdvanceWidths, C::Applies,
       [](TestDevice& t) {
         return HookArgumentWord(
             DrvQueryAdvanceWidths(t.handle(), nullptr, 1, nullptr, nullptr, 0));
       }},
      {"DrvStartDoc", kCoreStartDoc, C::Applies,
       [](TestDevice& t) {
         return HookArgumentWord(DrvStartDoc(&t.surface, const_cast<LPWSTR>(u"Doc"), 3));
       }},
      {"DrvStartPage", kCoreStartPage, C::Applies,
       [](TestDevice& t) { return HookArgumentWord(DrvStartPage(&t.surface)); }},
      {"DrvSendPage", kCoreSendPage, C::Applies,
       [](TestDevice& t) { return HookArgumentWord(DrvSendPage(&t.surface)); }},
      {"DrvEndDoc", kCoreEndDoc, C::Exempt,
       [](TestDevice& t) { return HookArgumentWord(DrvEndDoc(&t.surface, 0)); }},
      {"DrvStartBanding", kCoreStartBanding, C::Applies,
       [](TestDevice& t) { return HookArgumentWord(DrvStartBanding(&t.surface, nullptr)); }},
      {"DrvNextBand", kCoreNextBand, C::Applies,
       [](TestDevice& t) { return HookArgumentWord(DrvNextBand(&t.surface, nullptr)); }},
      {"DrvEscape", kCoreEscape, C::Applies,
       [](TestDevice& t) {
         // 15000 is an escape the dispatcher passes on to the core. One it answers itself, such as
         // ESC_MARK_PAGE_STARTED, would leave no slot call to check.
         return HookArgumentWord(DrvEscape(&t.surface, 15000, 0, nullptr, 0, nullptr));
       }},
      {"DrvDrawEscape", kCoreDrawEscape, C::Applies,
       [](TestDevice& t) {
         return HookArgumentWord(DrvDrawEscape(&t.surface, 1, nullptr, nullptr, 0, nullptr));
       }},
      {"DrvRealizeBrush", kCoreRealizeBrush, C::Applies,
       [](TestDevice& t) {
         return HookArgumentWord(
             DrvRealizeBrush(nullptr, &t.surface, nullptr, nullptr, nullptr, 0));
       }},
      {"DrvDitherColor", kCoreDitherColor, C::Applies,
       [](TestDevice& t) {
         return HookArgumentWord(DrvDitherColor(t.handle(), 0, 0xFF, nullptr));
       }},
      {"DrvBitBlt", kCoreBitBlt, C::Applies,
       [](TestDevice& t) {
         return HookArgumentWord(DrvBitBlt(&t.surface, nullptr, nullptr, nullptr, nullptr, nullptr,
                                           nullptr, nullptr, nullptr, nullptr, 0xCCCC));
       }},
      {"DrvFontManagement", kCoreFontManagement, C::Applies,
       [](TestDevice& t) {
         // Function 515 is used because function 8 is the escape query, which is answered without
         // reaching the core.
         return HookArgumentWord(
             DrvFontManagement(&t.surface, nullptr, 515, 0, nullptr, 0, nullptr));
       }},
      {"DrvQuerySpoolType", kCoreQuerySpoolType, C::Exempt,
       [](TestDevice& t) { return HookArgumentWord(DrvQuerySpoolType(t.handle(), nullptr)); }},
  };
}

class Dispatch : public ::testing::Test {
 protected:
  void SetUp() override {
    SlotCalls().clear();
    // The current device is shared state that outlives a test. Clearing it keeps a pointer to an
    // earlier test's destroyed TestDevice from being picked up here.
    SetCurrentDevice(nullptr);
  }
};

TEST_F(Dispatch, AValidDeviceReachesItsSlotAsTheCurrentDevice) {
  TestDevice other;
  TestDevice test;
  // DrvDisablePDEV comes second in the list, yet the later rows still work with the same device:
  // its record belongs to `test`, and each call makes it current again.
  for (const Operation& operation : Operations(other)) {
    SCOPED_TRACE(operation.name);
    SlotCalls().clear();
    EXPECT_EQ(operation.call(test), ULONG_PTR(kSlotAnswer));
    ASSERT_EQ(SlotCalls().size(), 1u);
    EXPECT_EQ(SlotCalls()[0].slot, operation.slot);
    // `current` was noted while the slot was running, so this shows the device was made current
    // before the core call.
    EXPECT_EQ(SlotCalls()[0].current, &test.device);
  }
}

TEST_F(Dispatch, AnInvalidDeviceGives87WithoutTheCore) {
  TestDevice other;
  TestDevice test;
  // Only the signature is altered; the table and instance remain usable. The zero results below
  // therefore come from the signature check alone.
  test.device.dwSignature = 0x00515657;
  for (const Operation& operation : Operations(other)) {
    SCOPED_TRACE(operation.name);
    SlotCalls().clear();
    // Cleared for each row so that an error code left by the row before cannot satisfy the check.
    SetLastError(0);
    EXPECT_EQ(operation.call(test), 0u);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    EXPECT_TRUE(SlotCalls().empty());
  }
}

TEST_F(Dispatch, ACancelledJobGives1223ButTheExemptCallsReachTheCore) {
  TestDevice other;
  TestDevice test;
  test.device.fAbortJob = 1;
  for (const Operation& operation : Operations(other)) {
    SCOPED_TRACE(operation.name);
    SlotCalls().clear();
    SetLastError(0);
    ULONG_PTR result = operation.call(test);
    // The exempt rows include ending the document and disabling the surface and the device, so a
    // cancelled job can still be taken down through the core.
    if (operation.check == CancelCheck::Exempt) {
      EXPECT_EQ(result, ULONG_PTR(kSlotAnswer));
      EXPECT_EQ(SlotCalls().size(), 1u);
    } else {
      EXPECT_EQ(result, 0u);
      EXPECT_EQ(GetLastError(), DWORD(ERROR_CANCELLED));
      EXPECT_TRUE(SlotCalls().empty());
    }
  }
}

TEST_F(Dispatch, ANullSlotGivesZeroWithAnErrorInsteadOfACall) {
  TestDevice other;
  TestDevice test;
  // The device and instance stay valid, so the calls get past the signature and cancel checks and
  // fail only when the slot is looked up.
  for (PFN& slot : test.table.slots) slot = nullptr;
  for (const Operation& operation : Operations(other)) {
    SCOPED_TRACE(operation.name);
    SetLastError(0);
    EXPECT_NE(operation.call(test), ULONG_PTR(kSlotAnswer));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_SUPPORTED));
  }
  // The list is not emptied inside the loop, so this one check covers all the rows.
  EXPECT_TRUE(SlotCalls().empty());
}

TEST_F(Dispatch, DocumentPageAndBandCallsLendTheSurfaceForTheCall) {
  TestDevice test;
  const std::function<BOOL()> calls[] = {
      [&] { return DrvStartDoc(&test.surface, nullptr, 1); },
      [&] { return DrvStartPage(&test.surface); },
      [&] { return DrvSendPage(&test.surface); },
      [&] { return DrvEndDoc(&test.surface, 0); },
      [&] { return DrvStartBanding(&test.surface, nullptr); },
      [&] { return DrvNextBand(&test.surface, nullptr); },
  };
  for (const auto& call : calls) {
    SlotCalls().clear();
    EXPECT_EQ(call(), BOOL(kSlotAnswer));
    ASSERT_EQ(SlotCalls().size(), 1u);
    // `psoCurrent` as the core saw it during the call; the next check shows that it is null again
    // once the dispatcher has returned.
    EXPECT_EQ(SlotCalls()[0].psoCurrent, &test.surface);
    EXPECT_EQ(test.device.psoCurrent, nullptr);
  }
  // Only the start of a page marks it started; a drawing call lends no surface.
  test.device.fPageStarted = FALSE;
  DrvSendPage(&test.surface);
  EXPECT_FALSE(test.device.fPageStarted);
  DrvStartPage(&test.surface);
  EXPECT_TRUE(test.device.fPageStarted);
  SlotCalls().clear();
  DrvPaint(&test.surface, nullptr, nullptr, nullptr, 0);
  ASSERT_EQ(SlotCalls().size(), 1u);
  EXPECT_EQ(SlotCalls()[0].psoCurrent, nullptr);
}

TEST_F(Dispatch, ADisabledDeviceIsNoLongerTheCurrentDevice) {
  TestDevice test;
  DrvDisablePDEV(test.handle());
  ASSERT_EQ(SlotCalls().size(), 1u);
  // The order matters: the device is still current while the core disables it, and it is dropped
  // only afterwards, so no later call finds a pointer to a device that is gone.
  EXPECT_EQ(SlotCalls()[0].current, &test.device);
  EXPECT_EQ(CurrentDevice(), nullptr);
  EXPECT_EQ(CurrentPdevInstance(nullptr), nullptr);
}

TEST_F(Dispatch, ResetChecksBothDevicesAndUsesTheInstancesCore) {
  TestDevice oldDevice;
  TestDevice newDevice;
  // An invalid old device: 87, the core is not asked.
  oldDevice.device.dwSignature = 0;
  // The new device is valid in both calls that follow, so the failures come from the old one,
  // first with a wrong signature and then as a null handle.
  SetLastError(0);
  EXPECT_FALSE(DrvResetPDEV(oldDevice.handle(), newDevice.handle()));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(DrvResetPDEV(nullptr, newDevice.handle()));
  EXPECT_TRUE(SlotCalls().empty());
  // The signature is restored so that the next part fails or succeeds on the cancel check alone.
  oldDevice.device.dwSignature = kCorePdevSignature;

  // The cancel check is the new device's only.
  oldDevice.device.fAbortJob = 1;
  // The old device's abort flag does not stop the reset, so settings can be changed away from a
  // cancelled device.
  EXPECT_TRUE(DrvResetPDEV(oldDevice.handle(), newDevice.handle()));
  ASSERT_EQ(SlotCalls().size(), 1u);
  EXPECT_EQ(SlotCalls()[0].current, &newDevice.device);
  EXPECT_EQ(SlotCalls()[0].arguments[0], HookArgumentWord(&oldDevice.device));
  EXPECT_EQ(SlotCalls()[0].arguments[1], HookArgumentWord(&newDevice.device));

  // The instance's core decides, not the device's table; a job-finishing core comes first.
  SlotCalls().clear();
  // With no table in the device, a later success can only come from the table found through the
  // instance.
  newDevice.device.pFuncTable = nullptr;
  CoreFunctionTable jobFinishing = MakeRecordingTable();
  // A job-finishing core without a reset slot makes the reset fail with ERROR_NOT_SUPPORTED. The
  // PCL core's slot is not used as a fallback, although it is filled, as the last reset below
  // shows.
  jobFinishing.slots[kCoreResetPdev] = nullptr;
  newDevice.instance.jobFinishingTable = &jobFinishing;
  SetLastError(0);
  EXPECT_FALSE(DrvResetPDEV(oldDevice.handle(), newDevice.handle()));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_SUPPORTED));
  EXPECT_TRUE(SlotCalls().empty());
  newDevice.instance.jobFinishingTable = nullptr;
  EXPECT_TRUE(DrvResetPDEV(oldDevice.handle(), newDevice.handle()));
  EXPECT_EQ(SlotCalls().size(), 1u);
}

TEST_F(Dispatch, QuerySpoolTypeAsksTheInstancesPclCore) {
  TestDevice test;
  // The device's own table is removed to show that this call takes its slot from the instance's
  // pclCoreTable.
  test.device.pFuncTable = nullptr;
  EXPECT_EQ(DrvQuerySpoolType(test.handle(), nullptr), BOOL(kSlotAnswer));
  // VelmarP fills no slot 31: FALSE, never a call through null.
  test.table.slots[kCoreQuerySpoolType] = nullptr;
  SetLastError(0);
  EXPECT_FALSE(DrvQuerySpoolType(test.handle(), nullptr));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_SUPPORTED));
  // Having no table at all is covered as well as having a null slot; both give FALSE.
  test.instance.pclCoreTable = nullptr;
  EXPECT_FALSE(DrvQuerySpoolType(test.handle(), nullptr));
}

TEST_F(Dispatch, ThePageStartedEscapeIsAnsweredWithoutTheCore) {
  TestDevice test;
  EXPECT_EQ(DrvEscape(&test.surface, ESC_MARK_PAGE_STARTED, 0, nullptr, 0, nullptr), 1u);
  EXPECT_TRUE(test.device.fPageStarted);
  EXPECT_TRUE(SlotCalls().empty());
  // Without a valid device there is no flag to set.
  TestDevice invalid;
  invalid.device.dwSignature = 0;
  SetLastError(0);
  // Calls the inner function directly with a null surface, so the only device it has to check is
  // the one handed in.
  EXPECT_EQ(DispatchEscape(&invalid.device, nullptr, ESC_MARK_PAGE_STARTED, 0, nullptr, 0, nullptr),
            0u);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(invalid.device.fPageStarted);
}

TEST_F(Dispatch, DeviceQueryEscapesGoToTheHostQueryNotTheCore) {
  TestDevice test;
  BYTE input[8] = {8, 0};
  BYTE output[8] = {};
  for (ULONG escape : {JFESC_DEVICEQUERY, JFESC_PAGEMARK}) {
    // The instance answers no host query: FALSE.
    EXPECT_EQ(DrvEscape(&test.surface, escape, sizeof input, input, sizeof output, output), 0u);
  }
  EXPECT_TRUE(SlotCalls().empty());
  // A record that is no device is never read: without a current device there is no instance.
  TestDevice invalid;
  invalid.device.dwSignature = 0;
  // An address that is not expected to be readable: following pSettings before checking the
  // signature would crash the test instead of letting it pass by luck.
  invalid.device.pSettings = reinterpret_cast<CompleteDevmode*>(ULONG_PTR(0xDEAD0));
  // The escapes above were made on a valid device, which may still be current. It is cleared so
  // that no instance can be found through it.
  SetCurrentDevice(nullptr);
  EXPECT_EQ(DispatchEscape(&invalid.device, nullptr, JFESC_DEVICEQUERY, sizeof input, input,
                           sizeof output, output),
            0u);
}

TEST_F(Dispatch, AnEscapeWithoutASurfaceGoesThroughOneNamingTheDevice) {
  TestDevice test;
  // The core's escape slot takes a surface, so the dispatcher has to supply one; the recorded
  // `surfaceDevice` below shows that it carries the device's handle.
  EXPECT_EQ(DispatchEscape(&test.device, nullptr, 15000, 0, nullptr, 0, nullptr), kSlotAnswer);
  ASSERT_EQ(SlotCalls().size(), 1u);
  EXPECT_EQ(SlotCalls()[0].slot, kCoreEscape);
  EXPECT_EQ(SlotCalls()[0].surfaceDevice, test.handle());
  // The device stays current after the call returns, unlike the lent surface, which is taken back.
  EXPECT_EQ(CurrentDevice(), &test.device);
  // No device at all: 87.
  SlotCalls().clear();
  SetLastError(0);
  EXPECT_EQ(DispatchEscape(nullptr, nullptr, 15000, 0, nullptr, 0, nullptr), 0u);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
  EXPECT_TRUE(SlotCalls().empty());
}

TEST_F(Dispatch, FontManagementAnswersItsEscapeQueryWithoutADevice) {
  struct Case {
    ULONG asked;
    ULONG answer;
  };
  // Four escapes are supported: 8, the query itself, and 515 to 517. The rows for 514 and 518 pin
  // both ends of that range.
  const Case cases[] = {{8, 1}, {515, 1}, {516, 1}, {517, 1}, {256, 0}, {514, 0}, {518, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asked);
    ULONG asked = c.asked;
    // Function 8 reads the number asked about from the input word. The null surface shows that the
    // answer comes before any device is looked up.
    EXPECT_EQ(DrvFontManagement(nullptr, nullptr, 8, sizeof asked, &asked, 0, nullptr), c.answer);
  }
  // No input word: nothing is supported.
  EXPECT_EQ(DrvFontManagement(nullptr, nullptr, 8, 0, nullptr, 0, nullptr), 0u);
  // A cancelled device still answers the query, and nothing reaches a core.
  TestDevice test;
  // Other font management calls on this device would fail with ERROR_CANCELLED, so the answer of 1
  // below shows that the query is handled ahead of the cancel check.
  test.device.fAbortJob = 1;
  ULONG asked = 516;
  EXPECT_EQ(DrvFontManagement(&test.surface, nullptr, 8, sizeof asked, &asked, 0, nullptr), 1u);
  EXPECT_TRUE(SlotCalls().empty());
}

}  // namespace
