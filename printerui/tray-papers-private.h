// The paper of each input tray in a settings record, kept in two places that move together: the
// printer part's ten `AvailableSizes` fields (the size the printer reported or the user picked)
// and the tray paper assignment of the page-list add-on's printer part (the forms the trays are
// set to). Both hold a paper row number per tray row.
#ifndef VELMAR_PRINTERUI_TRAY_PAPERS_PRIVATE_H
#define VELMAR_PRINTERUI_TRAY_PAPERS_PRIVATE_H

#include <windows.h>

#include "shared/complete-devmode.h"
#include "shared/driver-instance.h"

// The tray rows: Tray 1 to Tray 7 (rows 0-6), the large-capacity tray, the bypass tray and the
// one-sheet bypass tray.
constexpr int kTrayRowCount = 10;
constexpr int kTrayRowLargeCapacity = 7;
constexpr int kTrayRowBypass = 8;
constexpr int kTrayRowOneSheetBypass = 9;

// The trays' papers of one record. A record without the add-on's assignment bytes still has the
// fields: the assignment then reads 0 and writing it does nothing. Rows outside 0-9 read 0 and
// are never written.
class TrayPapers {
 public:
  TrayPapers(const DriverInstance* instance, CompleteDevmode* settings);

  // Whether the record carries the assignment bytes.
  bool HasAssignment() const { return assignment_ != nullptr; }

  // The row's `AvailableSizes` field.
  LONG AvailableSize(int row) const;
  void SetAvailableSize(int row, LONG paper);
  // The row's assignment byte.
  BYTE AssignedPaper(int row) const;
  void SetAssignedPaper(int row, BYTE paper);
  // Both at once, as a size read from the printer sets them.
  void SetPaper(int row, BYTE paper);

  // The row loses its paper: its field and its byte become 0.
  void Clear(int row);
  // Every row loses its paper.
  void ClearAll();
  // Each row's byte takes the low byte of its field.
  void AssignAvailableSizes();

 private:
  LONG* Field(int row) const;

  PrinterSettings* printer_;
  BYTE* assignment_;
};

#endif
