// velmar-dialog: one dialog template of a module shown as the driver set would show it, a script
// run through it, and its picture taken (./velmar dialog):
//   velmar-dialog --root DIR --module FILE --template ID|NAME [--script FILE] [--png OUT]
// The driver set is installed into the root and its user-side modules are loaded, so that the
// window classes they register exist; FILE (a host file, copied beside the set's modules, or the
// name of one of them) gives the template. A class that nobody registered is drawn as a frame
// labelled with its name. The script's steps run first; then the picture is taken and the dialog
// closed as Escape closes it, both as steps of the script.
#include <windows.h>
#include <winspool.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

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
          "[--png OUT]\n");
  return 2;
}

std::u16string DriverPath(const std::u16string& file) {
  return std::u16string(platform::kPrinterDriverDirectory) + u"\\" + file;
}

bool IsHostFile(const std::string& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// The module the template comes from: a host file copied beside the set's modules, or one of
// them by name.
HMODULE LoadTemplateModule(const std::string& file) {
  std::u16string name = Utf8ToUtf16(file.substr(file.find_last_of('/') + 1));
  if (IsHostFile(file)) {
    std::string target = platform::MapWindowsPath(DriverPath(name)).hostPath;
    std::error_code failure;
    if (target.empty() ||
        (!std::filesystem::equivalent(file, target, failure) &&
         !std::filesystem::copy_file(file, target, std::filesystem::copy_options::overwrite_existing,
                                     failure)))
      return nullptr;
  }
  return LoadLibraryW(DriverPath(name).c_str());
}

// What stands in for a class nobody registered: a frame with the class's name in it.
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
  DrawTextW(dc, className, -1, &client, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  EndPaint(window, &paint);
  return 0;
}

void RegisterMissingClasses(HMODULE module, LPCWSTR templateName) {
  for (const std::u16string& name : platform::user::DialogTemplateClassNames(module, templateName)) {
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

}  // namespace

int main(int argc, char** argv) {
  std::string root, moduleFile, templateArgument, scriptFile, png;
  for (int i = 1; i < argc; ++i) {
    std::string option = argv[i];
    if (i + 1 >= argc) return Usage();
    std::string value = argv[++i];
    if (option == "--root") root = value;
    else if (option == "--module") moduleFile = value;
    else if (option == "--template") templateArgument = value;
    else if (option == "--script") scriptFile = value;
    else if (option == "--png") png = value;
    else return Usage();
  }
  if (root.empty() || moduleFile.empty() || templateArgument.empty()) return Usage();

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
  for (const char16_t* name : kUserSideModules) LoadLibraryW(DriverPath(name).c_str());
  HMODULE module = LoadTemplateModule(moduleFile);
  if (!module) return tools::ReportFailure(kProgram, "cannot load " + moduleFile, GetLastError());

  // A template named by a number is a numbered resource; any other name is a named one.
  char* end = nullptr;
  unsigned long number = strtoul(templateArgument.c_str(), &end, 10);
  std::u16string templateName = Utf8ToUtf16(templateArgument);
  LPCWSTR templateId = !*end && number > 0 && number < 0x10000 ? MAKEINTRESOURCEW(number)
                                                                : templateName.c_str();
  if (!FindResourceW(module, templateId, RT_DIALOG))
    return tools::ReportFailure(kProgram, moduleFile + " has no dialog template " + templateArgument);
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
