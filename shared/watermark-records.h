// The records the printer interface hands the watermark add-on.
#ifndef VELMAR_SHARED_WATERMARK_RECORDS_H
#define VELMAR_SHARED_WATERMARK_RECORDS_H

#include <windows.h>

#include <cstddef>

struct CompleteDevmode;
struct DriverInstance;

#pragma pack(push, 1)
// The cell the journal player has just finished, taken from its page-mark record (the item codes
// of PageMarkRecord's fields). Every field after sRotationA is 0 unless dwValid is 1.
struct WatermarkPageInfo {
  DWORD dwValid;        // 1 for a cell record (bit 0x200 of the mark), else 0
  DWORD dwLandscape;    // 1 when the mark has bit 0x2, else 0
  SHORT sRotationA;     // item 513: degrees, 180 turns the page
  SHORT sRotationB;     // item 521: degrees, 90 or 270 for a landscape page
  SHORT sCellNumber;    // item 522
  SHORT sPageNumber;    // item 534
  SHORT sCellsPerSide;  // item 523
  SHORT sTileCount;     // item 524
  DWORD dwPageExtent;   // item 525: the length that points are turned by 90 or 270 degrees in
};
#pragma pack(pop)

static_assert(sizeof(WatermarkPageInfo) == 24);
static_assert(offsetof(WatermarkPageInfo, dwLandscape) == 4);
static_assert(offsetof(WatermarkPageInfo, sRotationA) == 8);
static_assert(offsetof(WatermarkPageInfo, sRotationB) == 10);
static_assert(offsetof(WatermarkPageInfo, sCellNumber) == 12);
static_assert(offsetof(WatermarkPageInfo, sPageNumber) == 14);
static_assert(offsetof(WatermarkPageInfo, sCellsPerSide) == 16);
static_assert(offsetof(WatermarkPageInfo, sTileCount) == 18);
static_assert(offsetof(WatermarkPageInfo, dwPageExtent) == 20);

// One watermark ready to be drawn (entry 3 of the watermark add-on's service table draws it into a
// rectangle): the text, its font with the size in points and the angle in tenths of a degree
// (-1799..1800), the colour, the offset of the text's centre from the area's centre in paper
// units, the outline pen's width in device units, the paper units per inch and the draw mode
// (0 filled, 1 filled transparent, 2 outline, 3 outline transparent).
struct WatermarkDrawRecord {
  WCHAR text[100];
  LOGFONTW font;
  COLORREF color;
  LONG x;
  LONG y;
  LONG penWidth;
  LONG unitsPerInch;
  LONG drawMode;
};

static_assert(sizeof(WatermarkDrawRecord) == 316);
static_assert(offsetof(WatermarkDrawRecord, font) == 200);
static_assert(offsetof(WatermarkDrawRecord, color) == 292);
static_assert(offsetof(WatermarkDrawRecord, drawMode) == 312);

// Entry 0 of the watermark add-on's service table: draws the job's watermark on the page (or the
// cell `page` describes; null for a whole page). 1.
using DrawWatermarkPageImageService = LONG_PTR (*)(DriverInstance* instance, HDC dc,
                                                   CompleteDevmode* settings,
                                                   const WatermarkPageInfo* page);

#endif
