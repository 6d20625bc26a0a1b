// The driver's window classes and the About list: the icon button's command for a click and for
// the space bar alone, the container's passing on of its children's notifications, the
// forwarder's passing on of the text and private messages, the paper picture moved into its
// container at the paper page's start, and the About list's lines.
#include <gtest/gtest.h>
#include <windows.h>

#include <platform/root.h>
#include <platform/testing-png.h>
#include <platform/user.h>

#include <string>
#include <vector>

#include "printerui/items/item-handler-internal.h"
#include "printerui/printerui-private.h"
#include "printerui/testing/driver-fixture.h"
#include "settings/model/model-data.h"
#include "shared/model-descriptor.h"

namespace {

// What a parent or target window of the tests was sent.
struct Received {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};
// Shared by LoggingProc, which as a plain callback has no fixture to write to, and by the tests
// that read it. It outlives each test, so a test empties it just before the step whose messages it
// counts; windows created in between may have logged some of their own.
std::vector<Received> received;
// The two answers differ from each other and from 0, so a test that gets one back knows that the
// message reached a logging window and that its answer was handed back unchanged.
constexpr UINT kPictureAnswer = 42;
constexpr LRESULT kNotifyAnswer = 7;

// Logs the messages the tests ask about. WM_NOTIFY and the private messages are answered here and
// go no further; WM_COMMAND, WM_SETTEXT and WM_PAINT are logged and still get their default
// handling, without which a text would not be stored and a painted area would stay invalid.
LRESULT CALLBACK LoggingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND || message == WM_NOTIFY || message == WM_SETTEXT ||
      message == WM_PAINT || message >= WM_USER) {
    received.push_back({message, wParam, lParam});
    if (message == WM_NOTIFY) return kNotifyAnswer;
    // The range has no upper end, so 0x8000 would be logged too if it came. The forwarder's test
    // relies on this to show where the passing on stops.
    if (message >= WM_USER) return kPictureAnswer;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

int Count(UINT message) {
  int count = 0;
  for (const Received& r : received) count += r.message == message;
  return count;
}

class WindowClasses : public driver_tests::DriverInstances {
 public:
  void SetUp() override {
    DriverInstances::SetUp();
    UseModelPrinter(u"Class Desk", kModelTable[1].name);
    // Prepares the working record behind settings() and record_, which the events below hand to
    // the dispatcher.
    StartFromDefaults(false);
    WNDCLASSW logging = {};
    logging.lpfnWndProc = LoggingProc;
    logging.lpszClassName = u"LoggingWindow";
    // The result is not checked because the class stays registered for the whole process: from the
    // second test on the call fails and the first registration serves. The check of page_ covers
    // the case of no class at all.
    RegisterClassW(&logging);
    page_ = CreateWindowExW(0, u"LoggingWindow", u"Pagina", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300,
                            nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(page_, nullptr);
    // Creating the visible page may already have logged messages, so each test starts from an
    // empty log.
    received.clear();
  }
  void TearDown() override {
    // Destroying the page destroys its child windows with it, so the tests leave most of theirs
    // alone. It comes before the base TearDown, while the driver instance is still there.
    if (page_) DestroyWindow(page_);
    DriverInstances::TearDown();
  }

 protected:
  HWND Child(HWND parent, LPCWSTR className, int id, int x = 0, int y = 0) {
    // For a child window the menu argument carries the control id, which is what GetDlgItem and
    // the WM_COMMAND checks go by.
    return CreateWindowExW(0, className, u"", WS_CHILD | WS_VISIBLE, x, y, 40, 30, parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
  }
  // Finds a page by its template id in the page list the model descriptor points to. The field
  // holds the address of a pointer, hence the two steps; a null at either of them, or an unknown
  // id, gives null. The result points into the driver's own table, so a test that wants a changed
  // page must copy it.
  const UIPageDefinition* Definition(LONG_PTR templateId) {
    auto word = static_cast<const void* const*>(
        instance_->getModelField(instance_->descriptor, kModelFieldPageList));
    auto list = static_cast<const PageList*>(word ? *word : nullptr);
    for (ULONG_PTR i = 0; list && i < list->count; ++i)
      if (list->pages[i].page.templateId == templateId) return &list->pages[i].page;
    return nullptr;
  }
  // The record is the page definition for a page event and may be null for a control's event. The
  // result starts at 0, so a value found there later was set by the handler.
  UIHostEvent Event(LONG_PTR eventId, HWND window, LONG_PTR code, const void* record) {
    UIHostEvent event{};
    event.eventId = eventId;
    event.window = window;
    event.code = code;
    event.workingValues = record_.data();
    event.controlRecord = record;
    return event;
  }

  HWND page_ = nullptr;
};

TEST_F(WindowClasses, TheIconButtonSendsOneCommandForAClickAndForTheSpaceBarAlone) {
  HWND button = Child(page_, u"Velmarita", 701);
  ASSERT_NE(button, nullptr);
  struct Case {
    UINT message;
    WPARAM key;
    int commands;
  };
  const Case cases[] = {{WM_LBUTTONUP, 0, 1}, {WM_KEYUP, VK_SPACE, 1},   {WM_KEYUP, VK_RETURN, 0},
                        {WM_KEYUP, 'A', 0},   {WM_KEYDOWN, VK_SPACE, 0}, {WM_LBUTTONDOWN, 0, 0},
                        {WM_RBUTTONUP, 0, 0}};
  for (const Case& c : cases) {
    received.clear();
    // The answer is 0 for the ignored messages as well, so only the count of commands tells them
    // apart.
    EXPECT_EQ(SendMessageW(button, c.message, c.key, 0), 0);
    ASSERT_EQ(Count(WM_COMMAND), c.commands) << c.message << " " << c.key;
    if (c.commands) {
      EXPECT_EQ(received[0].wParam, MAKEWPARAM(701, BN_CLICKED));
      EXPECT_EQ(received[0].lParam, reinterpret_cast<LPARAM>(button));
    }
  }
}

// The icon button draws the whole icon at its top left: its face, a balloon with an "i", must be
// there whole in a button of the pages' size (10 x 10 dialog units, 15 x 16 pixels), not a corner
// of a bigger picture.
TEST_F(WindowClasses, TheIconButtonShowsItsWholeFaceAndItsFocus) {
  // Made without Child, which has a fixed 40 x 30 size and no tab stop.
  HWND button = CreateWindowExW(0, u"Velmarita", u"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 20, 20,
                                15, 16, page_, reinterpret_cast<HMENU>(INT_PTR(701)), nullptr,
                                nullptr);
  ASSERT_NE(button, nullptr);
  const std::string picture = platform::RootDirectory() + "/icon-button.png";
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  constexpr COLORREF kWhite = RGB(255, 255, 255), kBlue = RGB(0, 0, 255), kBlack = RGB(0, 0, 0);
  platform::testing::PngImage image;
  ASSERT_TRUE(platform::user::SavePng(button, picture));
  ASSERT_TRUE(platform::testing::ReadPng(picture, &image));
  ASSERT_EQ(image.width, 15);
  ASSERT_EQ(image.height, 16);
  // The balloon spans the button but for its last column and rows, its outline closed on
  // every side, the "i" inside.
  RECT ink = image.InkBox({0, 0, 15, 16}, face);
  // The box's right and bottom are exclusive: 0 to 14 covers columns 0 to 13, which is why the
  // right outline is looked for at column 13.
  EXPECT_EQ(ink.left, 0);
  EXPECT_EQ(ink.top, 0);
  EXPECT_EQ(ink.right, 14);
  EXPECT_EQ(ink.bottom, 14);
  EXPECT_EQ(image.At(0, 5), kBlack);
  EXPECT_EQ(image.At(13, 5), kBlack);
  EXPECT_EQ(image.At(6, 0), kBlack);
  EXPECT_EQ(image.At(3, 5), kWhite);
  // The counts are full areas: 2 x 2 pixels for the dot and 2 x 5 for the stem, so one pixel of
  // another colour fails them.
  EXPECT_EQ(image.Count({6, 2, 8, 4}, kBlue), 4);    // the dot
  EXPECT_EQ(image.Count({6, 5, 8, 10}, kBlue), 10);  // the stem
  RECT bottomRow = image.InkBox({0, 15, 15, 16}, face);
  EXPECT_EQ(bottomRow.right, 0);  // nothing drawn below the balloon
  // With the focus, the dotted rectangle runs round the client area over the face.
  SetFocus(button);
  ASSERT_TRUE(platform::user::SavePng(button, picture));
  ASSERT_TRUE(platform::testing::ReadPng(picture, &image));
  // Asked after the picture was taken, so that a lost focus is not mistaken for a missing
  // rectangle.
  ASSERT_EQ(GetFocus(), button);
  bottomRow = image.InkBox({0, 15, 15, 16}, face);
  // A dotted line leaves gaps, possibly at its ends, so only a minimum extent is asked for.
  EXPECT_GT(bottomRow.right - bottomRow.left, 10);
  EXPECT_EQ(image.Count({6, 5, 8, 10}, kBlue), 10);
}

TEST_F(WindowClasses, TheContainerPassesNotificationsOnAndReportsThemWithItsCommand) {
  HWND container = Child(page_, u"CustomControl_pcl5", 2034);
  ASSERT_NE(container, nullptr);
  NMHDR header{container, 2035, 1};
  // The answer can only come from the page's LoggingProc, so it shows that the container returns
  // its parent's answer and not that of the command it sends afterwards.
  EXPECT_EQ(SendMessageW(container, WM_NOTIFY, 2035, reinterpret_cast<LPARAM>(&header)),
            kNotifyAnswer);
  ASSERT_EQ(received.size(), 2u);
  EXPECT_EQ(received[0].message, UINT(WM_NOTIFY));
  EXPECT_EQ(received[0].lParam, reinterpret_cast<LPARAM>(&header));
  EXPECT_EQ(received[1].message, UINT(WM_COMMAND));
  EXPECT_EQ(received[1].wParam, MAKEWPARAM(2034, 0));
  EXPECT_EQ(received[1].lParam, reinterpret_cast<LPARAM>(container));
}

TEST_F(WindowClasses, TheForwarderPassesTextAndPrivateMessagesAndPaintsItself) {
  HWND picture = Child(page_, u"LoggingWindow", 2035);
  // The target is given through the creation parameter as the address of a window handle, not as
  // the handle itself.
  HWND forwarder = CreateWindowExW(0, u"MsgPuntWnd_pcl5", u"", WS_CHILD, 0, 0, 0, 0, page_,
                                   reinterpret_cast<HMENU>(2036), nullptr, &picture);
  ASSERT_NE(forwarder, nullptr);
  received.clear();
  EXPECT_EQ(SendMessageW(forwarder, WM_USER + 5, 3, 4), LRESULT(kPictureAnswer));
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].message, UINT(WM_USER + 5));
  EXPECT_EQ(received[0].wParam, 3u);
  // 0x7FFF is the last message passed on and 0x8000 (WM_APP) the first that is not. With WM_USER +
  // 5 before and WM_SETTEXT after, that makes three entries.
  SendMessageW(forwarder, 0x7FFF, 0, 0);
  SendMessageW(forwarder, 0x8000, 0, 0);
  SendMessageW(forwarder, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"x"));
  SendMessageW(forwarder, WM_PAINT, 0, 0);
  ASSERT_EQ(received.size(), 3u);
  EXPECT_EQ(received[1].message, 0x7FFFu);
  EXPECT_EQ(received[2].message, UINT(WM_SETTEXT));
  EXPECT_EQ(Count(WM_PAINT), 0);
}

