// The standard controls as a user sees them: a screenshot of a window of controls, read back
// from the PNG, with the places and colours of a button's face and edges, a check mark, an
// edit's field and text, a list's selection, a combo box's arrow and a scroll bar's thumb.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include <platform/testing-png.h>
#include <platform/user.h>

#include "user/tests/control-test-support.h"

namespace {

using platform::testing::PngImage;
using platform::testing::ReadPng;

class ControlScreenshot : public platform::user::testing::ControlTest {
 protected:
  PngImage Shot(const char* name) {
    std::string path = ::testing::TempDir() + name;
    PngImage image;
    EXPECT_TRUE(platform::user::SavePng(Parent(), path));
    EXPECT_TRUE(ReadPng(path, &image));
    return image;
  }
  static bool HasInk(const PngImage& image, const RECT& area, COLORREF background) {
    RECT box = image.InkBox(area, background);
    return box.right > box.left;
  }
  static COLORREF Sys(int index) { return GetSysColor(index); }
  // The thread looks at its queue: what is due is painted, the caret follows the clock.
  static void Pump() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
  }
};

TEST_F(ControlScreenshot, ButtonsShowTheirFaceEdgesChecksAndText) {
  Create(u"Button", u"OK", BS_PUSHBUTTON, 1, 10, 10, 80, 24);
  Create(u"Button", u"Default", BS_DEFPUSHBUTTON, 2, 100, 10, 80, 24);
  HWND checked = Create(u"Button", u"Checked", BS_AUTOCHECKBOX, 3, 10, 50, 100, 20);
  Create(u"Button", u"Unchecked", BS_AUTOCHECKBOX, 4, 120, 50, 100, 20);
  Create(u"Button", u"Group", BS_GROUPBOX, 5, 10, 80, 200, 60);
  SendMessageW(checked, BM_SETCHECK, BST_CHECKED, 0);
  PngImage image = Shot("control-buttons.png");
  ASSERT_EQ(image.width, 480);

  // The push button: its face, its dark bottom-right edge, its text ink in the middle.
  EXPECT_EQ(image.At(14, 14), Sys(COLOR_BTNFACE));
  EXPECT_EQ(image.At(89, 33), Sys(COLOR_3DDKSHADOW));
  RECT okInk = image.InkBox(RECT{14, 13, 86, 31}, Sys(COLOR_BTNFACE));
  ASSERT_GT(okInk.right, okInk.left);
  EXPECT_NEAR((okInk.left + okInk.right) / 2, 50, 3);
  // The default button's black frame.
  EXPECT_EQ(image.At(100, 10), Sys(COLOR_WINDOWFRAME));
  EXPECT_EQ(image.At(140, 33), Sys(COLOR_WINDOWFRAME));
  EXPECT_NE(image.At(10, 10), Sys(COLOR_WINDOWFRAME));

  // The check boxes: a 13-pixel white square, vertically centred; only the checked one has a
  // mark in it; the text starts right of it.
  RECT checkedBox{10 + 3, 50 + 3 + 3, 10 + 13 - 3, 50 + 3 + 13 - 3};
  RECT uncheckedBox{120 + 3, 50 + 3 + 3, 120 + 13 - 3, 50 + 3 + 13 - 3};
  EXPECT_GT(image.Count(checkedBox, Sys(COLOR_WINDOWTEXT)), 5);
  EXPECT_EQ(image.Count(uncheckedBox, Sys(COLOR_WINDOWTEXT)), 0);
  EXPECT_EQ(image.Count(uncheckedBox, Sys(COLOR_WINDOW)),
            (uncheckedBox.right - uncheckedBox.left) * (uncheckedBox.bottom - uncheckedBox.top));
  EXPECT_TRUE(HasInk(image, RECT{27, 50, 110, 70}, Sys(COLOR_3DFACE)));
  EXPECT_FALSE(HasInk(image, RECT{24, 50, 26, 70}, Sys(COLOR_3DFACE)));

  // The group box: its etched frame below the text's middle, broken by the text.
  EXPECT_EQ(image.At(10, 120), Sys(COLOR_3DSHADOW));
  EXPECT_EQ(image.At(11, 120), Sys(COLOR_3DHILIGHT));
  EXPECT_TRUE(HasInk(image, RECT{16, 80, 60, 95}, Sys(COLOR_3DFACE)));
}

