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
// labelled with its name. The script's steps run first; then the picture is taken and the dialog
// closed as Escape closes it, both as steps of the script.
#include <windows.h>
#include <winspool.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <commctrl.h>

#include <platform/comctl.h>
#include <platform/root.h>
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

int Usage() {
  fprintf(stderr,
          "usage: velmar-dialog --root DIR --module FILE --template ID|NAME [--script FILE] "
          "[--png OUT]\n"
          "       velmar-dialog --root DIR --module FILE --sheet ID[,ID...] [--script FILE] "
          "[--png-dir DIR]\n");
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

// The dialog's own procedure does nothing but end on OK and Cancel.
INT_PTR CALLBACK ToolDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) return TRUE;
  if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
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

INT_PTR CALLBACK ToolPageProc(HWND, UINT message, WPARAM, LPARAM) {
  return message == WM_INITDIALOG;
}

// Where the pictures of the sheet's pages go, and the pictures taken.
std::string pictureDirectory;
std::vector<std::string> pictures;

// As the sheet ends, each page is shown in turn and its picture taken.
void PictureSheetPages(HWND frame) {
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
  std::vector<std::u16string> names;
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

}  // namespace

int main(int argc, char** argv) {
  std::string root, moduleFile, templateArgument, sheetArgument, scriptFile, png, pngDirectory;
  for (int i = 1; i < argc; ++i) {
    std::string option = argv[i];
    if (i + 1 >= argc) return Usage();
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
      return Usage();
  }
  bool sheet = !sheetArgument.empty();
  if (root.empty() || moduleFile.empty() || templateArgument.empty() == !sheet ||
      (sheet && !png.empty()) || (!sheet && !pngDirectory.empty()))
    return Usage();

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
    for (const std::string& problem : platform::user::ScriptProblems()) {
      fprintf(stderr, "%s: %s\n", kProgram, problem.c_str());
      status = 1;
    }
    for (const std::string& picture : pictures) printf("%s\n", picture.c_str());
    return status;
  }

  std::u16string templateName;
  LPCWSTR templateId = TemplateId(templateArgument, &templateName);
  if (!FindResourceW(module, templateId, RT_DIALOG))
    return tools::ReportFailure(kProgram,
                                moduleFile + " has no dialog template " + templateArgument);
  RegisterMissingClasses(module, templateId);

  std::string steps;
  if (!png.empty()) {
    std::string quoted;
    for (char c : png) quoted += c == '"' || c == '\\' ? std::string("\\") + c : std::string(1, c);
    steps += "png \"" + quoted + "\"\n";
  }
  steps += "key ESCAPE\n";
  platform::user::LoadScript(steps, &error);

  platform::user::RunScriptStepsBeforeWindows();
  INT_PTR result = DialogBoxParamW(module, templateId, nullptr, ToolDialogProc, 0);
  int status = 0;
  if (result == -1)
    status = tools::ReportFailure(kProgram, "cannot show dialog template " + templateArgument,
                                  GetLastError());
  for (const std::string& problem : platform::user::ScriptProblems()) {
    fprintf(stderr, "%s: %s\n", kProgram, problem.c_str());
    status = 1;
  }
  for (const platform::user::UnscriptedAnswer& answer : platform::user::UnscriptedAnswers())
    fprintf(stderr, "%s: the %s \"%s\" was left idle and ended with %s\n", kProgram,
            Utf16ToUtf8(answer.kind).c_str(), Utf16ToUtf8(answer.caption).c_str(),
            Utf16ToUtf8(answer.key).c_str());
  if (!status && !png.empty()) printf("%s\n", png.c_str());
  return status;
}
