// velmar-sheet: templates of a language module run as a property sheet of the UI core, through
// its slot 10 with the host double standing in for the printer interface DLL (./velmar sheet):
//   velmar-sheet --root DIR --module FILE --pages ID[,ID...] [--dialog ID] [--common|--own]
//                [--os nt4|2000|xp] [--rtl] [--script FILE] [--png-dir DIR] [--with FILE]...
//                [--root-setting NAME=VALUE]...
// The driver set is installed into the root and VelmarC loaded from it; FILE (a host file, copied
// beside the set's modules, or the name of one of them) is the sheet's language module; each
// --with FILE is a further file copied beside them before VelmarC loads (a module, FILE.DLL, is
// loaded too), and each
// --root-setting a setting of the root made first (before VelmarC loads: OsVersionQueryFails=1
// runs the sheet in the own-look mode) and taken back as the tool ends. The module's export
// SheetTestHostAnswers(answers, count) may preset the host's answers by slot, and its export
// SheetTestHostQuery(slot, settings, answer) answer the settings queries. The pages
// have no control records unless the module gives them: its export SheetTestRecords(template id,
// &records) names a page's records and SheetTestRegister(UI table, VelmarC, class prefix)
// registers their control types; SheetTestMessages(0, 1 or 2) gives the change, leave and apply
// message lists; SheetTestGroups(&definitions) gives the embedded groups' definitions (their
// count). --dialog adds the template as a dependent dialog whose condition
// always holds, and opens it over the first page as soon as the sheet shows (its picture saved
// as DIR/dialog-ID-CAPTION.png as it shows). --common hands the pages to a common printer UI
// sheet (the default is the UI core's own sheet); --os chooses the system the sheet runs on (XP
// by default); --rtl makes the sheet right-to-left. Each page's picture is saved as
// DIR/page-ID-CAPTION-N.png each time the page is shown, and DIR/end-ID-CAPTION.png of every page
// as the sheet ends (ID the template's, CAPTION its title in letters, digits and dashes); no two
// pictures of a run share a name. What the host was told is printed, then the settings bytes the
// host holds that changed (in aligned 32-bit words) and the requests the sheet made of help, the
// shell and multimedia.
#include <windows.h>
#include <commctrl.h>
#include <compstui.h>
#include <prsht.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <platform/comctl.h>
#include <platform/request-journal.h>
#include <platform/root-settings.h>
#include <platform/root.h>
#include <platform/system-info.h>
#include <platform/script-help.h>
#include <platform/text.h>
#include <platform/user.h>

#include "shared/ui-func-table.h"
#include "shared/ui-page.h"
#include "tools/driver-set.h"
#include "uiengine/testing/host-double.h"