TEST_F(ControlScreenshot, EditListComboAndScrollBar) {
  HWND edit = Create(u"Edit", u"Typed", ES_AUTOHSCROLL, 1, 10, 10, 120, 20, WS_EX_CLIENTEDGE);
  HWND right = Create(u"Edit", u"42", ES_RIGHT, 2, 140, 10, 120, 20, WS_EX_CLIENTEDGE);
  HWND list = Create(u"ListBox", u"", LBS_NOTIFY, 3, 10, 40, 120, 80, WS_EX_CLIENTEDGE);
  for (const char16_t* text : {u"Letter", u"Legal", u"A4"}) {
    SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
  }
  SendMessageW(list, LB_SETCURSEL, 1, 0);
  HWND combo = Create(u"ComboBox", u"", CBS_DROPDOWNLIST, 4, 140, 40, 120, 100);
  SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"Portrait"));
  SendMessageW(combo, CB_SETCURSEL, 0, 0);
  HWND bar = Create(u"ScrollBar", u"", SBS_VERT, 5, 280, 10, 16, 120);
  SCROLLINFO info = {sizeof info, SIF_ALL, 0, 99, 10, 0, 0};
  SetScrollInfo(bar, SB_CTL, &info, TRUE);
  (void)edit;
  (void)right;
  PngImage image = Shot("control-fields.png");

  // The edits: a sunken edge around a white field, the text at the left or the right.
  EXPECT_EQ(image.At(10, 10), Sys(COLOR_3DSHADOW));
  EXPECT_EQ(image.At(125, 20), Sys(COLOR_WINDOW));
  RECT typed = image.InkBox(RECT{12, 12, 128, 28}, Sys(COLOR_WINDOW));
  ASSERT_GT(typed.right, typed.left);
  EXPECT_LT(typed.left, 20);
  RECT number = image.InkBox(RECT{142, 12, 258, 28}, Sys(COLOR_WINDOW));
  ASSERT_GT(number.right, number.left);
  EXPECT_GT(number.left, 220);

  // The list: the selected second line in the highlight colour, the others on white.
  int line = static_cast<int>(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0));
  int top = 40 + 2;  // inside the client edge
  EXPECT_EQ(image.At(125, top + line + line / 2), Sys(COLOR_HIGHLIGHT));
  EXPECT_EQ(image.At(125, top + line / 2), Sys(COLOR_WINDOW));
  EXPECT_TRUE(HasInk(image, RECT{14, top + line, 100, top + 2 * line}, Sys(COLOR_HIGHLIGHT)));

  // The combo box: only its field shows (the list is not dropped), with the arrow button at the
  // right and the selected text.
  RECT comboRect = {};
  GetWindowRect(combo, &comboRect);
  EXPECT_LT(comboRect.bottom - comboRect.top, 40);
  int arrowX = 260 - 2 - GetSystemMetrics(SM_CXVSCROLL) / 2;
  EXPECT_TRUE(HasInk(image,
                     RECT{arrowX - 4, 42, arrowX + 4, comboRect.bottom - 2 - comboRect.top + 40},
                     Sys(COLOR_BTNFACE)));
  EXPECT_TRUE(HasInk(image, RECT{144, 43, 200, 60}, Sys(COLOR_WINDOW)));
  EXPECT_EQ(image.At(200, 100), Sys(COLOR_3DFACE));  // nothing below the field

  // The scroll bar: arrows at both ends, the thumb (a tenth of the track, at least 8 pixels,
  // raised) at the top of the track, the track below it.
  int arrow = GetSystemMetrics(SM_CYVSCROLL);
  int track = 120 - 2 * arrow;
  int thumb = track / 10 > 8 ? track / 10 : 8;
  EXPECT_TRUE(HasInk(image, RECT{284, 12, 292, 10 + arrow - 2}, Sys(COLOR_BTNFACE)));
  EXPECT_EQ(image.At(288, 10 + arrow + thumb - 1), Sys(COLOR_3DDKSHADOW));
  EXPECT_EQ(image.At(288, 10 + arrow + thumb + 4), Sys(COLOR_SCROLLBAR));
  EXPECT_EQ(image.At(288, 10 + 120 - arrow - 4), Sys(COLOR_SCROLLBAR));
}

