// velmar-dialog: one dialog template of a module shown as the driver set would show it, a script
// run through it, and its picture taken (./velmar dialog):
//   velmar-dialog --root DIR --module FILE --template ID|NAME [--script FILE] [--png OUT]
// or templates of the module shown as the pages of one property sheet, the notifications its
// pages were sent printed, and a picture of each page as the sheet ends saved as DIR/page-N.png:
//   velmar-dialog --root DIR --module FILE --sheet ID[,ID...] [--script FILE] [--png-dir DIR]
// The pages' dialog procedure is the module's export DialogPageProc when it has one.
// The driver set is installed into the root and its user-side modules are loaded, so that the
// window classes they register exist; FILE (a host file, copied beside the set's modules, or the
// name of one of them) gives the template. A class that nobody registered is drawn as a frame
// labelled with its name. The script's steps run first; a dialog they leave open is closed as
// Escape closes it. The picture is taken as the dialog ends, whichever step ends it, and the
// dialog's result is printed. A page template (a child window's) is shown as a sheet's one page.
#include <windows.h>
#include <winspool.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <list>
#include <string>
#include <string_view>
#include <vector>

#include <commctrl.h>

#include <platform/comctl.h>
#include <platform/root.h>
#include <platform/script-help.h>
#include <platform/text.h>
#include <platform/user.h>

#include "tools/driver-set.h"

namespace {

using platform::Utf16ToUtf8;
using platform::Utf8ToUtf16;

constexpr char kProgram[] = "velmar-dialog";

// The driver set's user-side modules, loaded so that their classes exist.
constexpr const char16_t* kUserSideModules[] = {u"VelmarC.DLL", u"VelmarU.DLL", u"VelmarL.DLL",
                                                u"VelmarWU.DLL"};

constexpr char kUsage[] =
    "usage: ./velmar dialog --module FILE --template ID|NAME [--script FILE] [--png OUT]\n"
    "       ./velmar dialog --module FILE --sheet ID[,ID...] [--script FILE] [--png-dir DIR]\n";

constexpr char kHelp[] =
    "Shows a dialog template of a module (a host file, or a module of the driver set such as\n"
    "VelmarL.DLL) with the driver set's window classes, on the platform's headless window\n"
    "system. The template is a number or a name.\n"
    "  --template ID|NAME   the template as a dialog; the script's steps run, a dialog they\n"
    "                       leave open ends as Escape ends it, and the dialog's result is\n"
    "                       printed (\"dialog result 1\"); a page template (a child window's)\n"
    "                       opens as the one page of a sheet, as --sheet opens it\n"
    "  --png OUT            the dialog's picture, taken as it ends (whichever step ends it)\n"
    "  --sheet ID[,ID...]   the templates as the pages of one property sheet; the\n"
    "                       notifications the pages were sent and the sheet's result are printed\n"
    "  --png-dir DIR        with --sheet: DIR/page-N.png of each page as the sheet ends\n"
    "  --script FILE        the steps a user takes, one a line (# starts a comment); a step\n"
    "                       that cannot be done is told with its line (exit status 1):\n";

int Usage(const std::string& problem = std::string()) {
  if (!problem.empty()) fprintf(stderr, "%s: %s\n", kProgram, problem.c_str());
  fprintf(stderr, "%s%s: see ./velmar dialog --help\n", kUsage, kProgram);
  return 2;
}

// What stands in for a class nobody registered: a frame with the class's name in it where the
// name fits inside the frame; a frame alone where it does not (a separator's thin line).
LRESULT CALLBACK UnregisteredClassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_PAINT) return DefWindowProcW(window, message, wParam, lParam);
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window, &paint);
  RECT client;
  GetClientRect(window, &client);
  FrameRect(dc, &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  WCHAR className[256] = {};
  GetClassNameW(window, className, 256);
  SetBkMode(dc, TRANSPARENT);
  SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(GetParent(window), WM_GETFONT, 0, 0)));
  RECT inside = client;
  InflateRect(&inside, -1, -1);
  RECT needed = inside;
  DrawTextW(dc, className, -1, &needed, DT_SINGLELINE | DT_NOPREFIX | DT_CALCRECT);
  if (needed.right - needed.left <= inside.right - inside.left &&
      needed.bottom - needed.top <= inside.bottom - inside.top)
    DrawTextW(dc, className, -1, &inside, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  EndPaint(window, &paint);
  return 0;
}

