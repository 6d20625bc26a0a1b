// The own three-dimensional look: the shared colours counted and rebuilt only when the system's
// colours change, controls subclassed and unsubclassed by class (a later foreign subclass kept),
// the per-thread hook counted and limited to 16 threads, a dialog the system makes switched on
// by the hook, and the cells, bevels, frames and etched lines the look paints.
#include <gtest/gtest.h>
#include <windows.h>

#include <thread>
#include <vector>

#include "uiengine/core/look-internal.h"
#include "uiengine/core/look-private.h"
#include "uiengine/core/process-state-internal.h"
#include "uiengine/testing/sheet-fixture.h"

namespace {

constexpr char16_t kVelmarC[] = u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\VelmarC.DLL";
constexpr COLORREF kDarkGrey = RGB(128, 128, 128);
constexpr COLORREF kWhite = RGB(255, 255, 255);

// TRUE for WM_INITDIALOG lets the dialog manager set the default focus; FALSE for the rest leaves
// the messages to its default handling.
INT_PTR CALLBACK PlainDialogProc(HWND, UINT message, WPARAM, LPARAM) {
  return message == WM_INITDIALOG;
}

// Another program's subclass, chaining to the procedure it replaced as a subclass does.
WNDPROC foreignReplaced = nullptr;
// The replaced procedure is called through CallWindowProcW because the value SetWindowLongPtrW
// returns may be a handle instead of a plain address. There is one such variable, so only one
// window at a time can carry this subclass.
LRESULT CALLBACK ForeignProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return CallWindowProcW(foreignReplaced, window, message, wParam, lParam);
}

