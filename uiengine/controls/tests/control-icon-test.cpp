// The icon and picture types on the icons dialog of the test language module: the entry chosen
// by conditions and a default entry, the chosen index stored without marking the sheet changed,
// the icon looked up in the language module, the driver module and the common printer UI, and a
// picture hidden while it has no bitmap.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "shared/rule-stream.h"
#include "uiengine/classes/class-image-internal.h"
#include "uiengine/controls/control-icon-private.h"
#include "uiengine/controls/tests/control-page-fixture.h"
#include "uiengine/core/system-module-internal.h"

namespace {

// Runs the icon type (2) and the picture type (1) on the icons dialog and checks what the controls
// show and which entry index they store. A test builds records from entry lists, opens them with
// OpenIcons, sets the switch that the rules read, and calls Refresh to have the choice made again.
// Icons are compared by drawing them into a small bitmap, pictures by their window state and
// visibility. The chosen index goes to kChoice, which starts at 77 so that an untouched value can
// be told from a stored one.
constexpr LONG kSwitch = 0x8100;
constexpr LONG kChoice = 0x8120;
// A rule lists its operands before the operator: the value at kSwitch, the number 1, then the
// comparison.
const ModelRuleStream kSwitchOn[] = {kSwitch, 1, kRuleEqual, kRuleEnd};
const ModelRuleStream kSwitchTwo[] = {kSwitch, 2, kRuleEqual, kRuleEnd};
// An entry's condition is an integer field that takes 0, -1 or the address of a rule, hence the
// cast. The rules are namespace constants, so the addresses stay valid for as long as a sheet uses
// them.
LONG_PTR Rule(const ModelRuleStream* rule) { return reinterpret_cast<LONG_PTR>(rule); }

constexpr COLORREF kYellow = RGB(255, 255, 0);
constexpr COLORREF kLime = RGB(0, 255, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);

// The pixels of an icon drawn 16 x 16 on white, row by row.
std::u32string Pixels(HICON icon) {
  std::u32string pixels;
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  // The bitmap is made from the screen DC because a new memory DC holds a monochrome bitmap, and
  // one compatible with it would lose the colours.
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 16, 16);
  HGDIOBJ old = SelectObject(dc, bitmap);
  // White is laid down first, so a null icon yields an all-white result; the cases that expect no
  // icon rely on this.
  PatBlt(dc, 0, 0, 16, 16, WHITENESS);
  if (icon) DrawIconEx(dc, 0, 0, icon, 16, 16, 0, nullptr, DI_NORMAL);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) pixels.push_back(static_cast<char32_t>(GetPixel(dc, x, y)));
  // The old bitmap goes back before the deletion, since GDI does not delete a bitmap that is still
  // selected into a DC.
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  return pixels;
}

class IconTypeTest : public ControlPageTest {
 protected:
  UIControlRecord Record(LONG_PTR type, const UIListEntry* entries, LONG_PTR count,
                         LONG_PTR valueOffset = kChoice) {
    UIControlRecord record = MakeRecord(type, type == 2 ? kIconControl : kPictureControl);
    record.nEntries = count;
    record.pEntries = entries;
    record.iValueOffset = valueOffset;
    return record;
  }
  // Stores 77 as a marker and then calls Changed() for its effect, so that a later Changed()
  // reports only what happened after the opening.
  void OpenIcons(std::vector<UIControlRecord> records) {
    Open(std::move(records), kIconsDialog);
    Set(kChoice, 77);
    Changed();
  }
  HICON ShownIcon() {
    return reinterpret_cast<HICON>(SendMessageW(Control(kIconControl), STM_GETICON, 0, 0));
  }
  // Takes the pixel at row 8, column 8 of the 16 x 16 drawing, index 8 * 16 + 8 = 136, as the
  // icon's colour.
  COLORREF ShownColour() { return static_cast<COLORREF>(Pixels(ShownIcon())[8 * 16 + 8]); }
  ImageState* Image() {
    return reinterpret_cast<ImageState*>(GetWindowLongPtrW(Control(kPictureControl), 0));
  }
  bool PictureVisible() { return IsWindowVisible(Control(kPictureControl)) != FALSE; }
};

