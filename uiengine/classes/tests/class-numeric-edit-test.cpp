// The numeric edit on a spinner's buddy: the character filter's refusals, corrections and sign
// toggle, the digit editor keystroke by keystroke, and an edit that no spinner is attached to.
#include <gtest/gtest.h>
#include <windows.h>

#include <shared/spinner-messages.h>

#include <cstring>
#include <iterator>
#include <string>

#include <platform/debug-output.h>

#include "uiengine/classes/class-spinner-internal.h"
#include "uiengine/classes/class-spinner-private.h"
#include "uiengine/core/process-state-internal.h"
#include "uiengine/testing/sheet-fixture.h"

namespace {

constexpr int kEditId = 2009;
constexpr int kSpinnerId = 2010;

class NumericEditTest : public SheetTest {
 protected:
  void SetUp() override {
    SheetTest::SetUp();
    OpenParent({u"Numbers", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 240, 120, -1, nullptr});
    edit_ = CreateWindowExW(0, u"EDIT", u"", WS_CHILD | WS_VISIBLE | WS_BORDER, 20, 20, 80, 20,
                            parent_, reinterpret_cast<HMENU>(kEditId), nullptr, nullptr);
    platform::ClearDebugOutput();
  }
  void TearDown() override {
    WriteProfileStringW(u"Intl", u"sDecimal", u".");
    SheetTest::TearDown();
  }
  // A spinner over the edit: the filter, or the digit editor.
  HWND Spinner(LPCWSTR configuration, bool digitEditor) {
    std::u16string name = std::u16string(uiCoreProcess.classPrefix) + kSpinnerSuffix;
    spinner_ = CreateWindowExW(0, name.c_str(), configuration,
                               WS_CHILD | WS_VISIBLE | (digitEditor ? kSpinnerDigitEditor : 0), 100,
                               20, 14, 20, parent_, reinterpret_cast<HMENU>(kSpinnerId), nullptr,
                               nullptr);
    EXPECT_NE(spinner_, nullptr);
    SetFocus(edit_);
    return spinner_;
  }
  std::u16string Text() {
    WCHAR text[64] = {};
    GetWindowTextW(edit_, text, 64);
    return text;
  }
  void SetText(LPCWSTR text) { SetWindowTextW(edit_, text); }
  void Select(int start, int end) { SendMessageW(edit_, EM_SETSEL, start, end); }
  std::pair<DWORD, DWORD> Selection() {
    DWORD start = 0, end = 0;
    SendMessageW(edit_, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                 reinterpret_cast<LPARAM>(&end));
    return {start, end};
  }
  // What a typed character sends: the key going down, the character, the key coming up.
  void Type(const std::u16string& characters) {
    for (char16_t c : characters) {
      UINT key = c >= u'a' && c <= u'z'   ? c - u'a' + u'A'
                 : c >= u'0' && c <= u'9' ? c
                                          : VK_OEM_PERIOD;
      SendMessageW(edit_, WM_KEYDOWN, key, 0);
      SendMessageW(edit_, WM_CHAR, c, 0);
      SendMessageW(edit_, WM_KEYUP, key, 0);
    }
  }
  void Char(char16_t c) { SendMessageW(edit_, WM_CHAR, c, 0); }
  LONG Number() { return static_cast<LONG>(SendMessageW(spinner_, kSpinnerGetNumber, 0, 0)); }
  static void Paste(LPCWSTR text) {
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    size_t bytes = (std::char_traits<char16_t>::length(text) + 1) * sizeof(WCHAR);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
    memcpy(GlobalLock(memory), text, bytes);
    GlobalUnlock(memory);
    SetClipboardData(CF_UNICODETEXT, memory);
    CloseClipboard();
  }

