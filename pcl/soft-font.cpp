// Soft fonts: the records of the fonts the job downloads into the printer, their PCL font IDs,
// the printer memory they hold and their life across device resets.
#include "pcl/pcl-private.h"

ULONG SoftFontNumber(PclPdev* device, const SoftFontRecord* record, ULONG glyph) {
  // placeholder: the sub-font number of a glyph.
  return 0;
}

ULONG SoftFontId(PclPdev* device, const SoftFontRecord* record, ULONG glyph) {
  // placeholder: the PCL font ID of a glyph's sub-font.
  return 0;
}

SoftFontRecord* CreateSoftFontRecord(PclPdev* device, ULONG glyphCount, FONTOBJ* fontObject,
                                     BOOL outline, STROBJ* string) {
  // placeholder: record creation and the font-ID search.
  return nullptr;
}

SoftFontRecord* FindSoftFontRecord(PclPdev* device, FONTOBJ* fontObject, BOOL outline) {
  // placeholder: the record of a font object.
  return nullptr;
}

void StampSoftFont(PclPdev* device, SoftFontRecord* record) {
  // placeholder: the least-recently-used stamp.
}

LONG ReserveFontMemory(PclPdev* device, SoftFontRecord* record, LONG bytes, BOOL* reset) {
  // placeholder: the printer-memory reservation and eviction.
  return 0;
}

void ResetSoftFontDownloads(PclPdev* device, SoftFontRecord* record) {
  // placeholder: deleting a record's downloads from the printer.
}

void FreeSoftFontRecord(PclPdev* device, SoftFontRecord* record) {
  // placeholder: unlinking and freeing a record.
}

void DropSoftFonts(PclPdev* device, BOOL all) {
  // placeholder: freeing the records without a command.
}

void DeleteSoftFonts(PclPdev* device, BOOL all) {
  // placeholder: deleting the records from the printer and freeing them.
}

BOOL RefreshSoftFontFile(PclPdev* device, SoftFontRecord* record, FONTOBJ* fontObject) {
  // placeholder: the TrueType file image fetched again for a new run.
  return FALSE;
}

void BeginFontDownload(PclPdev* device, SoftFontRecord* record) {
  // placeholder: the printer-data stream operation for a font's first download.
}

void EndFontDownload(PclPdev* device) {
  // placeholder: back to job data.
}

void pdlCarrySoftFonts(PclPdev* newDevice, PclPdev* oldDevice) {
  // placeholder: the soft-font list moves to the reset device.
}

void pdlDropSoftFonts(PclPdev* device) {
  // placeholder: the device's soft-font list is freed.
}

void pdlDeleteSoftFonts(PclPdev* device, LONG kind) {
  // placeholder: the job's temporary soft fonts (kinds 1 and 2) or all of them (3 and 4).
}