TEST_F(WindowClasses, ThePaperPageMovesItsPictureIntoTheContainer) {
  const UIPageDefinition* paper = Definition(2000);
  ASSERT_NE(paper, nullptr);
  HWND container = Child(page_, u"CustomControl_pcl5", 2034, 10, 10);
  HWND picture = Child(page_, u"LoggingWindow", 2035, 20, 15);
  // A value other than 0, so that the check after the start shows the page event resetting it.
  RuntimePartOf(instance_, settings())->UserDefList = 5;
  UIHostEvent init = Event(200, page_, UIEV_INIT, paper);
  EXPECT_EQ(ModelUIDispatch(&init, instance_, settings()), 1);
  EXPECT_EQ(RuntimePartOf(instance_, settings())->UserDefList, 0);
  EXPECT_EQ(GetParent(picture), container);
  // It keeps its place on the page.
  RECT place;
  GetWindowRect(picture, &place);
  // Two points convert the whole rectangle from screen to page coordinates. Measured from the
  // container at 10, 10 the picture would be at 10, 5; seen from the page it must still be at 20,
  // 15.
  MapWindowPoints(nullptr, page_, reinterpret_cast<POINT*>(&place), 2);
  EXPECT_EQ(place.left, 20);
  EXPECT_EQ(place.top, 15);
  // The page's messages to the picture's id still reach it.
  HWND standIn = GetDlgItem(page_, 2035);
  ASSERT_NE(standIn, nullptr);
  EXPECT_NE(standIn, picture);
  WCHAR className[32] = {};
  GetClassNameW(standIn, className, 32);
  EXPECT_EQ(std::u16string(className), u"MsgPuntWnd_pcl5");
  received.clear();
  EXPECT_EQ(SendDlgItemMessageW(page_, 2035, WM_USER + 5, 0, 0), LRESULT(kPictureAnswer));
  // Its notifications come to the page as the container's command.
  NMHDR header{picture, 2035, 1};
  SendMessageW(container, WM_NOTIFY, 2035, reinterpret_cast<LPARAM>(&header));
  EXPECT_EQ(Count(WM_COMMAND), 1);
  // Other codes are not the page event's.
  UIHostEvent fill = Event(200, page_, UIEV_FILL, paper);
  EXPECT_EQ(ModelUIDispatch(&fill, instance_, settings()), 0);
}

