// The accessories and the trays' paper: the option values the bidirectional program reports, the
// printer's tray names and the paper sizes it reports for them, matched against the tray rows
// and the paper-size table of the tray paper page.
#include <windows.h>

#include <cstring>

#include "printerui/device-tools-private.h"
#include "printerui/printerui-private.h"
#include "printerui/trays-private.h"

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

LONG Bit(DWORD value, DWORD bit) { return (value & bit) ? 1 : 0; }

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
