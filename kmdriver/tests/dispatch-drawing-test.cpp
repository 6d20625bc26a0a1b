// The drawing dispatchers and their hooks: without a hook each call reaches the core once; a
// hook the model supplies (a test slot 53) sees the block before and after the core and may
// decide the result, skip the core or replace the arguments.
#include <gtest/gtest.h>
#include <windows.h>
#include <winddi.h>

#include <functional>
#include <vector>

#include "kmdriver/kmdriver-private.h"
#include "kmdriver/tests/recording-table.h"

namespace {

// Each row lets one loop drive a dispatcher through nothing but a surface. `slot` is where the
// recorded core call must appear, and `journalHook` is the lower id of the operation's hook pair;
// the other id is that plus one.
struct DrawingOperation {
  const char* name;
  CoreSlot slot;
  DrawingHookId journalHook;
  std::function<BOOL(SURFOBJ*)> call;
};

const DrawingOperation kDrawingOperations[] = {
    {"DrvBitBlt", kCoreBitBlt, kHookBitBltJournal,
     [](SURFOBJ* s) {
       return DrvBitBlt(s, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                        nullptr, 0xCCCC);
     }},
    {"DrvCopyBits", kCoreCopyBits, kHookCopyBitsJournal,
     [](SURFOBJ* s) { return DrvCopyBits(s, nullptr, nullptr, nullptr, nullptr, nullptr); }},
    {"DrvFillPath", kCoreFillPath, kHookFillPathJournal,
     [](SURFOBJ* s) { return DrvFillPath(s, nullptr, nullptr, nullptr, nullptr, 0x0D0D, 1); }},
    {"DrvPaint", kCorePaint, kHookPaintJournal,
     [](SURFOBJ* s) { return DrvPaint(s, nullptr, nullptr, nullptr, 0x0D0D); }},
    {"DrvStretchBlt", kCoreStretchBlt, kHookStretchBltJournal,
     [](SURFOBJ* s) {
       return DrvStretchBlt(s, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                            nullptr, nullptr, 3);
     }},
    {"DrvStrokePath", kCoreStrokePath, kHookStrokePathJournal,
     [](SURFOBJ* s) {
       return DrvStrokePath(s, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0x0D0D);
     }},
    {"DrvStrokeAndFillPath", kCoreStrokeAndFillPath, kHookStrokeAndFillPathJournal,
     [](SURFOBJ* s) {
       return DrvStrokeAndFillPath(s, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                   0x0D0D, 1);
     }},
    {"DrvTextOut", kCoreTextOut, kHookTextOutJournal,
     [](SURFOBJ* s) {
       return DrvTextOut(s, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                         0x0D0D);
     }},
};

// The test's slot 53: presence queries answer for the ids in `present`; hook calls are recorded
// and answered as the script says.
struct HookResponse {
  // A default response declines: TestHook returns 0 and leaves the block as it was. The flags take
  // effect only with an answer of 1, and clearing comes after setting, so a bit named in both ends
  // up clear.
  LONG_PTR answer = 0;
  ULONG setFlags = 0;
  ULONG clearFlags = 0;
};
struct HookCall {
  // A copy of the block as the hook received it. TestHook stores it before applying its response,
  // so what the hook itself changes shows up only in a later call's entry.
  int hookId;
  ULONG flags;
  ULONG_PTR arguments[kDrawingHookArgumentCount];
};
struct HookScript {
  std::vector<ULONG> present;
  HookResponse pre, post;
  ULONG resultWord = 1;                 // the pre-hook's result word when it answers
  // Entries line up with the block's arguments by index. A zero entry means "leave this argument",
  // so a script cannot replace an argument with zero, and the list must not be longer than
  // kDrawingHookArgumentCount.
  std::vector<ULONG_PTR> replacements;  // arguments the pre-hook puts into the block
  std::vector<HookCall> calls;
};
// File-wide because the hook is a plain function pointer and cannot carry a test's state. SetUp
// puts it back to its defaults, so responses do not leak from one test into the next.
HookScript script;

// Serves two kinds of call. With hookId 0, `record` points to one ULONG holding the id asked
// about; with another id it points to a DrawingHookBlock. Queries return before anything is
// recorded, so `script.calls` counts only drawing hook calls.
LONG_PTR TestHook(DriverInstance*, void*, CompleteDevmode*, int hookId, void* record, LONG_PTR) {
  if (hookId == 0) {
    ULONG asked = *static_cast<ULONG*>(record);
    for (ULONG id : script.present)
      if (id == asked) return 1;
    return 0;
  }
  auto* block = static_cast<DrawingHookBlock*>(record);
  HookCall call{hookId, block->flags, {}};
  for (size_t i = 0; i < kDrawingHookArgumentCount; ++i) call.arguments[i] = block->arguments[i];
  script.calls.push_back(call);
  // The same hook id arrives before and after the core, so the pre-call flag in the block is what
  // picks the half of the script that answers.
  bool pre = block->flags & kHookPreCall;
  const HookResponse& response = pre ? script.pre : script.post;
  if (response.answer == 1) {
    block->flags = (block->flags | response.setFlags) & ~response.clearFlags;
    if (pre) {
      // The result word and the replacements belong to the pre-call only; a scripted post-hook can
      // steer the outcome through the flags alone.
      block->result = script.resultWord;
      for (size_t i = 0; i < script.replacements.size(); ++i)
        if (script.replacements[i]) block->arguments[i] = script.replacements[i];
    }
  }
  return response.answer;
}

class DrawingDispatch : public ::testing::Test {
 protected:
  // SlotCalls() outlives a single test, so it is emptied here. Installing TestHook makes no hook
  // present yet: a test must either run QueryDrawingHooks or set afDrawingHooks itself.
  void SetUp() override {
    SlotCalls().clear();
    script = HookScript();
    test.instance.callModelHook = TestHook;
  }
  TestDevice test;
};

TEST_F(DrawingDispatch, WithoutHooksEveryDrawingCallReachesTheCoreOnce) {
  // `script.present` is empty here, so the query is answered 0 for each id and no drawing hook is
  // marked present.
  QueryDrawingHooks(&test.device);
  for (const DrawingOperation& operation : kDrawingOperations) {
    SCOPED_TRACE(operation.name);
    SlotCalls().clear();
    // Comparing with kSlotAnswer rather than TRUE shows that the core's own return value comes
    // back unchanged.
    EXPECT_EQ(operation.call(&test.surface), BOOL(kSlotAnswer));
    ASSERT_EQ(SlotCalls().size(), 1u);
    EXPECT_EQ(SlotCalls()[0].slot, operation.slot);
    EXPECT_EQ(SlotCalls()[0].arguments[0], HookArgumentWord(&test.surface));
  }
  EXPECT_TRUE(script.calls.empty());
}

TEST_F(DrawingDispatch, TheHookQueryRecordsTheIdsTheModelAnswers) {
  script.present = {7, 14, 22};
  QueryDrawingHooks(&test.device);
  // Checks both directions: the three answered ids must be marked and the rest must stay zero. Id
  // 14, for example, is found at index 14 - kDrawingHookFirst.
  for (int id = kDrawingHookFirst; id < kDrawingHookFirst + kDrawingHookCount; ++id)
    EXPECT_EQ(test.device.afDrawingHooks[id - kDrawingHookFirst] != 0,
              id == 7 || id == 14 || id == 22)
        << id;
}

TEST_F(DrawingDispatch, AJournalDeviceUsesTheFirstIdOfEachPairAndOthersTheSecond) {
  for (ULONG mode : {kCorePdevDirect, kCorePdevRecording, kCorePdevReplay}) {
    test.device.iPdevMode = mode;
    for (const DrawingOperation& operation : kDrawingOperations) {
      SCOPED_TRACE(operation.name);
      // Only the recording mode takes the lower id. In direct and replay mode the expected id is
      // journalHook + 1.
      int expected = mode == kCorePdevRecording ? operation.journalHook : operation.journalHook + 1;
      for (DWORD& flag : test.device.afDrawingHooks) flag = 0;
      // Just the expected id is marked present, so a dispatcher that looked up the other member of
      // the pair would make no hook call and fail the count of two below.
      test.device.afDrawingHooks[expected - kDrawingHookFirst] = 1;
      script.calls.clear();
      EXPECT_EQ(operation.call(&test.surface), BOOL(kSlotAnswer));
      ASSERT_EQ(script.calls.size(), 2u);
      EXPECT_EQ(script.calls[0].hookId, expected);
      EXPECT_EQ(script.calls[1].hookId, expected);
      // The hook of the pair's other member is not present: no hook call.
      for (DWORD& flag : test.device.afDrawingHooks) flag = 0;
      script.calls.clear();
      operation.call(&test.surface);
      EXPECT_TRUE(script.calls.empty());
    }
  }
}

TEST_F(DrawingDispatch, APresentHookSeesTheBlockBeforeAndAfterTheCore) {
  // `resultWord` is what an answering pre-hook leaves in the block, `result` what DrvPaint must
  // return. A pre-hook that skips the core also ends the hook calls, so those rows expect 0 core
  // calls and 1 hook call.
  struct Case {
    const char* name;
    HookResponse pre, post;
    ULONG resultWord;
    BOOL result;
    size_t coreCalls;
    size_t hookCalls;
  };
  const Case cases[] = {
      {"declined twice", {0}, {0}, 1, BOOL(kSlotAnswer), 1, 2},
      {"pre answers without deciding", {1}, {0}, 1, BOOL(kSlotAnswer), 1, 2},
      {"pre decides FALSE and skips the core",
       {1, kHookGivesResult | kHookSkipsCore, kHookResultTrue},
       {0},
       1,
       FALSE,
       0,
       1},
      {"pre decides TRUE and skips the core",
       {1, kHookGivesResult | kHookSkipsCore},
       {0},
       0,
       TRUE,
       0,
       1},
      {"pre skips the core with its result word", {1, kHookSkipsCore}, {0}, 3, 3, 0, 1},
      {"pre decides without skipping: the core's result",
       {1, kHookGivesResult},
       {0},
       0,
       BOOL(kSlotAnswer),
       1,
       2},
      {"post decides FALSE", {0}, {1, kHookGivesResult, kHookResultTrue}, 1, FALSE, 1, 2},
      {"post decides TRUE", {0}, {1, kHookGivesResult}, 1, TRUE, 1, 2},
      {"post answers without deciding", {0}, {1, kHookSkipsCore}, 1, BOOL(kSlotAnswer), 1, 2},
      {"a declined pre's flags do not count", {0, kHookSkipsCore}, {0}, 1, BOOL(kSlotAnswer), 1, 2},
  };
  // Marks the hook directly instead of querying for it. This is the second id of the paint pair,
  // the one a device uses when it is not recording.
  test.device.afDrawingHooks[kHookPaint - kDrawingHookFirst] = 1;
  // An invented pointer that is compared only as a word, which makes a misplaced argument easy to
  // spot.
  CLIPOBJ* clip = reinterpret_cast<CLIPOBJ*>(ULONG_PTR(0xC11B));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    script.calls.clear();
    script.pre = c.pre;
    script.post = c.post;
    script.resultWord = c.resultWord;
    SlotCalls().clear();
    // Two rows show how the result is chosen: with only kHookSkipsCore the result word 3 is
    // returned as 3, while kHookGivesResult added with the result flag still set returns TRUE
    // although the word is 0.
    EXPECT_EQ(DrvPaint(&test.surface, clip, nullptr, nullptr, 0x0D0D), c.result);
    EXPECT_EQ(SlotCalls().size(), c.coreCalls);
    ASSERT_EQ(script.calls.size(), c.hookCalls);
    // The block starts as {pre-call, result TRUE} with the arguments in their order.
    const HookCall& pre = script.calls[0];
    EXPECT_EQ(pre.hookId, kHookPaint);
    EXPECT_EQ(pre.flags, kHookBlockInitialFlags);
    EXPECT_EQ(pre.arguments[0], HookArgumentWord(&test.surface));
    EXPECT_EQ(pre.arguments[1], HookArgumentWord(clip));
    EXPECT_EQ(pre.arguments[4], 0x0D0Du);
    // DrvPaint has five arguments, so index 5 is the first unused place in the block and must be
    // zero.
    EXPECT_EQ(pre.arguments[5], 0u);
    if (c.hookCalls == 2) {
      EXPECT_EQ(script.calls[1].flags & kHookPreCall, 0u);
    }
  }
}

