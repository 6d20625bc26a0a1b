// Escapes on a banding page: the ones that give nothing back and act on the drawing around them
// (the driver set's drawing override, the pass-through of raw printer data, the path escapes)
// take their place among the page's recorded calls, so that the driver hears them between the
// same calls when each band is played; raw printer data reaches the printer once, in the first
// band.
#include <windows.h>
#include <winddi.h>

#include <vector>

#include "engine/dispatch-private.h"

namespace platform::engine {
namespace {

// The drawing override of the driver set's PCL core: the text between two of them is drawn
// as the override says.
constexpr ULONG kDrawOverrideEscape = 15005;

bool IsPassThrough(ULONG escape) {
  return escape == PASSTHROUGH || escape == POSTSCRIPT_DATA || escape == POSTSCRIPT_PASSTHROUGH;
}

class RecordedEscape final : public RecordedCall {
 public:
  RecordedEscape(PFN_DrvEscape function, ULONG escape, ULONG inSize, const void* in)
      : function_(function),
        escape_(escape),
        input_(static_cast<const BYTE*>(in), static_cast<const BYTE*>(in) + (in ? inSize : 0)) {}

  BOOL Play(SURFOBJ* target, POINTL) override {
    if (IsPassThrough(escape_)) {
      if (sent_) return TRUE;
      sent_ = true;
    }
    function_(target, escape_, static_cast<ULONG>(input_.size()),
              input_.empty() ? nullptr : input_.data(), 0, nullptr);
    return TRUE;
  }

 private:
  PFN_DrvEscape function_;
  ULONG escape_;
  std::vector<BYTE> input_;
  bool sent_ = false;
};

}  // namespace

bool IsDrawingEscape(ULONG escape) {
  return escape == kDrawOverrideEscape || IsPassThrough(escape) || escape == BEGIN_PATH ||
         escape == END_PATH || escape == CLIP_TO_PATH;
}

std::unique_ptr<RecordedCall> RecordEscape(PFN_DrvEscape function, ULONG escape, ULONG inSize,
                                           const void* in) {
  return std::make_unique<RecordedEscape>(function, escape, inSize, in);
}

}  // namespace platform::engine
