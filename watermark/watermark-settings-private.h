// VelmarWU's part of the settings record, appended to its document (DEVMODE) region: seven 32-bit
// integers that travel with the settings into printer data and the job.
#ifndef VELMAR_WATERMARK_WATERMARK_SETTINGS_PRIVATE_H
#define VELMAR_WATERMARK_WATERMARK_SETTINGS_PRIVATE_H

#include <cstddef>
#include <cstdint>

struct WatermarkSettings {
  int32_t wmSelectedItem;   // 0 none, n: entry n of the list file
  int32_t wmReserved1;      // not used
  int32_t wmTransparent;    // 1: transparent text
  int32_t wmOutlineOnly;    // 1: outline only
  int32_t wmFirstPageOnly;  // 1: on the first page only
  int32_t wmPositionUnit;   // the page shows positions in 1 millimetres, 0 inches
  int32_t wmEditCount;      // +1 whenever an edit or add dialog closes with OK after a change
};

static_assert(sizeof(WatermarkSettings) == 28);
static_assert(offsetof(WatermarkSettings, wmEditCount) == 24);

// A new settings record selects no watermark and has transparency on.
constexpr WatermarkSettings kDefaultWatermarkSettings = {0, 0, 1, 0, 0, 0, 0};

#endif
