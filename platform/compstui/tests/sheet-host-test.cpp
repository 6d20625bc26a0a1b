// The common printer UI's host run over a tree of functions: a root that adds two groups, one of
// which refuses its INIT, with pages of its own and of the groups. What each function is told
// and in which order, the sheet's pages, title and icon, SET_RESULT's walk up the tree, and what
// CommonPropertySheetUIW answers.
#include <gtest/gtest.h>
#include <windows.h>
#include <compstui.h>

#include <string>
#include <vector>

#include <platform/comctl.h>
#include <platform/compstui.h>
#include <platform/root-settings.h>
#include <platform/testing.h>
#include <platform/user.h>

#include "compstui/tests/fixtures/printer-ui-fixture.h"

namespace {

constexpr char16_t kFixturePath[] =
    u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\PrinterUiFixture.DLL";
constexpr LPARAM kRootParam = 0x51, kFirstParam = 0x61, kSecondParam = 0x62;
constexpr HWND kOwner = nullptr;

// How the tree's functions answer; set by each test.
struct Behaviour {
  LONG rootInit = 1;
  LONG secondInit = 0;  // the second group refuses its INIT
  LONG rootHeader = 1;  // GET_INFO_HEADER: with 1 the function fills in `header` below
  LONG firstHeader = 1;
  WORD headerFlags = PSUIHDRF_PROPTITLE;
  LPCWSTR title = u"Fixture";
  bool titleFromModule = false;  // the title is IDS_FIXTURE_TITLE of the fixture module
  bool useHicon = false;
  ULONG_PTR iconId = IDI_CPSUI_PRINTER;
  bool addPages = true;
  LONG rootSetResult = 1, firstSetResult = 1;
  bool rebootAtApply = false;
};

Behaviour behaviour;
std::vector<std::string> calls;
HMODULE fixture = nullptr;
PROPSHEETUI_INFO_HEADER presetSeen{};
std::vector<SETRESULT_INFO> resultsSeen;

// What the sheet showed as it ended.
struct Shown {
  std::u16string caption;
  std::vector<std::u16string> tabs;
  HICON icon = nullptr;
  bool applyVisible = false;
  int active = -1;
};
Shown shown;

std::string Hex(LPARAM value) {
  char text[32];
  snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(value));
  return text;
}

INT_PTR CALLBACK TestPageProc(HWND page, UINT message, WPARAM, LPARAM lParam) {
  if (message == WM_NOTIFY && reinterpret_cast<const NMHDR*>(lParam)->code == PSN_APPLY &&
      behaviour.rebootAtApply)
    SendMessageW(GetParent(page), PSM_REBOOTSYSTEM, 0, 0);
  return message == WM_INITDIALOG;
}

PROPSHEETPAGEW PageRecord(LPCWSTR title) {
  PROPSHEETPAGEW page{};
  page.dwSize = sizeof page;
  page.dwFlags = PSP_USETITLE;
  page.hInstance = fixture;
  page.pszTemplate = MAKEINTRESOURCEW(IDD_LAYOUT_PAGE);
  page.pszTitle = title;
  page.pfnDlgProc = TestPageProc;
  return page;
}

LONG_PTR AddPageRecord(PPROPSHEETUI_INFO info, LPCWSTR title) {
  PROPSHEETPAGEW page = PageRecord(title);
  return info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_ADD_PROPSHEETPAGEW,
                               reinterpret_cast<LPARAM>(&page), 0);
}

LONG_PTR AddPageHandle(PPROPSHEETUI_INFO info, LPCWSTR title) {
  PROPSHEETPAGEW page = PageRecord(title);
  return info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_ADD_HPROPSHEETPAGE,
                               reinterpret_cast<LPARAM>(CreatePropertySheetPageW(&page)), 0);
}

