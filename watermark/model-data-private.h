// What VelmarWU reads of its driver instance: the model's watermark record with the values it
// chooses, and the add-on's own core-module record, which locates the watermark settings inside a
// settings record.
#ifndef VELMAR_WATERMARK_MODEL_DATA_PRIVATE_H
#define VELMAR_WATERMARK_MODEL_DATA_PRIVATE_H

#include <windows.h>

#include "shared/driver-instance.h"
#include "shared/watermark-model.h"
#include "watermark/watermark-settings-private.h"

// The render methods: glyph-by-glyph text, glyph outlines as polygons, a text path.
constexpr LONG kRenderGlyphText = 10;
constexpr LONG kRenderGlyphOutlines = 11;
constexpr LONG kRenderTextPath = 12;

constexpr LONG kDefaultMaxTextLength = 32;
constexpr LONG kDefaultMaxTextSize = 300;

// The model's record (the add-on's module file table row, at the instance's model index) when it
// is present with its kind and size; else null.
const WatermarkModelData* GetWatermarkModelData(const DriverInstance* instance);

// The value a value record gives for `settings` (which may be null when the value is no
// setting), or `fallback` when the record is absent or unreadable; `present` (may be null) tells
// whether the record exists. A flag record's value outside 0..1 gives `fallback`.
LONG ReadWatermarkValue(const DriverInstance* instance, const CompleteDevmode* settings,
                        const WatermarkValueRecord* record, LONG fallback, bool* present);

// The limits of the text: its length in characters and its largest size in points.
LONG GetMaxTextLength(const DriverInstance* instance);
LONG GetMaxTextSize(const DriverInstance* instance);
// The render methods of the page preview and of page images: 10, 11 or 12.
LONG GetPageRenderMethod(const DriverInstance* instance, const CompleteDevmode* settings);
LONG GetImageRenderMethod(const DriverInstance* instance, const CompleteDevmode* settings);
// 1 when the list file is named without a folder, else 0.
LONG GetListLocationFlag(const DriverInstance* instance);

// The flags a watermark is drawn with: the model's overrides where it has them, else the
// settings part's own.
bool IsTransparentWatermark(const DriverInstance* instance, const CompleteDevmode* settings,
                            const WatermarkSettings& part);
bool IsOutlineOnlyWatermark(const DriverInstance* instance, const CompleteDevmode* settings,
                            const WatermarkSettings& part);
bool IsFirstPageOnlyWatermark(const DriverInstance* instance, const CompleteDevmode* settings,
                              const WatermarkSettings& part);

// The instance's core-module record of VelmarWU: the first whose add-on record is present and
// carries the watermark's id; null when none does.
const CoreModuleRecord* FindWatermarkModuleRecord(const DriverInstance* instance);

// The watermark settings inside a settings record of `size` bytes laid out by the instance, at
// the module record's document-part offset; null when they do not fit in the record.
WatermarkSettings* WatermarkSettingsOf(const CoreModuleRecord& record, void* settings,
                                       ULONG_PTR size);

#endif
