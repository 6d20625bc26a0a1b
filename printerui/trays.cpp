// The accessories and the trays' paper: the option values the bidirectional program reports, the
// printer's tray names and the paper sizes it reports for them, matched against the tray rows
// and the paper-size table of the tray paper page.
#include <windows.h>

#include <cstring>
#include <vector>

#include "printerui/device-tools-private.h"
#include "printerui/items/item-handler-internal.h"
#include "printerui/printerui-private.h"
#include "printerui/tray-papers-private.h"
#include "printerui/trays-private.h"
#include "settings/instance.h"
#include "settings/model/model-settings.h"

namespace {

// The option bits of "Option Input" and "Option Output".
constexpr DWORD kInputLctTavrik = 0x100;
constexpr DWORD kInputLctMolvena = 0x1000000;
constexpr DWORD kInputTray7 = 0x40;
constexpr DWORD kInputTwoTrayInterposer = 0x800000;
constexpr DWORD kOutputZFolding = 0x800000;
constexpr DWORD kOutputBookletFinisher = 0x4000;
constexpr DWORD kOutputFinisherAfe = 0x1000000;
constexpr DWORD kOutputBookletProcessor = 0x2000;
constexpr DWORD kOutputGbcPunchUnit = 0x2000000;
constexpr DWORD kOutputPunchUnit1 = 0x40000;
constexpr DWORD kOutputPunchUnit2 = 0x80000;
constexpr DWORD kOutputPunchUnit5 = 0x400000;

// The notification codes the UI core passes as a change's value: a button's click, a list's
// new selection.
constexpr LONG_PTR kClicked = 0;
constexpr LONG_PTR kSelectionChanged = 1;

// The label of tray row r is language module string 7763 + r (rows 0-6); each ends in a tab.
constexpr UINT kTrayLabelFirst = 7763;
constexpr int kListedTrayRows = 7;
constexpr int kTrayRowTray4 = 3;
constexpr int kTrayRowTray6 = 5;
constexpr int kTrayRowTray7 = 6;
// The defined trays list's tab stops, in dialog units.
constexpr int kTrayListTabStops[] = {96, 66};
constexpr int kTextChars = 128;

// The question before the interposer's chapter pages go, and the note that pages were removed.
constexpr UINT kInterposerQuestion = 7862;
constexpr UINT kPagesRemovedNote = 7861;

// The page lists' and the chapter list's trays that each option serves: user-defined page lists
// by tray-table row (1-7), chapter trays by index (0-6 trays 1-7, 7 and 8 the interposer's).
constexpr int kLargeCapacityListRows[] = {4, 5, 6};
constexpr int kLargeCapacityChapterTrays[] = {3, 4, 5};
constexpr int kTray7ListRow = 7;
constexpr int kTray7ChapterTray = 6;
constexpr int kInterposerChapterTrays[] = {7, 8};

LONG Bit(DWORD value, DWORD bit) { return (value & bit) ? 1 : 0; }

bool HasLargeCapacityOption(const PrinterSettings* part) {
  return part->OptLCTTAVRIK || part->OptLCTMOLVENA;
}

// The input tray a line of the defined trays list stands for: its tray row for Tray 2 to Tray 7
// (Tray 4 to Tray 6 only with a large-capacity option), else 0.
LONG TrayAvailability(const PrinterSettings* part, int row) {
  if (row == 1 || row == 2 || row == kTrayRowTray7) return row;
  if (row >= kTrayRowTray4 && row <= kTrayRowTray6) return HasLargeCapacityOption(part) ? row : 0;
  return 0;
}

// The row of a defined trays list's line: its item data.
int LineRow(HWND list, LRESULT line) {
  LRESULT data = SendMessageW(list, LB_GETITEMDATA, static_cast<WPARAM>(line), 0);
  return data == LB_ERR ? -1 : static_cast<int>(data);
}

HANDLE RecordPrinter(const DriverInstance* instance, const CompleteDevmode* settings) {
  return reinterpret_cast<HANDLE>(
      static_cast<ULONG_PTR>(RuntimePartOf(instance, settings)->hPrinter));
}

// The reported trays' papers into their rows: a tray whose name is none of the rows' is left
// out, so that it cannot overwrite another tray's paper. 1, with the list to be selected anew
// and the page refreshed, when any tray came; else 0.
LONG_PTR ApplyReportedTrays(UIHostEvent* event, DriverInstance* instance, CompleteDevmode* settings,
                            const std::vector<ReportedTray>& trays) {
  if (trays.empty()) return 0;
  TrayPapers papers(instance, settings);
  for (const ReportedTray& tray : trays) {
    int row = TrayRowOfName(tray);
    if (row == kNoTrayRow) continue;
    papers.SetPaper(row, static_cast<BYTE>(MatchPaperRow(tray.width, tray.height, tray.flags)));
  }
  RuntimePartOf(instance, settings)->DefinedTraysList = -1;
  event->result = -1;
  return 1;
}

void FillTrayList(UIHostEvent* event, DriverInstance* instance, CompleteDevmode* settings) {
  HWND list = event->window;
  const PrinterSettings* part = PrinterPartOf(instance, settings);
  RuntimeSettings* runtime = RuntimePartOf(instance, settings);
  TrayPapers papers(instance, settings);
  LRESULT remembered = SendMessageW(list, LB_GETCURSEL, 0, 0);
  SendMessageW(list, LB_RESETCONTENT, 0, 0);
  int stops[2] = {kTrayListTabStops[0], kTrayListTabStops[1]};
  SendMessageW(list, LB_SETTABSTOPS, 2, reinterpret_cast<LPARAM>(stops));
  for (int row = 0; row < kListedTrayRows; ++row) {
    if (row >= kTrayRowTray4 && row <= kTrayRowTray6 && !HasLargeCapacityOption(part)) continue;
    if (row == kTrayRowTray7 && !part->OptTray7) continue;
    WCHAR line[2 * kTextChars + 1] = {};
    LoadStringW(instance->languageModule, kTrayLabelFirst + row, line, kTextChars);
    BYTE paper = papers.AssignedPaper(row);
    if (paper < kPaperRowCount) {
      WCHAR name[kTextChars] = {};
      LoadStringW(instance->languageModule, kPaperSizes[paper].nameId, name, kTextChars);
      lstrcatW(line, name);
    }
    LRESULT added = SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line));
    if (added >= 0) SendMessageW(list, LB_SETITEMDATA, static_cast<WPARAM>(added), row);
  }
  SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(runtime->DefinedTraysList), 0);
  if (runtime->DefinedTraysList != remembered)
    runtime->AvailableInputTrays =
        TrayAvailability(part, LineRow(list, static_cast<LRESULT>(runtime->DefinedTraysList)));
}

}  // namespace

