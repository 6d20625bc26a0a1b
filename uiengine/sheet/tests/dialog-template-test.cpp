// Templates as the UI core uses them: frame-only copies of both template forms, controls created
// from the full template with their classes, texts and styles, truncated and unknown templates,
// "#" texts with and without an override, the template font, the right-to-left style flips and
// the mirrored positions of scroll bars and trackbars.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <cstring>
#include <string>

#include <platform/testing.h>

#include "shared/rule-stream.h"
#include "uiengine/controls/control-type-internal.h"
#include "uiengine/sheet/dialog-template-internal.h"
#include "uiengine/core/handle-cache-internal.h"
#include "uiengine/sheet/list-edit-internal.h"
#include "uiengine/sheet/right-to-left-internal.h"
#include "uiengine/testing/fixtures/ui-test-sheet-resources.h"
#include "uiengine/testing/sheet-fixture.h"

namespace {

constexpr char16_t kSheetLanguageModule[] = u"C:\\WINDOWS\\system32\\UITestSheetLanguage.DLL";

// Makes no controls itself, so a child found in a window with this procedure came from
// CreateTemplateControls.
INT_PTR CALLBACK BareDialogProc(HWND, UINT message, WPARAM, LPARAM) {
  return message == WM_INITDIALOG;
}

std::u16string TextOf(HWND window) {
  WCHAR text[256] = {};
  GetWindowTextW(window, text, 256);
  return text;
}

std::u16string ClassOf(HWND window) {
  WCHAR name[64] = {};
  GetClassNameW(window, name, 64);
  return name;
}

// Walks the first child and its siblings, so only direct children count, not their own children.
int ChildCount(HWND window) {
  int count = 0;
  for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
    ++count;
  return count;
}

// Adds a second language module, whose templates the tests read, and at most one window remembered
// for TearDown.
class TemplateTest : public SheetTest {
 protected:
  void SetUp() override {
    SheetTest::SetUp();
    sheetLanguage_ = LoadLibraryW(kSheetLanguageModule);
    ASSERT_NE(sheetLanguage_, nullptr);
  }
  void TearDown() override {
    // The window goes first, since it was created with the instance of the module that is freed
    // next.
    if (window_) DestroyWindow(window_);
    FreeLibrary(sheetLanguage_);
    SheetTest::TearDown();
  }
  // A window made from the frame-only copy of a template, without its controls.
  HWND FrameOf(int templateId) {
    TemplateCopy copy;
    LoadTemplateCopy(&copy, sheetLanguage_, MAKEINTRESOURCEW(templateId), false);
    EXPECT_NE(copy.copy, nullptr);
    // EXPECT does not leave the function, so a missing copy is also caught here and handed on as
    // null; callers assert on it.
    if (!copy.copy) return nullptr;
    window_ = CreateDialogIndirectParamW(sheetLanguage_, copy.copy, nullptr, BareDialogProc, 0);
    // The copy is needed only while the window is created, so it can be freed at once.
    FreeTemplateCopy(&copy);
    return window_;
  }

