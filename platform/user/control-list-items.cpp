// The items of a list box (and of a combo box's list) and their selection in the single,
// multiple and extended modes.
#include "user/control-private.h"

#include <algorithm>

namespace platform::user {

namespace {

// The items' texts compare as the list sorts them: case-insensitively.
int CompareTexts(const std::u16string& left, const std::u16string& right) {
  return lstrcmpiW(left.c_str(), right.c_str());
}

// Cuts the text to the prefix's length and compares the two as whole strings, so case is ignored
// just as in sorting.
bool StartsWithIgnoringCase(const std::u16string& text, std::u16string_view prefix) {
  if (prefix.size() > text.size()) return false;
  std::u16string head = text.substr(0, prefix.size());
  return lstrcmpiW(head.c_str(), std::u16string(prefix).c_str()) == 0;
}

}  // namespace

// Returns the index the item ended up at. An unsorted list appends; a sorted one finds the place
// by binary search, which relies on the items already being in CompareTexts order.
int ListItems::Add(std::u16string text, ULONG_PTR data) {
  int index = Count();
  if (sorted_) {
    // The upper bound puts a new item after those that compare equal, so duplicates keep the order
    // they were added in.
    auto place = std::upper_bound(items_.begin(), items_.end(), text,
                                  [](const std::u16string& value, const ListItem& item) {
                                    return CompareTexts(value, item.text) < 0;
                                  });
    index = static_cast<int>(place - items_.begin());
  }
  return Insert(index, std::move(text), data);
}

// Takes the index as given, even in a sorted list. An index of -1 appends, and one equal to the
// count is also accepted; anything else out of range returns -1 and changes nothing.
int ListItems::Insert(int index, std::u16string text, ULONG_PTR data) {
  if (index == -1) index = Count();
  if (index < 0 || index > Count()) return -1;
  ListItem item;
  item.text = std::move(text);
  item.data = data;
  items_.insert(items_.begin() + index, std::move(item));
  // Indices at or after the new item move down by one.
  for (int* kept : {&current_, &caret_, &anchor_}) {
    // The index is at least 0 here, so a kept value of -1, meaning none, is never shifted.
    if (*kept >= index) ++*kept;
  }
  return index;
}

bool ListItems::Delete(int index) {
  if (!Valid(index)) return false;
  items_.erase(items_.begin() + index);
  // With the caret at 4, deleting item 2 moves it to 3, while deleting item 4 itself leaves it at
  // -1.
  for (int* kept : {&current_, &caret_, &anchor_}) {
    if (*kept == index) {
      *kept = -1;
    } else if (*kept > index) {
      --*kept;
    }
  }
  if (top_ >= Count()) top_ = std::max(0, Count() - 1);
  return true;
}

void ListItems::Clear() {
  items_.clear();
  current_ = caret_ = anchor_ = -1;
  top_ = 0;
}

// Searches circularly from the item after start, so start itself is tried last: with 3 items and
// start 1 the order is 2, 0, 1. A start of -1 or out of range begins at item 0.
int ListItems::Find(int start, std::u16string_view prefix, bool exact) const {
  int count = Count();
  if (count == 0) return -1;
  if (start < -1 || start >= count) start = -1;
  for (int step = 1; step <= count; ++step) {
    int index = (start + step) % count;
    const std::u16string& text = items_[index].text;
    bool matches = exact ? lstrcmpiW(text.c_str(), std::u16string(prefix).c_str()) == 0
                         : StartsWithIgnoringCase(text, prefix);
    if (matches) return index;
  }
  return -1;
}

int ListItems::Current() const { return selection_ == ListSelection::Single ? current_ : caret_; }

// Any invalid index clears the selection, but only -1 counts as success. The caret stays where it
// was when the selection is cleared.
bool ListItems::SetCurrent(int index) {
  if (selection_ != ListSelection::Single) return false;
  bool valid = Valid(index);
  current_ = valid ? index : -1;
  if (valid) caret_ = index;
  return valid || index == -1;
}

bool ListItems::SetSelected(int index, bool selected) {
  if (selection_ != ListSelection::Multiple && selection_ != ListSelection::Extended) return false;
  if (index == -1) {
    for (ListItem& item : items_) item.selected = selected;
    return true;
  }
  if (!Valid(index)) return false;
  items_[index].selected = selected;
  return true;
}

// Single mode keeps its selection in current_ and not in the items' flags, so the flags are read
// only in the other modes.
bool ListItems::IsSelected(int index) const {
  if (!Valid(index)) return false;
  if (selection_ == ListSelection::Single) return index == current_;
  return items_[index].selected;
}

int ListItems::SelectedCount() const {
  if (selection_ == ListSelection::Single) return current_ >= 0 ? 1 : 0;
  return static_cast<int>(std::count_if(items_.begin(), items_.end(),
                                        [](const ListItem& item) { return item.selected; }));
}

std::vector<int> ListItems::SelectedIndices() const {
  std::vector<int> indices;
  for (int index = 0; index < Count(); ++index) {
    if (IsSelected(index)) indices.push_back(index);
  }
  return indices;
}

void ListItems::SetCaretIndex(int index) {
  if (Valid(index)) caret_ = index;
}

void ListItems::SetAnchorIndex(int index) {
  if (Valid(index)) anchor_ = index;
}

void ListItems::SetTopIndex(int index) {
  if (Valid(index)) top_ = index;
}

void ListItems::SelectOnly(int index) {
  for (int other = 0; other < Count(); ++other) items_[other].selected = other == index;
}

// Takes the ends in either order and clips them to the list. It only adds to the selection; a
// caller that wants the range alone must clear first.
void ListItems::SelectRange(int from, int to) {
  if (from > to) std::swap(from, to);
  for (int index = std::max(from, 0); index <= to && index < Count(); ++index) {
    items_[index].selected = true;
  }
}

bool ListItems::Click(int index, bool shift, bool control) {
  if (!Valid(index)) return false;
  // Kept so that the result can tell whether the selection really changed; clicking the sole
  // selected item again returns false.
  std::vector<int> before = SelectedIndices();
  switch (selection_) {
    case ListSelection::None:
      caret_ = index;
      return false;
    case ListSelection::Single:
      SetCurrent(index);
      break;
    case ListSelection::Multiple:
      items_[index].selected = !items_[index].selected;
      caret_ = anchor_ = index;
      break;
    case ListSelection::Extended:
      if (shift && anchor_ >= 0) {
        // No item has index -1, so this deselects them all. With Control held the earlier
        // selection stays and the range is added to it.
        if (!control) SelectOnly(-1);
        // The anchor is not moved, so further Shift clicks pivot on it: with the anchor at 2,
        // clicking 5 selects 2 to 5, and then clicking 1 selects 1 to 2.
        SelectRange(anchor_, index);
      } else if (control) {
        items_[index].selected = !items_[index].selected;
        anchor_ = index;
      } else {
        SelectOnly(index);
        anchor_ = index;
      }
      caret_ = index;
      break;
  }
  return SelectedIndices() != before;
}

// In multiple and no-selection modes, and in extended mode with Control alone, keys move just the
// caret; ToggleCaret can then change the item there. Otherwise the move acts as a click.
bool ListItems::MoveByKey(int index, bool shift, bool control) {
  if (!Valid(index)) return false;
  if (selection_ == ListSelection::Extended && control && !shift) {
    caret_ = index;
    return false;
  }
  if (selection_ == ListSelection::Multiple || selection_ == ListSelection::None) {
    caret_ = index;
    return false;
  }
  // Control is dropped, so Control with Shift replaces the selection with the range, as Shift
  // alone does.
  return Click(index, shift, false);
}

bool ListItems::ToggleCaret() {
  if (!Valid(caret_)) return false;
  if (selection_ != ListSelection::Multiple && selection_ != ListSelection::Extended) return false;
  items_[caret_].selected = !items_[caret_].selected;
  // The toggled item becomes the anchor, from which a later Shift click or key extends in extended
  // mode.
  anchor_ = caret_;
  return true;
}

}  // namespace platform::user