void RegisterMissingClasses(HMODULE module, LPCWSTR templateName) {
  for (const std::u16string& name :
       platform::user::DialogTemplateClassNames(module, templateName)) {
    WNDCLASSEXW existing{sizeof existing};
    if (GetClassInfoExW(module, name.c_str(), &existing)) continue;
    WNDCLASSEXW placeholder{sizeof placeholder};
    placeholder.style = CS_GLOBALCLASS;
    placeholder.lpfnWndProc = UnregisteredClassProc;
    placeholder.hInstance = GetModuleHandleW(nullptr);
    placeholder.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    placeholder.lpszClassName = name.c_str();
    RegisterClassExW(&placeholder);
  }
}

// The module whose templates are shown, and whose string table holds the texts they name.
HMODULE shownModule = nullptr;

// The string a text "#N" names (a language module's way of naming string N), as the driver set's
// pages replace it; false, leaving *replaced alone, for another text or one the module lacks.
bool NumberedString(std::u16string_view text, std::u16string* replaced) {
  if (text.size() < 2 || text.size() > 6 || text[0] != u'#') return false;
  UINT id = 0;
  for (char16_t c : text.substr(1)) {
    if (c < u'0' || c > u'9') return false;
    id = id * 10 + static_cast<UINT>(c - u'0');
  }
  WCHAR string[512] = {};
  if (id > 0xFFFF || LoadStringW(shownModule, id, string, 512) <= 0) return false;
  *replaced = string;
  return true;
}

void ReplaceNumberedText(HWND window) {
  WCHAR text[32] = {};
  GetWindowTextW(window, text, 32);
  std::u16string replaced;
  if (NumberedString(text, &replaced)) SetWindowTextW(window, replaced.c_str());
}

BOOL CALLBACK ReplaceChildText(HWND child, LPARAM) {
  ReplaceNumberedText(child);
  return TRUE;
}

void ReplaceNumberedTexts(HWND dialog) {
  ReplaceNumberedText(dialog);
  EnumChildWindows(dialog, ReplaceChildText, 0);
}

// The dialog's picture, taken as the dialog ends: the file, and whether it was written.
std::string dialogPicture;
bool dialogPictureTaken = false;

// The dialog's own procedure does nothing but end on OK and Cancel, its picture taken first.
INT_PTR CALLBACK ToolDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    ReplaceNumberedTexts(dialog);
    return TRUE;
  }
  if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
    if (!dialogPicture.empty() && !dialogPictureTaken)
      dialogPictureTaken = platform::user::SavePng(dialog, dialogPicture);
    EndDialog(dialog, LOWORD(wParam));
    return TRUE;
  }
  return FALSE;
}

// A template named by a number is a numbered resource; any other name is a named one.
LPCWSTR TemplateId(const std::string& argument, std::u16string* name) {
  char* end = nullptr;
  unsigned long number = strtoul(argument.c_str(), &end, 10);
  *name = Utf8ToUtf16(argument);
  return !*end && number > 0 && number < 0x10000 ? MAKEINTRESOURCEW(number) : name->c_str();
}

INT_PTR CALLBACK ToolPageProc(HWND page, UINT message, WPARAM, LPARAM) {
  if (message != WM_INITDIALOG) return FALSE;
  ReplaceNumberedTexts(page);
  return TRUE;
}

// Where the pictures of the sheet's pages go, and the pictures taken.
std::string pictureDirectory;
std::vector<std::string> pictures;

// As the sheet ends, each page is shown in turn and its picture taken; a page template shown with
// --template has its one picture in the file --png names.
void PictureSheetPages(HWND frame) {
  if (!dialogPicture.empty()) {
    dialogPictureTaken = platform::user::SavePng(frame, dialogPicture);
    return;
  }
  platform::comctl::SheetStatus status;
  if (pictureDirectory.empty() || !platform::comctl::GetSheetStatus(frame, &status)) return;
  for (size_t i = 0; i < status.pages.size(); ++i) {
    if (!platform::comctl::ShowSheetPageQuietly(frame, static_cast<int>(i))) {
      fprintf(stderr, "%s: page %zu could not be shown\n", kProgram, i + 1);
      continue;
    }
    std::string path = pictureDirectory + "/page-" + std::to_string(i + 1) + ".png";
    if (platform::user::SavePng(frame, path))
      pictures.push_back(path);
    else
      fprintf(stderr, "%s: cannot write %s\n", kProgram, path.c_str());
  }
}