void FillHeader(PPROPSHEETUI_INFO_HEADER header) {
  header->Flags = behaviour.headerFlags;
  header->pTitle = behaviour.titleFromModule ? MAKEINTRESOURCEW(IDS_FIXTURE_TITLE)
                                             : behaviour.title;
  header->hInst = fixture;
  if (behaviour.useHicon) {
    header->Flags |= PSUIHDRF_USEHICON;
    header->hIcon = LoadIconW(nullptr, IDI_WARNING);
  } else {
    header->IconID = behaviour.iconId;
  }
}

// The reasons every function of the tree logs alike; `name` says which function it is.
LONG CommonReason(const char* name, PPROPSHEETUI_INFO info, LPARAM lParam, LONG headerAnswer,
                  LONG setResultAnswer) {
  std::string line = std::string(name) + " ";
  switch (info->Reason) {
    case PROPSHEETUI_REASON_GET_INFO_HEADER: {
      auto* header = reinterpret_cast<PPROPSHEETUI_INFO_HEADER>(lParam);
      if (std::string(name) == "root") presetSeen = *header;
      calls.push_back(line + "GET_INFO_HEADER");
      if (headerAnswer >= 1) FillHeader(header);
      if (headerAnswer >= 1 && std::string(name) == "first") header->pTitle = u"From the group";
      return headerAnswer;
    }
    case PROPSHEETUI_REASON_SET_RESULT: {
      auto* result = reinterpret_cast<PSETRESULT_INFO>(lParam);
      resultsSeen.push_back(*result);
      calls.push_back(line + "SET_RESULT " + std::to_string(result->Result));
      if (setResultAnswer >= 1) info->Result = static_cast<ULONG_PTR>(result->Result);
      return setResultAnswer;
    }
    case PROPSHEETUI_REASON_DESTROY:
      calls.push_back(line + "DESTROY " + std::to_string(lParam));
      return 1;
    default:
      calls.push_back(line + "reason " + std::to_string(info->Reason));
      return -1;
  }
}

// Each group's INIT is logged with what it is given, and checks the record's constant fields.
void LogInit(const char* name, PPROPSHEETUI_INFO info, LPARAM lParam) {
  EXPECT_EQ(info->cbSize, sizeof(PROPSHEETUI_INFO));
  EXPECT_EQ(info->Version, PROPSHEETUI_INFO_VERSION);
  EXPECT_EQ(info->Flags, PSUIINFO_UNICODE);
  EXPECT_NE(info->hComPropSheet, nullptr);
  EXPECT_NE(info->pfnComPropSheet, nullptr);
  calls.push_back(std::string(name) + " INIT " + Hex(lParam) + " init=" + Hex(info->lParamInit));
}

LONG CALLBACK SecondGroup(PPROPSHEETUI_INFO info, LPARAM lParam) {
  if (info->Reason != PROPSHEETUI_REASON_INIT) return CommonReason("second", info, lParam, 1, 1);
  LogInit("second", info, lParam);
  if (behaviour.addPages) AddPageRecord(info, u"Second");
  return behaviour.secondInit;
}

LONG CALLBACK FirstGroup(PPROPSHEETUI_INFO info, LPARAM lParam) {
  if (info->Reason != PROPSHEETUI_REASON_INIT)
    return CommonReason("first", info, lParam, behaviour.firstHeader, behaviour.firstSetResult);
  LogInit("first", info, lParam);
  if (behaviour.addPages) AddPageRecord(info, u"First");
  return 1;
}

// The root: a page, the two groups, a page by handle; the handles it got are logged.
LONG CALLBACK RootFunction(PPROPSHEETUI_INFO info, LPARAM lParam) {
  if (info->Reason != PROPSHEETUI_REASON_INIT)
    return CommonReason("root", info, lParam, behaviour.rootHeader, behaviour.rootSetResult);
  LogInit("root", info, lParam);
  if (behaviour.addPages) {
    EXPECT_NE(AddPageRecord(info, u"Root 1"), 0);
  }
  LONG_PTR first = info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_ADD_PFNPROPSHEETUIW,
                                         reinterpret_cast<LPARAM>(&FirstGroup), kFirstParam);
  LONG_PTR second = info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_ADD_PFNPROPSHEETUIW,
                                          reinterpret_cast<LPARAM>(&SecondGroup), kSecondParam);
  calls.push_back(std::string("root groups ") + (first ? "first" : "-") + " " +
                  (second ? "second" : "-"));
  if (behaviour.addPages) {
    EXPECT_NE(AddPageHandle(info, u"Root 2"), 0);
  }
  return behaviour.rootInit;
}