TEST_F(WindowClasses, APageWithoutContainerOrPictureLeavesThePictureWhereItIs) {
  const UIPageDefinition* paper = Definition(2000);
  ASSERT_NE(paper, nullptr);
  for (bool keepContainer : {false, true}) {
    // The page's definition without one of the two records.
    std::vector<UIControlRecord> records(paper->controls, paper->controls + paper->controlCount);
    // The first round drops the container's record and keeps the picture's, the second the
    // reverse. Both windows exist each time, so only the definition can hold back the move.
    SettingOffset dropped = keepContainer ? RUNTIME_SETTING(PrinterMimic)
                                          : RUNTIME_SETTING(CustomControl);
    std::erase_if(records, [&](const UIControlRecord& r) { return r.iValueOffset == dropped; });
    // A shallow copy whose control list points into records, which must therefore live until the
    // dispatch is over.
    UIPageDefinition page = *paper;
    page.controls = records.data();
    page.controlCount = static_cast<LONG_PTR>(records.size());
    HWND container = Child(page_, u"CustomControl_pcl5", 2034);
    HWND picture = Child(page_, u"LoggingWindow", 2035);
    UIHostEvent init = Event(200, page_, UIEV_INIT, &page);
    EXPECT_EQ(ModelUIDispatch(&init, instance_, settings()), 1);
    EXPECT_EQ(GetParent(picture), page_);
    EXPECT_EQ(GetDlgItem(page_, 2035), picture);
    // Both rounds use the same ids, and the last case needs a page without a container, so neither
    // window may stay.
    DestroyWindow(container);
    DestroyWindow(picture);
  }
  // Nor does a page whose windows are missing.
  HWND picture = Child(page_, u"LoggingWindow", 2035);
  // The full definition this time, with both records; the container's window is what the page
  // lacks.
  UIHostEvent init = Event(200, page_, UIEV_INIT, paper);
  EXPECT_EQ(ModelUIDispatch(&init, instance_, settings()), 1);
  EXPECT_EQ(GetParent(picture), page_);
}