// The track is the dither of the scroll-bar colour and the highlight; while the page area below
// the thumb is held it shows inverted, the area above the thumb as it was.
TEST_F(ControlScreenshot, TheTrackIsDitheredAndItsPressedPartInverted) {
  HWND bar = Create(u"ScrollBar", u"", SBS_VERT, 5, 20, 10, 16, 160);
  SCROLLINFO info = {sizeof info, SIF_ALL, 0, 99, 10, 45, 0};
  SetScrollInfo(bar, SB_CTL, &info, TRUE);
  RECT thumb = {};
  {
    int arrow = GetSystemMetrics(SM_CYVSCROLL);
    int track = 160 - 2 * arrow, length = track / 10 > 8 ? track / 10 : 8;
    int offset = (track - length) * 45 / 90;
    thumb = RECT{0, arrow + offset, 16, arrow + offset + length};
  }
  COLORREF track = Sys(COLOR_SCROLLBAR), light = Sys(COLOR_3DHILIGHT);
  auto inverted = [](COLORREF color) {
    return RGB(255 - GetRValue(color), 255 - GetGValue(color), 255 - GetBValue(color));
  };
  struct Probe {
    const char* name;
    bool pressed;
  };
  for (const Probe& probe : {Probe{"released", false}, Probe{"pressed below the thumb", true}}) {
    SCOPED_TRACE(probe.name);
    if (probe.pressed)
      SendMessageW(bar, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(8, thumb.bottom + 10));
    PngImage image = Shot(probe.pressed ? "control-scroll-pressed.png" : "control-scroll.png");
    for (int y : {static_cast<int>(thumb.top) - 6, static_cast<int>(thumb.bottom) + 6}) {
      bool below = y > thumb.bottom;
      COLORREF first = track, second = light;
      if (probe.pressed && below) {
        first = inverted(track);
        second = inverted(light);
      }
      COLORREF here = image.At(20 + 8, 10 + y), next = image.At(20 + 9, 10 + y);
      EXPECT_TRUE((here == first && next == second) || (here == second && next == first))
          << y << ": " << std::hex << here << " " << next;
      EXPECT_EQ(image.At(20 + 9, 10 + y + 1), here);
    }
    if (probe.pressed) SendMessageW(bar, WM_LBUTTONUP, 0, MAKELPARAM(8, thumb.bottom + 10));
  }
}