void NoteSheet(HWND frame) {
  WCHAR caption[128] = {};
  GetWindowTextW(frame, caption, 128);
  shown.caption = caption;
  platform::comctl::SheetStatus status;
  ASSERT_TRUE(platform::comctl::GetSheetStatus(frame, &status));
  for (const auto& page : status.pages) shown.tabs.push_back(page.title);
  shown.icon = reinterpret_cast<HICON>(SendMessageW(frame, WM_GETICON, ICON_BIG, 0));
  shown.applyVisible = IsWindowVisible(GetDlgItem(frame, 12321));
  shown.active = status.activePage;
}

class SheetHost : public ::testing::Test {
 protected:
  void SetUp() override {
    behaviour = Behaviour();
    calls.clear();
    resultsSeen.clear();
    presetSeen = {};
    shown = Shown();
    fixture = LoadLibraryExW(kFixturePath, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(fixture, nullptr);
    platform::comctl::SetSheetEndHook(NoteSheet);
    platform::compstui::ClearHostEvents();
    platform::user::ClearScriptRecords();
  }
  void TearDown() override {
    platform::comctl::SetSheetEndHook(nullptr);
    FreeLibrary(fixture);
  }

  LONG Run(const char* script, DWORD* result) {
    std::string error;
    EXPECT_TRUE(platform::user::LoadScript(script, &error)) << error;
    return CommonPropertySheetUIW(kOwner, RootFunction, kRootParam, result);
  }
};

TEST_F(SheetHost, TheTreeIsToldItsReasonsInTheProtocolsOrder) {
  DWORD result = 99;
  EXPECT_EQ(Run("sheet ok", &result), CPSUI_OK);
  const std::vector<std::string> expected = {
      "root INIT 0x51 init=0x51", "first INIT 0x61 init=0x61", "second INIT 0x62 init=0x62",
      "second DESTROY 0",  // refused: out of the sheet at once
      "root groups first -",      "root GET_INFO_HEADER",
      "first DESTROY 1",  // most recent first, after the sheet was closed
      "root DESTROY 1",
  };
  EXPECT_EQ(calls, expected);
  // The pages in the order they were added, the refusing group's page gone.
  EXPECT_EQ(shown.tabs, (std::vector<std::u16string>{u"Root 1", u"First", u"Root 2"}));
  EXPECT_EQ(result, 0u);  // nobody set a result
  // The preset header the root was offered.
  EXPECT_EQ(presetSeen.cbSize, sizeof(PROPSHEETUI_INFO_HEADER));
  EXPECT_EQ(presetSeen.Flags, PSUIHDRF_PROPTITLE);
  EXPECT_EQ(presetSeen.hWndParent, kOwner);
  EXPECT_EQ(presetSeen.pTitle, nullptr);
  EXPECT_EQ(presetSeen.hInst, nullptr);
}

TEST_F(SheetHost, TheTranscriptNamesEachCallWithItsGroup) {
  DWORD result = 0;
  Run("sheet cancel", &result);
  std::vector<std::string> lines;
  for (const auto& event : platform::compstui::HostEvents())
    if (event.reason && event.code != PROPSHEETUI_REASON_GET_INFO_HEADER)
      lines.push_back(platform::compstui::DescribeHostEvent(event));
  const std::vector<std::string> expected = {
      "group 1: INIT 0x61 -> 1", "group 2: INIT 0x62 -> 0",   "group 2: DESTROY 0x0 -> 1",
      "group 0: INIT 0x51 -> 1", "group 1: DESTROY 0x1 -> 1", "group 0: DESTROY 0x1 -> 1",
  };
  EXPECT_EQ(lines, expected);
  // The group's ComPropSheet call that made the refusing group: recorded before what it caused,
  // with its answer, NULL.
  for (const auto& event : platform::compstui::HostEvents())
    if (!event.reason && event.code == CPSFUNC_ADD_PFNPROPSHEETUIW &&
        event.lParam2 == kSecondParam) {
      EXPECT_EQ(event.group, 0);
      EXPECT_EQ(event.answer, 0);
    }
}

TEST_F(SheetHost, WhatTheHostAnswers) {
  struct Case {
    const char* name;
    LONG rootInit;
    bool addPages;
    bool reboot;
    const char* script;
    LONG answer;
    std::vector<std::string> destroys;
  };
  const Case cases[] = {
      {"OK", 1, true, false, "sheet ok", CPSUI_OK, {"first DESTROY 1", "root DESTROY 1"}},
      {"Cancel", 1, true, false, "sheet cancel", CPSUI_OK, {"first DESTROY 1", "root DESTROY 1"}},
      {"a page asks for a reboot",
       1,
       true,
       true,
       "sheet ok",
       CPSUI_REBOOTSYSTEM,
       {"first DESTROY 1", "root DESTROY 1"}},
      {"the root refuses",
       -1,
       true,
       false,
       "",
       CPSUI_CANCEL,
       {"first DESTROY 0", "root DESTROY 0"}},
      {"the root answers 0",
       0,
       true,
       false,
       "",
       CPSUI_CANCEL,
       {"first DESTROY 0", "root DESTROY 0"}},
      {"no page",
       1,
       false,
       false,
       "",
       ERR_CPSUI_NO_PROPSHEETPAGE,
       {"first DESTROY 0", "root DESTROY 0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    behaviour = Behaviour();
    behaviour.rootInit = c.rootInit;
    behaviour.addPages = c.addPages;
    behaviour.rebootAtApply = c.reboot;
    calls.clear();
    shown = Shown();
    DWORD result = 99;
    EXPECT_EQ(Run(c.script, &result), c.answer);
    std::vector<std::string> destroys;
    for (const std::string& call : calls)
      if (call.find("DESTROY") != std::string::npos && call.rfind("second", 0) != 0)
        destroys.push_back(call);
    EXPECT_EQ(destroys, c.destroys);
    EXPECT_EQ(result, 0u);
    EXPECT_EQ(!shown.tabs.empty(), c.answer >= CPSUI_OK);
    EXPECT_TRUE(platform::user::UnscriptedAnswers().empty());
  }
  EXPECT_EQ(CommonPropertySheetUIW(nullptr, nullptr, 0, nullptr), ERR_CPSUI_GETLASTERROR);
}

TEST_F(SheetHost, TheHeaderGivesTitleApplyAndIcon) {
  HMODULE own = LoadLibraryW(u"COMPSTUI.DLL");
  ASSERT_NE(own, nullptr);
  HICON printer = LoadIconW(own, MAKEINTRESOURCEW(IDI_CPSUI_PRINTER));
  ASSERT_NE(printer, nullptr);
  struct Case {
    const char* name;
    Behaviour behaviour;
    std::u16string caption;
    bool applyVisible;
    HICON icon;
  };
  auto with = [](auto change) {
    Behaviour b;
    change(b);
    return b;
  };
  const Case cases[] = {
      {"PROPTITLE", with([](Behaviour&) {}), u"Fixture Properties", true, printer},
      {"DEFTITLE and PROPTITLE",
       with([](Behaviour& b) { b.headerFlags = PSUIHDRF_DEFTITLE | PSUIHDRF_PROPTITLE; }),
       u"Fixture Default Properties", true, printer},
      {"DEFTITLE", with([](Behaviour& b) { b.headerFlags = PSUIHDRF_DEFTITLE; }),
       u"Fixture Default", true, printer},
      {"EXACT_PTITLE keeps it", with([](Behaviour& b) {
         b.headerFlags = PSUIHDRF_EXACT_PTITLE | PSUIHDRF_DEFTITLE | PSUIHDRF_PROPTITLE;
       }),
       u"Fixture", true, printer},
      {"a string id of hInst", with([](Behaviour& b) { b.titleFromModule = true; }),
       u"Fixture Sheet Properties", true, printer},
      {"NOAPPLYNOW hides Apply",
       with([](Behaviour& b) { b.headerFlags = PSUIHDRF_NOAPPLYNOW | PSUIHDRF_PROPTITLE; }),
       u"Fixture Properties", false, printer},
      {"the root leaves the header to its first group",
       with([](Behaviour& b) { b.rootHeader = 0; }), u"From the group Properties", true, printer},
      {"nobody answers: the preset", with([](Behaviour& b) {
         b.rootHeader = 0;
         b.firstHeader = -1;
       }),
       u"Properties", true, nullptr},
      {"USEHICON", with([](Behaviour& b) { b.useHicon = true; }), u"Fixture Properties", true,
       LoadIconW(nullptr, IDI_WARNING)},
      {"an icon id nobody has", with([](Behaviour& b) { b.iconId = 64999; }), u"Fixture Properties",
       true, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    behaviour = c.behaviour;
    calls.clear();
    shown = Shown();
    DWORD result = 0;
    EXPECT_EQ(Run("sheet ok", &result), CPSUI_OK);
    EXPECT_EQ(platform::testing::Narrow(shown.caption), platform::testing::Narrow(c.caption));
    EXPECT_EQ(shown.applyVisible, c.applyVisible);
    EXPECT_EQ(shown.icon, c.icon);
  }
  FreeLibrary(own);
}

// COMPSTUI.DLL is a module of the system directory, by bare name or full path, as code or data,
// with its export and its icons; a root that removed it has none.
TEST_F(SheetHost, TheHostIsASystemModuleWithItsIcons) {
  for (const char16_t* name : {u"COMPSTUI.DLL", u"C:\\WINDOWS\\system32\\compstui.dll"}) {
    SCOPED_TRACE(platform::testing::Narrow(name));
    HMODULE code = LoadLibraryW(name);
    ASSERT_NE(code, nullptr);
    EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(code, "CommonPropertySheetUIW")),
              reinterpret_cast<void*>(&CommonPropertySheetUIW));
    WCHAR path[MAX_PATH] = {};
    GetModuleFileNameW(code, path, MAX_PATH);
    EXPECT_EQ(platform::testing::Narrow(path), "C:\\WINDOWS\\system32\\COMPSTUI.DLL");
    HMODULE data = LoadLibraryExW(name, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(data, nullptr);
    EXPECT_NE(FindResourceW(data, MAKEINTRESOURCEW(IDI_CPSUI_PRINTER), RT_GROUP_ICON), nullptr);
    FreeLibrary(data);
    FreeLibrary(code);
  }
  ASSERT_TRUE(platform::SetRootSetting("RemovedSystemModules", u"COMPSTUI.DLL"));
  EXPECT_EQ(LoadLibraryW(u"COMPSTUI.DLL"), nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_MOD_NOT_FOUND));
  platform::ResetRootSetting("RemovedSystemModules");
}

// How many pixels of the printer's blue light an icon shows, drawn at 32 x 32 on white.
int BluePixels(HICON icon) {
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 32, 32);
  HGDIOBJ old = SelectObject(dc, bitmap);
  PatBlt(dc, 0, 0, 32, 32, WHITENESS);
  EXPECT_TRUE(DrawIconEx(dc, 0, 0, icon, 32, 32, 0, nullptr, DI_NORMAL));
  int blue = 0;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) blue += GetPixel(dc, x, y) == RGB(0, 0, 255);
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  return blue;
}

