// The trays' papers: the printer part's `AvailableSizes` fields and the page-list add-on's tray
// paper assignment behind one accessor.
#include "printerui/tray-papers-private.h"

#include "settings/model/model-settings.h"

namespace {

// Indexed by tray row, so the order must match the row constants: entry 7 is the large-capacity
// tray, 8 the bypass, 9 the one-sheet bypass.
constexpr LONG PrinterSettings::*kAvailableSizes[kTrayRowCount] = {
    &PrinterSettings::AvailableSizesTray1,  &PrinterSettings::AvailableSizesTray2,
    &PrinterSettings::AvailableSizesTray3,  &PrinterSettings::AvailableSizesTray4,
    &PrinterSettings::AvailableSizesTray5,  &PrinterSettings::AvailableSizesTray6,
    &PrinterSettings::AvailableSizesTray7,  &PrinterSettings::AvailableSizesLCT,
    &PrinterSettings::AvailableSizesBypass, &PrinterSettings::AvailableSizesOneSheetBypass,
};
// IsTrayRow checks rows against kTrayRowCount alone; this equality keeps assignment_[row] within
// the assignment bytes.
static_assert(kTrayAssignmentBytes == kTrayRowCount, "one assignment byte per tray row");

bool IsTrayRow(int row) { return row >= 0 && row < kTrayRowCount; }

}  // namespace

// Keeps pointers into the record, not copies, so the record must outlive this object.
TrayPapers::TrayPapers(const DriverInstance* instance, CompleteDevmode* settings)
    : printer_(instance && settings ? PrinterPartOf(instance, settings) : nullptr),
      assignment_(GetModelTrayAssignment(instance, settings)) {}

// Null without a printer part or for a row outside the table; the field's getter and setter both
// rely on this one check.
LONG* TrayPapers::Field(int row) const {
  return printer_ && IsTrayRow(row) ? &(printer_->*kAvailableSizes[row]) : nullptr;
}

LONG TrayPapers::AvailableSize(int row) const {
  const LONG* field = Field(row);
  return field ? *field : 0;
}

void TrayPapers::SetAvailableSize(int row, LONG paper) {
  if (LONG* field = Field(row)) *field = paper;
}

BYTE TrayPapers::AssignedPaper(int row) const {
  return assignment_ && IsTrayRow(row) ? assignment_[row] : 0;
}

void TrayPapers::SetAssignedPaper(int row, BYTE paper) {
  if (assignment_ && IsTrayRow(row)) assignment_[row] = paper;
}

void TrayPapers::SetPaper(int row, BYTE paper) {
  SetAvailableSize(row, paper);
  SetAssignedPaper(row, paper);
}

void TrayPapers::Clear(int row) { SetPaper(row, 0); }

void TrayPapers::ClearAll() {
  for (int row = 0; row < kTrayRowCount; ++row) Clear(row);
}

// The fields stay as they are. A field of 0x0113 gives byte 0x13, row 19; without a printer part
// every field reads 0, so the bytes are cleared.
void TrayPapers::AssignAvailableSizes() {
  for (int row = 0; row < kTrayRowCount; ++row)
    SetAssignedPaper(row, static_cast<BYTE>(AvailableSize(row) & 0xFF));
}