const char* const kTrayNames[kTrayRowCount] = {
    "Tray 1", "Tray 2", "Tray 3", "Tray 4",      "Tray 5",
    "Tray 6", "Tray 7", "LCT",    "Bypass Tray", "One Sheet Bypass Tray",
};
const char* const kTrayNamesWithTray3Lct[kTrayRowCount] = {
    "Tray 1", "Tray 2", "Tray 3",       "Tray 4",      "Tray 5",
    "Tray 6", "Tray 7", "Tray 3 (LCT)", "Bypass Tray", "One Sheet Bypass Tray",
};

const PaperSizeRow kPaperSizes[kPaperRowCount] = {
    {7775, 0, 0},     {7776, 304, 457}, {7777, 279, 431}, {7778, 215, 355}, {7779, 215, 279},
    {7780, 184, 266}, {7781, 139, 215}, {7782, 297, 420}, {7783, 210, 297}, {7784, 148, 210},
    {7785, 105, 148}, {7786, 257, 364}, {7787, 182, 257}, {7788, 128, 182}, {7789, 330, 203},
    {7790, 330, 209}, {7791, 330, 215}, {7792, 390, 267}, {7793, 195, 267}, {7799, 0, 0},
};

int TrayRowOfName(const ReportedTray& tray) {
  if (!tray.hasName) return kNoTrayRow;
  for (const char* const* names : {kTrayNames, kTrayNamesWithTray3Lct})
    for (int row = 0; row < kTrayRowCount; ++row)
      if (tray.name == names[row]) return row;
  return kNoTrayRow;
}