  HMODULE sheetLanguage_ = nullptr;
  HWND window_ = nullptr;
};

TEST_F(TemplateTest, TheExtendedTemplatesCopyKeepsItsFrameAndDropsItsItems) {
  // Taken before the load, since other handles may be registered already; only the difference of
  // one is checked.
  int registered = RegisteredHandleCount();
  TemplateCopy copy;
  LoadTemplateCopy(&copy, sheetLanguage_, MAKEINTRESOURCEW(kExtendedTemplate), true);
  ASSERT_NE(copy.copy, nullptr);
  EXPECT_EQ(RegisteredHandleCount(), registered + 1);  // a kept copy lives with VelmarC
  const DLGTEMPLATE& header = *copy.copy;
  // DS_SETFONT has to survive in the copy, because it tells the dialog manager that a point size
  // and a face follow the caption.
  EXPECT_EQ(header.style, DWORD(DS_SETFONT | WS_POPUP | WS_CAPTION));
  EXPECT_EQ(header.dwExtendedStyle, DWORD(WS_EX_CONTEXTHELP));
  // No items is what makes the copy frame-only: the dialog manager creates the window and finds no
  // control to make.
  EXPECT_EQ(header.cdit, 0);
  EXPECT_EQ(header.x, 10);
  EXPECT_EQ(header.y, 20);
  EXPECT_EQ(header.cx, 180);
  EXPECT_EQ(header.cy, 90);
  // Menu and class as the resource has them, then the caption, the point size and the face.
  const auto* words = reinterpret_cast<const WCHAR*>(reinterpret_cast<const BYTE*>(&header) + 18);
  // The words start 18 bytes in, after two DWORDs and five 16-bit fields. A zero word means no
  // menu, and the next one the standard dialog class.
  EXPECT_EQ(words[0], 0);
  EXPECT_EQ(words[1], 0);
  EXPECT_EQ(std::u16string(words + 2), u"Extended");
  // Skips the caption's eight letters and its terminator, nine words. The face follows the point
  // size directly, as in the plain template form; the extended form has weight, italic and
  // character set between them.
  const WCHAR* font = words + 2 + 9;
  EXPECT_EQ(font[0], 9);
  EXPECT_EQ(std::u16string(font + 1), u"Tahoma");

  // The window of the copy has the frame and no controls; the UI core makes them.
  HWND frame = CreateDialogIndirectParamW(sheetLanguage_, copy.copy, nullptr, BareDialogProc, 0);
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(ChildCount(frame), 0);
  // The controls are read from the module's full template by its id, as the copy no longer holds
  // them. A null state is accepted here, with no sheet open.
  EXPECT_EQ(CreateTemplateControls(frame, MAKEINTRESOURCEW(kExtendedTemplate), sheetLanguage_, 0,
                                   nullptr, nullptr),
            1);
  HWND named = GetDlgItem(frame, 41);
  ASSERT_NE(named, nullptr);
  EXPECT_EQ(ClassOf(named), u"Button");
  EXPECT_EQ(TextOf(named), u"Named");
  // With this style a control does not send WM_PARENTNOTIFY to the frame when it is created or
  // destroyed.
  EXPECT_TRUE(GetWindowLongW(named, GWL_EXSTYLE) & WS_EX_NOPARENTNOTIFY);
  // This frame was not made by FrameOf and is not in window_, so TearDown would not destroy it.
  DestroyWindow(frame);
}

TEST_F(TemplateTest, MissingTruncatedAndUnknownTemplatesGiveNoCopy) {
  struct Case {
    const char* what;
    int id;
  };
  const Case cases[] = {
      {"no such template", 999},
      {"a header cut short", kTruncatedHeaderTemplate},
      {"an extended template of version 2", kVersionTwoTemplate},
  };
  for (const Case& c : cases) {
    TemplateCopy copy;
    LoadTemplateCopy(&copy, sheetLanguage_, MAKEINTRESOURCEW(c.id), false);
    EXPECT_EQ(copy.copy, nullptr) << c.what;
    // The first pass makes a sound frame, which FrameOf stores in window_, and the later passes
    // use it again. The 0 is therefore due to the template named by c.id and not to a missing
    // parent.
    EXPECT_EQ(CreateTemplateControls(window_ ? window_ : FrameOf(kRawTemplate),
                                     MAKEINTRESOURCEW(c.id), sheetLanguage_, 0, nullptr, nullptr),
              0)
        << c.what;
  }
  // An item cut short: the frame copies, but no control is made at all.
  HWND frame = FrameOf(kTruncatedItemTemplate);
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(CreateTemplateControls(frame, MAKEINTRESOURCEW(kTruncatedItemTemplate), sheetLanguage_,
                                   0, nullptr, nullptr),
            0);
  // Checked beside the 0 above to show that no item was made and left behind before the short one
  // was reached.
  EXPECT_EQ(ChildCount(frame), 0);
}

TEST_F(TemplateTest, ItemsGetTheirClassesTextsAndEdges) {
  OpenSheet();
  HWND frame = FrameOf(kRawTemplate);
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(TextOf(frame), u"Raw");
  // CreateTemplateControls takes the sheet's state, so it is held locked for the call and released
  // before the windows are examined.
  UISheetState* state = Lock();
  ASSERT_EQ(CreateTemplateControls(frame, MAKEINTRESOURCEW(kRawTemplate), sheetLanguage_, 0, state,
                                   nullptr),
            1);
  Unlock();
  // The first item's unknown class has no item before it to borrow from.
  EXPECT_EQ(GetDlgItem(frame, kRawUnknownFirst), nullptr);
  HWND ordinal = GetDlgItem(frame, kRawOrdinalText);
  ASSERT_NE(ordinal, nullptr);
  EXPECT_EQ(ClassOf(ordinal), u"Static");
  EXPECT_EQ(TextOf(ordinal), u"Letter");
  // The flat border is a normal style and the sunken edge an extended one, so each is looked up in
  // its own style word; the control has the second without the first.
  EXPECT_FALSE(GetWindowLongW(ordinal, GWL_STYLE) & WS_BORDER);
  EXPECT_TRUE(GetWindowLongW(ordinal, GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
  // A later unknown ordinal takes the class of the item before it.
  HWND later = GetDlgItem(frame, kRawUnknownLater);
  ASSERT_NE(later, nullptr);
  EXPECT_EQ(ClassOf(later), u"Static");
  EXPECT_EQ(TextOf(later), u"Letter");
  // Every control has the window's font.
  EXPECT_EQ(SendMessageW(later, WM_GETFONT, 0, 0), SendMessageW(frame, WM_GETFONT, 0, 0));
}

TEST_F(TemplateTest, HashTextsTakeTheSheetsOverride) {
  OpenSheet();
  // Has to come before the controls are made, because their \"#\" texts are replaced during
  // creation, as the check after the loop shows.
  ASSERT_EQ(AddStringOverride(dialog_, kLetterText, u"Legal"), 1);
  HWND frame = FrameOf(kRawTemplate);
  ASSERT_NE(frame, nullptr);
  UISheetState* state = Lock();
  ASSERT_EQ(CreateTemplateControls(frame, MAKEINTRESOURCEW(kRawTemplate), sheetLanguage_, 0, state,
                                   nullptr),
            1);
  struct Case {
    const char16_t* text;
    const char16_t* becomes;
  };
  // \"#7005\" names string 7005, kLetterText, and takes its override. A lone \"#\" has no number,
  // \"#0\" names no string to replace, and \"Plain\" has no mark, so these three stay as they are.
  const Case cases[] = {
      {u"#7005", u"Legal"},
      {u"#", u"#"},
      {u"#0", u"#0"},
      {u"Plain", u"Plain"},
  };
  for (const Case& c : cases) {
    // One window serves all cases: its text is set afresh, then replaced in place by
    // ReplaceHashText.
    SetWindowTextW(frame, c.text);
    ReplaceHashText(frame, state);
    EXPECT_EQ(TextOf(frame), c.becomes) << platform::testing::Narrow(c.text);
  }
  Unlock();
  // Without an override the same control reads \"Letter\", as the test before this one expects.
  EXPECT_EQ(TextOf(GetDlgItem(frame, kRawUnknownLater)), u"Legal");  // "#7005" in the template
  EXPECT_EQ(TextOf(GetDlgItem(frame, kRawOrdinalText)),
            u"Letter");  // an ordinal text: the module's
}

TEST_F(TemplateTest, TheTemplateFontIsTheTemplatesOrTheSystemFonts) {
  LONG_PTR points = 0;
  WCHAR face[32] = {};
  ReadTemplateFont(sheetLanguage_, MAKEINTRESOURCEW(kPaperPage), &points, face);
  EXPECT_EQ(points, 8);
  EXPECT_EQ(std::u16string(face), u"MS Shell Dlg");
  LOGFONTW system{};
  GetObjectW(GetStockObject(SYSTEM_FONT), sizeof system, &system);
  // Reads into the same buffers, so the face from the first template has to be overwritten. This
  // template brings no font of its own, and the stock system font's face is expected instead.
  ReadTemplateFont(sheetLanguage_, MAKEINTRESOURCEW(kRawTemplate), &points, face);
  EXPECT_EQ(std::u16string(face), std::u16string(system.lfFaceName));
  EXPECT_GT(points, 0);
}

// The conditional group has no window: its entries' conditions are evaluated (their results
// dropped) when it is initialised again and, when it has conditions or dependents, at refresh.
TEST_F(TemplateTest, TheConditionalGroupEvaluatesItsEntries) {
  // The operands come first, 0x8100 and the value 1, then the operator that compares them;
  // kRuleEnd closes the stream.
  const ModelRuleStream rule[] = {0x8100, 1, kRuleEqual, kRuleEnd};
  // Two of the three entries carry the rule and -1 marks the one without, so one pass over the
  // group makes 2 evaluations, the number expected in the steps below.
  const UIListEntry entries[] = {{1, reinterpret_cast<LONG_PTR>(rule)},
                                 {2, -1},
                                 {3, reinterpret_cast<LONG_PTR>(rule)}};
  // The list of dependents ends with -1; it names the same 0x8100 that the rule tests.
  const LONG_PTR dependents[] = {0x8100, -1};
  UIControlRecord group = MakeRecord(47, 500);
  group.nEntries = 3;
  group.pEntries = entries;
  OpenSheet({group});
  UISheetState* state = Lock();
  struct Step {
    const char* what;
    bool refresh;
    LONG_PTR first;
    const LONG_PTR* dependents;
    int evaluations;
  };
  // The steps share one record and run in order. The first Init evaluates nothing, a later one
  // both rules. A Refresh skips them while the record has no dependents and evaluates both once it
  // has.
  const Step steps[] = {
      {"the first Init", false, 1, nullptr, 0},
      {"a later Init", false, 0, nullptr, 2},
      {"a Refresh without conditions or dependents", true, 0, nullptr, 0},
      {"a Refresh with dependents", true, 0, dependents, 2},
  };
  for (const Step& step : steps) {
    records_[0].pDependOffsets = step.dependents;
    // The host's count of calls to slot 1 keeps growing, through the opening of the sheet as well,
    // so each step is measured as a difference from here.
    int before = host_.CallCount(1);
    // The group's refresh is taken from the type table at index 47, its control type; Init goes
    // through the common ControlInit, whose answer is not checked.
    LONG_PTR answer = step.refresh ? kBuiltInControlTypes[47].refresh(dialog_, &records_[0], state)
                                   : ControlInit(dialog_, &records_[0], state, step.first);
    EXPECT_EQ(host_.CallCount(1) - before, step.evaluations) << step.what;
    if (step.refresh) {
      EXPECT_EQ(answer, 1) << step.what;
    }
  }
  Unlock();
}

TEST(RightToLeftFlips, EachRecordTypeFlipsItsOwnStyles) {
  struct Case {
    const char* what;
    LONG_PTR type;
    DWORD itemId;
    DWORD style, extendedStyle;
    DWORD flippedStyle, flippedExtendedStyle;
  };
  // The id of the record itself. Items at kId + 1 and kId + 2 are further parts of the same
  // record, and the flip depends on which part it is.
  constexpr LONG_PTR kId = 100;
  // Type 7 shows both sides: with id 0xFFFF the item counts as a static and SS_LEFT becomes
  // SS_RIGHT, while with the record's id it is a check box and gains BS_LEFTTEXT and BS_RIGHT.
  // Centred items stay centred, and for the list WS_EX_RIGHT is replaced, not kept beside the new
  // styles.
  const Case cases[] = {
      {"a static without id", 7, 0xFFFF, SS_LEFT, 0, SS_RIGHT, WS_EX_RTLREADING},
      {"a static record", 0, kId, SS_RIGHT, 0, SS_LEFT, WS_EX_RTLREADING},
      {"a static icon stays", 43, kId, SS_ICON, 0, SS_ICON, WS_EX_RTLREADING},
      {"a check box", 7, kId, BS_AUTOCHECKBOX, 0, BS_AUTOCHECKBOX | BS_LEFTTEXT | BS_RIGHT,
       WS_EX_RTLREADING},
      {"a right-aligned radio", 4, kId, BS_RIGHT, 0, BS_LEFTTEXT | BS_LEFT, WS_EX_RTLREADING},
      {"a centred group box", 3, kId, BS_CENTER, 0, BS_CENTER | BS_LEFTTEXT, WS_EX_RTLREADING},
      {"a list", 6, kId, 0, WS_EX_RIGHT, 0, WS_EX_LEFTSCROLLBAR | WS_EX_RTLREADING},
      {"a numeric edit", 9, kId, ES_LEFT, 0, ES_RIGHT, WS_EX_LEFTSCROLLBAR | WS_EX_RTLREADING},
      {"a numeric up-down, right", 9, kId + 2, UDS_ALIGNRIGHT, 0, UDS_ALIGNLEFT, 0},
      {"a numeric up-down, none", 31, kId + 2, 0, 0, UDS_ALIGNLEFT, 0},
      {"a numeric's other part", 33, kId + 1, 0, 0, 0, 0},
      {"an edit", 8, kId, ES_RIGHT, 0, 0, WS_EX_LEFTSCROLLBAR | WS_EX_RTLREADING},
      {"a file name's edit", 10, kId, 0, 0, ES_RIGHT, WS_EX_RTLREADING},
      {"a file name's button", 10, kId + 1, 0, 0, 0, 0},
      {"a button", 19, kId, BS_LEFT, 0, BS_RIGHT | BS_LEFTTEXT, WS_EX_RTLREADING},
      {"a button with both", 24, kId, BS_CENTER, 0, BS_CENTER | BS_LEFTTEXT, WS_EX_RTLREADING},
      {"a scroll value's text", 22, kId + 1, SS_LEFT, 0, SS_RIGHT, WS_EX_RTLREADING},
      {"a scroll value's bar", 22, kId, 0, 0, 0, 0},
      {"an option list", 35, kId, 0, 0, 0, WS_EX_RTLREADING},
      {"a trackbar", 39, kId, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    // FlipItemStyles changes both values in place, so it works on copies and the row stays as
    // written.
    DWORD style = c.style, extendedStyle = c.extendedStyle;
    FlipItemStyles(c.type, kId, c.itemId, &style, &extendedStyle);
    EXPECT_EQ(style, c.flippedStyle) << c.what;
    EXPECT_EQ(extendedStyle, c.flippedExtendedStyle) << c.what;
  }
}

TEST(RightToLeftPositions, MirroredScrollBarsAndTrackbarsRunFromTheRight) {
  // Describes a system that does not mirror windows itself, so the helper has to turn the
  // positions round; compare the native one at the end.
  RightToLeftHelper helper{false, 1, nullptr, kOsKindNt4};
  HWND parent = CreateWindowExW(0, u"STATIC", u"", WS_POPUP, 0, 0, 300, 100, nullptr, nullptr,
                                nullptr, nullptr);
  HWND bar = CreateWindowExW(0, u"SCROLLBAR", u"", WS_CHILD | WS_VISIBLE | SBS_HORZ, 10, 10, 200,
                             16, parent, nullptr, nullptr, nullptr);
  ASSERT_NE(bar, nullptr);
  MirrorScrollBar(&helper, bar);
  // Range 0 to 100, no page size, position 10. The mirrored bar stores 0 + 100 - 10 = 90 and turns
  // it back when asked.
  SCROLLINFO range{sizeof range, SIF_RANGE | SIF_POS, 0, 100, 0, 10, 0};
  SendMessageW(bar, SBM_SETSCROLLINFO, TRUE, reinterpret_cast<LPARAM>(&range));
  EXPECT_EQ(SendMessageW(bar, SBM_GETPOS, 0, 0), 10);
  // The position can be read by two messages, and both have to give the caller's value, not the
  // stored one.
  SCROLLINFO read{sizeof read, SIF_POS};
  SendMessageW(bar, SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(&read));
  EXPECT_EQ(read.nPos, 10);
  SendMessageW(bar, SBM_SETPOS, 30, TRUE);
  EXPECT_EQ(SendMessageW(bar, SBM_GETPOS, 0, 0), 30);
  // Returns to 10 after the 30, so that the stored value seen once the mirroring is removed is 90
  // and not 70.
  SendMessageW(bar, SBM_SETPOS, 10, TRUE);
  UnmirrorControl(bar);
  EXPECT_EQ(SendMessageW(bar, SBM_GETPOS, 0, 0), 90);  // where the thumb is drawn

  HWND trackbar = CreateWindowExW(0, TRACKBAR_CLASSW, u"", WS_CHILD | WS_VISIBLE, 10, 40, 200, 30,
                                  parent, nullptr, nullptr, nullptr);
  ASSERT_NE(trackbar, nullptr);
  // The range is set before mirroring and the position after it: 5 in a range of 0 to 20 is stored
  // as 0 + 20 - 5 = 15, the value read once the mirroring is gone.
  SendMessageW(trackbar, TBM_SETRANGE, TRUE, MAKELPARAM(0, 20));
  MirrorTrackbar(&helper, trackbar);
  SendMessageW(trackbar, TBM_SETPOS, TRUE, 5);
  EXPECT_EQ(SendMessageW(trackbar, TBM_GETPOS, 0, 0), 5);
  UnmirrorControl(trackbar);
  EXPECT_EQ(SendMessageW(trackbar, TBM_GETPOS, 0, 0), 15);

  // Where the system mirrors windows itself nothing is subclassed.
  RightToLeftHelper native{true, 1, nullptr, kOsKindWindows2000};
  // Uses the scroll bar whose mirroring was removed above, so it starts out as an ordinary control
  // with its range still set.
  MirrorScrollBar(&native, bar);
  SendMessageW(bar, SBM_SETPOS, 10, TRUE);
  EXPECT_EQ(SendMessageW(bar, SBM_GETPOS, 0, 0), 10);
  // Destroys the scroll bar and the trackbar as well, since they are its children.
  DestroyWindow(parent);
}

}  // namespace
