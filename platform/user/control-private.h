// The standard controls' own declarations: their window procedures, the state each keeps (an
// edit's text and selection, a list's items and selection, a scroll bar's range and position) and
// the helpers they share.
#ifndef VELMAR_PLATFORM_USER_CONTROL_PRIVATE_H
#define VELMAR_PLATFORM_USER_CONTROL_PRIVATE_H

#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

#include "user/user-internal.h"

namespace platform::user {

// ---- The window procedures of the control classes ----

LRESULT CALLBACK ButtonWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK StaticWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK EditWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK ListBoxWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK ComboBoxWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK ScrollBarWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The class of the list a drop-down combo box shows, a list box whose notifications go to the
// combo box.
constexpr const char16_t* kComboListClass = u"ComboLBox";

// ---- What the controls share (control-shared.cpp) ----

// Tells the control's parent of an event: WM_COMMAND with the control's id and the code.
void NotifyParent(HWND control, WORD code);
// The brush the parent answers WM_CTLCOLOR* (`message`) with, after it set the DC's colours; the
// parent's default when it answers none.
HBRUSH ControlColorBrush(HWND control, HDC dc, UINT message);
// The font a control draws with: the one WM_SETFONT gave it, else the system font.
HFONT ControlFont(HFONT font);
// Draws text in the DC's font, grey and embossed when the control is disabled.
void DrawControlText(HDC dc, std::u16string_view text, RECT* rect, UINT format, bool enabled);
// The height of a line of the font.
int FontLineHeight(HFONT font);
bool IsKeyHeld(int virtualKey);

// Rectangles as the controls lay them out.
inline RECT MakeRect(int left, int top, int right, int bottom) {
  return RECT{left, top, right, bottom};
}
inline RECT Shrunk(RECT rect, int dx, int dy) {
  return RECT{rect.left + dx, rect.top + dy, rect.right - dx, rect.bottom - dy};
}
inline RECT Moved(RECT rect, int dx, int dy) {
  return RECT{rect.left + dx, rect.top + dy, rect.right + dx, rect.bottom + dy};
}
inline bool Contains(const RECT& rect, POINT point) {
  return point.x >= rect.left && point.x < rect.right && point.y >= rect.top &&
         point.y < rect.bottom;
}
inline POINT PointOf(LPARAM lParam) { return POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}; }
inline RECT ClientRectOf(HWND window) {
  RECT rect = {};
  GetClientRect(window, &rect);
  return rect;
}

// ---- An edit control's text, selection, limit and modify flag (control-edit-text.cpp) ----

// The text limit a new edit control has, and the one EM_LIMITTEXT 0 gives.
constexpr size_t kEditDefaultLimit = 30000;
constexpr size_t kEditLargestLimit = 0x7FFFFFFE;

class EditText {
 public:
  const std::u16string& Text() const { return text_; }
  // The selection as a range (start <= end) and the caret, which is at one of its ends.
  size_t SelectionStart() const { return anchor_ < caret_ ? anchor_ : caret_; }
  size_t SelectionEnd() const { return anchor_ < caret_ ? caret_ : anchor_; }
  size_t Caret() const { return caret_; }
  bool HasSelection() const { return anchor_ != caret_; }
  std::u16string SelectedText() const;

  size_t Limit() const { return limit_; }
  // 0 sets the largest limit. Text already there stays, even when longer.
  void SetLimit(size_t limit);
  bool Modified() const { return modified_; }
  void SetModified(bool modified) { modified_ = modified; }

  // The whole text as a program sets it: no limit applies, the caret goes to the start and the
  // modify flag is cleared.
  void SetText(std::u16string_view text);
  // EM_SETSEL: start -1 removes the selection (the caret stays), 0 and -1 select everything;
  // positions past the end mean the end; the caret goes to `end`.
  void Select(long start, long end);
  // Moves the caret, extending the selection from its anchor when `extend` is set.
  void MoveCaret(size_t position, bool extend);

  // Replaces the selection with `text` as a user types or pastes it (or EM_REPLACESEL): the
  // characters beyond the limit are dropped; the caret ends after what was inserted. Sets the
  // modify flag when the text changed. The answer says whether the text changed and whether the
  // limit cut something off.
  struct Replaced {
    bool changed = false;
    bool truncated = false;
  };
  Replaced ReplaceSelection(std::u16string_view text);
  // Backspace and Delete: the selection, else the character before or after the caret.
  bool DeleteBackward();
  bool DeleteForward();

 private:
  std::u16string text_;
  size_t anchor_ = 0;
  size_t caret_ = 0;
  size_t limit_ = kEditDefaultLimit;
  bool modified_ = false;
};