int MatchPaperRow(DWORD a, DWORD b, DWORD flags) {
  if (flags & kDeviceTrayCustomSize) return kCustomPaperRow;
  auto near = [](DWORD x, LONG y) {
    return static_cast<LONG>(x) - y >= -1 && static_cast<LONG>(x) - y <= 1;
  };
  // Sizes past any paper's are none, whatever the subtraction would say.
  if (a > 0xFFFF || b > 0xFFFF) return 0;
  for (int row = 1; row < kCustomPaperRow; ++row) {
    const PaperSizeRow& paper = kPaperSizes[row];
    if ((near(a, paper.width) && near(b, paper.height)) ||
        (near(a, paper.height) && near(b, paper.width)))
      return row;
  }
  return 0;
}

void ApplyBidiOptionResults(DriverInstance* instance, CompleteDevmode* settings,
                            const BidiOptionResults& results) {
  if (!instance || !settings) return;
  PrinterSettings* part = PrinterPartOf(instance, settings);
  if (!results.hasInput) return;
  part->OptLCTTAVRIK = Bit(results.input, kInputLctTavrik);
  part->OptLCTMOLVENA = Bit(results.input, kInputLctMolvena);
  part->OptTray7 = Bit(results.input, kInputTray7);
  part->Opt2trayInterposer = Bit(results.input, kInputTwoTrayInterposer);
  if (!results.hasOutput) return;
  part->OptZFolding = Bit(results.output, kOutputZFolding);
  part->OptBookletFinisher = Bit(results.output, kOutputBookletFinisher);
  part->OptFinisherAFE = Bit(results.output, kOutputFinisherAfe);
  part->OptBookletProcessor = Bit(results.output, kOutputBookletProcessor);
  part->OptGBCPunchUnit = Bit(results.output, kOutputGbcPunchUnit);
  part->PunchUnit = (results.output & kOutputPunchUnit1)   ? 1
                    : (results.output & kOutputPunchUnit2) ? 2
                    : (results.output & kOutputPunchUnit5) ? 5
                                                           : 0;
  // "Option Others" is read but sets nothing.
  if (!results.hasOthers || !results.hasMemory) return;
  part->TotalMemoryList = 0;
}

LONG_PTR TwoTrayInterposerItem(UIHostEvent* event, DriverInstance* instance,
                               CompleteDevmode* settings) {
  if (event->code != UIEV_CHANGED) return DefaultControlHandling(event, instance);
  if (event->value != kClicked) return 0;
  PrinterSettings* part = PrinterPartOf(instance, settings);
  if (SendMessageW(event->window, BM_GETCHECK, 0, 0) == BST_CHECKED) {
    part->Opt2trayInterposer = 1;
  } else {
    part->Opt2trayInterposer = 0;
    bool used = false;
    for (int tray : kInterposerChapterTrays)
      used |= IsChapterTrayUsed(instance, settings, tray) != 0;
    if (used) {
      if (ShowItemMessage(instance, event, kInterposerQuestion, MB_YESNO | MB_ICONQUESTION) ==
          IDNO) {
        SendMessageW(event->window, BM_SETCHECK, BST_CHECKED, 0);
        part->Opt2trayInterposer = 1;
        return 0;
      }
      for (int tray : kInterposerChapterTrays) RemoveChapterTrayEntries(instance, settings, tray);
    }
  }
  RuntimePartOf(instance, settings)->UserDefList = 0;
  event->result = -1;
  return 1;
}