namespace {

using platform::Utf16ToUtf8;
using platform::Utf8ToUtf16;

constexpr char kProgram[] = "velmar-sheet";
constexpr UINT kCompanionMessage = 2025;      // the sheet frame's: add a companion window
constexpr UINT kValuesChangedMessage = 2027;  // to companions: wParam 1 as a page is shown
constexpr UINT kPictureMessage = WM_APP + 1;
constexpr UINT kOpenDialogMessage = WM_APP + 2;
constexpr UINT kDialogPictureMessage = WM_APP + 3;
constexpr WCHAR kCompanionClass[] = u"VelmarSheetToolCompanion";

using SheetTestRecordsEntry = LONG_PTR(WINAPI*)(LONG_PTR templateId,
                                                const UIControlRecord** records);
using SheetTestRegisterEntry = LONG_PTR(WINAPI*)(UIFuncTable* table, HMODULE velmarC,
                                                 LPCWSTR classPrefix);
using SheetTestMessagesEntry = const SheetMessageList*(WINAPI*)(LONG_PTR kind);
using SheetTestHostAnswersEntry = LONG_PTR(WINAPI*)(LONG_PTR* answers, LONG_PTR count);
using SheetTestGroupsEntry = LONG_PTR(WINAPI*)(const EmbeddedGroupDef** definitions);
using SheetTestHostQueryEntry = LONG_PTR(WINAPI*)(LONG_PTR slot, const CompleteDevmode* values,
                                                  LONG_PTR answer);

// The module's SheetTestHostQuery, which the host consults for the settings queries.
SheetTestHostQueryEntry hostQuery = nullptr;

LONG_PTR AskModule(LONG_PTR slot, const CompleteDevmode* values, LONG_PTR answer) {
  return hostQuery ? hostQuery(slot, values, answer) : answer;
}

constexpr char kUsage[] =
    "usage: ./velmar sheet --module FILE --pages ID[,ID...] [--dialog ID] [--common|--own]\n"
    "                      [--os nt4|2000|xp] [--rtl] [--script FILE] [--png-dir DIR]\n"
    "                      [--with FILE]... [--root-setting NAME=VALUE]...\n";

constexpr char kHelp[] =
    "Runs templates of a language module (a host file, or VelmarL.DLL of the driver set) as a\n"
    "property sheet of the UI core, with the UI core's host double in place of the printer\n"
    "interface DLL, and prints what the host was told and the settings bytes that changed.\n"
    "  --pages ID,...         the templates of the sheet's pages, in tab order\n"
    "  --dialog ID            a template opened as a dependent dialog over the first page as\n"
    "                         soon as the sheet shows\n"
    "  --common | --own       the pages in a common printer UI sheet, or in the UI core's own\n"
    "                         (the default)\n"
    "  --os nt4|2000|xp       the system the sheet runs on (default xp)\n"
    "  --rtl                  a right-to-left sheet\n"
    "  --png-dir DIR          DIR/page-ID-CAPTION-N.png each time a page shows, DIR/end-ID-\n"
    "                         CAPTION.png of every page as the sheet ends, DIR/dialog-ID-\n"
    "                         CAPTION.png as the dependent dialog shows\n"
    "  --with FILE            a further file put beside the set's modules first (a .DLL loaded)\n"
    "  --root-setting N=V     a setting of the root, made first\n"
    "  --script FILE          the steps a user takes, one a line (# starts a comment); a sheet\n"
    "                         it leaves open ends with Escape:\n";

int Usage(const std::string& problem = std::string()) {
  if (!problem.empty()) fprintf(stderr, "%s: %s\n", kProgram, problem.c_str());
  fprintf(stderr, "%s%s: see ./velmar sheet --help\n", kUsage, kProgram);
  return 2;
}

bool ParseIds(const std::string& text, std::vector<LONG_PTR>* ids) {
  size_t from = 0;
  while (from <= text.size()) {
    size_t comma = text.find(',', from);
    std::string part = text.substr(from, comma == std::string::npos ? comma : comma - from);
    char* end = nullptr;
    unsigned long id = strtoul(part.c_str(), &end, 10);
    if (part.empty() || *end || id == 0 || id > 0xFFFF) return false;
    ids->push_back(static_cast<LONG_PTR>(id));
    from = comma == std::string::npos ? text.size() + 1 : comma + 1;
  }
  return !ids->empty();
}

// Pictures: the frame's, each time a page is shown (the companion hears of it), every page's as
// the sheet ends, and the dependent dialog's as it shows.
std::string pictureDirectory;
std::vector<std::string> pictures;
std::set<std::string> pictureNames;
std::map<std::string, int> shownCounts;
std::vector<LONG_PTR> pageTemplates;  // the pages' templates, in tab order
LONG_PTR dialogTemplate = 0;          // --dialog's, 0 none
UIFuncTable* uiTable = nullptr;
HWND companion = nullptr;
HWND sheetFrame = nullptr;
bool picturePending = false;  // one picture for the activation and the first page's showing
bool dialogOpened = false;

void AskForPicture() {
  if (picturePending) return;
  picturePending = true;
  PostMessageW(companion, kPictureMessage, 0, 0);
}

// A window's caption for a file name: letters (accents dropped) and digits, every other run of
// characters one dash; empty for a caption-less window.
std::string CaptionName(HWND window) {
  WCHAR text[128] = {};
  if (window) GetWindowTextW(window, text, 128);
  // Latin-1's accented letters, from U+00C0, as their base letters ('-' none).
  static const char kBase[] = "AAAAAAACEEEEIIII-NOOOOO-OUUUUY--aaaaaaaceeeeiiii-nooooo-ouuuuy-y";
  std::string name;
  for (const WCHAR* at = text; *at; ++at) {
    char16_t c = *at;
    char letter = c < 0x80 && isalnum(static_cast<int>(c))           ? static_cast<char>(c)
                  : c >= 0xC0 && c <= 0xFF && kBase[c - 0xC0] != '-' ? kBase[c - 0xC0]
                                                                     : '-';
    if (letter == '-' && (name.empty() || name.back() == '-')) continue;
    name += letter;
  }
  while (!name.empty() && name.back() == '-') name.pop_back();
  return name;
}

// A picture's name: what it shows, the template id, the caption; a name taken already in this
// run gets a number after it.
std::string PictureName(const std::string& kind, LONG_PTR templateId, HWND window) {
  std::string name = kind + "-" + std::to_string(templateId);
  std::string caption = CaptionName(window);
  if (!caption.empty()) name += "-" + caption;
  return name;
}

void SavePicture(HWND window, const std::string& base) {
  if (pictureDirectory.empty()) return;
  std::string name = base;
  for (int again = 2; !pictureNames.insert(name).second; ++again)
    name = base + "-" + std::to_string(again);
  std::string path = pictureDirectory + "/" + name + ".png";
  if (platform::user::SavePng(window, path))
    pictures.push_back(path);
  else
    fprintf(stderr, "%s: cannot write %s\n", kProgram, path.c_str());
}

// The template of the sheet's page `window`: by its place in the sheet (0 for a page beyond
// those named, an add-on's).
LONG_PTR PageTemplate(HWND frame, HWND window) {
  platform::comctl::SheetStatus status;
  if (!platform::comctl::GetSheetStatus(frame, &status)) return 0;
  for (size_t i = 0; i < status.pages.size(); ++i)
    if (status.pages[i].window == window) return i < pageTemplates.size() ? pageTemplates[i] : 0;
  return 0;
}

LRESULT CALLBACK CompanionProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kValuesChangedMessage && wParam == 1) {
    AskForPicture();
    return 0;
  }
  if (message == kPictureMessage) picturePending = false;
  if (message == kPictureMessage && sheetFrame && IsWindow(sheetFrame)) {
    auto page = reinterpret_cast<HWND>(SendMessageW(sheetFrame, PSM_GETCURRENTPAGEHWND, 0, 0));
    std::string name = PictureName("page", PageTemplate(sheetFrame, page), page);
    int count = ++shownCounts[name];
    SavePicture(sheetFrame, name + "-" + std::to_string(count));
    // The dependent dialog opens over the first page once that page has shown.
    if (dialogTemplate && !dialogOpened) {
      dialogOpened = true;
      PostMessageW(companion, kOpenDialogMessage, 0, reinterpret_cast<LPARAM>(page));
    }
    return 0;
  }
  if (message == kOpenDialogMessage) {
    auto page = reinterpret_cast<HWND>(lParam);
    if (!IsWindow(page) || !uiTable->runDependentDialog(page))
      fprintf(stderr, "%s: dialog %ld could not be opened\n", kProgram,
              static_cast<long>(dialogTemplate));
    return 0;
  }
  if (message == kDialogPictureMessage) {
    auto dialog = reinterpret_cast<HWND>(lParam);
    if (IsWindow(dialog)) SavePicture(dialog, PictureName("dialog", dialogTemplate, dialog));
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

// The sheet's frame becomes known as it is activated: the companion joins it and the first
// page's picture is taken. A window activated over it afterwards, while the dependent dialog
// opens, is that dialog: its picture is taken once it shows.
HHOOK cbtHook = nullptr;
LRESULT CALLBACK WatchFrames(int code, WPARAM wParam, LPARAM lParam) {
  auto window = reinterpret_cast<HWND>(wParam);
  if (code == HCBT_ACTIVATE && !sheetFrame) {
    if (SendMessageW(window, PSM_GETTABCONTROL, 0, 0)) {
      sheetFrame = window;
      SendMessageW(window, kCompanionMessage, 1, reinterpret_cast<LPARAM>(companion));
      AskForPicture();
    }
  } else if (code == HCBT_ACTIVATE && dialogOpened && window != sheetFrame &&
             GetWindow(window, GW_OWNER) && !GetPropW(window, u"VelmarSheetToolPictured")) {
    SetPropW(window, u"VelmarSheetToolPictured", reinterpret_cast<HANDLE>(1));
    PostMessageW(companion, kDialogPictureMessage, 0, reinterpret_cast<LPARAM>(window));
  }
  return CallNextHookEx(cbtHook, code, wParam, lParam);
}

void PictureEveryPage(HWND frame) {
  platform::comctl::SheetStatus status;
  if (pictureDirectory.empty() || !platform::comctl::GetSheetStatus(frame, &status)) return;
  for (size_t i = 0; i < status.pages.size(); ++i) {
    // The page shown quietly is not the sheet's current one: it is named by its own window.
    if (!platform::comctl::ShowSheetPageQuietly(frame, static_cast<int>(i)) ||
        !platform::comctl::GetSheetStatus(frame, &status))
      continue;
    SavePicture(frame, PictureName("end", i < pageTemplates.size() ? pageTemplates[i] : 0,
                                   status.pages[i].window));
  }
}

// The common printer UI's side: its root function builds the pages through slot 10, the host's
// slot 57 handing each page to the common UI's ComPropSheet.
struct CommonSheetRun {
  HostDouble* host;
  UIFuncTable* table;
  LONG_PTR slotResult;
};

LONG CALLBACK CommonSheetFunction(PPROPSHEETUI_INFO info, LPARAM lParam) {
  auto* run = reinterpret_cast<CommonSheetRun*>(info->lParamInit);
  HostDouble& host = *run->host;
  switch (info->Reason) {
    case PROPSHEETUI_REASON_INIT: {
      host.answers[73] = reinterpret_cast<LONG_PTR>(info->hComPropSheet);
      PFNCOMPROPSHEET comPropSheet = info->pfnComPropSheet;
      host.onComPropSheet = [comPropSheet](HANDLE sheet, LONG function, LPARAM first,
                                           LPARAM second) {
        return comPropSheet(sheet, static_cast<UINT>(function), first, second);
      };
      run->slotResult = run->table->createPropertyPages(host.table(), host.session());
      return run->slotResult > 0 ? 1 : -1;
    }
    case PROPSHEETUI_REASON_GET_INFO_HEADER: {
      auto* header = reinterpret_cast<PPROPSHEETUI_INFO_HEADER>(lParam);
      header->Flags = PSUIHDRF_NOAPPLYNOW | PSUIHDRF_EXACT_PTITLE;
      header->pTitle = host.title.c_str();
      return 1;
    }
    case PROPSHEETUI_REASON_SET_RESULT:
      // What an applying page reported: the common UI's result as the sheet ends.
      info->Result = reinterpret_cast<PSETRESULT_INFO>(lParam)->Result;
      return 1;
    default:
      return 1;
  }
}

// The settings bytes that changed, by aligned 32-bit words, runs of changed words together:
//   settings bytes 0x8110-0x8113: 00 00 00 00 -> 01 00 00 00
void PrintChangedSettings(const std::vector<BYTE>& before, const BYTE* after, size_t size) {
  size_t words = std::min(before.size(), size) / 4;
  auto changed = [&](size_t word) { return memcmp(&before[word * 4], after + word * 4, 4) != 0; };
  auto bytes = [](const BYTE* from, size_t count) {
    std::string text;
    char hex[4];
    for (size_t i = 0; i < count; ++i) {
      snprintf(hex, sizeof hex, i ? " %02X" : "%02X", from[i]);
      text += hex;
    }
    return text;
  };
  for (size_t word = 0; word < words; ++word) {
    if (!changed(word)) continue;
    size_t last = word;
    while (last + 1 < words && changed(last + 1)) ++last;
    size_t from = word * 4, count = (last - word + 1) * 4;
    printf("settings bytes 0x%04zX-0x%04zX: %s -> %s\n", from, from + count - 1,
           bytes(&before[from], count).c_str(), bytes(after + from, count).c_str());
    word = last;
  }
}

std::string RequestLine(const platform::RecordedRequest& request) {
  static const char* const kKinds[] = {"help", "HTML help",  "shell",
                                       "run",  "multimedia", "printer impersonation"};
  std::string line = kKinds[static_cast<int>(request.kind)];
  for (const std::u16string& text : request.texts) line += " \"" + Utf16ToUtf8(text) + "\"";
  char numbers[96];
  snprintf(numbers, sizeof numbers, " command %u data %lu -> %ld", request.command,
           static_cast<unsigned long>(request.data), static_cast<long>(request.answer));
  return line + numbers;
}

}  // namespace

