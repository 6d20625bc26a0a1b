// The model's data record for the watermark add-on: the record that the add-on's module file table
// rows give for each model and that VelmarWU reads. It chooses the render methods, may override
// the watermark settings' own flags, and limits the text and its size. An in-memory record of
// pointer-sized words, in this order; the size words hold the records' sizes in their 32-bit
// layout (the model record ten words, a value record five, the list-location record four).
//
// A word of 0 (no record, no limit) gives the default its reader states.
#ifndef VELMAR_SHARED_WATERMARK_MODEL_H
#define VELMAR_SHARED_WATERMARK_MODEL_H

#include <windows.h>

constexpr ULONG_PTR kWatermarkModelKind = 6;
constexpr ULONG_PTR kWatermarkModelSize = 40;

// Value record kinds: a flag (0 or 1) and a render method (10, 11 or 12).
constexpr ULONG_PTR kWatermarkFlagValueKind = 1;
constexpr ULONG_PTR kWatermarkMethodValueKind = 2;
constexpr ULONG_PTR kWatermarkValueRecordSize = 20;
constexpr ULONG_PTR kWatermarkListLocationSize = 16;

// A value: `value` itself, or, when it has a region bit of a SettingOffset (0xC000), the 32-bit
// setting it addresses; when `table` is set, that value indexes the `count` entries of the table
// and the entry is the result.
struct WatermarkValueRecord {
  ULONG_PTR kind;  // kWatermark*ValueKind
  ULONG_PTR size;  // kWatermarkValueRecordSize
  ULONG_PTR value;
  ULONG_PTR count;
  const LONG* table;
};

// Where the list file lies: `value` 1 names it without a folder.
struct WatermarkListLocation {
  ULONG_PTR kind;  // kWatermarkFlagValueKind
  ULONG_PTR size;  // kWatermarkListLocationSize
  ULONG_PTR value;
  ULONG_PTR reserved;
};

struct WatermarkModelData {
  ULONG_PTR kind;                                   // 0: kWatermarkModelKind
  ULONG_PTR size;                                   // 1: kWatermarkModelSize
  const WatermarkValueRecord* pageRenderSelector;   // 2: the page preview's render method
  const WatermarkValueRecord* imageRenderSelector;  // 3: page images' render method
  const WatermarkValueRecord* transparentOverride;  // 4: in place of wmTransparent
  const WatermarkValueRecord* outlineOverride;      // 5: in place of wmOutlineOnly
  const WatermarkValueRecord* firstPageOverride;    // 6: in place of wmFirstPageOnly
  ULONG_PTR maxTextLength;                          // 7: characters of the text; 0: 32
  ULONG_PTR maxTextSize;                            // 8: largest size in points; 0: 300
  const WatermarkListLocation* listLocation;        // 9
};

static_assert(sizeof(WatermarkModelData) == 10 * sizeof(void*));

// The record of the three models (module file table rows of the watermark add-on).
extern const WatermarkModelData kWatermarkModelData;

#endif