// The icon the host takes from its own module, which it frees at once, still draws, during the
// sheet and after it.
TEST_F(SheetHost, TheHostsIconOutlivesItsModule) {
  static int bluePixelsShown;
  bluePixelsShown = 0;
  platform::comctl::SetSheetEndHook([](HWND frame) {
    NoteSheet(frame);
    bluePixelsShown = BluePixels(shown.icon);
  });
  DWORD result = 0;
  EXPECT_EQ(Run("sheet ok", &result), CPSUI_OK);
  ASSERT_EQ(GetModuleHandleW(u"COMPSTUI.DLL"), nullptr);
  EXPECT_EQ(bluePixelsShown, 8);  // the 4 x 2 pixels of its control panel's light
  EXPECT_EQ(BluePixels(shown.icon), 8);
}

// SET_RESULT from the first group's page handle, from the first group itself (lParam1 0) and
// with an unknown handle; a function answering below 1 stops the walk.
LONG_PTR setResultAnswer = 0;
LONG CALLBACK SetResultRoot(PPROPSHEETUI_INFO info, LPARAM lParam);

struct WalkCase {
  const char* name;
  bool fromFirstGroup;  // the first group asks (hComPropSheet its own), else the root
  bool namePage;        // lParam1 the first group's page, else 0 (or an unknown handle below)
  bool unknownHandle;
  LONG firstAnswer;
  LONG_PTR answer;
  std::vector<std::string> calls;
  DWORD result;
};
const WalkCase* walk = nullptr;
LONG_PTR firstPage = 0;
PPROPSHEETUI_INFO firstInfo = nullptr;