// The templates as the pages of one sheet; the sheet's result, or -1 with a message.
int ShowSheet(HMODULE module, const std::string& moduleFile, const std::string& templates) {
  auto procedure = reinterpret_cast<DLGPROC>(
      reinterpret_cast<void (*)()>(GetProcAddress(module, "DialogPageProc")));
  // The pages' template names and titles, which must stay where they are while the pages live.
  std::list<std::u16string> names, titles;
  std::vector<HPROPSHEETPAGE> pages;
  size_t from = 0;
  while (from <= templates.size()) {
    size_t comma = templates.find(',', from);
    size_t length = comma == std::string::npos ? comma : comma - from;
    std::string argument = templates.substr(from, length);
    from = comma == std::string::npos ? templates.size() + 1 : comma + 1;
    std::u16string name;
    LPCWSTR id = TemplateId(argument, &name);
    names.push_back(name);
    if (!FindResourceW(module, id, RT_DIALOG)) {
      for (HPROPSHEETPAGE page : pages) DestroyPropertySheetPage(page);
      tools::ReportFailure(kProgram, moduleFile + " has no dialog template " + argument);
      return -1;
    }
    RegisterMissingClasses(module, id);
    PROPSHEETPAGEW page{};
    page.dwSize = sizeof page;
    page.hInstance = module;
    page.pszTemplate = IS_INTRESOURCE(id) ? id : names.back().c_str();
    // The tab shows the page's title as the module's strings give it.
    platform::user::DialogTemplateInfo info;
    std::u16string title;
    if (platform::user::ReadDialogTemplate(module, id, &info) &&
        NumberedString(info.title, &title)) {
      titles.push_back(title);
      page.dwFlags |= PSP_USETITLE;
      page.pszTitle = titles.back().c_str();
    }
    page.pfnDlgProc = procedure ? procedure : ToolPageProc;
    pages.push_back(CreatePropertySheetPageW(&page));
  }
  std::u16string caption = Utf8ToUtf16(moduleFile.substr(moduleFile.find_last_of('/') + 1));
  PROPSHEETHEADERW header{};
  header.dwSize = sizeof header;
  header.dwFlags = PSH_PROPTITLE;
  header.hInstance = module;
  header.pszCaption = caption.c_str();
  header.nPages = static_cast<UINT>(pages.size());
  header.phpage = pages.data();
  platform::comctl::SetSheetEndHook(PictureSheetPages);
  INT_PTR result = PropertySheetW(&header);
  if (result == -1) {
    tools::ReportFailure(kProgram, "cannot show the sheet of " + templates, GetLastError());
    return -1;
  }
  for (const auto& notification : platform::comctl::SheetNotifications())
    printf("%s\n", platform::comctl::DescribeSheetNotification(notification).c_str());
  printf("sheet result %d\n", static_cast<int>(result));
  return static_cast<int>(result);
}

// A page template: a child window's, which only a sheet (or another window) can hold.
bool IsPageTemplate(HMODULE module, LPCWSTR templateId) {
  platform::user::DialogTemplateInfo info;
  return platform::user::ReadDialogTemplate(module, templateId, &info) && (info.style & WS_CHILD);
}

// The script's problems and the unscripted endings, told; 1 when a step could not be done.
int ReportScript() {
  int status = 0;
  for (const std::string& problem : platform::user::ScriptProblems()) {
    fprintf(stderr, "%s: %s\n", kProgram, problem.c_str());
    status = 1;
  }
  for (const platform::user::UnscriptedAnswer& answer : platform::user::UnscriptedAnswers())
    fprintf(stderr, "%s: the %s \"%s\" was left idle and ended with %s\n", kProgram,
            Utf16ToUtf8(answer.kind).c_str(), Utf16ToUtf8(answer.caption).c_str(),
            Utf16ToUtf8(answer.key).c_str());
  return status;
}