// Templates give combo boxes WS_VSCROLL for their lists: the combo box shows its one arrow button
// at its right edge and no scroll bar of its own.
TEST_F(ControlScreenshot, ComboBoxesGiveTheirScrollBarStylesToTheirLists) {
  struct Case {
    DWORD style;
    int y;
  };
  const Case cases[] = {{CBS_DROPDOWN | WS_VSCROLL, 10},
                        {CBS_DROPDOWNLIST | WS_VSCROLL | WS_HSCROLL, 60}};
  int id = 10;
  std::vector<HWND> combos;
  for (const Case& test : cases)
    combos.push_back(Create(u"ComboBox", u"", test.style, ++id, 10, test.y, 160, 100));
  PngImage image = Shot("control-combo-scroll-styles.png");
  for (size_t index = 0; index < combos.size(); ++index) {
    SCOPED_TRACE(index);
    HWND combo = combos[index];
    EXPECT_FALSE(GetWindowLongPtrW(combo, GWL_STYLE) & (WS_VSCROLL | WS_HSCROLL));
    RECT window = {}, client = {};
    GetWindowRect(combo, &window);
    GetClientRect(combo, &client);
    EXPECT_EQ(client.right, window.right - window.left);
    EXPECT_EQ(client.bottom, window.bottom - window.top);
    // The sunken edge closes the field at its right; the arrow button is just inside it.
    int y = cases[index].y, height = window.bottom - window.top;
    EXPECT_EQ(image.At(10 + 160 - 1, y + height / 2), Sys(COLOR_3DHILIGHT));
    int arrowX = 10 + 160 - 2 - GetSystemMetrics(SM_CXVSCROLL) / 2;
    EXPECT_TRUE(
        HasInk(image, RECT{arrowX - 4, y + 2, arrowX + 4, y + height - 2}, Sys(COLOR_BTNFACE)));
    // Left of the button is the field, not a second button.
    EXPECT_EQ(image.At(10 + 160 - 2 - GetSystemMetrics(SM_CXVSCROLL) - 4, y + height / 2),
              Sys(COLOR_WINDOW));
  }
}

// BS_ICON and BS_BITMAP buttons show the image BM_SETIMAGE gave them, in place of their text; a
// button of neither style keeps its text. BM_GETIMAGE answers for the type asked.
TEST_F(ControlScreenshot, ButtonsShowTheImageTheyAreGiven) {
  HWND iconButton = Create(u"Button", u"Icon", BS_PUSHBUTTON | BS_ICON, 1, 10, 10, 60, 50);
  HWND bitmapButton = Create(u"Button", u"Bitmap", BS_PUSHBUTTON | BS_BITMAP, 2, 80, 10, 60, 50);
  HWND plain = Create(u"Button", u"Text", BS_PUSHBUTTON, 3, 150, 10, 60, 50);
  HWND leftBox = Create(u"Button", u"", BS_AUTOCHECKBOX | BS_BITMAP | BS_LEFT, 4, 220, 10, 80, 20);
  HICON icon = LoadIconW(nullptr, IDI_HAND);
  ASSERT_NE(icon, nullptr);
  constexpr COLORREF kGreen = RGB(0, 160, 0);
  HDC screen = GetDC(nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 12, 8);
  ReleaseDC(nullptr, screen);
  HDC memory = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(memory, bitmap);
  HBRUSH green = CreateSolidBrush(kGreen);
  RECT all{0, 0, 12, 8};
  FillRect(memory, &all, green);
  DeleteObject(green);
  SelectObject(memory, old);
  DeleteDC(memory);

  EXPECT_EQ(SendMessageW(iconButton, BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(icon)), 0);
  SendMessageW(bitmapButton, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap));
  SendMessageW(plain, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap));
  SendMessageW(leftBox, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap));
  EXPECT_EQ(SendMessageW(iconButton, BM_GETIMAGE, IMAGE_ICON, 0), reinterpret_cast<LRESULT>(icon));
  EXPECT_EQ(SendMessageW(iconButton, BM_GETIMAGE, IMAGE_BITMAP, 0), 0);
  EXPECT_EQ(SendMessageW(bitmapButton, BM_GETIMAGE, IMAGE_BITMAP, 0),
            reinterpret_cast<LRESULT>(bitmap));
  EXPECT_EQ(SendMessageW(bitmapButton, BM_SETIMAGE, 7, 0), 0);  // no such image type
  PngImage image = Shot("control-button-images.png");

  // The icon (the red error circle, 32 x 32) in the button's middle, no text beside it.
  RECT iconInk = image.InkBox(RECT{14, 14, 66, 56}, Sys(COLOR_BTNFACE));
  EXPECT_NEAR((iconInk.left + iconInk.right) / 2, 40, 2);
  EXPECT_NEAR((iconInk.top + iconInk.bottom) / 2, 35, 2);
  EXPECT_EQ(image.At(40, 25), RGB(255, 0, 0));
  EXPECT_LE(iconInk.right - iconInk.left, 32);
  // The bitmap, 12 x 8, centred.
  EXPECT_EQ(image.Count(RECT{80, 10, 140, 60}, kGreen), 12 * 8);
  EXPECT_EQ(image.At(110, 35), kGreen);
  // The plain button shows its text, not the image.
  EXPECT_EQ(image.Count(RECT{150, 10, 210, 60}, kGreen), 0);
  EXPECT_TRUE(HasInk(image, RECT{154, 14, 206, 56}, Sys(COLOR_BTNFACE)));
  // The check box's image stands at the left of the room beside its square.
  EXPECT_EQ(image.Count(RECT{220, 10, 300, 30}, kGreen), 12 * 8);
  EXPECT_EQ(image.At(220 + 13 + 4, 20), kGreen);
  DeleteObject(bitmap);
}