int main(int argc, char** argv) {
  std::string root, moduleFile, pagesArgument, dialogArgument, scriptFile, pngDirectory, os = "xp";
  std::vector<std::string> withFiles;
  std::vector<std::pair<std::string, std::string>> rootSettings;
  bool common = false, rightToLeft = false;
  for (int i = 1; i < argc; ++i) {
    std::string option = argv[i];
    if (option == "--help" || option == "-h") {
      printf("%s%s%s", kUsage, kHelp, platform::user::ScriptStepsHelp());
      return 0;
    }
    if (option == "--common") {
      common = true;
      continue;
    }
    if (option == "--own") {
      common = false;
      continue;
    }
    if (option == "--rtl") {
      rightToLeft = true;
      continue;
    }
    if (i + 1 >= argc) return Usage("no value after " + option);
    std::string value = argv[++i];
    if (option == "--root")
      root = value;
    else if (option == "--module")
      moduleFile = value;
    else if (option == "--pages")
      pagesArgument = value;
    else if (option == "--dialog")
      dialogArgument = value;
    else if (option == "--script")
      scriptFile = value;
    else if (option == "--png-dir")
      pngDirectory = value;
    else if (option == "--os")
      os = value;
    else if (option == "--with")
      withFiles.push_back(value);
    else if (option == "--root-setting" && value.find('=') != std::string::npos &&
             value.find('=') > 0)
      rootSettings.emplace_back(value.substr(0, value.find('=')),
                                value.substr(value.find('=') + 1));
    else if (option == "--root-setting")
      return Usage("a root setting is NAME=VALUE");
    else
      return Usage("unknown option " + option);
  }
  std::vector<LONG_PTR> pageIds, dialogIds;
  if (root.empty()) return Usage("no root (--root DIR)");
  if (moduleFile.empty()) return Usage("no module (--module FILE)");
  if (!ParseIds(pagesArgument, &pageIds))
    return Usage("the pages are template ids from 1 to 65535, split by commas (--pages 100,200)");
  if ((!dialogArgument.empty() && !ParseIds(dialogArgument, &dialogIds)) || dialogIds.size() > 1)
    return Usage("the dialog is one template id (--dialog 3500)");
  const std::map<std::string, std::pair<DWORD, DWORD>> versions = {{"nt4", {4, 0}},
                                                                   {"2000", {5, 0}},
                                                                   {"xp", {5, 1}}};
  auto version = versions.find(os);
  if (version == versions.end()) return Usage("the system is nt4, 2000 or xp");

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
  platform::SelectWindowsVersion(version->second.first, version->second.second);
  for (const auto& [name, value] : rootSettings)
    if (!platform::SetRootSetting(name, Utf8ToUtf16(value)))
      return tools::ReportFailure(kProgram, "cannot set the root's " + name);
  for (const std::string& file : withFiles) {
    // A module is loaded as well; any other file (a clip ...) is only put there.
    bool isModule = file.size() > 4 && strcasecmp(file.c_str() + file.size() - 4, ".dll") == 0;
    if (isModule ? !tools::LoadDriverDirectoryModule(file) : !tools::CopyToDriverDirectory(file))
      return tools::ReportFailure(kProgram, (isModule ? "cannot load " : "cannot copy ") + file,
                                  GetLastError());
  }
  HMODULE language = tools::LoadDriverDirectoryModule(moduleFile);
  if (!language) return tools::ReportFailure(kProgram, "cannot load " + moduleFile, GetLastError());
  for (LONG_PTR id : pageIds)
    if (!FindResourceW(language, MAKEINTRESOURCEW(id), RT_DIALOG))
      return tools::ReportFailure(kProgram,
                                  moduleFile + " has no dialog template " + std::to_string(id));
  HMODULE velmarC = LoadLibraryW(tools::DriverDirectoryPath(u"VelmarC.DLL").c_str());
  auto getTable = velmarC ? reinterpret_cast<GetUIFuncTableEntry>(reinterpret_cast<void (*)()>(
                                GetProcAddress(velmarC, "GetUIFuncTable")))
                          : nullptr;
  if (!getTable) return tools::ReportFailure(kProgram, "cannot load VelmarC", GetLastError());
  UIFuncTable* table = getTable();
  uiTable = table;
  pageTemplates = pageIds;
  dialogTemplate = dialogIds.empty() ? 0 : dialogIds.front();
  WCHAR classPrefix[256] = {};
  LoadStringW(velmarC, 1000, classPrefix, 256);

  // The pages and the records the module gives them.
  auto records = reinterpret_cast<SheetTestRecordsEntry>(
      reinterpret_cast<void (*)()>(GetProcAddress(language, "SheetTestRecords")));
  auto registerTypes = reinterpret_cast<SheetTestRegisterEntry>(
      reinterpret_cast<void (*)()>(GetProcAddress(language, "SheetTestRegister")));
  auto unregisterTypes = reinterpret_cast<SheetTestRegisterEntry>(
      reinterpret_cast<void (*)()>(GetProcAddress(language, "SheetTestUnregister")));
  if (registerTypes) registerTypes(table, velmarC, classPrefix);
  auto describe = [&](LONG_PTR id, LONG_PTR number, LONG_PTR flags) {
    PageDescriptor descriptor{};
    descriptor.condition = flags == 5 ? -1 : 0;
    descriptor.page.templateId = id;
    descriptor.page.flags = flags;
    descriptor.page.helpContext = static_cast<LONG_PTR>(id);
    descriptor.page.pageNumber = number;
    if (records) descriptor.page.controlCount = records(id, &descriptor.page.controls);
    return descriptor;
  };
  std::vector<PageDescriptor> pages, dialogs;
  for (size_t i = 0; i < pageIds.size(); ++i)
    pages.push_back(describe(pageIds[i], static_cast<LONG_PTR>(i + 1), 0));
  for (LONG_PTR id : dialogIds) dialogs.push_back(describe(id, 0, 5));

  HostDouble host;
  host.languageModule = language;
  host.driverModule = language;
  host.pageList.count = pages.size();
  host.pageList.pages = pages.data();
  host.dialogList.count = dialogs.size();
  host.dialogList.dialogs = dialogs.empty() ? nullptr : dialogs.data();
  if (auto groups = reinterpret_cast<SheetTestGroupsEntry>(
          reinterpret_cast<void (*)()>(GetProcAddress(language, "SheetTestGroups")))) {
    const EmbeddedGroupDef* definitions = nullptr;
    LONG_PTR count = groups(&definitions);
    host.dialogList.groupCount = count > 0 && definitions ? static_cast<ULONG_PTR>(count) : 0;
    host.dialogList.groups = host.dialogList.groupCount ? definitions : nullptr;
  }
  host.printerDataInMemory = true;
  if (auto messages = reinterpret_cast<SheetTestMessagesEntry>(
          reinterpret_cast<void (*)()>(GetProcAddress(language, "SheetTestMessages")))) {
    host.changeMessages = messages(0);
    host.leaveMessages = messages(1);
    host.applyMessages = messages(2);
  }
  host.answers[88] = common ? 1 : 0;
  host.answers[91] = 1;  // a document sheet
  if (rightToLeft) host.answers[111] = host.answers[112] = 1;
  if (auto answers = reinterpret_cast<SheetTestHostAnswersEntry>(
          reinterpret_cast<void (*)()>(GetProcAddress(language, "SheetTestHostAnswers"))))
    answers(host.answers, kDriverCallbackSlotCount);
  hostQuery = reinterpret_cast<SheetTestHostQueryEntry>(
      reinterpret_cast<void (*)()>(GetProcAddress(language, "SheetTestHostQuery")));
  if (hostQuery) host.settingsQuery = &AskModule;
  std::vector<BYTE> settingsBefore(reinterpret_cast<const BYTE*>(host.settings()),
                                   reinterpret_cast<const BYTE*>(host.settings()) +
                                       host.settingsSize());
  platform::ClearRecordedRequests();

  if (!pngDirectory.empty()) {
    std::error_code failure;
    if (!std::filesystem::is_directory(pngDirectory) &&
        !std::filesystem::create_directories(pngDirectory, failure))
      return tools::ReportFailure(kProgram, "cannot make " + pngDirectory);
  }
  pictureDirectory = pngDirectory;
  WNDCLASSEXW companionClass{sizeof companionClass};
  companionClass.lpfnWndProc = CompanionProc;
  companionClass.hInstance = GetModuleHandleW(nullptr);
  companionClass.lpszClassName = kCompanionClass;
  RegisterClassExW(&companionClass);
  companion = CreateWindowExW(0, kCompanionClass, u"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
  cbtHook = SetWindowsHookExW(WH_CBT, WatchFrames, nullptr, GetCurrentThreadId());
  platform::comctl::SetSheetEndHook(PictureEveryPage);
  // A script that leaves the sheet open ends with Escape, as the user would.
  platform::user::LoadScript("key ESCAPE\n", &error);
  platform::user::RunScriptStepsBeforeWindows();

  LONG_PTR result = 0;
  if (common) {
    CommonSheetRun run{&host, table, 0};
    DWORD sheetResult = 0;
    LONG shown = CommonPropertySheetUIW(nullptr, CommonSheetFunction,
                                        reinterpret_cast<LPARAM>(&run), &sheetResult);
    result = run.slotResult;
    printf("common sheet result %ld (%lu)\n", static_cast<long>(shown),
           static_cast<unsigned long>(sheetResult));
  } else {
    result = table->createPropertyPages(host.table(), host.session());
  }
  UnhookWindowsHookEx(cbtHook);
  printf("slot 10 result %ld\n", static_cast<long>(result));
  printf("sheet result stored %ld\n", static_cast<long>(host.sheetResult));
  for (const auto& box : platform::user::RecordedMessageBoxes())
    printf("message box \"%s\": \"%s\" -> %d\n", Utf16ToUtf8(box.caption).c_str(),
           Utf16ToUtf8(box.text).c_str(), box.answer);
  for (const auto& event : host.events)
    printf("host event %ld: code %ld control %ld value %ld\n", static_cast<long>(event.eventId),
           static_cast<long>(event.code), static_cast<long>(event.controlId),
           static_cast<long>(event.value));
  PrintChangedSettings(settingsBefore, reinterpret_cast<const BYTE*>(host.settings()),
                       static_cast<size_t>(host.settingsSize()));
  for (const platform::RecordedRequest& request : platform::RecordedRequests())
    if (request.kind != platform::RequestKind::PrinterImpersonation)
      printf("request %s\n", RequestLine(request).c_str());
  int status = 0;
  for (const std::string& problem : platform::user::ScriptProblems()) {
    fprintf(stderr, "%s: %s\n", kProgram, problem.c_str());
    status = 1;
  }
  for (const std::string& picture : pictures) printf("%s\n", picture.c_str());
  if (unregisterTypes) unregisterTypes(table, velmarC, classPrefix);
  DestroyWindow(companion);
  // Later runs on the root start from its own settings.
  for (const auto& setting : rootSettings) platform::ResetRootSetting(setting.first);
  return status;
}
