// The add-on page framework over a host of the test's own: the private state made and freed
// through the callback table, messages and notifications dispatched to the event table, what
// the sheet reads back, the help roads, and the page's number texts.
#include <gtest/gtest.h>
#include <windows.h>
#include <prsht.h>

#include <string>
#include <vector>

#include <platform/request-journal.h>

#include "watermark/add-on-page-private.h"
#include "watermark/add-on-record-private.h"
#include "watermark/page-private.h"

namespace {

// The host: the private area follows the instance's address, as the UI core lays it out.
struct HostBlock {
  DriverInstance* instance;
  WatermarkPageState state;
};

struct HostLog {
  std::vector<UINT> dialogNotifies;
  int hides = 0;
  std::vector<BOOL> enables;
  std::vector<void*> destroyed;
  LONG_PTR createdSize = 0;
};
HostLog hostLog;
DriverInstance instance{};
DriverCallbackTable table{};

void* CreateState(DriverInstance* owner, HWND, LONG_PTR size, HMODULE, HMODULE) {
  hostLog.createdSize = size;
  auto* block = static_cast<HostBlock*>(GlobalAlloc(GPTR, sizeof(HostBlock)));
  block->instance = owner;
  memset(&block->state, 0xA5, sizeof block->state);  // the framework zeroes its area itself
  return &block->state;
}
void DestroyState(DriverInstance*, void* state) {
  hostLog.destroyed.push_back(state);
  GlobalFree(reinterpret_cast<BYTE*>(state) - offsetof(HostBlock, state));
}
LONG_PTR DialogNotify(DriverInstance*, HWND, UINT code, LONG_PTR) {
  hostLog.dialogNotifies.push_back(code);
  return 0;
}
void Hide(DriverInstance*, void*) { ++hostLog.hides; }
LONG_PTR Enable(DriverInstance*, void*, HWND, BOOL enable) {
  hostLog.enables.push_back(enable);
  return 1;
}

// The handlers of the test's table: what each was given, and what it answers.
struct HandlerLog {
  std::vector<ULONG> events;
  INT_PTR answer = 1;
};
HandlerLog handlerLog;
template <ULONG kEvent>
INT_PTR Handler(HWND, WPARAM, LPARAM) {
  handlerLog.events.push_back(kEvent);
  return handlerLog.answer;
}
const PageEventEntry kTable[] = {
    {kEventInitDialog, Handler<0>}, {kEventCommand, Handler<3>},    {kEventPaint, Handler<4>},
    {kEventSetActive, Handler<6>},  {kEventKillActive, Handler<7>}, {kEventApply, Handler<8>},
    {kEventReset, Handler<10>},     {kEventDestroy, Handler<11>},
};

INT_PTR CALLBACK TestProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DispatchPageMessage(window, message, wParam, lParam, std::size(kTable), kTable);
}

class AddOnPageFramework : public ::testing::Test {
 protected:
  void SetUp() override {
    hostLog = {};
    handlerLog = {};
    table = {};
    table.hostCreateAddOnPageState = CreateState;
    table.hostCreateAddOnDialogState = CreateState;
    table.hostDestroyAddOnState = DestroyState;
    table.hostDialogNotify = DialogNotify;
    table.hostHideAddOnWindow = Hide;
    table.hostEnableAddOnWindow = Enable;
    instance = {};
    instance.callbackTable = &table;
    // A window with a dialog's extra bytes, where the sheet reads DWLP_MSGRESULT.
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.cbWndExtra = DLGWINDOWEXTRA;
    windowClass.lpszClassName = u"WatermarkFrameworkTest";
    RegisterClassW(&windowClass);
    window_ = CreateWindowExW(0, u"WatermarkFrameworkTest", u"", WS_POPUP, 0, 0, 100, 100, nullptr,
                              nullptr, nullptr, nullptr);
    ASSERT_NE(window_, nullptr);
    platform::ClearRecordedRequests();
  }
  void TearDown() override {
    if (IsWindow(window_)) DestroyWindow(window_);
    watermarkModule.module = nullptr;
    watermarkModule.languageModule = nullptr;
  }
  // The state made as a dialog's WM_INITDIALOG makes it: the init parameter points at the
  // instance's address.
  WatermarkPageState* MakeDialogState() {
    DriverInstance* address = &instance;
    return CreateWatermarkState(window_, reinterpret_cast<LPARAM>(&address), true);
  }
  LRESULT Notify(UINT code) {
    PSHNOTIFY notification{};
    notification.hdr.hwndFrom = window_;
    notification.hdr.code = code;
    SetWindowLongPtrW(window_, DWLP_MSGRESULT, -7);
    return TestProc(window_, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&notification));
  }
  LONG_PTR MessageResult() { return GetWindowLongPtrW(window_, DWLP_MSGRESULT); }

  HWND window_ = nullptr;
};