// A focused edit shows the caret at its insertion point, blinking as the clock moves; the edit
// that loses the focus loses its caret.
TEST_F(ControlScreenshot, TheFocusedEditShowsTheCaretAtItsInsertionPoint) {
  HWND first = Create(u"Edit", u"Typed", ES_AUTOHSCROLL, 1, 10, 10, 120, 20, WS_EX_CLIENTEDGE);
  HWND second = Create(u"Edit", u"", ES_AUTOHSCROLL, 2, 10, 40, 120, 20, WS_EX_CLIENTEDGE);
  SetFocus(first);
  SendMessageW(first, EM_SETSEL, 5, 5);
  Pump();
  POINT caret{};
  ASSERT_TRUE(GetCaretPos(&caret));
  HDC dc = GetDC(first);
  SIZE typed{};
  HGDIOBJ oldFont =
      SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(first, WM_GETFONT, 0, 0)));
  GetTextExtentPoint32W(dc, u"Typed", 5, &typed);
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  SelectObject(dc, oldFont);
  ReleaseDC(first, dc);
  EXPECT_EQ(caret.x, 1 + typed.cx);  // after the margin and the text
  // On the screen: a column of the caret's height in the text colour, inside the client edge.
  RECT column{10 + 2 + caret.x, 10 + 2 + caret.y, 10 + 2 + caret.x + 1,
              10 + 2 + caret.y + metrics.tmHeight};
  PngImage shown = Shot("control-edit-caret.png");
  EXPECT_EQ(shown.Count(column, Sys(COLOR_WINDOWTEXT)), metrics.tmHeight);
  // Half a blink later it is off, then on again.
  platform::user::AdvanceClock(GetCaretBlinkTime());
  Pump();
  EXPECT_EQ(Shot("control-edit-caret-off.png").Count(column, Sys(COLOR_WINDOWTEXT)), 0);
  platform::user::AdvanceClock(GetCaretBlinkTime());
  Pump();
  EXPECT_EQ(Shot("control-edit-caret-on.png").Count(column, Sys(COLOR_WINDOWTEXT)),
            metrics.tmHeight);
  // A selection hides it.
  SendMessageW(first, EM_SETSEL, 0, 2);
  Pump();
  EXPECT_EQ(Shot("control-edit-selected.png").Count(column, Sys(COLOR_WINDOWTEXT)), 0);
  // The focus moves: the caret goes with it, to the empty edit's start.
  SetFocus(second);
  Pump();
  ASSERT_TRUE(GetCaretPos(&caret));
  EXPECT_EQ(caret.x, 1);
  PngImage moved = Shot("control-edit-caret-moved.png");
  EXPECT_EQ(moved.Count(RECT{10 + 2 + 1, 40 + 2, 10 + 2 + 2, 40 + 2 + metrics.tmHeight},
                        Sys(COLOR_WINDOWTEXT)),
            metrics.tmHeight);
  SetFocus(nullptr);
  EXPECT_FALSE(GetCaretPos(&caret));
}