// ---- A list's items and their selection (control-list-items.cpp) ----

enum class ListSelection { None, Single, Multiple, Extended };

struct ListItem {
  std::u16string text;
  ULONG_PTR data = 0;
  bool selected = false;
  int height = 0;  // owner-draw variable lists: the item's own height
};

class ListItems {
 public:
  explicit ListItems(ListSelection selection = ListSelection::Single, bool sorted = false)
      : selection_(selection), sorted_(sorted) {}

  ListSelection Selection() const { return selection_; }
  int Count() const { return static_cast<int>(items_.size()); }
  const ListItem& Item(int index) const { return items_[index]; }
  ListItem& Item(int index) { return items_[index]; }
  bool Valid(int index) const { return index >= 0 && index < Count(); }

  // Adds an item at its sorted place (sorted lists, case-insensitive; equal texts keep their
  // order of adding) or at the end; gives its index.
  int Add(std::u16string text, ULONG_PTR data = 0);
  // Inserts at the index (-1: at the end), never sorting; -1 when the index is past the end.
  int Insert(int index, std::u16string text, ULONG_PTR data = 0);
  bool Delete(int index);
  void Clear();

  // The index of the first item from after `start` (-1: from the first), wrapping around, whose
  // text begins with `prefix` (or equals it with `exact`), case-insensitively; -1 for none.
  int Find(int start, std::u16string_view prefix, bool exact) const;

  // Single selection: the selected item, or -1. Multiple and extended: the caret item.
  int Current() const;
  // Single selection: selects the item (-1 or out of range: none); false when out of range
  // unless -1.
  bool SetCurrent(int index);
  // Multiple and extended selection: selects or deselects the item (-1: all of them).
  bool SetSelected(int index, bool selected);
  bool IsSelected(int index) const;
  int SelectedCount() const;
  std::vector<int> SelectedIndices() const;

  int CaretIndex() const { return caret_; }
  void SetCaretIndex(int index);
  int AnchorIndex() const { return anchor_; }
  void SetAnchorIndex(int index);
  int TopIndex() const { return top_; }
  void SetTopIndex(int index);

  // A user's click on the item, with Shift and Ctrl held as given; true when the selection
  // changed.
  bool Click(int index, bool shift, bool control);
  // A user's move of the caret by the keyboard to the item, with Shift and Ctrl held; true when
  // the selection changed.
  bool MoveByKey(int index, bool shift, bool control);
  // A user's Space on the caret item (multiple: toggles it; extended with Ctrl: toggles it).
  bool ToggleCaret();

 private:
  void SelectOnly(int index);
  void SelectRange(int from, int to);

  std::vector<ListItem> items_;
  ListSelection selection_;
  bool sorted_;
  int current_ = -1;  // single selection
  int caret_ = -1;
  int anchor_ = -1;
  int top_ = 0;
};

// ---- A scroll bar's range, page and position (control-scroll-info.cpp) ----

struct ScrollState {
  int minimum = 0;
  int maximum = 0;
  UINT page = 0;
  int position = 0;
  int trackPosition = 0;
  UINT disabledArrows = ESB_ENABLE_BOTH;

  // The highest position the page leaves room for.
  int HighestPosition() const;
  // Takes the parts the mask names, then keeps page and position in range; gives the position.
  int Set(const SCROLLINFO& info);
  void Get(SCROLLINFO* info) const;
};

// ---- Drawing and hit-testing scroll bars; a window's own scroll bars (control-scrollbar.cpp) ----

enum class ScrollPart { None, LineUp, LineDown, PageUp, PageDown, Thumb };

struct ScrollLayout {
  RECT lineUp;    // the up or left arrow
  RECT lineDown;  // the down or right arrow
  RECT thumb;     // empty when the bar has no thumb
  RECT track;     // between the arrows
};
ScrollLayout LayOutScrollBar(const RECT& rect, bool vertical, const ScrollState& state);
ScrollPart ScrollPartAt(const RECT& rect, bool vertical, const ScrollState& state, POINT point);
void DrawScrollBar(HDC dc, const RECT& rect, bool vertical, const ScrollState& state,
                   ScrollPart pressed, bool enabled);
// The WM_HSCROLL/WM_VSCROLL code of a part.
int ScrollCodeOf(ScrollPart part);

// A window's own scroll bars, where the frame lays them out, with their thumbs and pressed parts,
// and the corner between them: the frame's painting draws them into a DC of the whole window.
// Their clicks: ScrollBarNonClientMessage (user-internal.h).
void DrawWindowScrollBars(HWND window, HDC dc);

}  // namespace platform::user

#endif