TEST_F(AddOnPageFramework, StatesComeFromTheHostAndGoBackAtDestroy) {
  // A page's instance is the first field of the record its PROPSHEETPAGE's lParam points at.
  DriverInstance* address = &instance;
  PROPSHEETPAGEW page{};
  page.lParam = reinterpret_cast<LPARAM>(&address);
  WatermarkPageState* state = CreateWatermarkState(window_, reinterpret_cast<LPARAM>(&page), false);
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(hostLog.createdSize, LONG_PTR(sizeof(WatermarkPageState)));
  EXPECT_EQ(GetWatermarkState(window_), state);
  EXPECT_EQ(InstanceOfState(state), &instance);
  EXPECT_EQ(state->changed, 0);  // zeroed
  EXPECT_EQ(state->listFile[0], 0);
  TestProc(window_, WM_DESTROY, 0, 0);
  EXPECT_EQ(handlerLog.events, std::vector<ULONG>{kEventDestroy});
  EXPECT_EQ(hostLog.destroyed, std::vector<void*>{state});
  EXPECT_EQ(GetWatermarkState(window_), nullptr);
  // No instance, or a host that makes no state: none.
  DriverInstance* none = nullptr;
  EXPECT_EQ(CreateWatermarkState(window_, reinterpret_cast<LPARAM>(&none), true), nullptr);
  table.hostCreateAddOnDialogState = nullptr;
  EXPECT_EQ(MakeDialogState(), nullptr);
  EXPECT_EQ(CreateWatermarkState(window_, 0, true), nullptr);
}

TEST_F(AddOnPageFramework, MessagesReachTheirEventsAndTheSheetReadsTheAnswers) {
  ASSERT_NE(MakeDialogState(), nullptr);
  EXPECT_EQ(TestProc(window_, WM_INITDIALOG, 0, 0), 1);
  EXPECT_EQ(TestProc(window_, WM_COMMAND, MAKEWPARAM(19012, BN_CLICKED), 0), 1);
  EXPECT_EQ(hostLog.hides, 1);
  EXPECT_EQ(TestProc(window_, WM_PAINT, 0, 0), 1);
  // Event 5 has no handler here, and messages of no event answer 0.
  EXPECT_EQ(TestProc(window_, WM_ERASEBKGND, 0, 0), 0);
  EXPECT_EQ(TestProc(window_, WM_DRAWITEM, 0, 0), 0);
  EXPECT_EQ(TestProc(window_, WM_TIMER, 0, 0), 0);
  EXPECT_EQ(TestProc(window_, WM_SIZE, 0, 0), 0);

  EXPECT_EQ(Notify(PSN_SETACTIVE), 1);
  EXPECT_EQ(Notify(PSN_RESET), 1);
  EXPECT_EQ(Notify(PSN_KILLACTIVE), 1);
  EXPECT_EQ(MessageResult(), 0);
  EXPECT_EQ(Notify(PSN_APPLY), 1);
  EXPECT_EQ(MessageResult(), 0);
  EXPECT_EQ(hostLog.enables, (std::vector<BOOL>{TRUE, FALSE}));
  // A refusing handler keeps the page, and a failing apply keeps it unchanged.
  handlerLog.answer = 0;
  EXPECT_EQ(Notify(PSN_KILLACTIVE), 1);
  EXPECT_EQ(MessageResult(), TRUE);
  EXPECT_EQ(Notify(PSN_QUERYCANCEL), 1);
  EXPECT_EQ(MessageResult(), TRUE);
  EXPECT_EQ(Notify(PSN_APPLY), 1);
  EXPECT_EQ(MessageResult(), PSNRET_INVALID_NOCHANGEPAGE);
  EXPECT_EQ(hostLog.enables.size(), 3u);  // the cancel question enables nothing
  EXPECT_EQ(Notify(PSN_FIRST - 6), 0);    // a code of no event

  EXPECT_EQ(handlerLog.events,
            (std::vector<ULONG>{kEventInitDialog, kEventCommand, kEventPaint, kEventSetActive,
                                kEventReset, kEventKillActive, kEventApply, kEventKillActive,
                                kEventKillActive, kEventApply}));
  // The UI core's own messages go back to it, the host's answer the result.
  EXPECT_EQ(TestProc(window_, 4591, 0, 0), 0);
  EXPECT_EQ(TestProc(window_, 4592, 0, 0), 0);
  EXPECT_EQ(hostLog.dialogNotifies, (std::vector<UINT>{4591, 4592}));
  // No table, or an empty one: nothing at all.
  EXPECT_EQ(DispatchPageMessage(window_, WM_INITDIALOG, 0, 0, 0, kTable), 0);
  EXPECT_EQ(DispatchPageMessage(window_, WM_INITDIALOG, 0, 0, 3, nullptr), 0);
  TestProc(window_, WM_DESTROY, 0, 0);
}