// The fixture puts its own module and look mode into the shared uiCoreProcess for the length of a
// test and restores both afterwards. Tests must pair each acquire, prepare and system colour
// change themselves, since TearDown undoes none of these and they would leak into the next test.
class LookTest : public SheetTest {
 protected:
  void SetUp() override {
    SheetTest::SetUp();
    // Loaded as a data file, the library only offers its resources; its entry point does not run.
    velmarC_ = LoadLibraryExW(kVelmarC, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(velmarC_, nullptr);
    savedModule_ = uiCoreProcess.module;
    savedMode_ = uiCoreProcess.own3DLook;
    uiCoreProcess.module = velmarC_;
    uiCoreProcess.own3DLook = true;
  }
  void TearDown() override {
    // The window goes first, while the module and mode it was painted with are still in place. The
    // library is freed last, when uiCoreProcess no longer points to it.
    if (window_) DestroyWindow(window_);
    uiCoreProcess.module = savedModule_;
    uiCoreProcess.own3DLook = savedMode_;
    SheetTest::TearDown();
    FreeLibrary(velmarC_);
  }
  // Only the latest dialog is remembered for TearDown. A test that makes a second one has to
  // destroy the first itself.
  HWND MakeDialog(int templateId) {
    window_ =
        CreateDialogParamW(language_, MAKEINTRESOURCEW(templateId), nullptr, PlainDialogProc, 0);
    EXPECT_NE(window_, nullptr);
    return window_;
  }
  static WNDPROC ProcedureOf(HWND window) {
    return reinterpret_cast<WNDPROC>(GetWindowLongPtrW(window, GWLP_WNDPROC));
  }
  static COLORREF Pixel(HWND window, int x, int y) {
    // UpdateWindow paints only what is already invalid, so a caller that wants a fresh picture
    // invalidates the window first. The coordinates are client coordinates.
    UpdateWindow(window);
    HDC dc = GetDC(window);
    COLORREF pixel = GetPixel(dc, x, y);
    ReleaseDC(window, dc);
    return pixel;
  }
  // The cell at (column, row) of the check marks, as the look draws it into a bitmap.
  static std::vector<COLORREF> Cell(int column, int row) {
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    // The bitmap is made compatible with the screen, not with the new memory DC: that one starts
    // with a monochrome bitmap, and a bitmap made from it would lose the colours.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, kCheckCellWidth, kCheckCellHeight);
    HGDIOBJ old = SelectObject(dc, bitmap);
    // Drawing succeeds only while the look's colours are in use, so a test calls
    // AcquireLookColours before it asks for a cell.
    EXPECT_TRUE(DrawCheckMark(dc, 0, 0, column, row));
    std::vector<COLORREF> pixels;
    for (int y = 0; y < kCheckCellHeight; ++y)
      for (int x = 0; x < kCheckCellWidth; ++x) pixels.push_back(GetPixel(dc, x, y));
    // The old bitmap goes back first, because a bitmap still selected into a DC cannot be deleted.
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return pixels;
  }
  // The cell a box shows: 14 x 13 pixels at its left, vertically centred.
  static std::vector<COLORREF> ShownCell(HWND box) {
    InvalidateRect(box, nullptr, TRUE);
    UpdateWindow(box);
    RECT client{};
    GetClientRect(box, &client);
    // The division rounds down: a client area 20 pixels high puts the 13-pixel cell at (20 - 13) /
    // 2 = 3. The pixels are then read row by row as in Cell, so the two vectors can be compared
    // directly.
    int top = (client.bottom - kCheckCellHeight) / 2;
    HDC dc = GetDC(box);
    std::vector<COLORREF> pixels;
    for (int y = 0; y < kCheckCellHeight; ++y)
      for (int x = 0; x < kCheckCellWidth; ++x) pixels.push_back(GetPixel(dc, x, top + y));
    ReleaseDC(box, dc);
    return pixels;
  }

  HMODULE velmarC_ = nullptr;
  HINSTANCE savedModule_ = nullptr;
  bool savedMode_ = false;
  HWND window_ = nullptr;
};

TEST_F(LookTest, TheSharedColoursAreCountedAndRebuiltOnlyWhenTheTableChanges) {
  // The checks compare with this starting value, so builds made earlier in the process do not
  // matter.
  int builds = LookColourBuildCount();
  AcquireLookColours();
  AcquireLookColours();
  EXPECT_EQ(LookColourBuildCount(), builds + 1);
  ReloadLookColours();
  EXPECT_EQ(LookColourBuildCount(), builds + 1);
  const INT element = COLOR_BTNSHADOW;
  COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
  const COLORREF changed = RGB(64, 64, 64);
  // This changes the colour for the whole desktop, not just for this process, so the old value
  // must be put back. Of the two reloads that follow only the first finds a difference, hence one
  // more build.
  SetSysColors(1, &element, &changed);
  ReloadLookColours();
  ReloadLookColours();
  EXPECT_EQ(LookColourBuildCount(), builds + 2);
  EXPECT_EQ(LookColourOf(kLookShadow), changed);
  // Restoring the colour is a change of the table too, which accounts for the third build.
  SetSysColors(1, &element, &shadow);
  ReloadLookColours();
  EXPECT_EQ(LookColourBuildCount(), builds + 3);
  ReleaseLookColours();
  HDC screen = GetDC(nullptr);
  EXPECT_TRUE(DrawCheckMark(screen, 0, 0, 0, 0));  // one use left
  ReleaseLookColours();
  // The second release matches the second acquire; with no use left, drawing is refused.
  EXPECT_FALSE(DrawCheckMark(screen, 0, 0, 0, 0));
  ReleaseDC(nullptr, screen);
}

TEST_F(LookTest, GreyTextThatWouldNotShowOnTheFaceIsDarkGrey) {
  const INT element = COLOR_GRAYTEXT;
  COLORREF grey = GetSysColor(COLOR_GRAYTEXT);
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  // Grey text now equals the face colour and would vanish on it. The colours are acquired after
  // this change so that their build sees it.
  SetSysColors(1, &element, &face);
  AcquireLookColours();
  EXPECT_EQ(LookColourOf(kLookGreyText), kDarkGrey);
  ReleaseLookColours();
  SetSysColors(1, &element, &grey);
}

TEST_F(LookTest, ControlsAreSubclassedByClassAndAForeignSubclassIsKept) {
  HWND dialog = MakeDialog(kSampleDialog);
  HWND box = GetDlgItem(dialog, kSampleDuplexBox);
  HWND edit = GetDlgItem(dialog, kSampleCopiesEdit);
  // Both procedures are noted before the look is switched on; they are what switching off has to
  // bring back.
  WNDPROC boxBefore = ProcedureOf(box);
  WNDPROC dialogBefore = ProcedureOf(dialog);
  SwitchLookOn(dialog, true);
  EXPECT_EQ(ProcedureOf(box), &LookButtonProc);
  EXPECT_EQ(ProcedureOf(edit), &LookEditProc);
  EXPECT_EQ(ProcedureOf(dialog), &LookDialogProc);
  EXPECT_EQ(reinterpret_cast<WNDPROC>(GetPropW(box, kLookProcedureProperty)), boxBefore);
  // Twice changes nothing: the kept procedure stays the system's.
  EXPECT_FALSE(SubclassLookControl(box));
  EXPECT_EQ(reinterpret_cast<WNDPROC>(GetPropW(box, kLookProcedureProperty)), boxBefore);
  // Somebody subclasses the edit after the look: it keeps that procedure.
  foreignReplaced = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ForeignProc)));
  // Switching off restores a window only if the look's procedure is still the current one. The box
  // gets its procedure back and loses the property. The edit keeps ForeignProc and also the
  // property, because ForeignProc still chains into LookEditProc, which stays in use with the
  // procedure kept there.
  SwitchLookOff(dialog);
  EXPECT_EQ(ProcedureOf(box), boxBefore);
  EXPECT_EQ(GetPropW(box, kLookProcedureProperty), nullptr);
  EXPECT_EQ(ProcedureOf(edit), &ForeignProc);
  EXPECT_NE(GetPropW(edit, kLookProcedureProperty), nullptr);
  EXPECT_EQ(ProcedureOf(dialog), dialogBefore);
  // Without the frame only the children take the look.
  SwitchLookOn(dialog, false);
  EXPECT_EQ(ProcedureOf(box), &LookButtonProc);
  // With false as the second argument the dialog's own procedure is left alone.
  EXPECT_EQ(ProcedureOf(dialog), dialogBefore);
  SwitchLookOff(dialog);
}

