// A scroll bar's state: range, page, position and track position, kept consistent.
#include "user/control-private.h"

#include <algorithm>

namespace platform::user {

int ScrollState::HighestPosition() const {
  int span = page > 0 ? static_cast<int>(page) - 1 : 0;
  return std::max(minimum, maximum - span);
}

int ScrollState::Set(const SCROLLINFO& info) {
  if (info.fMask & SIF_RANGE) {
    minimum = info.nMin;
    maximum = std::max(info.nMin, info.nMax);
  }
  if (info.fMask & SIF_PAGE) page = info.nPage;
  if (info.fMask & SIF_POS) position = info.nPos;
  // The page is at most the whole range; the position lies where a whole page still fits.
  long long range = static_cast<long long>(maximum) - minimum + 1;
  if (static_cast<long long>(page) > range) page = static_cast<UINT>(range);
  position = std::clamp(position, minimum, HighestPosition());
  return position;
}

void ScrollState::Get(SCROLLINFO* info) const {
  if (info->fMask & SIF_RANGE) {
    info->nMin = minimum;
    info->nMax = maximum;
  }
  if (info->fMask & SIF_PAGE) info->nPage = page;
  if (info->fMask & SIF_POS) info->nPos = position;
  if (info->fMask & SIF_TRACKPOS) info->nTrackPos = trackPosition;
}

}  // namespace platform::user