TEST_F(AddOnPageFramework, HelpContextsComeFromTheWindowsTable) {
  // The page's table: the page's own pair gives the default.
  EXPECT_EQ(FindHelpContext(kPageHelpTable, 0), 19000u);
  EXPECT_EQ(FindHelpContext(kPageHelpTable, 19004), 19010u);
  EXPECT_EQ(FindHelpContext(kPageHelpTable, 19013), 19001u);
  EXPECT_EQ(FindHelpContext(kPageHelpTable, 306), 19000u);  // the dialogs' help button only
  EXPECT_EQ(FindHelpContext(kEditDialogHelpTable, 306), 19035u);
  EXPECT_EQ(FindHelpContext(kAddDialogHelpTable, 4711), 19200u);
  EXPECT_EQ(FindHelpContext(kEditDialogHelpTable, 19013), 19100u);  // no list in the dialogs
  EXPECT_EQ(FindHelpContext(nullptr, 19004), 0u);
  WatermarkPageState state{};
  EXPECT_EQ(WindowHelpTable(&state), kPageHelpTable);
  state.mode = kWatermarkDialogMode;
  EXPECT_EQ(WindowHelpTable(&state), kEditDialogHelpTable);
  state.addDialog = 1;
  EXPECT_EQ(WindowHelpTable(&state), kAddDialogHelpTable);
}

TEST_F(AddOnPageFramework, AWindowWithoutStateGetsNothingFromThePagesHandlers) {
  for (const PageEventEntry* entry = kWatermarkPageEvents;
       entry < kWatermarkPageEvents + kWatermarkPageEventCount; ++entry) {
    if (entry->event == kEventInitDialog) continue;  // it makes the state
    SCOPED_TRACE(entry->event);
    WPARAM wParam = entry->event == kEventCommand ? MAKEWPARAM(19012, BN_CLICKED) : 0;
    INT_PTR answer = entry->handler(window_, wParam, 0);
    // Reset, draw and measure answer 1 whatever there is; the rest need a state.
    if (entry->event == kEventReset || entry->event == kEventDrawItem ||
        entry->event == kEventMeasureItem || entry->event == kEventPaint ||
        entry->event == kEventApply)
      EXPECT_EQ(answer, 1);
    else
      EXPECT_EQ(answer, 0);
  }
  // A page whose init parameter names no instance gets no state and asks nothing more.
  EXPECT_EQ(WatermarkPageProc(window_, WM_INITDIALOG, 0, 0), 1);
  EXPECT_EQ(GetWatermarkState(window_), nullptr);
  EXPECT_EQ(WatermarkPageProc(window_, WM_HSCROLL, SB_LEFT, 0), 0);
  EXPECT_TRUE(platform::RecordedRequests().empty());
}