TEST_F(WindowClasses, TheAboutListNamesTheModelTheVersionsAndTheConfiguration) {
  HWND list = Child(page_, u"ListBox", 16502);
  auto lines = [&] {
    std::vector<std::u16string> result;
    LRESULT count = SendMessageW(list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
      WCHAR text[128] = {};
      SendMessageW(list, LB_GETTEXT, WPARAM(i), LPARAM(text));
      result.push_back(text);
    }
    return result;
  };
  const std::u16string version =
      u"Driver Version                                               1.3.0.0";
  const std::u16string kit = u"Corvane DDK version:                        3.7.3.48";
  RuntimePartOf(instance_, settings())->hPrinter =
      static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(printer_));
  settings()->iPrinterIndex = 1;
  // A line from before, which must be gone after the fill: the handler empties the list first.
  SendMessageW(list, LB_ADDSTRING, 0, LPARAM(u"vecchia riga"));
  UIHostEvent fill = Event(109, list, UIEV_FILL, nullptr);
  EXPECT_EQ(ModelUIDispatch(&fill, instance_, settings()), 1);
  EXPECT_EQ(fill.result, 1);
  EXPECT_EQ(lines(), (std::vector<std::u16string>{u"Tavelle 45 PCL 5e", version, kit, u"",
                                                  u"Configured driver flag: UnConfigured"}));

  // With stored settings, and without a model line for another index.
  std::vector<BYTE> document(instance_->devmodeSize);
  memcpy(document.data(), instance_->defaultSettings, document.size());
  auto* part = reinterpret_cast<const BYTE*>(PrinterPartOf(instance_, instance_->defaultSettings));
  driver_tests::StoreDefaultBlob(printer_, u"DefaultDSData", document);
  // The printer part lies between devmodeSize and runtimeOffset, so their difference is its length
  // and the runtime part is not stored.
  driver_tests::StoreDefaultBlob(
      printer_, u"DefaultPSData",
      std::vector<BYTE>(part, part + (instance_->runtimeOffset - instance_->devmodeSize)));
  // Index 1 gave the model line above; index 3 gives none, and the list then starts with the
  // version.
  settings()->iPrinterIndex = 3;
  UIHostEvent again = Event(109, list, UIEV_FILL, nullptr);
  EXPECT_EQ(ModelUIDispatch(&again, instance_, settings()), 1);
  EXPECT_EQ(lines(), (std::vector<std::u16string>{version, kit, u"",
                                                  u"Configured driver flag: Configured"}));
  for (LONG_PTR code : {UIEV_QUERYFILL, UIEV_INIT, UIEV_CHANGED}) {
    UIHostEvent other = Event(109, list, code, nullptr);
    EXPECT_EQ(ModelUIDispatch(&other, instance_, settings()), 1);
    // Every code is taken, but only the query is answered with 1; for the others the result keeps
    // its initial 0.
    EXPECT_EQ(other.result, code == UIEV_QUERYFILL ? 1 : 0);
  }
}

}  // namespace