TEST_F(LookTest, TheThreadsHookIsCountedAndADialogOfTheSystemIsSwitchedOnByIt) {
  // The test needs a thread without a hook to start from, so earlier tests must have released
  // theirs.
  EXPECT_EQ(LookThreadHook(), nullptr);
  ASSERT_TRUE(PrepareLookThread());
  HHOOK hook = LookThreadHook();
  EXPECT_NE(hook, nullptr);
  ASSERT_TRUE(PrepareLookThread());  // a box inside an open sheet
  EXPECT_EQ(LookThreadHook(), hook);
  // The dialog is switched on at its first child's creation: frame and caption.
  HWND dialog = MakeDialog(kSampleDialog);
  EXPECT_EQ(ProcedureOf(dialog), &LookDialogProc);
  DestroyWindow(dialog);
  // The dialog is already destroyed; clearing the member keeps TearDown from destroying it a
  // second time.
  window_ = nullptr;
  ReleaseLookThread();
  EXPECT_EQ(LookThreadHook(), hook);  // the sheet keeps its hook
  // Two prepares need two releases: the first lowers the count from 2 to 1 and keeps the hook, the
  // second removes it.
  ReleaseLookThread();
  EXPECT_EQ(LookThreadHook(), nullptr);
  dialog = MakeDialog(kSampleDialog);
  // No hook is left to see the creation, so the new dialog stays plain.
  EXPECT_EQ(GetPropW(dialog, kLookProcedureProperty), nullptr);
}

TEST_F(LookTest, OutsideTheOwnLookModeNoThreadIsPrepared) {
  // The mode changes only while no LookScope is alive, so each scope begins and ends under the
  // same mode.
  uiCoreProcess.own3DLook = false;
  {
    LookScope look(true);
    EXPECT_EQ(LookThreadHook(), nullptr);
    HDC screen = GetDC(nullptr);
    // The refused drawing shows that the scope took no use of the colours either.
    EXPECT_FALSE(DrawCheckMark(screen, 0, 0, 0, 0));
    ReleaseDC(nullptr, screen);
  }
  uiCoreProcess.own3DLook = true;
  {
    LookScope look(true);
    EXPECT_NE(LookThreadHook(), nullptr);
  }
  EXPECT_EQ(LookThreadHook(), nullptr);
}

