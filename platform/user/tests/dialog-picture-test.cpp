// The picture of the window system's dialog of every standard control: the fields' sunken edges
// that the dialog manager gives a template's bordered items, a multi-line edit's bar kept while
// nothing scrolls, the scroll bar's dithered track, and small text that keeps its strokes.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>

#include <platform/testing-png.h>
#include <platform/user.h>

#include "user/tests/fixtures/user-fixture.h"

namespace {

using platform::testing::PngImage;

INT_PTR CALLBACK KeepDialog(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

class EveryControlPicture : public ::testing::Test {
 protected:
  void SetUp() override {
    module_ = LoadLibraryExW(u"UserFixture.DLL", nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module_, nullptr);
    // The template's one class nobody registers stands in as a plain window.
    WNDCLASSEXW standIn{sizeof standIn};
    standIn.lpfnWndProc = DefWindowProcW;
    standIn.hInstance = module_;
    standIn.lpszClassName = u"VelmarTestUnregistered";
    ASSERT_NE(RegisterClassExW(&standIn), 0);
    dialog_ =
        CreateDialogParamW(module_, MAKEINTRESOURCEW(IDD_EVERY_CONTROL), nullptr, KeepDialog, 0);
    ASSERT_NE(dialog_, nullptr);
    ShowWindow(dialog_, SW_SHOW);
  }
  void TearDown() override {
    if (dialog_) DestroyWindow(dialog_);
    UnregisterClassW(u"VelmarTestUnregistered", module_);
    FreeLibrary(module_);
  }

  PngImage Shot(const char* name) {
    std::string path = ::testing::TempDir() + name;
    PngImage image;
    EXPECT_TRUE(platform::user::SavePng(dialog_, path));
    EXPECT_TRUE(platform::testing::ReadPng(path, &image));
    return image;
  }

  // A control's window rectangle in the dialog's picture.
  RECT InPicture(int id) const {
    RECT frame{}, control{};
    GetWindowRect(dialog_, &frame);
    GetWindowRect(GetDlgItem(dialog_, id), &control);
    OffsetRect(&control, -frame.left, -frame.top);
    return control;
  }

  HMODULE module_ = nullptr;
  HWND dialog_ = nullptr;
};

COLORREF Sys(int index) { return GetSysColor(index); }

LONG_PTR Style(HWND window) { return GetWindowLongPtrW(window, GWL_STYLE); }
LONG_PTR ExStyle(HWND window) { return GetWindowLongPtrW(window, GWL_EXSTYLE); }

// The template's bordered fields (the name edit, the trays list, the notes) have the sunken
// client edge in place of the flat line; a field a program makes itself keeps its border.
TEST_F(EveryControlPicture, BorderedFieldsOfTheTemplateAreSunken) {
  for (int id : {IDC_NAME, IDC_TRAYS, IDC_NOTES}) {
    HWND field = GetDlgItem(dialog_, id);
    EXPECT_FALSE(Style(field) & WS_BORDER) << id;
    EXPECT_TRUE(ExStyle(field) & WS_EX_CLIENTEDGE) << id;
  }
  HWND own = CreateWindowExW(0, u"Edit", u"", WS_CHILD | WS_VISIBLE | WS_BORDER, 4, 4, 60, 20,
                             dialog_, nullptr, nullptr, nullptr);
  ASSERT_NE(own, nullptr);
  EXPECT_TRUE(Style(own) & WS_BORDER);
  EXPECT_FALSE(ExStyle(own) & WS_EX_CLIENTEDGE);
  RECT ownPlace{};
  GetWindowRect(own, &ownPlace);
  PngImage image = Shot("every-control-fields.png");
  RECT frame{};
  GetWindowRect(dialog_, &frame);
  OffsetRect(&ownPlace, -frame.left, -frame.top);
  EXPECT_EQ(image.At(ownPlace.left, ownPlace.top + 5), RGB(0, 0, 0));
  EXPECT_EQ(image.At(ownPlace.right - 1, ownPlace.top + 5), RGB(0, 0, 0));
  DestroyWindow(own);
  // The name edit's two rings: shadow and dark shadow at the top left, highlight and light at
  // the bottom right.
  RECT name = InPicture(IDC_NAME);
  int middleY = (name.top + name.bottom) / 2, middleX = (name.left + name.right) / 2;
  EXPECT_EQ(image.At(name.left, middleY), Sys(COLOR_3DSHADOW));
  EXPECT_EQ(image.At(name.left + 1, middleY), Sys(COLOR_3DDKSHADOW));
  EXPECT_EQ(image.At(middleX, name.top), Sys(COLOR_3DSHADOW));
  EXPECT_EQ(image.At(middleX, name.top + 1), Sys(COLOR_3DDKSHADOW));
  EXPECT_EQ(image.At(name.right - 1, middleY), Sys(COLOR_3DHILIGHT));
  EXPECT_EQ(image.At(name.right - 2, middleY), Sys(COLOR_3DLIGHT));
  EXPECT_EQ(image.At(middleX, name.bottom - 1), Sys(COLOR_3DHILIGHT));
  EXPECT_EQ(image.At(name.left + 2, middleY), Sys(COLOR_WINDOW));
}

// The notes (a read-only multi-line edit with WS_VSCROLL) fit in view, and still show their bar,
// its arrows disabled, inside the sunken edge, which goes around it.
TEST_F(EveryControlPicture, AMultiLineEditKeepsItsBarWhileNothingScrolls) {
  HWND notes = GetDlgItem(dialog_, IDC_NOTES);
  EXPECT_TRUE(Style(notes) & WS_VSCROLL);
  RECT window{}, client{};
  GetWindowRect(notes, &window);
  GetClientRect(notes, &client);
  int bar = GetSystemMetrics(SM_CXVSCROLL);
  EXPECT_EQ(client.right, window.right - window.left - 4 - bar);
  PngImage image = Shot("every-control-notes.png");
  RECT place = InPicture(IDC_NOTES);
  int barLeft = place.right - 2 - bar;
  // The up arrow's button: its raised edge, and its arrow in the disabled grey.
  EXPECT_EQ(image.At(place.right - 3, place.top + 2 + bar - 1), Sys(COLOR_3DDKSHADOW));
  RECT arrow{barLeft, place.top + 2, place.right - 2, place.top + 2 + bar};
  EXPECT_GT(image.Count(arrow, Sys(COLOR_3DSHADOW)), 0);
  EXPECT_EQ(image.Count(arrow, RGB(0, 0, 0)), 0);
  // The edge around the bar: shadow above it, highlight right of it.
  EXPECT_EQ(image.At(barLeft + bar / 2, place.top), Sys(COLOR_3DSHADOW));
  EXPECT_EQ(image.At(place.right - 1, place.top + bar + 4), Sys(COLOR_3DHILIGHT));
  EXPECT_EQ(image.At(place.right - 2, place.top + bar + 4), Sys(COLOR_3DLIGHT));
}

// The scale's track alternates the scroll-bar colour and the highlight pixel by pixel.
TEST_F(EveryControlPicture, TheScrollBarTrackIsDithered) {
  PngImage image = Shot("every-control-scale.png");
  RECT scale = InPicture(IDC_SCALE);
  int arrow = GetSystemMetrics(SM_CXHSCROLL);
  // Past the thumb (at the start of the range), in the track's middle.
  int x = scale.right - arrow - 20, y = (scale.top + scale.bottom) / 2;
  COLORREF here = image.At(x, y), right = image.At(x + 1, y), below = image.At(x, y + 1);
  EXPECT_TRUE((here == Sys(COLOR_SCROLLBAR) && right == Sys(COLOR_3DHILIGHT)) ||
              (here == Sys(COLOR_3DHILIGHT) && right == Sys(COLOR_SCROLLBAR)))
      << std::hex << here << " " << right;
  EXPECT_EQ(below, right);
  EXPECT_EQ(image.At(x + 1, y + 1), here);
}

// The dialog's 8-point text keeps its strokes: the "o" of "Options" has ink on both sides of its
// bowl (not a "c"), and each asterisk of the password field is more than a blob.
TEST_F(EveryControlPicture, SmallTextKeepsItsStrokes) {
  SetDlgItemTextW(dialog_, IDC_PASSWORD, u"x");
  PngImage image = Shot("every-control-text.png");
  HFONT font = reinterpret_cast<HFONT>(SendMessageW(dialog_, WM_GETFONT, 0, 0));
  HDC measure = CreateCompatibleDC(nullptr);
  SelectObject(measure, font);
  auto widthOf = [&](std::u16string_view text) {
    SIZE size{};
    GetTextExtentPoint32W(measure, text.data(), static_cast<int>(text.size()), &size);
    return static_cast<int>(size.cx);
  };
  int options = widthOf(u"Options"), opti = widthOf(u"Opti"), optio = widthOf(u"Optio");
  TEXTMETRICW metrics{};
  GetTextMetricsW(measure, &metrics);
  DeleteDC(measure);
  // The group box's caption: its ink in the band of the text at the box's top.
  RECT group = InPicture(IDC_OPTIONS_GROUP);
  RECT band{group.left + 2, group.top, group.left + 2 + options + 12, group.top + metrics.tmHeight};
  // The caption's black ink (the etched frame beside it is grey and white).
  RECT text{band.right, band.top, band.left, band.bottom};
  for (int x = band.left; x < band.right; ++x) {
    if (image.Count(RECT{x, band.top, x + 1, band.bottom}, RGB(0, 0, 0)) == 0) continue;
    text.left = std::min<LONG>(text.left, x);
    text.right = std::max<LONG>(text.right, x + 1);
  }
  ASSERT_GT(text.right - text.left, options - 3);
  // The "o": from the end of "Opti" to the end of "Optio", in the x-height rows.
  int start = text.left + opti, end = text.left + optio;
  int mid = (start + end) / 2;
  RECT left{start, text.top, mid, text.bottom}, right{mid, text.top, end + 1, text.bottom};
  int leftInk = image.Count(left, RGB(0, 0, 0)), rightInk = image.Count(right, RGB(0, 0, 0));
  EXPECT_GE(leftInk, 3) << "left of the o";
  EXPECT_GE(rightInk, 3) << "right of the o";

  RECT password = InPicture(IDC_PASSWORD);
  InflateRect(&password, -3, -3);
  EXPECT_GT(image.Count(password, RGB(0, 0, 0)), 4);
}

// A mnemonic's underline shows in the picture without the keyboard having been used: "&Staple"
// differs from "Staple" only by a line of ink in one row, under the "S".
TEST_F(EveryControlPicture, MnemonicsAreUnderlinedInThePicture) {
  PngImage marked = Shot("every-control-mnemonic.png");
  SetDlgItemTextW(dialog_, IDC_STAPLE, u"Staple");
  PngImage plain = Shot("every-control-no-mnemonic.png");
  RECT box = InPicture(IDC_STAPLE);
  RECT changed{box.right, box.bottom, box.left, box.top};
  int differing = 0;
  for (LONG y = box.top; y < box.bottom; ++y)
    for (LONG x = box.left; x < box.right; ++x) {
      if (marked.At(x, y) == plain.At(x, y)) continue;
      ++differing;
      EXPECT_EQ(marked.At(x, y), RGB(0, 0, 0)) << x << "," << y;
      changed = RECT{std::min(changed.left, x), std::min(changed.top, y),
                     std::max(changed.right, x + 1), std::max(changed.bottom, y + 1)};
    }
  ASSERT_GE(differing, 3);
  EXPECT_EQ(changed.bottom - changed.top, 1);
  EXPECT_EQ(differing, changed.right - changed.left);
  // Under the first letter only: no wider than an "S" of the dialog's font.
  HDC measure = CreateCompatibleDC(nullptr);
  SelectObject(measure, reinterpret_cast<HFONT>(SendMessageW(dialog_, WM_GETFONT, 0, 0)));
  SIZE letter{};
  GetTextExtentPoint32W(measure, u"S", 1, &letter);
  DeleteDC(measure);
  EXPECT_LE(changed.right - changed.left, letter.cx);
}

}  // namespace
