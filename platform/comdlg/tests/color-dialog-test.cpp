/*
 * Runs the common colour dialog, ChooseColorW, with scripted input in place of a user. A test
 * fills a ColorRecord, loads the input with Script, makes the modal call and then compares the
 * answer, the extended error and the record's fields. While a dialog opens, LookingHook copies
 * what it shows into the global opened, which is read once the call has returned. The script must
 * be loaded before ChooseColorW, since that call returns only when the dialog has closed or was
 * refused.
 */
#include <gtest/gtest.h>
#include <windows.h>
#include <cderr.h>
#include <commdlg.h>

#include <string>
#include <vector>

#include <platform/testing-png.h>
#include <platform/testing.h>
#include <platform/user.h>

namespace {

using platform::testing::Narrow;

// ASSERT_TRUE returns from this helper alone, so after a script that fails to load the calling
// test still goes on to open its dialog.
void Script(const std::string& text) {
  std::string error;
  ASSERT_TRUE(platform::user::LoadScript(text, &error)) << error;
}

// What the hook saw of the dialog as it opened: its width, its boxes and its button.
struct Opened {
  HWND dialog = nullptr;
  int width = 0;
  std::vector<UINT> boxes;  // hue, saturation, luminosity, red, green, blue
  bool mixEnabled = false;
  bool gotRecord = false;
};
// Filled at WM_INITDIALOG of a dialog that runs LookingHook; a call without the hook, or one
// refused before its dialog opens, leaves the values of the dialog before it.
Opened opened;

UINT_PTR CALLBACK LookingHook(HWND dialog, UINT message, WPARAM, LPARAM lParam) {
  if (message != WM_INITDIALOG) return 0;
  opened = {};
  opened.dialog = dialog;
  // ColorRecord puts 5 in lCustData, so a match shows that lParam leads to the caller's data.
  opened.gotRecord = reinterpret_cast<CHOOSECOLORW*>(lParam)->lCustData == 5;
  RECT rect{};
  GetWindowRect(dialog, &rect);
  opened.width = rect.right - rect.left;
  // Relies on the six box ids being consecutive, which gives the order that Opened::boxes names.
  for (int id = COLOR_HUE; id <= COLOR_BLUE; ++id)
    opened.boxes.push_back(GetDlgItemInt(dialog, id, nullptr, FALSE));
  opened.mixEnabled = IsWindowEnabled(GetDlgItem(dialog, COLOR_MIX));
  return 0;
}

// lpCustColors points into the object itself, so a copied ColorRecord would still have the dialog
// write to the first one's array.
struct ColorRecord {
  COLORREF custom[16] = {};
  CHOOSECOLORW record{};
  ColorRecord() {
    for (int i = 0; i < 16; ++i) custom[i] = RGB(255, 255, 255);
    record.lStructSize = sizeof(CHOOSECOLORW);
    record.lpCustColors = custom;
    // No script or default yields this colour, so finding it after a call means that the dialog
    // kept it.
    record.rgbResult = RGB(10, 20, 30);
    record.lCustData = 5;
    record.lpfnHook = LookingHook;
  }
};

TEST(ColorDialog, ScriptedCases) {
  struct Case {
    const char* name;
    DWORD flags;
    const char* script;
    BOOL answer;
    DWORD error;
    COLORREF result;
    COLORREF firstCustom;
  };
  const COLORREF white = RGB(255, 255, 255);
  // Clicking 1 accepts the dialog as it stands: without CC_RGBINIT that is black, whatever
  // rgbResult held. In the custom colour rows 720 picks RGB(0, 64, 128) and 712 adds it, but the
  // array receives it only on OK; after Cancel custom[0] is still white.
  const Case cases[] = {
      {"RGBINIT kept by OK", CC_RGBINIT, "click 1\n", TRUE, 0, RGB(10, 20, 30), white},
      {"without RGBINIT black", 0, "click 1\n", TRUE, 0, RGB(0, 0, 0), white},
      {"answered", CC_RGBINIT, "answer-color 255 128 0\n", TRUE, 0, RGB(255, 128, 0), white},
      {"a basic colour clicked", 0, "click 720\nclick 1\n", TRUE, 0, RGB(0, 64, 128), white},
      {"added to the custom colours", CC_FULLOPEN, "answer-color 1 2 3\n", TRUE, 0, RGB(1, 2, 3),
       white},
      {"custom colour written on OK", CC_FULLOPEN, "click 720\nclick 712\nclick 1\n", TRUE, 0,
       RGB(0, 64, 128), RGB(0, 64, 128)},
      {"custom colour not written on Cancel", CC_FULLOPEN | CC_RGBINIT,
       "click 720\nclick 712\nanswer-cancel\n", FALSE, 0, RGB(10, 20, 30), white},
      {"error", 0, "answer-error 0x5000\n", FALSE, CCERR_CHOOSECOLORCODES, RGB(10, 20, 30), white},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ColorRecord color;
    color.record.Flags = c.flags | CC_ENABLEHOOK;
    Script(c.script);
    EXPECT_EQ(ChooseColorW(&color.record), c.answer);
    // A cancelled dialog and a failed one both return FALSE; only this code, 0 or not, tells them
    // apart.
    EXPECT_EQ(CommDlgExtendedError(), c.error);
    EXPECT_EQ(color.record.rgbResult, c.result);
    EXPECT_EQ(color.custom[0], c.firstCustom);
    EXPECT_EQ(color.custom[1], white);
    EXPECT_TRUE(platform::user::ScriptProblems().empty());
    EXPECT_TRUE(platform::user::UnscriptedAnswers().empty());
    EXPECT_TRUE(opened.gotRecord);
  }
}

TEST(ColorDialog, BoxesAndParts) {
  struct Case {
    COLORREF color;
    std::vector<UINT> boxes;
  };
  // Hue, saturation and luminosity run on a scale of 240. For RGB(128, 128, 0) the hue is yellow,
  // a sixth of the circle, 240 / 6 = 40; the saturation is full, 240; the luminosity is (128 + 0)
  // * 240 / (2 * 255), about 60. White has no hue and is expected to show 160.
  const Case cases[] = {
      {RGB(255, 0, 0), {0, 240, 120, 255, 0, 0}},
      {RGB(0, 0, 255), {160, 240, 120, 0, 0, 255}},
      {RGB(255, 255, 255), {160, 0, 240, 255, 255, 255}},
      {RGB(128, 128, 0), {40, 240, 60, 128, 128, 0}},
  };
  for (const Case& c : cases) {
    ColorRecord color;
    color.record.rgbResult = c.color;
    color.record.Flags = CC_RGBINIT | CC_ENABLEHOOK;
    Script("answer-cancel\n");
    EXPECT_FALSE(ChooseColorW(&color.record));
    EXPECT_EQ(opened.boxes, c.boxes) << std::hex << c.color;
  }
  // The right part: open with CC_FULLOPEN, closed without, and for good with CC_PREVENTFULLOPEN.
  ColorRecord full;
  full.record.Flags = CC_FULLOPEN | CC_ENABLEHOOK;
  Script("answer-cancel\n");
  ChooseColorW(&full.record);
  // Kept aside because the next dialog overwrites opened.
  int fullWidth = opened.width;
  EXPECT_FALSE(opened.mixEnabled);
  ColorRecord closed;
  closed.record.Flags = CC_ENABLEHOOK;
  Script("answer-cancel\n");
  ChooseColorW(&closed.record);
  // Whole-number form of "narrower than two thirds": against a full width of 450, 299 passes and
  // 300 does not.
  EXPECT_LT(opened.width * 3, fullWidth * 2);
  EXPECT_TRUE(opened.mixEnabled);
  ColorRecord prevented;
  prevented.record.Flags = CC_FULLOPEN | CC_PREVENTFULLOPEN | CC_ENABLEHOOK;
  Script("answer-cancel\n");
  ChooseColorW(&prevented.record);
  EXPECT_LT(opened.width * 3, fullWidth * 2);
  // The width matches the closed form, so the disabled button is what sets CC_PREVENTFULLOPEN
  // apart from a dialog that can still be widened.
  EXPECT_FALSE(opened.mixEnabled);
}

TEST(ColorDialog, RefusedRecords) {
  // Emptied first so that the check of ShownModalWindows at the end speaks for these three calls
  // alone.
  platform::user::ClearScriptRecords();
  ColorRecord size;
  size.record.lStructSize = sizeof(CHOOSECOLORW) + 4;
  EXPECT_FALSE(ChooseColorW(&size.record));
  EXPECT_EQ(CommDlgExtendedError(), DWORD(CDERR_STRUCTSIZE));
  ColorRecord noCustom;
  noCustom.record.lpCustColors = nullptr;
  EXPECT_FALSE(ChooseColorW(&noCustom.record));
  EXPECT_EQ(CommDlgExtendedError(), DWORD(CDERR_INITIALIZATION));
  ColorRecord noHook;
  noHook.record.Flags = CC_ENABLEHOOK;
  noHook.record.lpfnHook = nullptr;
  EXPECT_FALSE(ChooseColorW(&noHook.record));
  EXPECT_EQ(CommDlgExtendedError(), DWORD(CDERR_NOHOOK));
  EXPECT_TRUE(platform::user::ShownModalWindows().empty());
}

TEST(ColorDialog, UnscriptedIsCancelledAndRecorded) {
  ColorRecord color;
  color.record.Flags = CC_RGBINIT;
  // With no script loaded the dialog is cancelled instead of waiting: FALSE, error 0, the colour
  // untouched and one entry in UnscriptedAnswers.
  EXPECT_FALSE(ChooseColorW(&color.record));
  EXPECT_EQ(CommDlgExtendedError(), 0u);
  EXPECT_EQ(color.record.rgbResult, RGB(10, 20, 30));
  auto unscripted = platform::user::UnscriptedAnswers();
  ASSERT_EQ(unscripted.size(), 1u);
  EXPECT_EQ(Narrow(unscripted[0].caption), "Color");
}

TEST(ColorDialog, Screenshot) {
  std::string png = platform::testing::HostPathOf(u"C:\\color.png");
  ColorRecord color;
  color.custom[0] = RGB(200, 40, 40);
  color.record.rgbResult = RGB(0, 128, 128);
  color.record.Flags = CC_FULLOPEN | CC_RGBINIT | CC_SHOWHELP;
  // The png step has to precede answer-cancel, which closes the dialog it pictures.
  Script("png " + png + "\nanswer-cancel\n");
  EXPECT_FALSE(ChooseColorW(&color.record));
  platform::testing::PngImage image;
  ASSERT_TRUE(platform::testing::ReadPng(png, &image));
  // The current colour shows in its sample.
  EXPECT_GT(image.Count({0, 0, image.width, image.height}, RGB(0, 128, 128)), 200);
}

}  // namespace