struct DecimalCase {
  int decimals;
  LONG value;
  const char16_t* separator;  // null: the default "."
  const char16_t* expected;
};

TEST_F(AddOnPageFramework, FixedDecimalsUseTheUsersSeparator) {
  const DecimalCase cases[] = {
      {2, 5, nullptr, u"0.05"},   {1, -123, nullptr, u"-12.3"},
      {2, 5, u",", u"0,05"},      {1, 0, nullptr, u"0.0"},
      {2, 300, nullptr, u"3.00"}, {2, -7, nullptr, u"-0.07"},
      {1, 10, nullptr, u"1.0"},   {3, 12345, u",", u"12,345"},
      {0, -42, nullptr, u"-42"},  {2, LONG(0x80000000), nullptr, u"-21474836.48"},
  };
  for (const DecimalCase& c : cases) {
    SCOPED_TRACE(
        std::string(c.expected, c.expected + std::char_traits<char16_t>::length(c.expected)));
    WriteProfileStringW(u"Intl", u"sDecimal", c.separator);
    WCHAR text[32];
    FormatFixedDecimal(c.decimals, c.value, text);
    EXPECT_EQ(std::u16string(text), c.expected);
  }
  WriteProfileStringW(u"Intl", u"sDecimal", nullptr);
}

// The page's own apply, when no host sheet applies for it: the session's commit, and for a
// document sheet of the common printer UI its result.
struct ApplyLog {
  LONG_PTR attached = 0;
  int commits = 0;
  std::vector<LONG> comPropCalls;  // function, then the two values
};
ApplyLog applyLog;
SheetSession* const kSession = reinterpret_cast<SheetSession*>(0x5E55);
LONG_PTR Attached(DriverInstance*, void*) { return applyLog.attached; }
SheetSession* HostContext(DriverInstance*, void*) { return kSession; }
LONG_PTR Commit(SheetSession* session) {
  applyLog.commits += session == kSession;
  return 1;
}
LONG Yes(SheetSession*) { return 1; }
HANDLE ComPropHandle(SheetSession*) { return reinterpret_cast<HANDLE>(0xC0); }
LONG_PTR CallComProp(SheetSession*, HANDLE handle, LONG function, LPARAM first, LPARAM second) {
  if (handle == reinterpret_cast<HANDLE>(0xC0))
    applyLog.comPropCalls.insert(applyLog.comPropCalls.end(),
                                 {function, LONG(first), LONG(second)});
  return 1;
}

TEST_F(AddOnPageFramework, APageOutsideAHostSheetCommitsItself) {
  applyLog = {};
  table.hostIsAddOnAttached = Attached;
  table.hostGetAddOnHostContext = HostContext;
  table.hostServices.commitSettings = Commit;
  table.isDocumentSheet = Yes;
  table.hasComPropSheet = Yes;
  table.getSheetComPropHandle = ComPropHandle;
  table.callComPropSheet = CallComProp;
  WatermarkPageState* state = MakeDialogState();
  ASSERT_NE(state, nullptr);
  // In a sheet of the host's the host applies.
  applyLog.attached = 1;
  EXPECT_TRUE(ApplyAddOnPage(state));
  EXPECT_EQ(applyLog.commits, 0);
  applyLog.attached = 0;
  EXPECT_TRUE(ApplyAddOnPage(state));
  EXPECT_EQ(applyLog.commits, 1);
  EXPECT_EQ(applyLog.comPropCalls, (std::vector<LONG>{9, 0, 1}));  // CPSFUNC_SET_RESULT
  // Without a session there is nothing to commit.
  table.hostGetAddOnHostContext = nullptr;
  EXPECT_FALSE(ApplyAddOnPage(state));
  EXPECT_EQ(applyLog.commits, 1);
  TestProc(window_, WM_DESTROY, 0, 0);
}

}  // namespace