TEST_F(LookTest, ASeventeenthThreadGetsNoHook) {
  std::vector<std::thread> threads;
  // A manual-reset event stays signalled, so one SetEvent lets all 16 waiting threads go on.
  HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  // The value -1 marks a thread that has not reported. Each thread writes only its own int; a
  // vector of bool would pack several results into shared storage.
  std::vector<int> prepared(17, -1);
  for (int i = 0; i < 16; ++i) {
    HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // The index and the ready event are captured by value because they change with each pass of
    // the loop. The rest is captured by reference and outlives the threads, which are joined
    // below.
    threads.emplace_back([&, i, ready] {
      prepared[i] = PrepareLookThread() ? 1 : 0;
      SetEvent(ready);
      // The thread holds its slot until the event is set; releasing earlier would make room for
      // the seventeenth.
      WaitForSingleObject(release, INFINITE);
      if (prepared[i]) ReleaseLookThread();
    });
    // Waiting for each thread in turn makes sure that all 16 have tried for a slot before the last
    // thread starts. The test's own thread holds none at this point.
    WaitForSingleObject(ready, INFINITE);
    CloseHandle(ready);
  }
  std::thread last([&] { prepared[16] = PrepareLookThread() ? 1 : 0; });
  // The last thread is joined before the event is set, so its attempt falls entirely within the
  // time the 16 slots are taken.
  last.join();
  SetEvent(release);
  for (std::thread& thread : threads) thread.join();
  CloseHandle(release);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(prepared[i], 1) << i;
  EXPECT_EQ(prepared[16], 0);
  // Released, the slots serve again.
  ASSERT_TRUE(PrepareLookThread());
  ReleaseLookThread();
}

TEST_F(LookTest, CheckBoxAndRadioCellsFollowTheirStates) {
  // Cell draws outside any dialog, so the test holds its own use of the colours until the end.
  AcquireLookColours();
  HWND dialog = MakeDialog(kControlsPage);
  SwitchLookOn(dialog, true);
  HWND box = GetDlgItem(dialog, kCheckBox);
  HWND radio = GetDlgItem(dialog, kFirstRadio);
  // The cells differ from each other: the comparisons below tell the states apart.
  EXPECT_NE(Cell(0, 0), Cell(14, 0));
  // The arguments are pixel offsets in steps of one cell, 14 across and 13 down: 42 is the fourth
  // column, and row 13 holds the radio buttons.
  EXPECT_NE(Cell(28, 0), Cell(42, 0));
  EXPECT_NE(Cell(42, 0), Cell(56, 0));
  EXPECT_NE(Cell(0, 0), Cell(0, 13));
  // Unchecked and disabled shares column 28 with pushed. Checked has separate cells for pushed,
  // 42, and disabled, 56, so the case that is both shows that disabled wins.
  const struct {
    const char* name;
    HWND window;
    int check;
    bool pushed;
    bool enabled;
    int column;
    int row;
  } cases[] = {
      {"box unchecked", box, BST_UNCHECKED, false, true, 0, 0},
      {"box checked", box, BST_CHECKED, false, true, 14, 0},
      {"box pushed", box, BST_UNCHECKED, true, true, 28, 0},
      {"box pushed checked", box, BST_CHECKED, true, true, 42, 0},
      {"box disabled", box, BST_UNCHECKED, false, false, 28, 0},
      {"box disabled checked, pushed ignored", box, BST_CHECKED, true, false, 56, 0},
      {"radio unchecked", radio, BST_UNCHECKED, false, true, 0, 13},
      {"radio checked", radio, BST_CHECKED, false, true, 14, 13},
      {"radio disabled checked", radio, BST_CHECKED, false, false, 56, 13},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share two controls, so each sets enabling, check and push anew and nothing carries
    // over from the case before.
    EnableWindow(c.window, TRUE);
    SendMessageW(c.window, BM_SETCHECK, static_cast<WPARAM>(c.check), 0);
    SendMessageW(c.window, BM_SETSTATE, c.pushed ? TRUE : FALSE, 0);
    // Disabling comes last, after the push state has been set on an enabled control.
    EnableWindow(c.window, c.enabled ? TRUE : FALSE);
    EXPECT_EQ(ShownCell(c.window), Cell(c.column, c.row));
  }
  SwitchLookOff(dialog);
  ReleaseLookColours();
}

