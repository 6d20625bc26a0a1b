// The size and direction of a logical font in a DC: the em square's transform to device
// pixels from lfHeight, lfWidth, lfEscapement and lfOrientation and the DC's coordinate spaces.
#include <windows.h>

#include <cmath>

#include "gdi/text-private.h"

namespace platform::gdi {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDefaultPoints = 12;

double Radians(LONG tenthsOfDegree) { return tenthsOfDegree / 10.0 * kPi / 180.0; }

}  // namespace

FontScale ScaleOfFont(const LOGFONTW& font, const FaceSize& face, const DcState& state,
                      LONG logPixelsX, LONG logPixelsY) {
  Transform toDevice = LogicalToUnmirrored(state);
  bool advanced = state.graphicsMode == GM_ADVANCED;
  FontScale scale;
  if (advanced) {
    scale.logicalX = std::hypot(toDevice.m11, toDevice.m12);
    scale.logicalY = std::hypot(toDevice.m21, toDevice.m22);
  } else {
    scale.logicalX = std::fabs(toDevice.m11);
    scale.logicalY = std::fabs(toDevice.m22);
  }
  if (scale.logicalX <= 0) scale.logicalX = 1;
  if (scale.logicalY <= 0) scale.logicalY = 1;

  double em;  // logical units
  if (font.lfHeight < 0)
    em = -double(font.lfHeight);
  else if (font.lfHeight > 0)
    em = font.lfHeight * face.unitsPerEm /
         (face.cellHeight > 0 ? face.cellHeight : face.unitsPerEm);
  else
    em = kDefaultPoints * logPixelsY / 72.0 / scale.logicalY;
  double width = 1;
  if (font.lfWidth != 0 && face.averageWidth > 0)
    width = std::fabs(double(font.lfWidth)) / (em * face.averageWidth / face.unitsPerEm);

  double escapement = Radians(font.lfEscapement);
  if (!advanced) {
    // Device space, upright: x along the baseline, up against the device's y. A width of 0 asks
    // for the face's own aspect on the device: the em's width follows its height by the device's
    // aspect, whatever a window's extents do to x against y (text in a page scaled into a cell
    // keeps its shape, only its positions follow the x scale).
    double up = em * scale.logicalY;
    double across = font.lfWidth != 0 ? em * width * scale.logicalX
                                      : up * (logPixelsY > 0 ? double(logPixelsX) / logPixelsY : 1);
    scale.m11 = across * std::cos(escapement);
    scale.m12 = -across * std::sin(escapement);
    scale.m21 = -up * std::sin(escapement);
    scale.m22 = -up * std::cos(escapement);
    scale.advanceX = scale.m11;
    scale.advanceY = scale.m12;
    return scale;
  }
  // World space: up is towards smaller y when the page's y axis runs down, larger y otherwise;
  // the world transform then carries the font, reflections and shears included.
  double upSense = PageTransform(state).m22 > 0 ? -1 : 1;
  double orientation = Radians(font.lfOrientation);
  auto device = [&](double x, double y, double* outX, double* outY) {
    *outX = x * toDevice.m11 + y * toDevice.m21;
    *outY = x * toDevice.m12 + y * toDevice.m22;
  };
  device(em * width * std::cos(orientation), em * width * upSense * std::sin(orientation),
         &scale.m11, &scale.m12);
  device(-em * std::sin(orientation), em * upSense * std::cos(orientation), &scale.m21, &scale.m22);
  device(em * width * std::cos(escapement), em * width * upSense * std::sin(escapement),
         &scale.advanceX, &scale.advanceY);
  return scale;
}

}  // namespace platform::gdi
