// The tray paper page's tables: the tray rows with the names the printer gives them, and the
// paper sizes a tray's paper is matched against. Used only inside VelmarU.
#ifndef VELMAR_PRINTERUI_TRAYS_PRIVATE_H
#define VELMAR_PRINTERUI_TRAYS_PRIVATE_H

#include <windows.h>

#include "printerui/device-tools-private.h"
#include "printerui/tray-papers-private.h"

// A reported tray that is none of the tray rows.
constexpr int kNoTrayRow = -1;
// The names the printer reports for the tray rows (tray-papers-private.h), in two spellings (the
// second calls the large-capacity tray "Tray 3 (LCT)").
extern const char* const kTrayNames[kTrayRowCount];
extern const char* const kTrayNamesWithTray3Lct[kTrayRowCount];

// The paper-size table: the language module's name of the paper and its size in millimetres.
// Row 0 is "not specified", row 19 a custom size; the row count bounds valid paper rows.
struct PaperSizeRow {
  UINT nameId;
  LONG width;
  LONG height;
};
constexpr int kPaperRowCount = 20;
constexpr int kCustomPaperRow = 19;
extern const PaperSizeRow kPaperSizes[kPaperRowCount];

// The tray row of a reported tray: its name compared exactly with the first list, then the
// second; kNoTrayRow for a tray without a name or with a name neither list has.
int TrayRowOfName(const ReportedTray& tray);
// The paper row of a reported size: 19 for a custom size (flag 0x100), else the first of rows
// 1-18 whose sides each differ by at most 1 mm from the size's in either orientation, else 0.
int MatchPaperRow(DWORD a, DWORD b, DWORD flags);

#endif