TEST_F(LookTest, PushButtonsGroupBoxesAndEditsTakeTheLooksLines) {
  AcquireLookColours();
  HWND dialog = MakeDialog(kSampleDialog);
  SwitchLookOn(dialog, true);
  COLORREF frame = LookColourOf(kLookWindowFrame), highlight = LookColourOf(kLookHighlight);
  COLORREF shadow = LookColourOf(kLookShadow);
  // The default button: its second frame inside the first, then the bevels.
  HWND ok = GetDlgItem(dialog, IDOK);
  InvalidateRect(ok, nullptr, TRUE);
  RECT client{};
  GetClientRect(ok, &client);
  EXPECT_EQ(Pixel(ok, 1, 3), frame);
  EXPECT_EQ(Pixel(ok, 2, 3), highlight);
  EXPECT_EQ(Pixel(ok, 3, 3), highlight);
  // The right edge is exclusive. In a client area 50 wide, columns 49 and 48 hold the two frames,
  // and the shadow lies in 47 and 46, which are right - 3 and right - 4.
  EXPECT_EQ(Pixel(ok, client.right - 3, 5), shadow);
  EXPECT_EQ(Pixel(ok, client.right - 4, 5), shadow);
  // Pushed: one shadow line on the left and top.
  SendMessageW(ok, BM_SETSTATE, TRUE, 0);
  EXPECT_EQ(Pixel(ok, 2, 5), shadow);
  EXPECT_EQ(Pixel(ok, 3, 5), LookColourOf(kLookFace));
  SendMessageW(ok, BM_SETSTATE, FALSE, 0);
  // The edit's two-line frame in the dialog: the outer line dark grey and white.
  HWND edit = GetDlgItem(dialog, kSampleCopiesEdit);
  InvalidateRect(edit, nullptr, TRUE);
  UpdateWindow(edit);
  RECT place{};
  GetWindowRect(edit, &place);
  // The rectangle is mapped as two points, from the screen to the dialog's client area, because
  // the frame lies outside the edit and is read from the dialog's DC.
  MapWindowPoints(HWND_DESKTOP, dialog, reinterpret_cast<POINT*>(&place), 2);
  HDC dc = GetDC(dialog);
  EXPECT_EQ(GetPixel(dc, place.left - 1, place.top + 3), kDarkGrey);
  EXPECT_EQ(GetPixel(dc, place.left + 3, place.top - 1), kDarkGrey);
  // Right and bottom are exclusive, so they already name the first pixel outside, while left and
  // top need one subtracted: an edit from 20 to 60 has its frame at 19 and 60.
  EXPECT_EQ(GetPixel(dc, place.right, place.top + 3), kWhite);
  EXPECT_EQ(GetPixel(dc, place.left + 3, place.bottom), kWhite);
  ReleaseDC(dialog, dc);
  SwitchLookOff(dialog);
  // The next MakeDialog overwrites the remembered window, so this one has to go now.
  DestroyWindow(dialog);

  // The etched group box: dark grey, then white one pixel right and down.
  dialog = MakeDialog(kControlsPage);
  SwitchLookOn(dialog, true);
  HWND group = GetDlgItem(dialog, kEmptyGroupBox);
  InvalidateRect(group, nullptr, TRUE);
  GetClientRect(group, &client);
  // With a height of 40 this is row 38, the dark line; the white one is row 39, the last of the
  // client area.
  int y = client.bottom - 2;
  EXPECT_EQ(Pixel(group, 0, client.bottom / 2), kDarkGrey);
  EXPECT_EQ(Pixel(group, 1, client.bottom / 2), kWhite);
  EXPECT_EQ(Pixel(group, client.right / 2, y), kDarkGrey);
  EXPECT_EQ(Pixel(group, client.right / 2, y + 1), kWhite);
  SwitchLookOff(dialog);
  ReleaseLookColours();
}

}  // namespace
