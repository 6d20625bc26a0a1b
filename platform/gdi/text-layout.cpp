// Where the glyphs of one line of text go: the alignment of the line about its reference point
// and each glyph's origin after the advances before it.
#include <windows.h>

#include <algorithm>
#include <cmath>

#include "gdi/text-private.h"

namespace platform::gdi {

TextLayout LayOutText(const TextLayoutRequest& request) {
  double total = 0;
  for (double advance : request.advances) total += advance;
  double along = 0;
  switch (request.align & TA_CENTER) {
    case TA_RIGHT:
      along = -total;
      break;
    case TA_CENTER:
      along = -total / 2;
      break;
    default:
      break;
  }
  double across = 0;  // along the up vector from the reference point to the baseline
  switch (request.align & TA_BASELINE) {
    case TA_BASELINE:
      break;
    case TA_BOTTOM:
      across = request.descent;
      break;
    default:
      across = -request.ascent;
      break;
  }
  TextLayout layout;
  layout.startX = request.originX + along * request.baseX + across * request.upX;
  layout.startY = request.originY + along * request.baseY + across * request.upY;
  double x = layout.startX, y = layout.startY;
  double shiftX = 0, shiftY = 0;
  for (size_t at = 0; at < request.advances.size(); ++at) {
    layout.origins.push_back(POINTL{RoundToPixel(x + shiftX), RoundToPixel(y + shiftY)});
    x += request.advances[at] * request.baseX;
    y += request.advances[at] * request.baseY;
    if (at < request.shifts.size()) {
      shiftX += request.shifts[at].x;
      shiftY += request.shifts[at].y;
    }
  }
  layout.endX = x;
  layout.endY = y;
  // The cell's corners: start and end, each at the ascent and the descent.
  double cornersX[4], cornersY[4];
  const double ends[2][2] = {{layout.startX, layout.startY}, {x, y}};
  for (int end = 0; end < 2; ++end) {
    cornersX[end * 2] = ends[end][0] + request.ascent * request.upX;
    cornersY[end * 2] = ends[end][1] + request.ascent * request.upY;
    cornersX[end * 2 + 1] = ends[end][0] - request.descent * request.upX;
    cornersY[end * 2 + 1] = ends[end][1] - request.descent * request.upY;
  }
  auto low = [](const double* values) { return *std::min_element(values, values + 4); };
  auto high = [](const double* values) { return *std::max_element(values, values + 4); };
  layout.box = RECTL{RoundToPixel(low(cornersX)), RoundToPixel(low(cornersY)),
                     RoundToPixel(high(cornersX)), RoundToPixel(high(cornersY))};
  return layout;
}

}  // namespace platform::gdi