TEST_F(IconTypeTest, AnIconIsTakenFromTheLanguageModuleThenTheDriverModuleThenThePrinterUi) {
  HMODULE printerUi = PrinterUiResources();
  ASSERT_NE(printerUi, nullptr);
  std::u32string printer = Pixels(LoadIconW(printerUi, MAKEINTRESOURCEW(64082)));
  // The ids above 64000 show the search order. 64005 is found as 64005 - 32000 = 32005 in the
  // language module, 64007 as 32007 in the driver module, and 64082 comes from the printer UI
  // because neither module has 32082. Asking for 32082 itself does not reach the printer UI, so
  // nothing is shown.
  const struct {
    const char* name;
    LONG_PTR id;
    COLORREF centre;  // 0: the printer UI's printer
  } cases[] = {
      {"in both modules: the language module's", kSharedIcon, kYellow},
      {"in the driver module only", kDriverIcon, kLime},
      {"64005 as 32005 of the language module", 64005, kRed},
      {"64007 as 32007 of the driver module", 64007, kLime},
      {"64082 of the printer UI, 32082 being in neither module", 64082, 0},
      {"in no module: no icon", 700, kWhite},
      {"32082 is no printer UI id", 32082, kWhite},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Condition -1 always holds, so the only entry is chosen and index 0 is stored even where no
    // icon can be found for it.
    const UIListEntry entries[] = {{c.id, -1}};
    OpenIcons({Record(2, entries, 1)});
    Refresh();
    // The printer icon comes from the system, so no single colour is assumed and the whole drawing
    // is compared with the one loaded directly.
    if (c.centre == 0) {
      ASSERT_NE(ShownIcon(), nullptr);
      EXPECT_EQ(Pixels(ShownIcon()), printer);
    } else {
      EXPECT_EQ(ShownColour(), c.centre);
    }
    EXPECT_EQ(Get(kChoice), 0);
    EXPECT_FALSE(Changed());
    // The fixture prepares only one page per test, so it is taken down and set up again by hand
    // for the next case.
    TearDown();
    SetUp();
  }
}

TEST_F(IconTypeTest, ADefaultEntryShowsWhenNoLaterOneHoldsAndStoresMinusOne) {
  // Entry 0 with condition 0 is the default. The first record counts only two entries; the third
  // comes into play when the count is raised to 3 further down.
  const UIListEntry entries[] = {{kSharedIcon, 0}, {kDriverIcon, Rule(kSwitchOn)}, {64005, 0}};
  OpenIcons({Record(2, entries, 2)});
  // The default's id is kept as a window property from the opening on, before any refresh has
  // chosen an entry.
  EXPECT_EQ(reinterpret_cast<ULONG_PTR>(GetPropW(Control(kIconControl), kDefaultImageProperty)),
            ULONG_PTR(kSharedIcon));
  Refresh();
  EXPECT_EQ(ShownColour(), kYellow);
  EXPECT_EQ(Get(kChoice), -1);
  EXPECT_FALSE(Changed());  // the index follows the settings: no change of the user's
  Set(kSwitch, 1);
  Refresh();
  EXPECT_EQ(ShownColour(), kLime);
  EXPECT_EQ(Get(kChoice), 1);
  EXPECT_FALSE(Changed());
  Set(kSwitch, 0);
  Refresh();
  EXPECT_EQ(ShownColour(), kYellow);
  EXPECT_EQ(Get(kChoice), -1);

  // Condition 0 on a later entry holds like -1; without a value offset nothing is stored.
  TearDown();
  SetUp();
  // Now entry 2 is counted and holds, so it wins over the default and red is shown. The value
  // offset of -1 leaves the marker 77 in place.
  OpenIcons({Record(2, entries, 3, -1)});
  Refresh();
  EXPECT_EQ(ShownColour(), kRed);
  EXPECT_EQ(Get(kChoice), 77);
  UISheetState* state = Lock();
  // Destroying the control must take the default's property off the window again.
  ControlDestroy(dialog_, &records_[0], state);
  Unlock();
  EXPECT_EQ(GetPropW(Control(kIconControl), kDefaultImageProperty), nullptr);
}