LONG CALLBACK SetResultFirst(PPROPSHEETUI_INFO info, LPARAM lParam) {
  if (info->Reason != PROPSHEETUI_REASON_INIT)
    return CommonReason("first", info, lParam, 1, walk->firstAnswer);
  firstInfo = info;
  firstPage = AddPageRecord(info, u"First");
  return 1;
}

LONG CALLBACK SetResultRoot(PPROPSHEETUI_INFO info, LPARAM lParam) {
  if (info->Reason != PROPSHEETUI_REASON_INIT) return CommonReason("root", info, lParam, 1, 1);
  info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_ADD_PFNPROPSHEETUIW,
                        reinterpret_cast<LPARAM>(&SetResultFirst), 0);
  PPROPSHEETUI_INFO asking = walk->fromFirstGroup ? firstInfo : info;
  LPARAM target = walk->unknownHandle ? 0x7654321 : walk->namePage ? firstPage : 0;
  calls.clear();
  resultsSeen.clear();
  setResultAnswer =
      asking->pfnComPropSheet(asking->hComPropSheet, CPSFUNC_SET_RESULT, target, CPSUI_OK);
  if (!resultsSeen.empty()) {
    EXPECT_EQ(resultsSeen[0].cbSize, sizeof(SETRESULT_INFO));
    EXPECT_EQ(reinterpret_cast<LPARAM>(resultsSeen[0].hSetResult), target);
  }
  return 1;
}