  HWND edit_ = nullptr;
  HWND spinner_ = nullptr;
};

TEST_F(NumericEditTest, TheFilterRefusesLettersWithABeepAndCorrectsToTheRange) {
  Spinner(u"-50,200,1,1,0,2009", false);
  SetText(u"12.5");
  Select(4, 4);
  Char(u'x');
  EXPECT_EQ(Text(), u"12.5");
  EXPECT_EQ(platform::RecordedBeeps(), std::vector<UINT>{0xFFFFFFFFu});
  // Control characters too: Ctrl+V typed is refused, WM_PASTE passes and is corrected.
  Char(0x16);
  EXPECT_EQ(platform::RecordedBeeps().size(), 2u);
  Paste(u"5000");
  SetText(u"");
  SendMessageW(edit_, WM_PASTE, 0, 0);
  EXPECT_EQ(Number(), 200);
  EXPECT_EQ(Text(), u"20.0");
  EXPECT_EQ(Selection(), std::make_pair(DWORD{0}, DWORD{4}));
  // The separator passes with decimals; a key that is no caret key checks: an empty text is 0.
  SetText(u"");
  SendMessageW(edit_, WM_KEYUP, VK_DELETE, 0);
  EXPECT_EQ(Text(), u"0.0");
  SetText(u"3");
  Select(1, 1);
  Type(u".");
  EXPECT_EQ(Text(), u"3.");
  // A caret key does not check.
  SetText(u"999");
  SendMessageW(edit_, WM_KEYUP, VK_LEFT, 0);
  EXPECT_EQ(Text(), u"999");
  SendMessageW(edit_, RegisterWindowMessageW(u"DovraEDITSUBCLASS"), 1102, 0);
  EXPECT_EQ(Text(), u"20.0");
}

TEST_F(NumericEditTest, TheMinusKeyTogglesTheSignAndTheSelectionFollowsTheDigits) {
  Spinner(u"-500,500,1,0,0,2009", false);
  SetText(u"123");
  Select(1, 2);
  Char(u'-');
  EXPECT_EQ(Text(), u"-123");
  EXPECT_EQ(Selection(), std::make_pair(DWORD{2}, DWORD{3}));
  Char(u'-');
  EXPECT_EQ(Text(), u"123");
  EXPECT_EQ(Selection(), std::make_pair(DWORD{1}, DWORD{2}));
  EXPECT_TRUE(platform::RecordedBeeps().empty());
  // Without a negative minimum the sign is refused.
  DestroyWindow(spinner_);
  Spinner(u"0,500,1,0,0,2009", false);
  SetText(u"12");
  Char(u'-');
  EXPECT_EQ(Text(), u"12");
  EXPECT_EQ(platform::RecordedBeeps().size(), 1u);
}

TEST_F(NumericEditTest, FreeTypingAndARangeNotInForceLeaveTheTextAsTyped) {
  Spinner(u"1,99,1,0,1,2009", false);
  SetText(u"500");
  SendMessageW(edit_, WM_KEYUP, u'0', 0);
  EXPECT_EQ(Text(), u"500");
  SendMessageW(spinner_, kSpinnerSetFreeTyping, 0, 0);
  SendMessageW(spinner_, kSpinnerSetRange, 99999, 0);  // upside down: not in force
  Select(3, 3);
  Char(u'q');
  EXPECT_EQ(Text(), u"500q");
  SendMessageW(edit_, WM_KEYUP, u'Q', 0);
  EXPECT_EQ(Text(), u"500q");
}

TEST_F(NumericEditTest, TheDigitEditorStartsAWholeSelectionFromTheTypedDigit) {
  Spinner(u"100,999,1,0,0,2009", true);
  const struct {
    char16_t typed;
    std::u16string text;
    std::pair<DWORD, DWORD> selection;
  } cases[] = {
      {u'2', u"200", {1, 3}},
      {u'0', u"100", {0, 3}},
      {u'9', u"900", {1, 3}},
  };
  for (const auto& c : cases) {
    SetText(u"555");
    Select(0, -1);
    Char(c.typed);
    EXPECT_EQ(Text(), c.text) << static_cast<char>(c.typed);
    EXPECT_EQ(Selection(), c.selection) << static_cast<char>(c.typed);
  }
  // Typing on over the selection: "2" then "5" then "7" gives 257.
  SetText(u"555");
  Select(0, -1);
  Char(u'2');
  Char(u'5');
  EXPECT_EQ(Text(), u"250");
  EXPECT_EQ(Selection(), std::make_pair(DWORD{2}, DWORD{3}));
  Char(u'7');
  EXPECT_EQ(Text(), u"257");
  // A letter beeps with MB_OK.
  Char(u'k');
  EXPECT_EQ(platform::RecordedBeeps(), std::vector<UINT>{MB_OK});
  // A text set above the maximum becomes the maximum, selected.
  SetText(u"5000");
  EXPECT_EQ(Text(), u"999");
  EXPECT_EQ(Selection(), std::make_pair(DWORD{0}, DWORD{3}));
}

// With decimals a digit over the whole text starts the whole part: "1000" typed into a field of
// tenths is 1000.0, not the tenth that a "0" then replaces with the separator.
TEST_F(NumericEditTest, WithDecimalsTheDigitsTypedOverTheWholeTextAreTheWholePart) {
  const struct {
    LPCWSTR configuration;
    std::u16string typed;
    std::u16string text;
  } cases[] = {
      {u"0,20000,10,1,0,2009", u"1000", u"1000.0"}, {u"0,20000,10,1,0,2009", u"210.0", u"210.0"},
      {u"0,20000,10,1,0,2009", u"7", u"7.0"},       {u"0,99999,1,2,0,2009", u"12", u"12.00"},
      {u"0,3048,10,1,0,2009", u"1000", u"304.8"},  // past the maximum: the maximum
      {u"-500,-1,1,1,0,2009", u"3", u"-3.0"},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    Spinner(cases[i].configuration, true);
    SetText(u"5.0");
    Select(0, -1);
    Type(cases[i].typed);
    EXPECT_EQ(Text(), cases[i].text) << "case " << i;
    DestroyWindow(spinner_);
  }
  // The caret after the first digit stands before the separator.
  Spinner(u"0,20000,10,1,0,2009", true);
  SetText(u"5.0");
  Select(0, -1);
  Char(u'4');
  EXPECT_EQ(Text(), u"4.0");
  EXPECT_EQ(Selection(), std::make_pair(DWORD{1}, DWORD{3}));
}

TEST_F(NumericEditTest, TheDigitEditorStepsOverTheSeparator) {
  ASSERT_TRUE(WriteProfileStringW(u"Intl", u"sDecimal", u","));
  Spinner(u"0,5000,1,1,0,2009", true);
  SetText(u"12,5");
  Select(3, 3);
  Char(VK_BACK);
  EXPECT_EQ(Text(), u"12,5");
  EXPECT_EQ(Selection(), std::make_pair(DWORD{2}, DWORD{2}));
  Char(u',');
  EXPECT_EQ(Selection(), std::make_pair(DWORD{3}, DWORD{3}));
  // Backspace elsewhere deletes, and the rest is written in the number's format.
  SetText(u"12,5");
  Select(4, 4);
  Char(VK_BACK);
  EXPECT_EQ(Text(), u"12,");
  Select(3, 3);
  Char(u'7');
  EXPECT_EQ(Text(), u"12,7");
  // Emptied with the minimum 0: the formatted 0, selected.
  Select(0, -1);
  SendMessageW(edit_, WM_KEYDOWN, VK_DELETE, 0);
  EXPECT_EQ(Text(), u"0,0");
  EXPECT_EQ(Selection(), std::make_pair(DWORD{0}, DWORD{3}));
}

TEST_F(NumericEditTest, TheDigitEditorEndsBelowTheMinimumAtTheMinimum) {
  Spinner(u"-50,-1,1,0,0,2009", true);
  SetText(u"-5");
  Select(2, 2);
  Char(u'9');  // -59 lies below -50
  EXPECT_EQ(Text(), u"-50");
  SetText(u"-2");
  Select(2, 2);
  Char(u'0');
  EXPECT_EQ(Text(), u"-20");
  // A digit over the whole text in a wholly negative range, up to the minimum's magnitude.
  const struct {
    char16_t typed;
    std::u16string text;
  } cases[] = {{u'3', u"-3"}, {u'5', u"-5"}, {u'0', u"-1"}};
  for (const auto& c : cases) {
    SetText(u"-20");
    Select(0, -1);
    Char(c.typed);
    EXPECT_EQ(Text(), c.text) << static_cast<char>(c.typed);
  }
}

TEST_F(NumericEditTest, ALargeMinimumDoesNotOverflowTheDigitEditor) {
  Spinner(u"2000000000,2147483647,1,0,0,2009", true);
  SetText(u"2000000005");
  Select(0, -1);
  Char(u'1');
  EXPECT_EQ(Text(), u"2000000000");
  SetText(u"2000000005");
  Select(0, 1);
  Char(u'3');  // 3 x 10^9 passes the maximum
  EXPECT_EQ(Text(), u"2147483647");
  SetText(u"2000000005");
  Select(1, 1);
  Char(u'9');
  EXPECT_EQ(Text(), u"2147483647");
}

TEST_F(NumericEditTest, OnlyTheRegisteredMessageAttaches) {
  Spinner(u"0,10,1,0,0,2009", false);
  static WNDPROC below = nullptr;
  below = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(edit_, GWLP_WNDPROC));
  auto above = [](HWND window, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
    return CallWindowProcW(below, window, message, wParam, lParam);
  };
  SetWindowLongPtrW(edit_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(+above));
  DestroyWindow(spinner_);  // the numeric edit stays under the other subclass, unattached
  EXPECT_EQ(GetPropW(edit_, u"EditControl"), nullptr);
  // U+0459 typed is WM_CHAR 1113 with key data: a character, not an attach.
  SetText(u"");
  SendMessageW(edit_, WM_CHAR, 0x0459, 0x1234);
  EXPECT_EQ(Text(), u"\u0459");
  EXPECT_EQ(GetPropW(edit_, u"EditControl"), nullptr);
  DestroyWindow(edit_);
}

}  // namespace