TEST_F(IconTypeTest, AnEntryZeroWithConditionMinusOneIsAnOrdinaryEntryThatAlwaysHolds) {
  const UIListEntry entries[] = {{kSharedIcon, -1}, {kDriverIcon, Rule(kSwitchOn)}};
  OpenIcons({Record(2, entries, 2)});
  EXPECT_EQ(GetPropW(Control(kIconControl), kDefaultImageProperty), nullptr);
  // With the switch at 1 both entries hold, and the earlier one still wins: the first holding
  // entry is taken, not the last.
  for (LONG value : {0, 1}) {
    Set(kSwitch, value);
    Refresh();
    EXPECT_EQ(ShownColour(), kYellow);
    EXPECT_EQ(Get(kChoice), 0);
  }
}

TEST_F(IconTypeTest, APictureWithoutAnEntryThatHoldsIsHiddenAndComesBackWithOne) {
  // The two rules exclude each other: switch 1 selects entry 0, switch 2 selects entry 1, and 0
  // selects neither. There is no default entry, so at 0 the picture has nothing to show.
  const UIListEntry entries[] = {{kImageBackgroundBitmap, Rule(kSwitchOn)},
                                 {kTwoFramesBitmap, Rule(kSwitchTwo)}};
  OpenIcons({Record(1, entries, 2)});
  Refresh();
  EXPECT_FALSE(PictureVisible());
  EXPECT_EQ(Image()->backgroundBitmap, nullptr);
  EXPECT_EQ(Get(kChoice), -1);
  Set(kSwitch, 1);
  Refresh();
  EXPECT_TRUE(PictureVisible());
  EXPECT_NE(Image()->backgroundBitmap, nullptr);  // the driver module's, the language having none
  EXPECT_EQ(Image()->backgroundWidth, 48);
  EXPECT_EQ(Get(kChoice), 0);
  Set(kSwitch, 2);
  Refresh();
  EXPECT_TRUE(PictureVisible());
  EXPECT_EQ(Get(kChoice), 1);
  Set(kSwitch, 0);
  Refresh();
  EXPECT_FALSE(PictureVisible());
  EXPECT_FALSE(Changed());
}

TEST_F(IconTypeTest, APictureDefaultShowsWhenNothingLaterHolds) {
  const UIListEntry entries[] = {{kImageBackgroundBitmap, 0}, {kTwoFramesBitmap, Rule(kSwitchOn)}};
  OpenIcons({Record(1, entries, 2)});
  Refresh();
  EXPECT_TRUE(PictureVisible());
  EXPECT_EQ(Image()->backgroundWidth, 48);
  // The picture is visible, yet -1 is stored: that index means no ordinary entry held, whether or
  // not a default is shown instead.
  EXPECT_EQ(Get(kChoice), -1);
}

TEST_F(IconTypeTest, BothTypesTakeTheClicksOfTheirOwnControlOnly) {
  const UIListEntry entries[] = {{kSharedIcon, -1}};
  OpenIcons({Record(2, entries, 1), Record(1, entries, 1)});
  UISheetState* state = Lock();
  // Two records are open at once, and each answers 1 only for a click whose control id is its own.
  EXPECT_EQ(ControlCommand(dialog_, &records_[0], state, kIconControl, BN_CLICKED, 0), 1);
  EXPECT_EQ(ControlCommand(dialog_, &records_[0], state, kPictureControl, BN_CLICKED, 0), 0);
  EXPECT_EQ(ControlCommand(dialog_, &records_[1], state, kPictureControl, BN_CLICKED, 0), 1);
  EXPECT_EQ(ControlCommand(dialog_, &records_[1], state, kIconControl, BN_CLICKED, 0), 0);
  Unlock();
}

}  // namespace