TEST_F(SheetHost, SetResultWalksUpTheGroups) {
  const WalkCase cases[] = {
      {"from a page of the first group",
       false,
       true,
       false,
       1,
       2,
       {"first SET_RESULT 1", "root SET_RESULT 1"},
       CPSUI_OK},
      {"lParam1 0: the asking group",
       true,
       false,
       false,
       1,
       2,
       {"first SET_RESULT 1", "root SET_RESULT 1"},
       CPSUI_OK},
      {"lParam1 0 from the root", false, false, false, 1, 1, {"root SET_RESULT 1"}, CPSUI_OK},
      {"the first group stops it", true, false, false, 0, 0, {"first SET_RESULT 1"}, 0},
      {"an unknown handle", true, false, true, 1, -1, {}, 0},
  };
  for (const WalkCase& c : cases) {
    SCOPED_TRACE(c.name);
    walk = &c;
    std::string error;
    ASSERT_TRUE(platform::user::LoadScript("sheet ok", &error)) << error;
    DWORD result = 99;
    EXPECT_EQ(CommonPropertySheetUIW(nullptr, SetResultRoot, 0, &result), CPSUI_OK);
    std::vector<std::string> walked(calls.begin(), calls.begin() + c.calls.size());
    EXPECT_EQ(walked, c.calls);
    EXPECT_EQ(setResultAnswer, c.answer);
    EXPECT_EQ(result, c.result);
  }
}

