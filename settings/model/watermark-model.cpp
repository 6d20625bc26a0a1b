// The watermark add-on's record of the three models (module file table rows 32 and 33): both
// render methods follow the document setting iWMRenderIndex (0 glyph-by-glyph text, 1 glyph
// outlines); the settings' own flags, the default text limits and the list file in the user's
// documents folder apply.
#include "shared/complete-devmode.h"
#include "shared/watermark-model.h"

namespace {

constexpr LONG kRenderMethods[] = {10, 11};

constexpr WatermarkValueRecord kRenderSelector = {
    kWatermarkMethodValueKind, kWatermarkValueRecordSize, DEVMODE_SETTING(iWMRenderIndex),
    sizeof kRenderMethods / sizeof kRenderMethods[0], kRenderMethods};

}  // namespace

constinit const WatermarkModelData kWatermarkModelData = {
    kWatermarkModelKind,
    kWatermarkModelSize,
    &kRenderSelector,
    &kRenderSelector,
    nullptr,
    nullptr,
    nullptr,
    0,
    0,
    nullptr,
};