// Controls of a right-to-left window paint mirrored: a check box's square at its right with the
// text to its left, a left-aligned button's text at its right; the extended style set after
// creation counts from the next painting on.
TEST_F(ControlScreenshot, ControlsOfARightToLeftWindowShowMirrored) {
  SetWindowLongPtrW(Parent(), GWL_EXSTYLE, WS_EX_LAYOUTRTL);
  HWND box = Create(u"Button", u"Mirrored", BS_AUTOCHECKBOX, 1, 10, 10, 100, 20);
  SendMessageW(box, BM_SETCHECK, BST_CHECKED, 0);
  HWND button = Create(u"Button", u"Left", BS_PUSHBUTTON | BS_LEFT, 2, 10, 40, 100, 24);
  RECT place{}, parent{};
  GetWindowRect(box, &place);
  GetWindowRect(Parent(), &parent);
  int boxLeft = place.left - parent.left, boxRight = place.right - parent.left;
  ASSERT_EQ(boxRight, 480 - 10);  // placed from the parent's right edge
  PngImage mirrored = Shot("control-rtl.png");
  // The square (white inside its sunken edge, with the mark) at the control's right end.
  RECT square{boxRight - 13 + 3, 10 + 3 + 3, boxRight - 3, 10 + 3 + 13 - 3};
  EXPECT_GT(mirrored.Count(square, Sys(COLOR_WINDOWTEXT)), 5);
  // Its sunken edge mirrored too: the shadow that is at a square's left is at its right.
  EXPECT_EQ(mirrored.At(boxRight - 1, 10 + 3 + 6), Sys(COLOR_3DSHADOW));
  EXPECT_EQ(mirrored.At(boxRight - 2, 10 + 3 + 6), Sys(COLOR_3DDKSHADOW));
  RECT text = mirrored.InkBox(RECT{boxLeft, 10, boxRight - 13 - 2, 30}, Sys(COLOR_3DFACE));
  ASSERT_GT(text.right, text.left);
  EXPECT_GT(text.left, boxLeft + 30);  // the text ends at the square, not at the far side
  // The left-aligned button's text at its right side.
  RECT label = mirrored.InkBox(RECT{480 - 110 + 3, 43, 480 - 10 - 3, 61}, Sys(COLOR_BTNFACE));
  ASSERT_GT(label.right, label.left);
  EXPECT_GT(label.left, 480 - 60);
  // WM_PRINT mirrors the DC it gives the button's WM_PRINTCLIENT the same way.
  BITMAPINFO info{};
  info.bmiHeader =
      BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 100, -24, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP printed = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HDC memory = CreateCompatibleDC(nullptr);
  HGDIOBJ oldPrinted = SelectObject(memory, printed);
  SendMessageW(button, WM_PRINT, reinterpret_cast<WPARAM>(memory), PRF_CLIENT);
  EXPECT_EQ(GetLayout(memory), 0u);  // given back as it was
  int inkLeft = 100, inkRight = -1;
  for (int y = 3; y < 21; ++y)
    for (int x = 3; x < 97; ++x)
      if (GetPixel(memory, x, y) == Sys(COLOR_BTNTEXT)) {
        inkLeft = std::min(inkLeft, x);
        inkRight = std::max(inkRight, x);
      }
  EXPECT_GT(inkLeft, 50);
  EXPECT_LE(inkRight, 97);
  SelectObject(memory, oldPrinted);
  DeleteDC(memory);
  DeleteObject(printed);
  // Back to left to right, the button's text goes back to its left side.
  SetWindowLongPtrW(button, GWL_EXSTYLE, 0);
  PngImage plain = Shot("control-rtl-undone.png");
  RECT back = plain.InkBox(RECT{480 - 110 + 3, 43, 480 - 10 - 3, 61}, Sys(COLOR_BTNFACE));
  ASSERT_GT(back.right, back.left);
  EXPECT_LT(back.left, 480 - 90);
}

}  // namespace
