#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include <platform/root.h>
#include <platform/testing-png.h>
#include <platform/testing.h>
#include <platform/user.h>

namespace {

// The window system's fixture module's dialog of every standard control and some of its controls
// (as its resource script numbers them).
constexpr int IDD_EVERY_CONTROL = 100;
constexpr int IDC_COLLATE = 1002, IDC_STAPLE = 1003, IDC_PORTRAIT = 1004, IDC_LANDSCAPE = 1005;
constexpr int IDC_NAME = 1015, IDC_COPIES = 1016, IDC_PASSWORD = 1017, IDC_TRAYS = 1020;
constexpr int IDC_UNREGISTERED = 1040, IDC_RULE = 1041;

using platform::testing::PngImage;

// The control's rectangle in the picture of its dialog, whose top-left corner is the picture's.
RECT InPicture(HWND dialog, int id) {
  RECT frame{}, control{};
  GetWindowRect(dialog, &frame);
  GetWindowRect(GetDlgItem(dialog, id), &control);
  OffsetRect(&control, -frame.left, -frame.top);
  return control;
}

RECT Inset(RECT rect, int by) {
  InflateRect(&rect, -by, -by);
  return rect;
}

int Area(const RECT& rect) { return (rect.right - rect.left) * (rect.bottom - rect.top); }

INT_PTR CALLBACK KeepDialog(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

// The dialog tool end to end: the fixture's dialog of every standard control shown in a root of
// its own with the driver set installed, a script typing and clicking through it, its picture.
TEST(DialogTool, ShowsTheTemplateRunsTheScriptAndSavesThePicture) {
  std::string work = platform::RootDirectory() + "/dialog-tool";
  ASSERT_EQ(system(("mkdir -p " + platform::testing::ShellQuoted(work)).c_str()), 0);
  std::string script = work + "/s.txt", png = work + "/test-dialog.png";
  std::ofstream(script) << "# the name, two copies, collated, landscape\n"
                           "type 1015 \"Ann\"\n"
                           "type 1016 2\n"
                           "click 1002\n"
                           "click 1005\n";
  std::string output;
  int status = platform::testing::RunHostCommand(
      platform::testing::ShellQuoted(VELMAR_DIALOG) + " --root " +
          platform::testing::ShellQuoted(work + "/root") + " --module " +
          platform::testing::ShellQuoted(USER_FIXTURE) + " --template 100 --script " +
          platform::testing::ShellQuoted(script) + " --png " + platform::testing::ShellQuoted(png),
      &output);
  ASSERT_EQ(status, 0) << output;
  // No problem with a step, nothing left idle: the tool's Escape ended the dialog.
  EXPECT_EQ(output, "dialog result 2\n" + png + "\n");

  PngImage picture;
  ASSERT_TRUE(platform::testing::ReadPng(png, &picture));
  // The same template here gives the places of the controls in the picture.
  HMODULE module = LoadLibraryExW(u"UserFixture.DLL", nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(module, nullptr);
  WNDCLASSEXW standIn{sizeof standIn};  // what the tool registers for the class nobody did
  standIn.lpfnWndProc = DefWindowProcW;
  standIn.hInstance = module;
  standIn.lpszClassName = u"VelmarTestUnregistered";
  ASSERT_NE(RegisterClassExW(&standIn), 0);
  HWND dialog =
      CreateDialogParamW(module, MAKEINTRESOURCEW(IDD_EVERY_CONTROL), nullptr, KeepDialog, 0);
  ASSERT_NE(dialog, nullptr);
  RECT frame{};
  GetWindowRect(dialog, &frame);
  EXPECT_EQ(picture.width, frame.right - frame.left);
  EXPECT_EQ(picture.height, frame.bottom - frame.top);

  COLORREF face = GetSysColor(COLOR_BTNFACE), white = GetSysColor(COLOR_WINDOW);
  // The typed texts are in their fields; the password field stayed empty.
  for (int id : {IDC_NAME, IDC_COPIES}) {
    RECT field = Inset(InPicture(dialog, id), 3);
    RECT ink = picture.InkBox(field, white);
    EXPECT_GT(Area(ink), 0) << id;
  }
  EXPECT_EQ(Area(picture.InkBox(Inset(InPicture(dialog, IDC_PASSWORD), 3), white)), 0);
  // The clicked check box shows its mark, the untouched 3-state box none: the left part of each
  // (the box) has ink on white only when checked.
  auto boxInk = [&](int id) {
    RECT control = InPicture(dialog, id);
    RECT box{control.left, control.top, control.left + (control.bottom - control.top),
             control.bottom};
    return picture.Count(Inset(box, 3), RGB(0, 0, 0));
  };
  EXPECT_GT(boxInk(IDC_COLLATE), 0);
  EXPECT_EQ(boxInk(IDC_STAPLE), 0);
  EXPECT_GT(boxInk(IDC_LANDSCAPE), 0);
  EXPECT_EQ(boxInk(IDC_PORTRAIT), 0);
  // The class nobody registered is a black frame with its name inside.
  RECT unknown = InPicture(dialog, IDC_UNREGISTERED);
  EXPECT_EQ(picture.At(unknown.left, unknown.top), RGB(0, 0, 0));
  EXPECT_EQ(picture.At(unknown.right - 1, unknown.bottom - 1), RGB(0, 0, 0));
  EXPECT_GT(Area(picture.InkBox(Inset(unknown, 2), face)), 0);
  // A thin one (a rule, as a template's separators are) is its frame alone: its name does not
  // fit, and no part of it is drawn.
  RECT rule = InPicture(dialog, IDC_RULE);
  ASSERT_GE(rule.bottom - rule.top, 3);
  EXPECT_EQ(picture.At(rule.left, rule.top), RGB(0, 0, 0));
  EXPECT_EQ(picture.At(rule.right - 1, rule.bottom - 1), RGB(0, 0, 0));
  EXPECT_EQ(Area(picture.InkBox(Inset(rule, 1), face)), 0);
  // The name as the template's script writes it, not in windres's capitals: the label is as wide
  // as that text in the dialog's font.
  std::vector<std::u16string> classNames =
      platform::user::DialogTemplateClassNames(module, MAKEINTRESOURCEW(IDD_EVERY_CONTROL));
  EXPECT_NE(std::find(classNames.begin(), classNames.end(), u"VelmarTestUnregistered"),
            classNames.end());
  HDC measure = CreateCompatibleDC(nullptr);
  SelectObject(measure, reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0)));
  auto widthOf = [&](std::u16string_view text) {
    SIZE size{};
    GetTextExtentPoint32W(measure, text.data(), static_cast<int>(text.size()), &size);
    return static_cast<int>(size.cx);
  };
  int written = widthOf(u"VelmarTestUnregistered"), capitals = widthOf(u"VELMARTESTUNREGISTERED");
  DeleteDC(measure);
  RECT label = picture.InkBox(Inset(unknown, 2), face);
  ASSERT_GT(capitals, written + 6);  // the two are told apart
  EXPECT_NEAR(label.right - label.left, written, 3);
  EXPECT_LT(label.right - label.left, capitals - 3);
  // The buttons' faces, and the list box's white field.
  RECT cancel = InPicture(dialog, IDCANCEL);
  EXPECT_EQ(picture.At(cancel.left + 4, cancel.top + 4), face);
  RECT list = InPicture(dialog, IDC_TRAYS);
  EXPECT_EQ(picture.At((list.left + list.right) / 2 - 10, (list.top + list.bottom) / 2), white);
  DestroyWindow(dialog);
}

TEST(DialogTool, AMistakeInTheScriptIsToldWithItsLineBeforeAnythingIsShown) {
  std::string work = platform::RootDirectory() + "/dialog-tool";
  ASSERT_EQ(system(("mkdir -p " + platform::testing::ShellQuoted(work)).c_str()), 0);
  std::string script = work + "/bad.txt";
  std::ofstream(script) << "click 1\nclack 2\n";
  std::string output;
  int status = platform::testing::RunHostCommand(
      platform::testing::ShellQuoted(VELMAR_DIALOG) + " --root " +
          platform::testing::ShellQuoted(work + "/root") + " --module " +
          platform::testing::ShellQuoted(USER_FIXTURE) + " --template 100 --script " +
          platform::testing::ShellQuoted(script),
      &output);
  EXPECT_EQ(status, 2);
  EXPECT_EQ(output, "velmar-dialog: " + script + ": line 2: unknown step 'clack'\n");
}

// The tool run in a work folder of the test's root, on the given module and arguments; its
// output (stdout and stderr) in *output.
int RunDialogTool(const std::string& module, const std::string& arguments, std::string* output,
                  const std::string& script = std::string()) {
  std::string work = platform::RootDirectory() + "/dialog-tool";
  if (system(("mkdir -p " + platform::testing::ShellQuoted(work)).c_str()) != 0) return -1;
  std::string scriptOption;
  if (!script.empty()) {
    std::ofstream(work + "/script.txt") << script;
    scriptOption = " --script " + platform::testing::ShellQuoted(work + "/script.txt");
  }
  return platform::testing::RunHostCommand(
      platform::testing::ShellQuoted(VELMAR_DIALOG) + " --root " +
          platform::testing::ShellQuoted(work + "/root") + " --module " +
          platform::testing::ShellQuoted(module) + " " + arguments + scriptOption,
      output);
}

// A script that ends the dialog itself (its OK button clicked): the picture is of the dialog as
// that step ended it, and the result is OK's; steps after the end had nothing to act on.
TEST(DialogTool, APictureIsTakenAsTheScriptEndsTheDialogAndTheResultIsPrinted) {
  std::string png = platform::RootDirectory() + "/dialog-tool/ended.png";
  std::string output;
  ASSERT_EQ(RunDialogTool(USER_FIXTURE, "--template 100 --png " + png, &output,
                          "type 1015 \"Ann\"\nclick 1\n"),
            0)
      << output;
  EXPECT_EQ(output, "dialog result 1\n" + png + "\n");
  PngImage picture;
  EXPECT_TRUE(platform::testing::ReadPng(png, &picture));

  std::string late = platform::RootDirectory() + "/dialog-tool/late.png";
  output.clear();
  EXPECT_EQ(RunDialogTool(USER_FIXTURE, "--template 100 --png " + late, &output,
                          "click 1\ntype 1015 \"Ann\"\nkey TAB\n"),
            1);
  EXPECT_NE(output.find("the dialog ended before the script's last 2 steps"), std::string::npos)
      << output;
  EXPECT_NE(output.find("dialog result 1"), std::string::npos) << output;
}

// A picture that cannot be written is told by its file, not as a step of a script the user did
// not write; the exit status says it failed.
TEST(DialogTool, APictureThatCannotBeWrittenIsToldWithoutALine) {
  std::string output;
  EXPECT_EQ(RunDialogTool(USER_FIXTURE, "--template 100 --png /missing/x.png", &output), 1);
  EXPECT_NE(output.find("velmar-dialog: cannot write /missing/x.png\n"), std::string::npos)
      << output;
  EXPECT_EQ(output.find("line 1"), std::string::npos) << output;
}

// A page template (a child window's) cannot be a dialog of its own: the tool says so and shows
// it as the page of a sheet, its picture the sheet's.
TEST(DialogTool, APageTemplateOpensAsTheOnePageOfASheet) {
  std::string png = platform::RootDirectory() + "/dialog-tool/page.png";
  std::string output;
  ASSERT_EQ(RunDialogTool("VelmarL.DLL", "--template 1000 --png " + png, &output), 0) << output;
  EXPECT_NE(output.find("template 1000 is a page template: it opens as the page of a sheet"),
            std::string::npos)
      << output;
  EXPECT_EQ(output.find("1406"), std::string::npos) << output;
  EXPECT_NE(output.find("sheet result"), std::string::npos) << output;
  PngImage picture;
  ASSERT_TRUE(platform::testing::ReadPng(png, &picture)) << output;
  EXPECT_GT(picture.width, 100);
}

// The set's own language module given as a file of the host: the tool has loaded the installed
// one already, which keeps its file while the given one takes its place. The zoom spinner's two
// clicks then step its edit as on the installed module.
TEST(DialogTool, AHostFileOfALoadedModuleOpensItsPage) {
  std::string output;
  ASSERT_EQ(RunDialogTool(VELMARL_MODULE, "--sheet 2000", &output, "click 2010\nclick 2010\n"), 0)
      << output;
  EXPECT_NE(output.find("sheet result"), std::string::npos) << output;
  EXPECT_EQ(output.find("script:"), std::string::npos) << output;
}

TEST(DialogTool, HelpNamesTheCommandAndListsTheScriptSteps) {
  std::string output;
  ASSERT_EQ(RunDialogTool(USER_FIXTURE, "--help", &output), 0) << output;
  EXPECT_EQ(output.rfind("usage: ./velmar dialog --module FILE --template", 0), 0) << output;
  for (const char* step : {"click ID", "answer-file", "answer-color", "answer-font",
                           "answer-cancel", "answer-error", "png FILE"})
    EXPECT_NE(output.find(step), std::string::npos) << step;
}

}  // namespace