// The other functions: the start page, the page count and handles, and what the host refuses.
LONG CALLBACK QueryRoot(PPROPSHEETUI_INFO info, LPARAM lParam) {
  if (info->Reason != PROPSHEETUI_REASON_INIT) return CommonReason("root", info, lParam, 1, 1);
  auto ask = [info](UINT function, LPARAM first, LPARAM second) {
    return info->pfnComPropSheet(info->hComPropSheet, function, first, second);
  };
  LONG_PTR one = AddPageRecord(info, u"One");
  LONG_PTR child = ask(CPSFUNC_ADD_PFNPROPSHEETUIW, reinterpret_cast<LPARAM>(&FirstGroup), 0);
  LONG_PTR two = AddPageRecord(info, u"Two");
  EXPECT_EQ(ask(CPSFUNC_GET_PAGECOUNT, 0, 0), 3);
  EXPECT_EQ(info->pfnComPropSheet(reinterpret_cast<HANDLE>(child), CPSFUNC_GET_PAGECOUNT, 0, 0), 1);
  HANDLE handles[4] = {};
  EXPECT_EQ(ask(CPSFUNC_GET_HPSUIPAGES, reinterpret_cast<LPARAM>(handles), 2), 2);
  EXPECT_EQ(reinterpret_cast<LONG_PTR>(handles[0]), one);
  EXPECT_EQ(handles[2], nullptr);
  EXPECT_EQ(ask(CPSFUNC_GET_HPSUIPAGES, reinterpret_cast<LPARAM>(handles), 4), 3);
  EXPECT_EQ(reinterpret_cast<LONG_PTR>(handles[2]), two);
  EXPECT_EQ(ask(CPSFUNC_SET_HSTARTPAGE, two, 0), 1);
  // Handles that are not the host's pages, and functions it does not offer.
  EXPECT_EQ(ask(CPSFUNC_SET_HSTARTPAGE, child, 0), 0);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
  EXPECT_EQ(ask(CPSFUNC_SET_HSTARTPAGE, 0x7654321, 0), 0);
  EXPECT_EQ(ask(CPSFUNC_ADD_HPROPSHEETPAGE, 0, 0), 0);
  EXPECT_EQ(ask(CPSFUNC_ADD_PFNPROPSHEETUIW, 0, 0), 0);
  EXPECT_EQ(ask(CPSFUNC_DELETE_HCOMPROPSHEET, child, 0), 0);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_SUPPORTED));
  EXPECT_EQ(ask(99, 0, 0), 0);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_SUPPORTED));
  EXPECT_EQ(info->pfnComPropSheet(reinterpret_cast<HANDLE>(two), CPSFUNC_GET_PAGECOUNT, 0, 0), 0);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
  return 1;
}

TEST_F(SheetHost, TheOtherFunctionsCheckTheirHandles) {
  std::string error;
  ASSERT_TRUE(platform::user::LoadScript("sheet ok", &error)) << error;
  DWORD result = 0;
  EXPECT_EQ(CommonPropertySheetUIW(nullptr, QueryRoot, 0, &result), CPSUI_OK);
  EXPECT_EQ(shown.tabs, (std::vector<std::u16string>{u"One", u"First", u"Two"}));
  EXPECT_EQ(shown.active, 2);  // the start page
  bool unknownRecorded = false;
  for (const auto& event : platform::compstui::HostEvents())
    if (!event.reason && event.code == 99) unknownRecorded = event.group == 0 && event.answer == 0;
  EXPECT_TRUE(unknownRecorded);
}

}  // namespace