// Whether the picture --png asked for was written; told when it was not.
bool ReportPicture() {
  if (dialogPicture.empty() || dialogPictureTaken) return true;
  fprintf(stderr, "%s: cannot write %s\n", kProgram, dialogPicture.c_str());
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  std::string root, moduleFile, templateArgument, sheetArgument, scriptFile, png, pngDirectory;
  for (int i = 1; i < argc; ++i) {
    std::string option = argv[i];
    if (option == "--help" || option == "-h") {
      printf("%s%s%s", kUsage, kHelp, platform::user::ScriptStepsHelp());
      return 0;
    }
    if (i + 1 >= argc) return Usage("no value after " + option);
    std::string value = argv[++i];
    if (option == "--root")
      root = value;
    else if (option == "--module")
      moduleFile = value;
    else if (option == "--template")
      templateArgument = value;
    else if (option == "--sheet")
      sheetArgument = value;
    else if (option == "--png-dir")
      pngDirectory = value;
    else if (option == "--script")
      scriptFile = value;
    else if (option == "--png")
      png = value;
    else
      return Usage("unknown option " + option);
  }
  bool sheet = !sheetArgument.empty();
  if (root.empty()) return Usage("no root (--root DIR)");
  if (moduleFile.empty()) return Usage("no module (--module FILE)");
  if (templateArgument.empty() == !sheet) return Usage("give --template or --sheet");
  if (sheet && !png.empty()) return Usage("--png is for --template; a sheet takes --png-dir");
  if (!sheet && !pngDirectory.empty())
    return Usage("--png-dir is for --sheet; a dialog takes --png");

  // The script is read first, so that a mistake in it is told before anything is installed.
  std::string error;
  if (!scriptFile.empty() && !platform::user::LoadScriptFile(scriptFile, &error)) {
    fprintf(stderr, "%s: %s\n", kProgram, error.c_str());
    return 2;
  }

  tools::DriverSetRequest request;
  request.root = root;
  request.model = tools::kModelNames[0];
  request.quiet = true;
  if (int status = tools::InstallDriverSet(kProgram, request)) return status;
  for (const char16_t* name : kUserSideModules)
    LoadLibraryW(tools::DriverDirectoryPath(name).c_str());
  HMODULE module = tools::LoadDriverDirectoryModule(moduleFile);
  if (!module) return tools::ReportFailure(kProgram, "cannot load " + moduleFile, GetLastError());
  shownModule = module;

  std::u16string templateName;
  LPCWSTR templateId = sheet ? nullptr : TemplateId(templateArgument, &templateName);
  if (!sheet && !FindResourceW(module, templateId, RT_DIALOG))
    return tools::ReportFailure(kProgram,
                                moduleFile + " has no dialog template " + templateArgument);
  if (!sheet && IsPageTemplate(module, templateId)) {
    // A page's window is a child: shown alone it could not be made (error 1406).
    fprintf(stderr,
            "%s: template %s is a page template: it opens as the page of a sheet, as --sheet %s "
            "opens it\n",
            kProgram, templateArgument.c_str(), templateArgument.c_str());
    sheet = true;
    sheetArgument = templateArgument;
    dialogPicture = png;
  }

  if (sheet) {
    std::error_code failure;
    if (!pngDirectory.empty() && !std::filesystem::is_directory(pngDirectory) &&
        !std::filesystem::create_directories(pngDirectory, failure))
      return tools::ReportFailure(kProgram, "cannot make " + pngDirectory);
    pictureDirectory = pngDirectory;
    // A script that leaves the sheet open ends with Escape, as the user would.
    platform::user::LoadScript("key ESCAPE\n", &error);
    platform::user::RunScriptStepsBeforeWindows();
    int status = ShowSheet(module, moduleFile, sheetArgument) < 0 ? 1 : 0;
    status |= ReportScript();
    if (!ReportPicture()) status = 1;
    for (const std::string& picture : pictures) printf("%s\n", picture.c_str());
    if (!status && !dialogPicture.empty()) printf("%s\n", dialogPicture.c_str());
    return status;
  }
  RegisterMissingClasses(module, templateId);

  // A dialog the script leaves open ends as Escape ends it; its picture is taken as it ends.
  dialogPicture = png;
  platform::user::LoadScript("key ESCAPE\n", &error);
  platform::user::RunScriptStepsBeforeWindows();
  INT_PTR result = DialogBoxParamW(module, templateId, nullptr, ToolDialogProc, 0);
  if (result == -1)
    return tools::ReportFailure(kProgram, "cannot show dialog template " + templateArgument,
                                GetLastError());
  // Steps after the one that ended the dialog had nothing to act on.
  size_t left = platform::user::PendingScriptSteps();
  int status = ReportScript();
  if (left > 1) {
    fprintf(stderr, "%s: the dialog ended before the script's last %zu steps\n", kProgram,
            left - 1);
    status = 1;
  }
  printf("dialog result %ld\n", static_cast<long>(result));
  if (!ReportPicture()) status = 1;
  if (!status && !png.empty()) printf("%s\n", png.c_str());
  return status;
}
