// Enhanced metafiles printed one to a page.
#include "tools/metafile-document.h"

#include <windows.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <string>

#include <platform/gdi.h>

namespace tools {
namespace {

constexpr double kHundredthsOfMillimetrePerInch = 2540.0;

// The resolution the metafile is rehearsed at: its frame at its own size at 300 dots per inch.
constexpr int kRehearsalDpi = 300;

// A frame's extent along one axis, in 0.01 mm: both of its edges are inside it.
double FrameExtent(LONG low, LONG high) { return double(high) - low + 1; }

LONG Clamped(double value, LONG low, LONG high) {
  if (!(value >= low)) return low;
  if (value > high) return high;
  return static_cast<LONG>(std::lround(value));
}

// The header the bytes start with; false when they are too short for one.
bool ReadHeader(const std::string& bytes, ENHMETAHEADER* header) {
  if (bytes.size() < sizeof(ENHMETAHEADER)) return false;
  memcpy(header, bytes.data(), sizeof *header);
  return true;
}

// Why the records could not be played, with the last error when one was set.
void Refused(DWORD error, std::string* problem) {
  *problem = "the metafile's records cannot be played";
  if (error) *problem += " (error " + std::to_string(error) + ")";
}

}  // namespace

bool HasMetafileSignature(const std::string& bytes) {
  ENHMETAHEADER header;
  return ReadHeader(bytes, &header) && header.iType == EMR_HEADER &&
         header.dSignature == ENHMETA_SIGNATURE;
}

RECT FitFrame(const RECTL& frame, int areaWidth, int areaHeight, int dpiX, int dpiY) {
  double frameWidth = FrameExtent(frame.left, frame.right);
  double frameHeight = FrameExtent(frame.top, frame.bottom);
  if (frameWidth <= 0 || frameHeight <= 0 || areaWidth <= 0 || areaHeight <= 0 || dpiX <= 0 ||
      dpiY <= 0)
    return RECT{0, 0, 0, 0};
  // The frame in the device's pixels, then scaled by the smaller of the area's two ratios.
  double width = frameWidth * dpiX / kHundredthsOfMillimetrePerInch;
  double height = frameHeight * dpiY / kHundredthsOfMillimetrePerInch;
  double scale = areaWidth / width < areaHeight / height ? areaWidth / width : areaHeight / height;
  LONG fitWidth = Clamped(width * scale, 1, areaWidth);
  LONG fitHeight = Clamped(height * scale, 1, areaHeight);
  LONG left = (areaWidth - fitWidth) / 2, top = (areaHeight - fitHeight) / 2;
  return RECT{left, top, left + fitWidth, top + fitHeight};
}

MetafileDocument::~MetafileDocument() {
  if (metafile_) DeleteEnhMetaFile(metafile_);
}

MetafileDocument::MetafileDocument(MetafileDocument&& other) noexcept
    : metafile_(other.metafile_), frame_(other.frame_) {
  other.metafile_ = nullptr;
}

bool MetafileDocument::Open(const std::string& path, const std::string& bytes,
                            std::string* problem) {
  if (bytes.size() > UINT_MAX) {
    *problem = "the file is too large for a metafile";
    return false;
  }
  metafile_ = SetEnhMetaFileBits(static_cast<UINT>(bytes.size()),
                                 reinterpret_cast<const BYTE*>(bytes.data()));
  if (!metafile_) {
    *problem = platform::gdi::EnhMetaFileFaultOfFile(path);
    if (problem->empty()) *problem = "the metafile cannot be opened";
    return false;
  }
  ENHMETAHEADER header{};
  if (!GetEnhMetaFileHeader(metafile_, sizeof header, &header)) {
    *problem = "the metafile's header cannot be read";
    return false;
  }
  frame_ = header.rclFrame;
  double frameWidth = FrameExtent(frame_.left, frame_.right);
  double frameHeight = FrameExtent(frame_.top, frame_.bottom);
  if (frameWidth <= 0 || frameHeight <= 0) {
    *problem = "the metafile's picture frame is empty";
    return false;
  }
  constexpr LONG kLargest = 1 << 16;
  RECT area{0, 0, Clamped(frameWidth * kRehearsalDpi / kHundredthsOfMillimetrePerInch, 1, kLargest),
            Clamped(frameHeight * kRehearsalDpi / kHundredthsOfMillimetrePerInch, 1, kLargest)};
  // A memory DC holds one pixel: the records are read and played, next to nothing is drawn, and
  // strings not at all, though their fonts are realised.
  HDC rehearsal = CreateCompatibleDC(nullptr);
  if (!rehearsal) {
    *problem = "no device context to check the metafile on";
    return false;
  }
  SetLastError(0);
  bool played = platform::gdi::RehearseEnhMetaFile(rehearsal, metafile_, &area);
  if (!played) Refused(GetLastError(), problem);
  DeleteDC(rehearsal);
  return played;
}

bool MetafileDocument::PlayOnPage(HDC dc, std::string* problem) const {
  // A printer DC's logical origin is the printable area's top left (PHYSICALOFFSETX and
  // PHYSICALOFFSETY from the paper's corner); HORZRES and VERTRES are the area's size.
  RECT area = FitFrame(frame_, GetDeviceCaps(dc, HORZRES), GetDeviceCaps(dc, VERTRES),
                       GetDeviceCaps(dc, LOGPIXELSX), GetDeviceCaps(dc, LOGPIXELSY));
  if (area.right <= area.left || area.bottom <= area.top) {
    *problem = "the page has no printable area";
    return false;
  }
  return Play(dc, area, problem);
}

bool MetafileDocument::Play(HDC dc, const RECT& area, std::string* problem) const {
  SetLastError(0);
  if (PlayEnhMetaFile(dc, metafile_, &area)) return true;
  Refused(GetLastError(), problem);
  return false;
}

}  // namespace tools