LONG_PTR AutoConfigureItem(UIHostEvent* event, DriverInstance* instance,
                           CompleteDevmode* settings) {
  if (event->code != UIEV_CHANGED || event->value != kClicked) return 0;
  WCHAR name[kPrinterNameChars];
  if (RecordPrinterName(instance, settings, name)) {
    StartBidiProgram(name);
    FetchBidiOptionResults(event, instance, settings, RecordPrinter(instance, settings), name);
  }
  // The pages of trays the printer no longer has go. Tray 4 to Tray 6 stay while either
  // large-capacity option serves them.
  const PrinterSettings* part = PrinterPartOf(instance, settings);
  bool removed = false;
  if (!HasLargeCapacityOption(part)) {
    for (int row : kLargeCapacityListRows)
      removed |= ClearUserDefTrayList(instance, settings, row) != 0;
    for (int tray : kLargeCapacityChapterTrays)
      removed |= RemoveChapterTrayEntries(instance, settings, tray) != 0;
  }
  if (!part->OptTray7) {
    removed |= ClearUserDefTrayList(instance, settings, kTray7ListRow) != 0;
    removed |= RemoveChapterTrayEntries(instance, settings, kTray7ChapterTray) != 0;
  }
  if (!part->Opt2trayInterposer)
    for (int tray : kInterposerChapterTrays)
      removed |= RemoveChapterTrayEntries(instance, settings, tray) != 0;
  if (removed) ShowBalloonMessageAt(instance, event, kPagesRemovedNote);
  event->result = -1;
  std::vector<ReportedTray> trays;
  QueryReportedTraySizes(event, instance, settings, FALSE, &trays);
  ApplyReportedTrays(event, instance, settings, trays);
  return 1;
}

LONG_PTR InputTraySelectorItem(UIHostEvent* event, DriverInstance* instance,
                               CompleteDevmode* settings) {
  if (event->code != UIEV_CHANGED) return DefaultControlHandling(event, instance);
  if (event->value != kSelectionChanged) return 0;
  LRESULT selection = SendMessageW(event->window, CB_GETCURSEL, 0, 0);
  if (selection >= 0) {
    RuntimeSettings* runtime = RuntimePartOf(instance, settings);
    runtime->DefinedTraysList = static_cast<LONG>(selection);
    runtime->AvailableInputTrays = static_cast<LONG>(
        SendMessageW(event->window, CB_GETITEMDATA, static_cast<WPARAM>(selection), 0));
  }
  event->result = -1;
  return 1;
}

LONG_PTR DefinedTraysItem(UIHostEvent* event, DriverInstance* instance, CompleteDevmode* settings) {
  switch (event->code) {
    case UIEV_FILL:
      FillTrayList(event, instance, settings);
      event->result = 1;
      return 1;
    case UIEV_CHANGED: {
      if (event->value != kSelectionChanged) return 0;
      LRESULT selection = SendMessageW(event->window, LB_GETCURSEL, 0, 0);
      if (selection < 0) return 0;
      RuntimeSettings* runtime = RuntimePartOf(instance, settings);
      runtime->DefinedTraysList = static_cast<LONG>(selection);
      runtime->AvailableInputTrays =
          TrayAvailability(PrinterPartOf(instance, settings), LineRow(event->window, selection));
      event->result = -1;
      return 1;
    }
    case UIEV_QUERYFILL:
      event->result = 1;
      return 1;
  }
  return DefaultControlHandling(event, instance);
}

LONG_PTR UpdateTrayPapersItem(UIHostEvent* event, DriverInstance* instance,
                              CompleteDevmode* settings) {
  if (event->code != UIEV_CHANGED || event->value != kClicked) return 0;
  TrayPapers(instance, settings).AssignAvailableSizes();
  event->result = -1;
  return 1;
}

LONG_PTR ResetTrayPapersItem(UIHostEvent* event, DriverInstance* instance,
                             CompleteDevmode* settings) {
  if (event->code != UIEV_CHANGED || event->value != kClicked) return 0;
  TrayPapers(instance, settings).ClearAll();
  RuntimeSettings* runtime = RuntimePartOf(instance, settings);
  runtime->AvailableInputTrays = 0;
  runtime->DefinedTraysList = 0;
  event->result = -1;
  return 1;
}

LONG_PTR UpdateTrayPapersNowItem(UIHostEvent* event, DriverInstance* instance,
                                 CompleteDevmode* settings) {
  if (event->code != UIEV_CHANGED) return DefaultControlHandling(event, instance);
  if (event->value != kClicked) return 0;
  std::vector<ReportedTray> trays;
  QueryReportedTraySizes(event, instance, settings, TRUE, &trays);
  return ApplyReportedTrays(event, instance, settings, trays);
}
