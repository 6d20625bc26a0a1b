// An edit control's text model: the text, the selection and caret, the limit and the modify flag.
#include "user/control-private.h"

#include <algorithm>

namespace platform::user {

std::u16string EditText::SelectedText() const {
  return text_.substr(SelectionStart(), SelectionEnd() - SelectionStart());
}

// Zero stands for the largest limit. Text already longer than the new limit is kept; only later
// insertions are cut.
void EditText::SetLimit(size_t limit) { limit_ = limit == 0 ? kEditLargestLimit : limit; }

void EditText::SetText(std::u16string_view text) {
  text_.assign(text);
  anchor_ = caret_ = 0;
  modified_ = false;
}

// A start of -1 drops the selection at the caret. Other negative or too large values mean the end,
// so 0 and -1 select everything.
void EditText::Select(long start, long end) {
  if (start == -1) {
    anchor_ = caret_;
    return;
  }
  size_t length = text_.size();
  auto clamp = [length](long position) {
    return position < 0 || static_cast<size_t>(position) > length ? length
                                                                  : static_cast<size_t>(position);
  };
  anchor_ = clamp(start);
  caret_ = clamp(end);
}

void EditText::MoveCaret(size_t position, bool extend) {
  // Callers may pass one past the end, as the Right key does, and rely on this bound.
  caret_ = std::min(position, text_.size());
  if (!extend) anchor_ = caret_;
}

// Puts in what the limit allows. With a limit of 10, 8 characters and 3 of them selected, 5 remain
// and there is room for 5, so a text of 7 is cut to 5 and `truncated` is set.
EditText::Replaced EditText::ReplaceSelection(std::u16string_view text) {
  Replaced replaced;
  size_t start = SelectionStart();
  size_t removed = SelectionEnd() - start;
  size_t remaining = text_.size() - removed;
  size_t room = limit_ > remaining ? limit_ - remaining : 0;
  size_t inserted = std::min(room, text.size());
  replaced.truncated = inserted < text.size();
  if (removed == 0 && inserted == 0) return replaced;
  text_.replace(start, removed, text.substr(0, inserted));
  anchor_ = caret_ = start + inserted;
  modified_ = true;
  replaced.changed = true;
  return replaced;
}

bool EditText::DeleteBackward() {
  if (!HasSelection()) {
    if (caret_ == 0) return false;
    anchor_ = caret_ - 1;
  }
  return ReplaceSelection(u"").changed;
}

bool EditText::DeleteForward() {
  if (!HasSelection()) {
    if (caret_ >= text_.size()) return false;
    anchor_ = caret_ + 1;
  }
  return ReplaceSelection(u"").changed;
}

}  // namespace platform::user
