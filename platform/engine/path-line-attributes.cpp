// Line attributes that own their style array.
#include <winddi.h>

#include <platform/engine-objects.h>

namespace platform::engine {

// Keeps a LINEATTRS on the heap beside its own copy of the style array that pstyle points into, so
// what Get returns is valid only while this state lives.
struct LineAttributes::State {
  LINEATTRS object{};
  std::vector<FLOAT_LONG> style;
};

LineAttributes::LineAttributes(const LineDescription& description)
    : state_(std::make_unique<State>()) {
  state_->style = description.style;
  LINEATTRS& line = state_->object;
  line.fl = description.flags;
  line.iJoin = description.join;
  line.iEndCap = description.endCap;
  line.elWidth = description.width;
  line.eMiterLimit = description.miterLimit;
  line.cstyle = static_cast<ULONG>(state_->style.size());
  // Resizing the copied style after this could leave pstyle dangling; an empty style gives null
  // with cstyle 0.
  line.pstyle = state_->style.empty() ? nullptr : state_->style.data();
  line.elStyleState = description.styleState;
}

LineAttributes::~LineAttributes() = default;

LINEATTRS* LineAttributes::Get() { return &state_->object; }

}  // namespace platform::engine