TEST_F(DrawingDispatch, APreHookMayReplaceTheArgumentsTheCoreGets) {
  test.device.afDrawingHooks[kHookPaint - kDrawingHookFirst] = 1;
  TestDevice other;
  script.pre = {1, kHookReplacesArguments};
  // The zeros in the middle keep the original arguments: only the surface (index 0) and the mix
  // (index 4, 0x0D0D to 0x0B0B) change.
  script.replacements = {HookArgumentWord(&other.surface), 0, 0, 0, 0x0B0B};
  EXPECT_EQ(DrvPaint(&test.surface, nullptr, nullptr, nullptr, 0x0D0D), BOOL(kSlotAnswer));
  ASSERT_EQ(SlotCalls().size(), 1u);
  // The replaced surface's device serves the call; the hooks stay the first device's.
  EXPECT_EQ(SlotCalls()[0].surfaceDevice, other.handle());
  EXPECT_EQ(SlotCalls()[0].arguments[4], 0x0B0Bu);
  ASSERT_EQ(script.calls.size(), 2u);
  // The post-hook sees the replaced mix, so the block keeps the pre-hook's changes across the core
  // call.
  EXPECT_EQ(script.calls[1].arguments[4], 0x0B0Bu);

  // A replacement surface that names no device: FALSE with 87, no core call.
  TestDevice invalid;
  // Clearing the signature is enough to make the surface name no valid device. The first surface
  // passed its check before the hook ran, so the replacement has to be checked again.
  invalid.device.dwSignature = 0;
  script.replacements = {HookArgumentWord(&invalid.surface)};
  script.calls.clear();
  SlotCalls().clear();
  SetLastError(0);
  EXPECT_FALSE(DrvPaint(&test.surface, nullptr, nullptr, nullptr, 0x0D0D));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
  EXPECT_TRUE(SlotCalls().empty());
  // The post-hook is still called although the core was never reached.
  EXPECT_EQ(script.calls.size(), 2u);
}

TEST_F(DrawingDispatch, ACancelledJobDrawsNothingAndCallsNoHook) {
  // The hook is marked present so that the empty `script.calls` below proves the cancel check
  // comes before the hook, not merely that there was no hook to call.
  test.device.afDrawingHooks[kHookTextOut - kDrawingHookFirst] = 1;
  test.device.fAbortJob = 1;
  SetLastError(0);
  EXPECT_FALSE(DrvTextOut(&test.surface, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                          nullptr, nullptr, 0));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_CANCELLED));
  EXPECT_TRUE(SlotCalls().empty());
  EXPECT_TRUE(script.calls.empty());
}

}  // namespace
