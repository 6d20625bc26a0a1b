/*
 * Tests dialogs from the outside: dialog units, creation from templates, the default dialog
 * procedure, modal dialogs, the keyboard and access to controls by id. Templates come from the
 * resource module or from TemplateBuilder. Dialog procedures note what they see in globals such as
 * commands, while test controls write to ControlLog. A keyboard test clears both lists, presses
 * keys, lets Pump deliver the messages and then compares the two lists joined together. As the
 * globals outlive a test, they are reset before the part that is measured.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <cctype>
#include <string>
#include <vector>

#include <platform/user.h>

#include "user/dialog-private.h"
#include "user/tests/dialog-test-support.h"
#include "user/tests/fixtures/dialog-templates.h"

namespace {

using dialog_test::ControlLog;
using dialog_test::kTestControl;
using dialog_test::TemplateBuilder;

HINSTANCE TemplateModule() {
  // Loaded once and kept, so the tests that register classes for this instance and those that load
  // templates from it share one handle.
  static HINSTANCE module =
      LoadLibraryExW(u"UserDialogTemplates.DLL", nullptr, LOAD_LIBRARY_AS_DATAFILE);
  return module;
}

// The dialog procedure of the tests: records commands; ends a modal dialog on IDOK/IDCANCEL
// when told to.
std::vector<std::string> commands;
bool endOnCommand = false;
// TRUE for WM_INITDIALOG asks for the focus to be set on the first tab stop. Commands are recorded
// by id alone, without the notification code, so "command:1" is IDOK whether a key or a click
// caused it. FALSE leaves the other messages to the default handling.
INT_PTR CALLBACK RecordingProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) return TRUE;
  if (message == WM_COMMAND) {
    commands.push_back("command:" + std::to_string(LOWORD(wParam)));
    if (endOnCommand) EndDialog(dialog, LOWORD(wParam));
    return TRUE;
  }
  return FALSE;
}

// Empties the queue without waiting. Each message goes to IsDialogMessageW first; one that it has
// handled must not be dispatched again, and one that it declines is translated, which is where
// WM_CHAR comes from, and then dispatched.
void Pump(HWND dialog) {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (!IsDialogMessageW(dialog, &message)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
}

std::u16string TextOf(HWND window) {
  // The zeroed buffer gives an empty string if nothing is copied; a longer text is cut to 127
  // characters.
  char16_t text[128] = {};
  GetWindowTextW(window, text, 128);
  return text;
}

RECT ClientRectIn(HWND window, HWND parent) {
  RECT rect{};
  GetWindowRect(window, &rect);
  // The rectangle is passed as two points, and the null window stands for the screen, which is
  // what GetWindowRect measures in.
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

// ---- Dialog units ----

// The dialog units of a font, measured here from its metrics.
SIZE MeasuredUnits(const LOGFONTW& logical) {
  HDC dc = CreateCompatibleDC(nullptr);
  HFONT font = CreateFontIndirectW(&logical);
  HGDIOBJ old = SelectObject(dc, font);
  SIZE extent{};
  GetTextExtentPoint32W(dc, u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52, &extent);
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  // The font has to leave the device context before it is deleted, as a selected object cannot be
  // deleted.
  SelectObject(dc, old);
  DeleteObject(font);
  DeleteDC(dc);
  // The average width over the 52 letters, rounded: an extent of 286 gives 286 / 26 = 11, then (11
  // + 1) / 2 = 6.
  return SIZE{(extent.cx / 26 + 1) / 2, metrics.tmHeight};
}

TEST(DialogUnits, MapDialogRectUsesTheTemplateFont) {
  HWND dialog = CreateDialogParamW(TemplateModule(), MAKEINTRESOURCEW(kEmptyDialog), nullptr,
                                   RecordingProcedure, 0);
  ASSERT_NE(dialog, nullptr);
  LOGFONTW shellDlg{};
  // 8 * 96 / 72 is 10.67, rounded to 11; the minus sign asks for the height of the characters
  // instead of the cell.
  shellDlg.lfHeight = -11;  // 8 points at 96 dpi
  // copy adds no terminator; the zeroed structure provides it.
  std::u16string(u"MS Shell Dlg").copy(shellDlg.lfFaceName, 12);
  SIZE units = MeasuredUnits(shellDlg);
  // A horizontal unit is a quarter of the average width and a vertical one an eighth of the
  // height, so (4, 8) maps to one base unit and (40, 80) to ten.
  RECT rect{4, 8, 40, 80};
  ASSERT_TRUE(MapDialogRect(dialog, &rect));
  EXPECT_EQ(rect.left, units.cx);
  EXPECT_EQ(rect.top, units.cy);
  EXPECT_EQ(rect.right, 10 * units.cx);
  EXPECT_EQ(rect.bottom, 10 * units.cy);
  // The numbers of this root's fonts ("MS Shell Dlg" is Liberation Sans here).
  EXPECT_EQ(units.cx, 6);
  EXPECT_EQ(units.cy, 12);
  // The dialog's client area is the template's size in those units.
  RECT client{};
  GetClientRect(dialog, &client);
  // With a width of 6 this is 100 * 6 / 4 = 150.
  EXPECT_EQ(client.right, 100 * units.cx / 4);
  // 50 * 12 is 600, and (600 + 4) / 8 gives 75.
  EXPECT_EQ(client.bottom, (50 * units.cy + 4) / 8);  // rounded
  // WM_GETFONT gives the template's font.
  auto font = reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0));
  ASSERT_NE(font, nullptr);
  LOGFONTW got{};
  GetObjectW(font, sizeof got, &got);
  EXPECT_EQ(got.lfHeight, -11);
  EXPECT_EQ(std::u16string(got.lfFaceName), u"MS Shell Dlg");
  DestroyWindow(dialog);
}

TEST(DialogUnits, ADialogWithoutFontUsesTheSystemFontsUnits) {
  LOGFONTW system{};
  GetObjectW(GetStockObject(SYSTEM_FONT), sizeof system, &system);
  SIZE units = MeasuredUnits(system);
  // The width is in the low word and the height in the high word.
  LONG base = GetDialogBaseUnits();
  EXPECT_EQ(LOWORD(base), units.cx);
  EXPECT_EQ(HIWORD(base), units.cy);
  EXPECT_EQ(LOWORD(base), 7);
  EXPECT_EQ(HIWORD(base), 16);

  HWND dialog = CreateDialogParamW(TemplateModule(), MAKEINTRESOURCEW(kSystemFontDialog), nullptr,
                                   RecordingProcedure, 0);
  ASSERT_NE(dialog, nullptr);
  // No font was set, so the answer is null, and the units below are those of the system font.
  EXPECT_EQ(SendMessageW(dialog, WM_GETFONT, 0, 0), 0);
  RECT rect{0, 0, 4, 8};
  ASSERT_TRUE(MapDialogRect(dialog, &rect));
  EXPECT_EQ(rect.right, units.cx);
  EXPECT_EQ(rect.bottom, units.cy);
  DestroyWindow(dialog);
  // The window is gone by now, so the call has to report failure.
  RECT untouched{0, 0, 4, 8};
  EXPECT_FALSE(MapDialogRect(dialog, &untouched));
}

// An extended template's DS_SHELLFONT turns "MS Shell Dlg" into the shell's "MS Shell Dlg 2";
// DS_FIXEDSYS without a font block gives the system's fixed font and its units.
TEST(DialogUnits, ShellFontAndFixedSystemFont) {
  HWND shell = CreateDialogParamW(TemplateModule(), MAKEINTRESOURCEW(kShellFontDialog), nullptr,
                                  RecordingProcedure, 0);
  ASSERT_NE(shell, nullptr);
  LOGFONTW got{};
  // The expected units are measured from the font the dialog really holds, so the check covers the
  // mapping and not the choice of the font.
  GetObjectW(reinterpret_cast<HFONT>(SendMessageW(shell, WM_GETFONT, 0, 0)), sizeof got, &got);
  EXPECT_EQ(std::u16string(got.lfFaceName), u"MS Shell Dlg 2");
  EXPECT_EQ(got.lfHeight, -11);
  LOGFONTW shellDlg2 = got;
  SIZE units = MeasuredUnits(shellDlg2);
  RECT rect{0, 0, 4, 8};
  ASSERT_TRUE(MapDialogRect(shell, &rect));
  EXPECT_EQ(rect.right, units.cx);
  EXPECT_EQ(rect.bottom, units.cy);
  DestroyWindow(shell);

  HWND fixed = CreateDialogParamW(TemplateModule(), MAKEINTRESOURCEW(kFixedSystemDialog), nullptr,
                                  RecordingProcedure, 0);
  ASSERT_NE(fixed, nullptr);
  // Compared by handle: the dialog uses the stock object itself, not a font made to look like it.
  EXPECT_EQ(SendMessageW(fixed, WM_GETFONT, 0, 0),
            reinterpret_cast<LRESULT>(GetStockObject(SYSTEM_FIXED_FONT)));
  LOGFONTW fixedSystem{};
  GetObjectW(GetStockObject(SYSTEM_FIXED_FONT), sizeof fixedSystem, &fixedSystem);
  units = MeasuredUnits(fixedSystem);
  rect = RECT{0, 0, 4, 8};
  ASSERT_TRUE(MapDialogRect(fixed, &rect));
  EXPECT_EQ(rect.right, units.cx);
  EXPECT_EQ(rect.bottom, units.cy);
  DestroyWindow(fixed);
  // The stock font outlives its dialog.
  EXPECT_NE(GetObjectW(GetStockObject(SYSTEM_FIXED_FONT), sizeof fixedSystem, &fixedSystem), 0);
}

// ---- Creation from templates ----

// Test classes under the standard controls' names, local to the templates' module, so that the
// items of the templates exist whatever the system's controls do.
struct CreatedItem {
  std::u16string className;
  DWORD extendedStyle;
  std::u16string name;  // the first two characters of the window name
  std::vector<BYTE> creationData;
  // Set by a later WM_SETFONT, after the entry was added in WM_CREATE.
  bool gotFont = false;
};
// Entries stand in the order of creation, which the tests compare with the order of the items in
// the template.
std::vector<CreatedItem> createdItems;

// Records each control as it is made and leaves the rest to DefWindowProcW.
LRESULT CALLBACK ItemProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    CreatedItem item{create->lpszClass, create->dwExStyle, {}, {}};
    // Exactly two units are copied, because an ordinal name is 0xFFFF and a number with no
    // terminator to rely on. An empty name is skipped, as it has no second unit.
    if (create->lpszName && create->lpszName[0]) item.name.assign(create->lpszName, 2);
    if (create->lpCreateParams) {
      auto* bytes = static_cast<const BYTE*>(create->lpCreateParams);
      // The item with creation data in the Extended template has four bytes of it; any template
      // used with this procedure needs at least as many.
      item.creationData.assign(bytes, bytes + 4);
    }
    createdItems.push_back(item);
  }
  // Marks the newest entry, so gotFont is set for all items only if each control gets its font
  // before the next one is made.
  if (message == WM_SETFONT && !createdItems.empty()) createdItems.back().gotFont = true;
  return DefWindowProcW(window, message, wParam, lParam);
}

// The names behind the six standard ordinals, and the class that the Extended template names
// itself.
constexpr const char16_t* kItemClasses[] = {u"Button",    u"Edit",     u"Static",        u"ListBox",
                                            u"ScrollBar", u"ComboBox", u"VelmarTestItem"};

// The test classes for as long as a test runs, and the record of what they created, empty at the
// start: other tests in the same process find the system's controls again.
class ScopedItemClasses {
 public:
  // Registration is tied to the instance given here, so it has to be the module whose templates
  // the test creates.
  explicit ScopedItemClasses(HINSTANCE instance) : instance_(instance) {
    createdItems.clear();
    for (const char16_t* name : kItemClasses) {
      WNDCLASSW item{};
      item.lpfnWndProc = ItemProcedure;
      item.hInstance = instance;
      item.lpszClassName = name;
      // The first three characters are enough to tell which class failed, and no name in the list
      // is shorter.
      EXPECT_TRUE(RegisterClassW(&item)) << std::string(name, name + 3);
    }
  }
  ~ScopedItemClasses() {
    // A class cannot be unregistered while a window of it exists, so a test destroys its dialog
    // before this object goes out of scope.
    for (const char16_t* name : kItemClasses) UnregisterClassW(name, instance_);
    createdItems.clear();
  }
  // A copy would unregister the classes and clear the record a second time, while the first object
  // still counts on them.
  ScopedItemClasses(const ScopedItemClasses&) = delete;
  ScopedItemClasses& operator=(const ScopedItemClasses&) = delete;

 private:
  HINSTANCE instance_;
};

TEST(DialogCreate, MakesTheClassicTemplatesControlsInDialogUnits) {
  ScopedItemClasses itemClasses(TemplateModule());
  // The owner is away from the screen's origin, so a dialog placed in screen coordinates by
  // mistake would not pass the position checks.
  HWND owner = CreateWindowExW(0, u"#32770", u"Owner", WS_POPUP | WS_VISIBLE, 100, 50, 400, 300,
                               nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(owner, nullptr);
  HWND dialog = CreateDialogParamW(TemplateModule(), MAKEINTRESOURCEW(kClassicDialog), owner,
                                   RecordingProcedure, 0);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(GetParent(dialog), owner);  // a pop-up's parent is its owner
  EXPECT_EQ(TextOf(dialog), u"Classic");
  // Comes from DS_MODALFRAME in the template's style.
  EXPECT_TRUE(GetWindowLongPtrW(dialog, GWL_EXSTYLE) & WS_EX_DLGMODALFRAME);
  // One base unit each way after mapping: right is the average width and bottom the height, which
  // the expectations below scale.
  RECT unit{0, 0, 4, 8};
  MapDialogRect(dialog, &unit);
  // the template's place is in the owner's client area
  RECT window{}, client{};
  GetWindowRect(dialog, &window);
  POINT origin{0, 0};
  ClientToScreen(dialog, &origin);
  POINT ownerOrigin{0, 0};
  ClientToScreen(owner, &ownerOrigin);
  // The template's x is 10: with a width of 6 that is 10 * 6 / 4 = 15 pixels from the owner's
  // client origin.
  EXPECT_EQ(window.left, ownerOrigin.x + 10 * unit.right / 4);
  EXPECT_EQ(window.top, ownerOrigin.y + 20 * unit.bottom / 8);
  GetClientRect(dialog, &client);
  EXPECT_EQ(client.right, 180 * unit.right / 4);

  const char16_t* classes[] = {u"Static",    u"Edit",   u"ListBox", u"ComboBox",
                               u"ScrollBar", u"Button", u"Button"};
  // Checked with ASSERT because the loop reads createdItems at each index of classes.
  ASSERT_EQ(createdItems.size(), std::size(classes));
  for (size_t i = 0; i < std::size(classes); ++i) {
    EXPECT_EQ(createdItems[i].className, classes[i]) << i;
    EXPECT_TRUE(createdItems[i].extendedStyle & WS_EX_NOPARENTNOTIFY) << i;
    EXPECT_TRUE(createdItems[i].gotFont) << i;
  }
  HWND edit = GetDlgItem(dialog, 1002);
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(GetDlgCtrlID(edit), 1002);
  RECT placed = ClientRectIn(edit, dialog);
  EXPECT_EQ(placed.left, 50 * unit.right / 4);
  // Rounding shows here: with a height of 12, 7 * 12 is 84, and (84 + 4) / 8 gives 11, where plain
  // division would give 10.
  EXPECT_EQ(placed.top, (7 * unit.bottom + 4) / 8);
  EXPECT_EQ(placed.right - placed.left, 120 * unit.right / 4);
  EXPECT_EQ(TextOf(GetDlgItem(dialog, 1001)), u"&Name:");
  EXPECT_EQ(TextOf(GetDlgItem(dialog, IDCANCEL)), u"Cancel");
  // An id that no item has gives null.
  EXPECT_EQ(GetDlgItem(dialog, 999), nullptr);
  DestroyWindow(dialog);
  DestroyWindow(owner);
}

TEST(DialogCreate, MakesTheExtendedTemplateWithItsClassAndCreationData) {
  ScopedItemClasses itemClasses(TemplateModule());
  WNDCLASSW dialogClass{};
  dialogClass.lpfnWndProc = DefDlgProcW;
  // DefDlgProcW keeps its own data in the window's extra bytes, so a class that uses it has to
  // reserve DLGWINDOWEXTRA of them.
  dialogClass.cbWndExtra = DLGWINDOWEXTRA;
  dialogClass.hInstance = TemplateModule();
  dialogClass.lpszClassName = u"VelmarTestDialog";
  // Has to come before the dialog is created, since the template asks for this class by name.
  ASSERT_TRUE(RegisterClassW(&dialogClass));
  HWND parent = CreateWindowExW(0, u"#32770", u"Parent", WS_POPUP, 0, 0, 400, 300, nullptr, nullptr,
                                nullptr, nullptr);
  // The name is in lower case on purpose of the check: resource names are found whatever their
  // case, and the template is "Extended".
  HWND dialog = CreateDialogParamW(TemplateModule(), u"extended", parent, RecordingProcedure, 0);
  ASSERT_NE(dialog, nullptr);
  char16_t className[64] = {};
  GetClassNameW(dialog, className, 64);
  EXPECT_EQ(std::u16string(className), u"VelmarTestDialog");
  EXPECT_EQ(GetAncestor(dialog, GA_PARENT), parent);  // a child dialog
  EXPECT_TRUE(GetWindowLongPtrW(dialog, GWL_EXSTYLE) & WS_EX_CONTROLPARENT);
  ASSERT_EQ(createdItems.size(), 2u);
  // The same four bytes that the parser test expects, now seen through lpCreateParams.
  EXPECT_EQ(createdItems[0].creationData, (std::vector<BYTE>{0x34, 0x12, 0x78, 0x56}));
  EXPECT_TRUE(createdItems[0].extendedStyle & WS_EX_CLIENTEDGE);
  // 70000 does not fit in 16 bits; an id cut to a word would be 70000 - 65536 = 4464, and this
  // lookup would fail.
  HWND item = GetDlgItem(dialog, 70000);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(GetDlgCtrlID(item), 70000);
  // The template's help ids: the dialog's, the first item's, none for the second.
  EXPECT_EQ(GetWindowContextHelpId(dialog), 77u);
  EXPECT_EQ(GetWindowContextHelpId(item), 55u);
  EXPECT_EQ(GetWindowContextHelpId(GetDlgItem(dialog, 1011)), 0u);
  // An ordinal text reaches the control's WM_CREATE as 0xFFFF and the number.
  EXPECT_EQ(createdItems[1].name, (std::u16string{0xFFFF, 7}));
  // Destroying the parent takes the child dialog with it, which also leaves the dialog class free
  // to be unregistered.
  DestroyWindow(parent);
  EXPECT_FALSE(IsWindow(dialog));
  UnregisterClassW(u"VelmarTestDialog", TemplateModule());
}

// A pop-up template's menu is its menu bar, and the client area keeps the template's size
// under it.
TEST(DialogCreate, APopupTemplatesMenuIsItsMenuBar) {
  HWND dialog = CreateDialogParamW(TemplateModule(), MAKEINTRESOURCEW(kMenuDialog), nullptr,
                                   RecordingProcedure, 0);
  ASSERT_NE(dialog, nullptr);
  HMENU menu = GetMenu(dialog);
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(GetMenuItemCount(menu), 1);
  // The menu's single entry carries IDCANCEL, which tells that the right menu was loaded.
  EXPECT_EQ(GetMenuItemID(menu, 0), UINT(IDCANCEL));
  RECT unit{0, 0, 4, 8}, client{};
  MapDialogRect(dialog, &unit);
  GetClientRect(dialog, &client);
  EXPECT_EQ(client.right, 100 * unit.right / 4);
  EXPECT_EQ(client.bottom, 50 * unit.bottom / 8);
  DestroyWindow(dialog);
}

// A control whose class nobody registered fails the dialog, unless DS_NOFAILCREATE.
TEST(DialogCreate, AControlThatCannotBeCreatedFailsTheDialog) {
  struct Case {
    DWORD style;
    bool created;
  };
  // The same template is made twice, differing in DS_NOFAILCREATE alone.
  for (Case c : {Case{0, false}, Case{DS_NOFAILCREATE, true}}) {
    TemplateBuilder builder(WS_POPUP | c.style, 100, 50, u"Missing");
    builder.Item(u"NobodysClass", u"", 5, 0, 0, 0, 10, 10);
    HWND dialog =
        CreateDialogIndirectParamW(nullptr, builder.Get(), nullptr, RecordingProcedure, 0);
    EXPECT_EQ(dialog != nullptr, c.created);
    // Looks the window up by title, so a failed creation must not leave a half-made dialog behind.
    EXPECT_EQ(FindWindowW(u"#32770", u"Missing") != nullptr, c.created);
    if (dialog) {
      // Even where the dialog comes up, the control itself is missing.
      EXPECT_EQ(GetDlgItem(dialog, 5), nullptr);
      DestroyWindow(dialog);
    }
  }
}

// ---- The dialog procedure's answers ----

INT_PTR CALLBACK AnsweringProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_USER + 10:
      // The result is stored first and TRUE then says that the message was handled; DefDlgProc
      // hands the stored value to the sender.
      SetWindowLongPtrW(dialog, DWLP_MSGRESULT, 1234);
      return TRUE;
    case WM_USER + 11:
      return TRUE;  // handled without a result: 0
    case WM_CTLCOLORDLG:
      // For the colour messages the procedure's return value is the result, so DWLP_MSGRESULT is
      // not used.
      return 77;  // the answer itself
    default:
      return FALSE;
  }
}

TEST(DefDlgProc, AnswersWithTheMessageResultOrTheProceduresValue) {
  TemplateBuilder builder(WS_POPUP, 100, 50);
  HWND dialog = CreateDialogIndirectParamW(nullptr, builder.Get(), nullptr, AnsweringProcedure, 0);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(SendMessageW(dialog, WM_USER + 10, 0, 0), 1234);
  // Sent right after the message that stored 1234, so a result of 0 also shows that the old value
  // is not carried over.
  EXPECT_EQ(SendMessageW(dialog, WM_USER + 11, 0, 0), 0);
  EXPECT_EQ(SendMessageW(dialog, WM_CTLCOLORDLG, 0, 0), 77);
  EXPECT_EQ(GetWindowLongPtrW(dialog, DWLP_DLGPROC),
            reinterpret_cast<LONG_PTR>(AnsweringProcedure));
  SetWindowLongPtrW(dialog, DWLP_USER, 0x5151);
  EXPECT_EQ(GetWindowLongPtrW(dialog, DWLP_USER), 0x5151);
  // DM_SETDEFID and DM_GETDEFID
  EXPECT_EQ(SendMessageW(dialog, DM_GETDEFID, 0, 0), 0);
  // No control has the id 42; the dialog keeps the number as it is given, and the answer below has
  // it in the low word with DC_HASDEFID in the high one.
  SendMessageW(dialog, DM_SETDEFID, 42, 0);
  EXPECT_EQ(SendMessageW(dialog, DM_GETDEFID, 0, 0), MAKELONG(42, DC_HASDEFID));
  DestroyWindow(dialog);
}

// ---- Modal dialogs ----

HWND seenOwner;
// Read inside the modal loop, since the owner is enabled again by the time DialogBoxParamW
// returns.
bool ownerWasDisabled;
// Runs one modal dialog in two stages. WM_INITDIALOG posts WM_USER + 1, which arrives once the
// loop runs, and its handler looks at the owner and ends the dialog with 7. With lParam 1 the
// dialog ends with 99 during initialisation instead.
INT_PTR CALLBACK ModalProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    if (lParam == 1) EndDialog(dialog, 99);  // ends before the loop begins
    // Posted and not sent, because a sent message would be handled before the loop has begun.
    PostMessageW(dialog, WM_USER + 1, 0, 0);
    return TRUE;
  }
  if (message == WM_USER + 1) {
    // GetParent gives the owner of a pop-up window.
    seenOwner = GetParent(dialog);
    ownerWasDisabled = !IsWindowEnabled(seenOwner);
    EndDialog(dialog, 7);
    return TRUE;
  }
  return FALSE;
}

TEST(DialogBox, DisablesTheOwnerUntilEndDialog) {
  HWND owner = CreateWindowExW(0, u"#32770", u"Owner", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200,
                               nullptr, nullptr, nullptr, nullptr);
  dialog_test::RegisterTestControl(nullptr);
  HWND child = CreateWindowExW(0, kTestControl, u"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, owner,
                               nullptr, nullptr, nullptr);
  // The owner of a dialog given a child window is the child's top-level window.
  EXPECT_EQ(DialogBoxParamW(TemplateModule(), MAKEINTRESOURCEW(kEmptyDialog), child, ModalProcedure,
                            0),
            7);
  EXPECT_EQ(seenOwner, owner);
  EXPECT_TRUE(ownerWasDisabled);
  // The owner is usable again and, by the next check, the dialog window is gone.
  EXPECT_TRUE(IsWindowEnabled(owner));
  EXPECT_EQ(FindWindowW(u"#32770", u"Empty"), nullptr);
  // EndDialog in WM_INITDIALOG: no loop, the owner never disabled.
  seenOwner = nullptr;
  EXPECT_EQ(DialogBoxParamW(TemplateModule(), MAKEINTRESOURCEW(kEmptyDialog), owner, ModalProcedure,
                            1),
            99);
  // Still null, so the message posted during WM_INITDIALOG never reached the procedure.
  EXPECT_EQ(seenOwner, nullptr);
  EXPECT_TRUE(IsWindowEnabled(owner));
  // A template that is not there
  EXPECT_EQ(DialogBoxParamW(TemplateModule(), MAKEINTRESOURCEW(999), owner, ModalProcedure, 0), -1);
  DestroyWindow(owner);
}

// ---- The dialog keyboard ----

// A dialog of test controls, each with its dialog code:
//   "&Name:" static; "Edit" (wants characters and arrows, has a selection); three automatic
//   radio buttons "&First", "&Second", "&Third" in a group; a check box "&Check"; OK (default)
//   and Cancel.
struct Control {
  const char16_t* text;
  WORD id;
  DWORD style;
  UINT code;
};
// WS_GROUP on "&First" and then on "&Check" bounds the radio group to the ids 12 to 14, which the
// arrow keys go round. Tab enters it at "&First", the one of the three with WS_TABSTOP.
const Control kControls[] = {
    {u"&Name:", 10, 0, DLGC_STATIC},
    {u"Edit", 11, WS_TABSTOP | WS_GROUP, DLGC_WANTCHARS | DLGC_WANTARROWS | DLGC_HASSETSEL},
    {u"&First", 12, BS_AUTORADIOBUTTON | WS_TABSTOP | WS_GROUP, DLGC_RADIOBUTTON | DLGC_BUTTON},
    {u"&Second", 13, BS_AUTORADIOBUTTON, DLGC_RADIOBUTTON | DLGC_BUTTON},
    {u"&Third", 14, BS_AUTORADIOBUTTON, DLGC_RADIOBUTTON | DLGC_BUTTON},
    {u"&Check", 15, WS_TABSTOP | WS_GROUP, DLGC_BUTTON},
    {u"OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, DLGC_BUTTON | DLGC_DEFPUSHBUTTON},
    {u"Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON},
};

HWND CreateKeyboardDialog() {
  dialog_test::RegisterTestControl(nullptr);
  // DS_SETFONT has to accompany the call of Font, or a reader of the template would take the font
  // block for items.
  TemplateBuilder builder(WS_POPUP | WS_VISIBLE | WS_CAPTION | DS_SETFONT, 200, 100, u"Keys");
  builder.Font(8, u"MS Shell Dlg");
  short y = 0;
  // The rows lie ten units apart, at y = 10, 20 and so on to 80.
  for (const Control& control : kControls)
    builder.Item(kTestControl, control.text, control.id, control.style, 5, y += 10, 50, 8);
  HWND dialog = CreateDialogIndirectParamW(nullptr, builder.Get(), nullptr, RecordingProcedure, 0);
  return dialog;
}

// Sets the test controls' dialog codes before WM_INITDIALOG looks for the first tab stop: the
// codes are properties, given through a CBT hook as each control is made.
LRESULT CALLBACK GiveCodes(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_CREATEWND) {
    auto* create = reinterpret_cast<CBT_CREATEWNDW*>(lParam)->lpcs;
    for (const Control& control : kControls) {
      if (create->lpszName && std::u16string(create->lpszName) == control.text &&
          create->hwndParent)
        SetPropW(reinterpret_cast<HWND>(wParam), u"code",
                 reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(control.code)));
    }
  }
  // Passing the call on lets the creation proceed and keeps other hooks working.
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

// A full keystroke. A modifier is held by calling KeyDown and KeyUp around this.
void Press(UINT key) {
  platform::user::KeyDown(key);
  platform::user::KeyUp(key);
}

TEST(DialogKeyboard, MovesTheFocusAndSendsCommandsKeyByKey) {
  HHOOK hook = SetWindowsHookExW(WH_CBT, GiveCodes, nullptr, GetCurrentThreadId());
  HWND dialog = CreateKeyboardDialog();
  // Removed as soon as the controls exist, so windows made later are not touched by it.
  UnhookWindowsHookEx(hook);
  ASSERT_NE(dialog, nullptr);
  // Clears what creation left in the queue before the first step is measured.
  Pump(dialog);
  // WM_INITDIALOG's TRUE put the focus on the first tab stop, its text selected.
  EXPECT_EQ(TextOf(GetFocus()), u"Edit");

  // Steps build on each other: each starts with the focus, the default button and the checks that
  // the one before it left, so inserting or moving one changes what the later ones expect.
  struct Step {
    const char* keys;  // "tab", "shift+tab", "down", "up", "enter", "escape", "alt+X", "char X"
    const char16_t* focus;
    // Control entries come first and commands after them, because the two lists are joined that
    // way below; the order between the two kinds is not tested.
    std::vector<std::string> log;  // the controls' and the dialog's new entries
  };
  // "Cancel:key" in the shift+tab step is the Shift key itself reaching the focus control. The Alt
  // steps show no such entry, since keys pressed with Alt arrive as WM_SYSKEYDOWN, which the
  // control does not log.
  const Step steps[] = {
      {"tab", u"&First", {"&First:focus"}},
      {"down", u"&Second", {"&Second:focus", "&Second:click", "command:13"}},
      {"down", u"&Third", {"&Third:focus", "&Third:click", "command:14"}},
      {"down", u"&First", {"&First:focus", "&First:click", "command:12"}},  // round the group
      {"up", u"&Third", {"&Third:focus", "&Third:click", "command:14"}},
      {"tab", u"&Check", {"&Check:focus"}},
      {"enter", u"&Check", {"command:1"}},  // the default button's command
      {"tab", u"OK", {"OK:focus"}},
      // The default look follows the focus onto another push button and back.
      {"tab", u"Cancel", {"Cancel:focus", "OK:not default", "Cancel:default"}},
      {"enter", u"Cancel", {"command:2"}},
      {"shift+tab", u"OK", {"Cancel:key", "OK:focus", "OK:default", "Cancel:not default"}},
      {"escape", u"OK", {"command:2"}},
      {"tab", u"Cancel", {"Cancel:focus", "OK:not default", "Cancel:default"}},
      {"tab", u"Edit", {"Edit:select all", "Edit:focus", "OK:default", "Cancel:not default"}},
      // The edit takes its arrows and characters.
      {"down", u"Edit", {"Edit:key"}},
      {"char s", u"Edit", {"Edit:key", "Edit:char"}},
      // Alt and a mnemonic: a static text passes the focus on; a radio button is clicked.
      {"alt+S", u"&Second", {"&Second:focus", "&Second:click", "command:13"}},
      {"alt+N", u"Edit", {"Edit:select all", "Edit:focus"}},
      {"alt+C", u"&Check", {"&Check:focus", "&Check:click", "command:15"}},
      // Without Alt, a letter the focus control does not take is a mnemonic too.
      {"char f", u"&First", {"&Check:key", "&First:focus", "&First:click", "command:12"}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.keys);
    // Both lists are emptied so that a step sees its own entries alone.
    ControlLog().clear();
    commands.clear();
    std::string keys = step.keys;
    if (keys == "tab") Press(VK_TAB);
    if (keys == "shift+tab") {
      // Shift stays down for the whole Tab keystroke, which turns the move backwards.
      platform::user::KeyDown(VK_SHIFT);
      Press(VK_TAB);
      platform::user::KeyUp(VK_SHIFT);
    }
    if (keys == "down") Press(VK_DOWN);
    if (keys == "up") Press(VK_UP);
    if (keys == "enter") Press(VK_RETURN);
    if (keys == "escape") Press(VK_ESCAPE);
    // Searching from position 0 backwards can match only at the start, so this is a test for the
    // prefix.
    if (keys.rfind("alt+", 0) == 0) {
      platform::user::KeyDown(VK_MENU);
      // The character after "alt+" is a capital letter, and a letter's virtual key code equals its
      // capital: 'S' is 0x53.
      Press(static_cast<UINT>(keys[4]));
      platform::user::KeyUp(VK_MENU);
    }
    // The step names the character in lower case, as typed without Shift, while the key code needs
    // the capital: "char s" presses 0x53.
    if (keys.rfind("char ", 0) == 0) Press(static_cast<UINT>(std::toupper(keys[5])));
    Pump(dialog);
    EXPECT_EQ(TextOf(GetFocus()), step.focus);
    std::vector<std::string> log = ControlLog();
    log.insert(log.end(), commands.begin(), commands.end());
    EXPECT_EQ(log, step.log);
  }
  // The group's automatic radio buttons: one checked.
  EXPECT_EQ(IsDlgButtonChecked(dialog, 12), UINT(BST_CHECKED));
  // The last step clicked "&First", which cleared the other two through BM_SETCHECK.
  EXPECT_EQ(IsDlgButtonChecked(dialog, 13), UINT(BST_UNCHECKED));
  EXPECT_EQ(IsDlgButtonChecked(dialog, 14), UINT(BST_UNCHECKED));
  DestroyWindow(dialog);
}

TEST(DialogKeyboard, TabStopsSkipHiddenAndDisabledControlsAndEnterControlParents) {
  dialog_test::RegisterTestControl(nullptr);
  TemplateBuilder builder(WS_POPUP, 200, 100);
  // Just a and c can take a tab stop: b is disabled and d lacks WS_TABSTOP.
  builder.Item(kTestControl, u"a", 1, WS_TABSTOP, 0, 0, 10, 10)
      .Item(kTestControl, u"b", 2, WS_TABSTOP | WS_DISABLED, 0, 0, 10, 10)
      .Item(kTestControl, u"c", 3, WS_TABSTOP, 0, 0, 10, 10)
      .Item(kTestControl, u"d", 4, 0, 0, 0, 10, 10);
  HWND dialog = CreateDialogIndirectParamW(nullptr, builder.Get(), nullptr, RecordingProcedure, 0);
  ASSERT_NE(dialog, nullptr);
  HWND a = GetDlgItem(dialog, 1), c = GetDlgItem(dialog, 3);
  EXPECT_EQ(GetNextDlgTabItem(dialog, a, FALSE), c);
  // The search goes past d and round the end to a.
  EXPECT_EQ(GetNextDlgTabItem(dialog, c, FALSE), a);
  EXPECT_EQ(GetNextDlgTabItem(dialog, a, TRUE), c);
  // With no control to start from, the search gives the first tab stop going forward and the last
  // one going back.
  EXPECT_EQ(GetNextDlgTabItem(dialog, nullptr, FALSE), a);
  EXPECT_EQ(GetNextDlgTabItem(dialog, nullptr, TRUE), c);
  ShowWindow(c, SW_HIDE);
  // With c hidden, a is the only tab stop left, so the search comes back to it.
  EXPECT_EQ(GetNextDlgTabItem(dialog, a, FALSE), a);
  ShowWindow(c, SW_SHOWNA);  // in its place in the z-order
  // A page inside the dialog (WS_EX_CONTROLPARENT): its controls take their place in the order.
  HWND page = CreateWindowExW(WS_EX_CONTROLPARENT, kTestControl, u"page", WS_CHILD | WS_VISIBLE, 0,
                              0, 50, 50, dialog, reinterpret_cast<HMENU>(5), nullptr, nullptr);
  HWND inner = CreateWindowExW(0, kTestControl, u"inner", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 0,
                               10, 10, page, reinterpret_cast<HMENU>(6), nullptr, nullptr);
  ASSERT_NE(page, nullptr);
  ASSERT_NE(inner, nullptr);
  // The page has no WS_TABSTOP of its own, so the step from c goes through it to the control
  // inside.
  EXPECT_EQ(GetNextDlgTabItem(dialog, c, FALSE), inner);
  // From the last control in the page the order leaves it and goes round to the start of the
  // dialog.
  EXPECT_EQ(GetNextDlgTabItem(dialog, inner, FALSE), a);
  EXPECT_EQ(GetNextDlgTabItem(dialog, a, TRUE), inner);
  DestroyWindow(dialog);
}

// A control's dialog code keeps the keys it asks for; Enter does nothing for a disabled default
// button.
TEST(DialogKeyboard, ControlsGetTheKeysTheirCodeAsksFor) {
  struct Case {
    UINT code;
    // Pressed with the focus on "field", whose dialog code is the one above.
    UINT key;
    bool okDisabled;
    std::vector<std::string> log;
  };
  // "field:char" follows "field:key" where the dialog declines the key and Pump translates it; the
  // Down arrow makes no character, so it gives the key alone. With a code of 0, Tab and Enter go
  // to the dialog instead.
  const Case cases[] = {
      {DLGC_WANTTAB, VK_TAB, false, {"field:key", "field:char"}},
      {0, VK_TAB, false, {"OK:focus"}},
      {DLGC_WANTALLKEYS, VK_RETURN, false, {"field:key", "field:char"}},
      {DLGC_WANTALLKEYS, VK_ESCAPE, false, {"field:key", "field:char"}},
      {DLGC_WANTMESSAGE, VK_TAB, false, {"field:key", "field:char"}},
      {DLGC_WANTARROWS, VK_DOWN, false, {"field:key"}},
      {0, VK_RETURN, false, {"command:1"}},
      {0, VK_RETURN, true, {}},
      {0, VK_ESCAPE, true, {"command:2"}},  // no Cancel button: the command all the same
  };
  dialog_test::RegisterTestControl(nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    TemplateBuilder builder(WS_POPUP | WS_VISIBLE, 100, 50);
    builder.Item(kTestControl, u"field", 5, WS_TABSTOP, 0, 0, 10, 10)
        .Item(kTestControl, u"OK", IDOK, WS_TABSTOP | (c.okDisabled ? WS_DISABLED : 0), 0, 20, 10,
              10);
    HWND dialog =
        CreateDialogIndirectParamW(nullptr, builder.Get(), nullptr, RecordingProcedure, 0);
    ASSERT_NE(dialog, nullptr);
    HWND field = GetDlgItem(dialog, 5);
    // The code is set before the focus moves and keys arrive, so no hook is needed here as in the
    // keyboard dialog.
    SetPropW(field, u"code", reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(c.code)));
    // The OK control has no dialog code marking it as a default button, so the dialog is told its
    // id directly.
    SendMessageW(dialog, DM_SETDEFID, IDOK, 0);
    SetFocus(field);
    // Lets the messages of creation and focus pass first, so that the cleared lists hold nothing
    // but the effects of the key.
    Pump(dialog);
    ControlLog().clear();
    commands.clear();
    Press(c.key);
    Pump(dialog);
    std::vector<std::string> log = ControlLog();
    log.insert(log.end(), commands.begin(), commands.end());
    EXPECT_EQ(log, c.log);
    DestroyWindow(dialog);
  }
}

TEST(DefDlgProc, MovesTheFocusOnNextDlgCtlAndCancelsOnClose) {
  dialog_test::RegisterTestControl(nullptr);
  TemplateBuilder builder(WS_POPUP | WS_VISIBLE, 100, 50);
  builder.Item(kTestControl, u"one", 1, WS_TABSTOP, 0, 0, 10, 10)
      .Item(kTestControl, u"two", 2, WS_TABSTOP, 0, 20, 10, 10)
      .Item(kTestControl, u"three", 3, WS_TABSTOP, 0, 40, 10, 10);
  HWND dialog = CreateDialogIndirectParamW(nullptr, builder.Get(), nullptr, RecordingProcedure, 0);
  ASSERT_NE(dialog, nullptr);
  Pump(dialog);
  EXPECT_EQ(TextOf(GetFocus()), u"one");
  // With lParam FALSE, wParam is a direction: 0 is the next tab stop and non-zero, as below, the
  // previous one.
  SendMessageW(dialog, WM_NEXTDLGCTL, 0, FALSE);
  EXPECT_EQ(TextOf(GetFocus()), u"two");
  SendMessageW(dialog, WM_NEXTDLGCTL, 1, FALSE);
  EXPECT_EQ(TextOf(GetFocus()), u"one");
  // With lParam TRUE, wParam is the window that gets the focus.
  SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dialog, 3)), TRUE);
  EXPECT_EQ(TextOf(GetFocus()), u"three");
  // Nothing recorded earlier may be mistaken for the command that WM_CLOSE causes.
  commands.clear();
  SendMessageW(dialog, WM_CLOSE, 0, 0);
  // Delivers the command if it comes through the queue instead of by a direct call.
  Pump(dialog);
  EXPECT_EQ(commands, (std::vector<std::string>{"command:2"}));
  EXPECT_TRUE(IsWindow(dialog));  // closing is the procedure's answer to IDCANCEL
  DestroyWindow(dialog);
}

// ---- Controls made in WM_INITDIALOG, and the keyboard's state there ----

bool controlHeldInInit, shiftHeldInInit;
// Fills an empty dialog during WM_INITDIALOG. The test then checks that the focus and the default
// button are looked for after this procedure returns, when the new controls exist.
INT_PTR CALLBACK AddingProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_INITDIALOG) return FALSE;
  // wParam is the control due to get the focus, null here.
  EXPECT_EQ(wParam, 0u);  // the template has no controls
  // The high bit of the state means that the key is down, and it makes the value negative. The
  // result goes into a global, for the test to check after creation.
  controlHeldInInit = GetKeyState(VK_CONTROL) < 0;
  shiftHeldInInit = GetKeyState(VK_SHIFT) < 0;
  // Made first but without WS_TABSTOP, so the focus has to pass over it to "first".
  HWND label = CreateWindowExW(0, kTestControl, u"label", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10,
                               dialog, reinterpret_cast<HMENU>(20), nullptr, nullptr);
  HWND first = CreateWindowExW(0, kTestControl, u"first", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 0,
                               10, 10, dialog, reinterpret_cast<HMENU>(21), nullptr, nullptr);
  HWND button = CreateWindowExW(0, kTestControl, u"button", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0,
                                0, 10, 10, dialog, reinterpret_cast<HMENU>(22), nullptr, nullptr);
  (void)label;
  (void)first;
  // This code alone marks the default button; the test expects its id, 22, from DM_GETDEFID.
  SetPropW(button, u"code", reinterpret_cast<HANDLE>(UINT_PTR(DLGC_BUTTON | DLGC_DEFPUSHBUTTON)));
  // TRUE leaves setting the focus to the dialog.
  return TRUE;
}

TEST(DialogCreate, ControlsMadeInInitDialogTakeTheFocusAndTheDefault) {
  dialog_test::RegisterTestControl(nullptr);
  // Ctrl and Shift held down before the dialog comes, as a script's "hold" step does.
  HWND before = CreateWindowExW(0, kTestControl, u"before", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10,
                                nullptr, nullptr, nullptr, nullptr);
  // Gives the key messages a window to go to while no dialog exists yet.
  SetFocus(before);
  platform::user::KeyDown(VK_CONTROL);
  platform::user::KeyDown(VK_SHIFT);
  // GetKeyState follows the messages the thread has taken from its queue, so the key presses have
  // to be pumped before the dialog is made.
  Pump(before);
  HWND dialog = CreateDialogParamW(TemplateModule(), MAKEINTRESOURCEW(kEmptyDialog), nullptr,
                                   AddingProcedure, 0);
  // Released before the assertion below, so that a failure does not leave the keys held for later
  // tests.
  platform::user::KeyUp(VK_SHIFT);
  platform::user::KeyUp(VK_CONTROL);
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(controlHeldInInit);
  EXPECT_TRUE(shiftHeldInInit);
  EXPECT_EQ(GetFocus(), GetDlgItem(dialog, 21));
  EXPECT_EQ(SendMessageW(dialog, DM_GETDEFID, 0, 0), MAKELONG(22, DC_HASDEFID));
  DestroyWindow(dialog);
}

// ---- Controls by id ----

TEST(DialogItems, TextsNumbersAndChecksByControlId) {
  dialog_test::RegisterTestControl(nullptr);
  TemplateBuilder builder(WS_POPUP, 100, 50);
  builder.Item(kTestControl, u"", 1, 0, 0, 0, 10, 10)
      .Item(kTestControl, u"", 2, 0, 0, 0, 10, 10)
      .Item(kTestControl, u"", 3, 0, 0, 0, 10, 10)
      .Item(kTestControl, u"", 4, 0, 0, 0, 10, 10);
  HWND dialog = CreateDialogIndirectParamW(nullptr, builder.Get(), nullptr, RecordingProcedure, 0);
  ASSERT_NE(dialog, nullptr);

  EXPECT_TRUE(SetDlgItemTextW(dialog, 1, u"hello"));
  char16_t text[8] = {};
  // The count leaves out the terminator.
  EXPECT_EQ(GetDlgItemTextW(dialog, 1, text, 8), 5u);
  EXPECT_EQ(std::u16string(text), u"hello");
  EXPECT_FALSE(SetDlgItemTextW(dialog, 9, u"x"));
  EXPECT_EQ(GetDlgItemTextW(dialog, 9, text, 8), 0u);
  // The buffer held "hello"; a failed read has to empty it and not leave the old text.
  EXPECT_EQ(text[0], 0);

  struct Number {
    const char16_t* text;
    BOOL isSigned;
    UINT value;
    BOOL translated;
  };
  // The limits are tested on both sides: 4294967295 is the largest unsigned value and 2147483647
  // the largest signed one, and one more fails. Leading spaces are accepted, while trailing ones,
  // letters or a lone minus sign make the whole text fail with 0.
  const Number numbers[] = {
      {u"42", FALSE, 42, TRUE},
      {u"  42", FALSE, 42, TRUE},
      {u"-42", TRUE, UINT(-42), TRUE},
      {u"-42", FALSE, 0, FALSE},
      {u"4294967295", FALSE, 4294967295u, TRUE},
      {u"4294967296", FALSE, 0, FALSE},
      {u"2147483647", TRUE, 2147483647u, TRUE},
      {u"2147483648", TRUE, 0, FALSE},
      {u"-2147483648", TRUE, 0x80000000u, TRUE},
      {u"-2147483649", TRUE, 0, FALSE},
      {u"12a", FALSE, 0, FALSE},
      {u"", FALSE, 0, FALSE},
      {u"-", TRUE, 0, FALSE},
      {u"42 ", FALSE, 0, FALSE},
  };
  for (const Number& number : numbers) {
    SetDlgItemTextW(dialog, 2, number.text);
    // Neither TRUE nor FALSE, so the comparison below also shows that the call wrote its answer.
    BOOL translated = 2;
    EXPECT_EQ(GetDlgItemInt(dialog, 2, &translated, number.isSigned), number.value)
        << std::string(number.text, number.text + 3);
    EXPECT_EQ(translated, number.translated) << std::string(number.text, number.text + 3);
  }
  // The same bits are written twice, here as a signed number and next as an unsigned one.
  SetDlgItemInt(dialog, 2, UINT(-7), TRUE);
  EXPECT_EQ(GetDlgItemTextW(dialog, 2, text, 8), 2u);
  EXPECT_EQ(std::u16string(text), u"-7");
  SetDlgItemInt(dialog, 2, UINT(-7), FALSE);
  GetDlgItemTextW(dialog, 2, text, 8);
  // The unsigned reading of -7 is 4294967289; the buffer of eight holds its first seven digits and
  // the terminator.
  EXPECT_EQ(std::u16string(text, 7), u"4294967");

  EXPECT_TRUE(CheckDlgButton(dialog, 3, BST_CHECKED));
  EXPECT_EQ(IsDlgButtonChecked(dialog, 3), UINT(BST_CHECKED));
  // Checks 4 and clears the rest of the range 2 to 4, including 3, which was checked just above.
  EXPECT_TRUE(CheckRadioButton(dialog, 2, 4, 4));
  EXPECT_EQ(IsDlgButtonChecked(dialog, 2), UINT(BST_UNCHECKED));
  EXPECT_EQ(IsDlgButtonChecked(dialog, 3), UINT(BST_UNCHECKED));
  EXPECT_EQ(IsDlgButtonChecked(dialog, 4), UINT(BST_CHECKED));
  EXPECT_EQ(IsDlgButtonChecked(dialog, 1), UINT(BST_UNCHECKED));
  EXPECT_EQ(SendDlgItemMessageW(dialog, 4, BM_GETCHECK, 0, 0), BST_CHECKED);
  // There is no control 9, so no message is sent and the result is 0.
  EXPECT_EQ(SendDlgItemMessageW(dialog, 9, BM_GETCHECK, 0, 0), 0);
  DestroyWindow(dialog);
}

}  // namespace
