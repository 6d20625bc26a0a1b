// The edit control: single-line edits (left, centred, right, password, numbers only, scrolling
// automatically or not) and multi-line edits, read-only ones for notes; the clipboard commands
// and the notifications a parent relies on.
#include "user/control-private.h"

#include <algorithm>

namespace platform::user {

namespace {

// What one edit control keeps between messages. `text` holds the characters, selection and caret;
// everything on screen, such as line breaks, the position of the text and the caret's place, is
// worked out from it again when needed. Only the two scroll positions are kept, and ScrollToCaret
// adjusts them after the caret or the text has changed.
struct EditState {
  EditText text;
  HFONT font = nullptr;
  bool focused = false;
  bool selecting = false;  // the left button is held
  int scrollX = 0;         // single line: pixels scrolled to the left
  int firstLine = 0;       // multi-line: the first line shown
  char16_t passwordChar = u'*';
  // The whole text as it was before the last change that can be undone. Undoing swaps it with the
  // current text, so there is one level, and a second undo brings the change back.
  std::u16string undoText;
  bool canUndo = false;
  bool verticalBar = false;  // created with WS_VSCROLL: shown, disabled while nothing scrolls
  bool caretShown = false;   // the caret made at WM_SETFOCUS has been shown
};

// The space between the client edge and the text.
constexpr int kMargin = 1;

DWORD StyleOf(HWND window) { return static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE)); }
DWORD ExStyleOf(HWND window) { return static_cast<DWORD>(GetWindowLongPtrW(window, GWL_EXSTYLE)); }
bool IsMultiLine(HWND window) { return (StyleOf(window) & ES_MULTILINE) != 0; }
bool IsReadOnly(HWND window) { return (StyleOf(window) & ES_READONLY) != 0; }

// A memory DC with the edit's font selected, for measuring.
class MeasuringDc {
 public:
  explicit MeasuringDc(HFONT font) : dc_(CreateCompatibleDC(nullptr)) {
    old_ = SelectObject(dc_, ControlFont(font));
  }
  ~MeasuringDc() {
    // The old font goes back first, since a font must not stay selected in a device context that
    // is being deleted.
    SelectObject(dc_, old_);
    DeleteDC(dc_);
  }
  HDC get() const { return dc_; }

 private:
  HDC dc_;
  HGDIOBJ old_;
};

int TextWidth(HDC dc, std::u16string_view text) {
  if (text.empty()) return 0;
  SIZE size = {};
  GetTextExtentPoint32W(dc, text.data(), static_cast<int>(text.size()), &size);
  return size.cx;
}

int LineHeight(HDC dc) {
  TEXTMETRICW metrics = {};
  GetTextMetricsW(dc, &metrics);
  return metrics.tmHeight;
}

// What is shown for the text: the text, or the password character for each of its characters.
std::u16string ShownText(HWND window, const EditState& state) {
  // Masks one character for one character, so positions in the shown text are also positions in
  // the real text. A password character of 0 turns the masking off, and multi-line edits are never
  // masked.
  if ((StyleOf(window) & ES_PASSWORD) && !IsMultiLine(window) && state.passwordChar) {
    return std::u16string(state.text.Text().size(), state.passwordChar);
  }
  return state.text.Text();
}

RECT FormattingRect(HWND window) { return Shrunk(ClientRectOf(window), kMargin, 0); }

// ---- Lines of a multi-line edit ----

struct Line {
  size_t start;
  // A line broken at a space keeps that space in its length; only CR and LF are left out.
  size_t length;  // without the line break
};

// The lines: broken at CR LF (or a lone LF), and at word ends where a line would be wider than
// the formatting rectangle, unless the edit scrolls horizontally.
std::vector<Line> LinesOf(HWND window, const EditState& state, HDC dc) {
  const std::u16string& text = state.text.Text();
  std::vector<Line> lines;
  bool wrap = IsMultiLine(window) && !(StyleOf(window) & ES_AUTOHSCROLL);
  RECT format = FormattingRect(window);
  // At least one pixel, so that a window with no width still has a sensible limit to break at.
  int width = std::max(1L, static_cast<long>(format.right - format.left));
  size_t start = 0;
  // Each pass takes one paragraph and adds at least one line, so the result is never empty.
  // "a\r\nb" gives the lines {0, 1} and {3, 1}; a text ending in a line break gets an empty last
  // line for the caret to stand on.
  while (true) {
    size_t end = text.find(u'\n', start);
    size_t paragraphEnd = end == std::u16string::npos ? text.size() : end;
    size_t contentEnd = paragraphEnd;
    if (contentEnd > start && text[contentEnd - 1] == u'\r') --contentEnd;
    size_t lineStart = start;
    while (wrap &&
           TextWidth(dc, std::u16string_view(text).substr(lineStart, contentEnd - lineStart)) >
               width) {
      // The longest run of whole words that fits; a word longer than the line is cut.
      size_t fit = lineStart;
      size_t lastBreak = std::u16string::npos;
      while (fit < contentEnd &&
             TextWidth(dc, std::u16string_view(text).substr(lineStart, fit + 1 - lineStart)) <=
                 width) {
        ++fit;
        if (text[fit - 1] == u' ') lastBreak = fit;
      }
      // With room for five characters, "one two" is tried up to "one t" and broken after the
      // space, giving "one " and "two". If not even one character fits, one is taken anyway, since
      // otherwise `lineStart` would not advance and the loop would not end.
      size_t breakAt = lastBreak != std::u16string::npos ? lastBreak : std::max(fit, lineStart + 1);
      lines.push_back({lineStart, breakAt - lineStart});
      lineStart = breakAt;
    }
    lines.push_back({lineStart, contentEnd - lineStart});
    if (end == std::u16string::npos) break;
    start = end + 1;
  }
  return lines;
}

int LineOfPosition(const std::vector<Line>& lines, size_t position) {
  for (size_t index = lines.size(); index-- > 0;) {
    if (lines[index].start <= position) return static_cast<int>(index);
  }
  return 0;
}

// Counts lines that fit completely, but never less than one, so that paging always moves: a client
// height of 50 with lines of 16 gives 3.
int VisibleLineCount(HWND window, HDC dc) {
  RECT client = ClientRectOf(window);
  return std::max(1, static_cast<int>(client.bottom - client.top) / std::max(1, LineHeight(dc)));
}

// ---- Where the text is drawn ----

// The x of the text's start in client coordinates (single line).
int SingleLineOrigin(HWND window, const EditState& state, HDC dc) {
  RECT format = FormattingRect(window);
  int width = format.right - format.left;
  int textWidth = TextWidth(dc, ShownText(window, state));
  DWORD style = StyleOf(window);
  bool right = (style & ES_RIGHT) || (ExStyleOf(window) & WS_EX_RIGHT);
  // Alignment counts only while the text is narrower than the rectangle; wider text is placed by
  // `scrollX`. A text of 40 centred in a width of 100 starts 30 pixels in.
  if (textWidth < width) {
    if (style & ES_CENTER) return format.left + (width - textWidth) / 2;
    if (right) return format.right - textWidth;
  }
  return format.left - state.scrollX;
}

// Scrolls a single-line edit so that the caret is shown.
void ScrollToCaret(HWND window, EditState& state) {
  MeasuringDc dc(state.font);
  if (IsMultiLine(window)) {
    std::vector<Line> lines = LinesOf(window, state, dc.get());
    int caretLine = LineOfPosition(lines, state.text.Caret());
    int visible = VisibleLineCount(window, dc.get());
    if (caretLine < state.firstLine) state.firstLine = caretLine;
    if (caretLine >= state.firstLine + visible) state.firstLine = caretLine - visible + 1;
    return;
  }
  RECT format = FormattingRect(window);
  int width = format.right - format.left;
  std::u16string shown = ShownText(window, state);
  int caretX = TextWidth(dc.get(), std::u16string_view(shown).substr(0, state.text.Caret()));
  // Text that fits needs no offset, and dropping it here agrees with SingleLineOrigin, which
  // aligns such text without looking at `scrollX`.
  if (TextWidth(dc.get(), shown) < width) {
    state.scrollX = 0;
  } else if (caretX - state.scrollX > width) {
    // Scrolls a quarter of the width further than needed, so that typing does not scroll at every
    // character. With a width of 100 and the caret at 130, the offset becomes 55 and the caret
    // shows at 75. Going back works the same way: a caret at 40 then sets the offset to 15.
    state.scrollX = caretX - width + width / 4;
  } else if (caretX < state.scrollX) {
    state.scrollX = std::max(0, caretX - width / 4);
  }
}

// The text position nearest a client point.
size_t PositionAt(HWND window, const EditState& state, POINT point) {
  MeasuringDc dc(state.font);
  std::u16string shown = ShownText(window, state);
  size_t lineStart = 0, lineLength = shown.size();
  int x = 0;
  if (IsMultiLine(window)) {
    std::vector<Line> lines = LinesOf(window, state, dc.get());
    int index = state.firstLine + point.y / std::max(1, LineHeight(dc.get()));
    // Points above or below the lines, as a drag outside the window gives, fall on the first or
    // last line. LinesOf gives at least one line, so the upper bound is never negative.
    index = std::clamp(index, 0, static_cast<int>(lines.size()) - 1);
    lineStart = lines[index].start;
    lineLength = lines[index].length;
    x = point.x - FormattingRect(window).left;
  } else {
    x = point.x - SingleLineOrigin(window, state, dc.get());
  }
  std::u16string_view line = std::u16string_view(shown).substr(lineStart, lineLength);
  for (size_t count = 0; count < line.size(); ++count) {
    int before = TextWidth(dc.get(), line.substr(0, count));
    int after = TextWidth(dc.get(), line.substr(0, count + 1));
    // The middle of each character decides on which side of it the position falls. With characters
    // 8 wide, an x of 11 lies past the middle of the first and before the middle of the second,
    // which is 12, so the position is 1. A point left of the line gives its start.
    if (x < (before + after) / 2) return lineStart + count;
  }
  return lineStart + line.size();
}

// ---- Painting ----

// Draws a run of the shown text with the selected part highlighted.
void DrawRun(HDC dc, std::u16string_view shown, size_t start, size_t length, int x, int y,
             size_t selectionStart, size_t selectionEnd, bool showSelection, int lineHeight) {
  size_t end = start + length;
  // Splits the run into the parts before, inside and after the selection. For a run from 0 to 10
  // and a selection from 3 to 6 the bounds are 0, 3, 6 and 10. A selection that lies wholly
  // outside the run clamps to an empty middle part, which is skipped.
  size_t parts[] = {start, std::clamp(selectionStart, start, end),
                    std::clamp(selectionEnd, start, end), end};
  COLORREF textColor = GetTextColor(dc);
  for (int part = 0; part < 3; ++part) {
    size_t from = parts[part], to = parts[part + 1];
    if (from >= to) continue;
    std::u16string_view run = shown.substr(from, to - from);
    // Measured from the start of the run every time, so each part begins where the text before it
    // ends.
    int runX = x + TextWidth(dc, shown.substr(start, from - start));
    bool selected = part == 1 && showSelection;
    if (selected) {
      RECT highlight = MakeRect(runX, y, runX + TextWidth(dc, run), y + lineHeight);
      FillRect(dc, &highlight, GetSysColorBrush(COLOR_HIGHLIGHT));
      SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    } else {
      SetTextColor(dc, textColor);
    }
    TextOutW(dc, runX, y, run.data(), static_cast<int>(run.size()));
  }
  SetTextColor(dc, textColor);
}

// The caret made at WM_SETFOCUS goes to the insertion point, shown while nothing is selected.
void PlaceCaret(HWND window, EditState& state, int x, int y, bool enabled) {
  if (!state.focused) return;
  if (x >= 0) SetCaretPos(x, y);
  // An x of -1 comes from Paint when the caret's line is not among those drawn, and the caret is
  // then hidden.
  bool wanted = enabled && !state.text.HasSelection() && x >= 0;
  // The system counts HideCaret calls, and each needs its own ShowCaret before the caret is
  // visible again. Acting only when the wanted state differs from `caretShown` keeps the two in
  // balance over many paints.
  if (wanted == state.caretShown) return;
  if (wanted)
    ShowCaret(window);
  else
    HideCaret(window);
  state.caretShown = wanted;
}

// Draws the text and, as its last step, places the caret, whose position is known only once lines
// and origin have been computed. Code that moves the caret therefore calls Repaint and leaves the
// placing to this method.
void Paint(HWND window, HDC dc, EditState& state) {
  RECT client = ClientRectOf(window);
  bool enabled = IsWindowEnabled(window) != FALSE;
  // Read-only and disabled edits take the static colours, as the parent gives them.
  UINT colorMessage = (IsReadOnly(window) || !enabled) ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT;
  HBRUSH brush = ControlColorBrush(window, dc, colorMessage);
  FillRect(dc, &client, brush);
  HGDIOBJ oldFont = SelectObject(dc, ControlFont(state.font));
  if (!enabled) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  int oldMode = SetBkMode(dc, TRANSPARENT);
  std::u16string shown = ShownText(window, state);
  int lineHeight = LineHeight(dc);
  // Without the focus the selection is kept but not highlighted, unless ES_NOHIDESEL asks for it.
  bool showSelection = state.focused || (StyleOf(window) & ES_NOHIDESEL);
  size_t selectionStart = state.text.SelectionStart(), selectionEnd = state.text.SelectionEnd();
  int caretX = -1, caretY = 0;
  RECT format = FormattingRect(window);
  if (IsMultiLine(window)) {
    std::vector<Line> lines = LinesOf(window, state, dc);
    int caretLine = LineOfPosition(lines, state.text.Caret());
    for (int index = state.firstLine; index < static_cast<int>(lines.size()); ++index) {
      int y = client.top + (index - state.firstLine) * lineHeight;
      // Tested against the top of the line, so a last line that is only partly in view is still
      // drawn.
      if (y >= client.bottom) break;
      DrawRun(dc, shown, lines[index].start, lines[index].length, format.left, y, selectionStart,
              selectionEnd, showSelection, lineHeight);
      if (index == caretLine) {
        // Limited to the line's length, so that a caret between CR and LF is shown at the end of
        // its line.
        size_t column = std::min(state.text.Caret() - lines[index].start, lines[index].length);
        caretX = format.left +
                 TextWidth(dc, std::u16string_view(shown).substr(lines[index].start, column));
        caretY = y;
      }
    }
  } else {
    int x = SingleLineOrigin(window, state, dc);
    int y = client.top + std::max(0, static_cast<int>(client.bottom - client.top - lineHeight) / 2);
    // Scrolled text begins left of the rectangle and may end right of it; the clipping keeps it
    // out of the margins.
    IntersectClipRect(dc, format.left, client.top, format.right, client.bottom);
    DrawRun(dc, shown, 0, shown.size(), x, y, selectionStart, selectionEnd, showSelection,
            lineHeight);
    caretX = x + TextWidth(dc, std::u16string_view(shown).substr(0, state.text.Caret()));
    caretY = y;
  }
  PlaceCaret(window, state, caretX, caretY, enabled);
  SetBkMode(dc, oldMode);
  SelectObject(dc, oldFont);
}

// ---- Changing the text ----

// A multi-line edit's own vertical bar shows its lines and the first one shown; it stays while
// the style has it, disabled while every line is in view.
void UpdateScrollBar(HWND window, const EditState& state) {
  if (!IsMultiLine(window) || !state.verticalBar) return;
  MeasuringDc dc(state.font);
  int lines = static_cast<int>(LinesOf(window, state, dc.get()).size());
  SCROLLINFO info = {sizeof info,
                     SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL,
                     0,
                     lines - 1,
                     static_cast<UINT>(VisibleLineCount(window, dc.get())),
                     state.firstLine,
                     0};
  SetScrollInfo(window, SB_VERT, &info, TRUE);
}

void Repaint(HWND window) {
  InvalidateRect(window, nullptr, FALSE);
  // The range depends on the text, the font and the window's size, and changes to these are
  // followed by a repaint, so the scroll bar is brought up to date here.
  if (EditState* state = ControlState<EditState>(window)) UpdateScrollBar(window, *state);
}

// Keeps the window's own text, which other parts of the system read, equal to the edit's.
void StoreWindowText(HWND window, const EditState& state) {
  // Goes past the control's own WM_SETTEXT case, which would reset the selection, the scrolling
  // and the undo text and notify the parent.
  DefWindowProcW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(state.text.Text().c_str()));
}

// The common end of changes to the text. The window's text is stored before the parent hears of
// anything, so either notification finds it current. EN_UPDATE goes out before the repaint is
// asked for and EN_CHANGE after it.
void Changed(HWND window, EditState& state) {
  StoreWindowText(window, state);
  ScrollToCaret(window, state);
  NotifyParent(window, EN_UPDATE);
  Repaint(window);
  NotifyParent(window, EN_CHANGE);
}

// Tries the insertion on copies and measures the outcome, leaving the control's own text alone.
// The copy has its limit lifted, so only the width is judged here; the limit is left to the real
// ReplaceSelection. Measuring goes through ShownText, so a password is judged by its mask
// characters.
bool FitsWithoutScrolling(HWND window, const EditState& state, std::u16string_view inserted) {
  if (IsMultiLine(window) || (StyleOf(window) & ES_AUTOHSCROLL)) return true;
  EditText trial = state.text;
  trial.SetLimit(kEditLargestLimit);
  trial.ReplaceSelection(inserted);
  EditState shown = state;
  shown.text = trial;
  MeasuringDc dc(state.font);
  RECT format = FormattingRect(window);
  return TextWidth(dc.get(), ShownText(window, shown)) <= format.right - format.left;
}

// Replaces the selection as a user's typing or paste does: within the limit (and, without
// ES_AUTOHSCROLL, the width), EN_MAXTEXT when something did not fit, EN_UPDATE and EN_CHANGE
// when the text changed.
void ReplaceAsUser(HWND window, EditState& state, std::u16string_view inserted) {
  // Text too wide for the edit is refused as a whole, while text over the limit is cut and the
  // part that fits goes in. The parent gets EN_MAXTEXT in both cases.
  if (!FitsWithoutScrolling(window, state, inserted)) {
    NotifyParent(window, EN_MAXTEXT);
    return;
  }
  // Copied beforehand because ReplaceSelection changes the text in place. It becomes the undo text
  // only if something really changed, so a refused key does not spoil an earlier undo.
  std::u16string before = state.text.Text();
  EditText::Replaced replaced = state.text.ReplaceSelection(inserted);
  if (replaced.truncated) NotifyParent(window, EN_MAXTEXT);
  if (replaced.changed) {
    state.undoText = std::move(before);
    state.canUndo = true;
    Changed(window, state);
  }
}

std::u16string Converted(HWND window, std::u16string text) {
  DWORD style = StyleOf(window);
  // The conversion works in place on the buffer of the string taken by value, so the caller's text
  // is not touched.
  if (!text.empty() && (style & ES_UPPERCASE)) CharUpperW(text.data());
  if (!text.empty() && (style & ES_LOWERCASE)) CharLowerW(text.data());
  return text;
}

void Copy(HWND window, const EditState& state) {
  // A password is never copied out.
  if ((StyleOf(window) & ES_PASSWORD) || !state.text.HasSelection()) return;
  std::u16string selected = state.text.SelectedText();
  // The extra character is for the terminator that CF_UNICODETEXT requires: five characters take
  // 12 bytes. The block must be movable for the clipboard to accept it.
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (selected.size() + 1) * sizeof(char16_t));
  if (!memory) return;
  auto* data = static_cast<char16_t*>(GlobalLock(memory));
  std::copy(selected.begin(), selected.end(), data);
  data[selected.size()] = u'\0';
  GlobalUnlock(memory);
  if (!OpenClipboard(window)) {
    // Until SetClipboardData takes the block it still belongs to this method, so it has to be
    // freed when the clipboard cannot be opened.
    GlobalFree(memory);
    return;
  }
  EmptyClipboard();
  SetClipboardData(CF_UNICODETEXT, memory);
  CloseClipboard();
}

void Paste(HWND window, EditState& state) {
  if (IsReadOnly(window) || !OpenClipboard(window)) return;
  std::u16string text;
  if (HANDLE memory = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* data = static_cast<const char16_t*>(GlobalLock(memory))) {
      size_t capacity = GlobalSize(memory) / sizeof(char16_t);
      // The search for the terminator stops at the size of the block, so data without one is not
      // read past its end.
      text.assign(data, std::find(data, data + capacity, u'\0'));
      GlobalUnlock(memory);
    }
  }
  // The text has been copied, so the clipboard is released before the parent is notified; a parent
  // that opens it in its handler would fail otherwise.
  CloseClipboard();
  if (!IsMultiLine(window)) {
    // A single line takes the pasted text up to its first line break.
    text = text.substr(0, text.find_first_of(u"\r\n"));
  }
  if (StyleOf(window) & ES_NUMBER) {
    // One character that is not a digit rejects the whole paste: "12a" inserts nothing, not "12".
    if (std::any_of(text.begin(), text.end(), [](char16_t c) { return c < u'0' || c > u'9'; })) {
      return;
    }
  }
  if (!text.empty()) ReplaceAsUser(window, state, Converted(window, std::move(text)));
}

void Clear(HWND window, EditState& state) {
  if (!IsReadOnly(window) && state.text.HasSelection()) ReplaceAsUser(window, state, u"");
}

// Control characters come first, before the read-only test, so that selecting all and copying also
// work in a read-only edit. Paste and Clear test for read-only themselves.
void TypeCharacter(HWND window, EditState& state, char16_t character) {
  switch (character) {
    case 0x01:  // Ctrl+A
      state.text.Select(0, -1);
      Repaint(window);
      return;
    case 0x03:  // Ctrl+C
      Copy(window, state);
      return;
    case 0x16:  // Ctrl+V
      Paste(window, state);
      return;
    case 0x18:  // Ctrl+X
      Copy(window, state);
      // A password is not copied, so it is not removed either; cutting it would lose the text.
      if (!(StyleOf(window) & ES_PASSWORD)) Clear(window, state);
      return;
    case 0x1A:  // Ctrl+Z
      SendMessageW(window, WM_UNDO, 0, 0);
      return;
  }
  if (IsReadOnly(window)) return;
  if (character == u'\b') {
    // Backspace does not go through ReplaceAsUser, so it records the undo text itself. At the
    // start of the text with nothing selected, DeleteBackward answers false and the parent hears
    // nothing.
    std::u16string before = state.text.Text();
    if (state.text.DeleteBackward()) {
      state.undoText = std::move(before);
      state.canUndo = true;
      Changed(window, state);
    }
    return;
  }
  if (character == u'\r') {
    // Enter becomes CR LF, the break LinesOf looks for. Without ES_WANTRETURN, or in a single-line
    // edit, it is swallowed.
    if (IsMultiLine(window) && (StyleOf(window) & ES_WANTRETURN)) {
      ReplaceAsUser(window, state, u"\r\n");
    }
    return;
  }
  if (character == u'\t' && IsMultiLine(window)) {
    ReplaceAsUser(window, state, u"\t");
    return;
  }
  if (character < 0x20) return;
  if ((StyleOf(window) & ES_NUMBER) && (character < u'0' || character > u'9')) return;
  ReplaceAsUser(window, state, Converted(window, std::u16string(1, character)));
}

bool IsWordCharacter(char16_t c) { return c != u' ' && c != u'\t' && c != u'\r' && c != u'\n'; }

// Skips white space to the left, then the word before it: in "one two", position 7 leads to 4 and
// position 4 to 0.
size_t WordLeft(const std::u16string& text, size_t position) {
  while (position > 0 && !IsWordCharacter(text[position - 1])) --position;
  while (position > 0 && IsWordCharacter(text[position - 1])) --position;
  return position;
}

// Skips the rest of the word, then the white space after it, so it stops at the start of the next
// word: in "one two", position 0 leads to 4.
size_t WordRight(const std::u16string& text, size_t position) {
  while (position < text.size() && IsWordCharacter(text[position])) ++position;
  while (position < text.size() && !IsWordCharacter(text[position])) ++position;
  return position;
}

void KeyDown(HWND window, EditState& state, UINT key) {
  bool shift = IsKeyHeld(VK_SHIFT);
  bool control = IsKeyHeld(VK_CONTROL);
  const std::u16string& text = state.text.Text();
  size_t caret = state.text.Caret();
  bool multiLine = IsMultiLine(window);
  // With Shift held the anchor stays and the selection grows; without it the selection collapses
  // to the new position. A position past the end is cut back by MoveCaret, which is why callers
  // may pass `caret + 1`.
  auto move = [&](size_t position) {
    state.text.MoveCaret(position, shift);
    ScrollToCaret(window, state);
    Repaint(window);
  };
  MeasuringDc dc(state.font);
  std::vector<Line> lines = LinesOf(window, state, dc.get());
  int line = LineOfPosition(lines, caret);
  auto positionInLine = [&](int target) {
    // Keeps the column when changing lines, up to the target's length: from column 8 into a line
    // of 3 characters the caret lands at its end.
    size_t column = caret - lines[line].start;
    return lines[target].start + std::min(column, lines[target].length);
  };
  switch (key) {
    case VK_LEFT:
      // Without Shift, the first arrow key only leaves the selection, at its left or right edge,
      // instead of moving on by a character.
      if (state.text.HasSelection() && !shift) return move(state.text.SelectionStart());
      return move(control ? WordLeft(text, caret) : (caret > 0 ? caret - 1 : 0));
    case VK_RIGHT:
      if (state.text.HasSelection() && !shift) return move(state.text.SelectionEnd());
      return move(control ? WordRight(text, caret) : caret + 1);
    case VK_UP:
      if (!multiLine) return move(caret > 0 ? caret - 1 : 0);
      // On the first line the caret stays where it is, but the call is still made because it drops
      // the selection when Shift is not held.
      return move(line > 0 ? positionInLine(line - 1) : caret);
    case VK_DOWN:
      if (!multiLine) return move(caret + 1);
      return move(line + 1 < static_cast<int>(lines.size()) ? positionInLine(line + 1) : caret);
    case VK_HOME:
      return move(control || !multiLine ? 0 : lines[line].start);
    case VK_END:
      return move(control || !multiLine ? text.size() : lines[line].start + lines[line].length);
    case VK_PRIOR:
    case VK_NEXT: {
      if (!multiLine) return;
      int visible = VisibleLineCount(window, dc.get());
      int target = std::clamp(line + (key == VK_NEXT ? visible : -visible), 0,
                              static_cast<int>(lines.size()) - 1);
      return move(positionInLine(target));
    }
    case VK_DELETE:
      if (shift) {
        SendMessageW(window, WM_CUT, 0, 0);
      } else if (!IsReadOnly(window)) {
        // `text` refers to the live text, so a real copy is needed before DeleteForward changes
        // it.
        std::u16string before = text;
        if (state.text.DeleteForward()) {
          state.undoText = std::move(before);
          state.canUndo = true;
          Changed(window, state);
        }
      }
      return;
    case VK_INSERT:
      if (shift) SendMessageW(window, WM_PASTE, 0, 0);
      if (control) SendMessageW(window, WM_COPY, 0, 0);
      return;
  }
}

// The single-line edit's answer to WM_GETDLGCODE; a multi-line edit also wants Enter when it
// takes returns.
LRESULT DialogCode(HWND window, const MSG* message) {
  // Characters and arrows are kept from the dialog, and DLGC_HASSETSEL tells it that the contents
  // can be selected. Enter is claimed only when the dialog passes that very key press; `message`
  // may be null when it merely asks for the general answer.
  LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
  if (IsMultiLine(window) && message && message->message == WM_KEYDOWN &&
      message->wParam == VK_RETURN && (StyleOf(window) & ES_WANTRETURN)) {
    code |= DLGC_WANTMESSAGE;
  }
  return code;
}

// Answers the messages about lines. The lines are broken anew for each one, so the numbers follow
// the current text, font and width, and soft breaks count as lines too.
LRESULT LineMessage(HWND window, EditState& state, UINT message, WPARAM wParam, LPARAM lParam) {
  MeasuringDc dc(state.font);
  std::vector<Line> lines = LinesOf(window, state, dc.get());
  int count = static_cast<int>(lines.size());
  auto lineOf = [&](WPARAM index) {
    return static_cast<int>(index) == -1 ? LineOfPosition(lines, state.text.Caret())
                                         : static_cast<int>(index);
  };
  switch (message) {
    case EM_GETLINECOUNT:
      return count;
    case EM_LINEINDEX: {
      int line = lineOf(wParam);
      return line >= 0 && line < count ? static_cast<LRESULT>(lines[line].start) : -1;
    }
    case EM_LINELENGTH: {
      // The argument is a character position, not a line number; -1 stands for the caret.
      if (static_cast<int>(wParam) == -1)
        return lines[LineOfPosition(lines, state.text.Caret())].length;
      return static_cast<LRESULT>(lines[LineOfPosition(lines, wParam)].length);
    }
    case EM_LINEFROMCHAR:
      return LineOfPosition(lines, static_cast<int>(wParam) == -1 ? state.text.Caret() : wParam);
    case EM_GETFIRSTVISIBLELINE:
      return state.firstLine;
    case EM_GETLINE: {
      int line = static_cast<int>(wParam);
      if (line < 0 || line >= count || !lParam) return 0;
      auto* buffer = reinterpret_cast<char16_t*>(lParam);
      // The caller puts the buffer's size into its first word, so it must be read before the text
      // is copied over it. No terminator is written; the result tells how much of the buffer is
      // valid.
      size_t capacity = *reinterpret_cast<WORD*>(buffer);
      size_t copied = std::min(capacity, lines[line].length);
      std::copy_n(state.text.Text().begin() + static_cast<long>(lines[line].start), copied, buffer);
      return static_cast<LRESULT>(copied);
    }
    case EM_LINESCROLL: {
      int visible = VisibleLineCount(window, dc.get());
      // The last line may not rise above the bottom of a full page: with ten lines and four
      // visible, the first line stays within 0 to 6. When everything fits, 0 is the only choice.
      state.firstLine =
          std::clamp(state.firstLine + static_cast<int>(lParam), 0, std::max(0, count - visible));
      Repaint(window);
      return TRUE;
    }
    case EM_SCROLL: {
      int visible = VisibleLineCount(window, dc.get());
      int delta = 0;
      switch (LOWORD(wParam)) {
        case SB_LINEUP:
          delta = -1;
          break;
        case SB_LINEDOWN:
          delta = 1;
          break;
        case SB_PAGEUP:
          delta = -visible;
          break;
        case SB_PAGEDOWN:
          delta = visible;
          break;
      }
      int before = state.firstLine;
      state.firstLine = std::clamp(state.firstLine + delta, 0, std::max(0, count - visible));
      Repaint(window);
      return MAKELRESULT(state.firstLine - before, TRUE);
    }
  }
  return 0;
}

constexpr ControlDrawing kEditDrawing = {
    .paint = [](HWND window, HDC dc) { Paint(window, dc, *ControlState<EditState>(window)); },
    .repaint = Repaint,
    .ownScrollBars = true};

}  // namespace

LRESULT CALLBACK EditWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  EditState* state = nullptr;
  LRESULT shared = 0;
  // Fills in `state` for the cases below, which use it unchecked. WM_NCCREATE works with the state
  // it has just created instead.
  if (SharedControlMessage(window, message, wParam, lParam, kEditDrawing, &state, &shared))
    return shared;
  switch (message) {
    case WM_NCCREATE: {
      EditState* created = CreateControlState<EditState>(window);
      const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
      // The name may be a small integer in place of a pointer, which must not be read as a string.
      if (create->lpszName && !IS_INTRESOURCE(create->lpszName)) {
        created->text.SetText(create->lpszName);
      }
      created->verticalBar = (create->style & WS_VSCROLL) != 0;
      return DefWindowProcW(window, message, wParam, lParam);
    }
    case WM_SIZE:
      // Soft breaks depend on the width, but they are not stored, so painting again is all that a
      // new size needs.
      Repaint(window);
      return 0;
    case WM_NCDESTROY:
      DestroyControlState<EditState>(window);
      return DefWindowProcW(window, message, wParam, lParam);
    case WM_GETDLGCODE:
      return DialogCode(window, reinterpret_cast<const MSG*>(lParam));
    case WM_SETTEXT: {
      const auto* text = reinterpret_cast<const char16_t*>(lParam);
      // A null pointer empties the text. The program's text is not held to the limit, which
      // applies to insertions only.
      state->text.SetText(text ? std::u16string_view(text) : std::u16string_view());
      state->scrollX = 0;
      state->firstLine = 0;
      // The undo text belongs to the contents just replaced, and undoing to it would bring back
      // something unrelated.
      state->canUndo = false;
      StoreWindowText(window, *state);
      Repaint(window);
      // A single-line edit reports a text set by its program as a change; a multi-line one
      // does not.
      if (!IsMultiLine(window)) {
        NotifyParent(window, EN_UPDATE);
        NotifyParent(window, EN_CHANGE);
      }
      return TRUE;
    }
    case WM_GETTEXT: {
      if (wParam == 0 || !lParam) return 0;
      auto* buffer = reinterpret_cast<char16_t*>(lParam);
      const std::u16string& text = state->text.Text();
      size_t copied = std::min(text.size(), static_cast<size_t>(wParam) - 1);
      std::copy_n(text.begin(), copied, buffer);
      buffer[copied] = u'\0';
      return static_cast<LRESULT>(copied);
    }
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(state->text.Text().size());
    case WM_ENABLE:
      Repaint(window);
      return 0;
    case WM_SETFOCUS: {
      state->focused = true;
      MeasuringDc measuring(state->font);
      // A new caret starts hidden, which is what `caretShown` records. The next paint places it
      // and shows it, so it never flashes at an old position.
      CreateCaret(window, nullptr, 1, LineHeight(measuring.get()));
      state->caretShown = false;
      Repaint(window);
      NotifyParent(window, EN_SETFOCUS);
      return 0;
    }
    case WM_KILLFOCUS:
      state->focused = false;
      // There is one caret per message queue, shared by its windows, so an edit gives its own up
      // as soon as it loses the focus.
      DestroyCaret();
      state->caretShown = false;
      state->selecting = false;
      Repaint(window);
      NotifyParent(window, EN_KILLFOCUS);
      return 0;
    case WM_LBUTTONDOWN:
      if (GetFocus() != window) SetFocus(window);
      state->text.MoveCaret(PositionAt(window, *state, PointOf(lParam)), IsKeyHeld(VK_SHIFT));
      state->selecting = true;
      // With the capture, the drag goes on outside the window and the release of the button is
      // seen there too.
      SetCapture(window);
      Repaint(window);
      return 0;
    case WM_MOUSEMOVE:
      if (state->selecting) {
        state->text.MoveCaret(PositionAt(window, *state, PointOf(lParam)), true);
        ScrollToCaret(window, *state);
        Repaint(window);
      }
      return 0;
    case WM_LBUTTONUP:
      if (state->selecting) {
        // Cleared first, because ReleaseCapture sends WM_CAPTURECHANGED back to this procedure
        // while it runs.
        state->selecting = false;
        if (GetCapture() == window) ReleaseCapture();
      }
      return 0;
    case WM_CAPTURECHANGED:
      state->selecting = false;
      return 0;
    case WM_LBUTTONDBLCLK: {
      // Selects the word under the pointer.
      size_t position = PositionAt(window, *state, PointOf(lParam));
      const std::u16string& text = state->text.Text();
      // Grows in both directions from the position: in "one two", position 5 selects 4 to 7.
      size_t start = position, end = position;
      while (start > 0 && IsWordCharacter(text[start - 1])) --start;
      while (end < text.size() && IsWordCharacter(text[end])) ++end;
      state->text.Select(static_cast<long>(start), static_cast<long>(end));
      Repaint(window);
      return 0;
    }
    case WM_KEYDOWN:
      // F1 asks for help on the edit as on any window: its parent learns the edit's id.
      if (wParam == VK_F1) return DefWindowProcW(window, message, wParam, lParam);
      KeyDown(window, *state, static_cast<UINT>(wParam));
      return 0;
    case WM_CHAR:
      TypeCharacter(window, *state, static_cast<char16_t>(wParam));
      return 0;
    case WM_VSCROLL:
      if (!IsMultiLine(window)) return 0;
      if (LOWORD(wParam) == SB_THUMBTRACK || LOWORD(wParam) == SB_THUMBPOSITION) {
        return LineMessage(window, *state, EM_LINESCROLL, 0,
                           static_cast<LPARAM>(HIWORD(wParam)) - state->firstLine);
      }
      LineMessage(window, *state, EM_SCROLL, wParam, 0);
      return 0;
    case WM_CUT:
      Copy(window, *state);
      // Clear does nothing in a read-only edit, so cutting there only copies.
      if (!(StyleOf(window) & ES_PASSWORD)) Clear(window, *state);
      return 0;
    case WM_COPY:
      Copy(window, *state);
      return 0;
    case WM_PASTE:
      Paste(window, *state);
      return 0;
    case WM_CLEAR:
      Clear(window, *state);
      return 0;
    case WM_UNDO:
    case EM_UNDO: {
      if (!state->canUndo || IsReadOnly(window)) return FALSE;
      std::u16string redo = state->text.Text();
      state->text.SetText(state->undoText);
      // SetText clears the modify flag and puts the caret at 0, so the flag and the caret's place
      // at the end are set after it.
      state->text.SetModified(true);
      state->text.MoveCaret(state->text.Text().size(), false);
      state->undoText = std::move(redo);
      Changed(window, *state);
      return TRUE;
    }
    case EM_CANUNDO:
      return state->canUndo;
    case EM_EMPTYUNDOBUFFER:
      state->canUndo = false;
      state->undoText.clear();
      return 0;
    case EM_GETSEL: {
      DWORD start = static_cast<DWORD>(state->text.SelectionStart());
      DWORD end = static_cast<DWORD>(state->text.SelectionEnd());
      if (wParam) *reinterpret_cast<DWORD*>(wParam) = start;
      if (lParam) *reinterpret_cast<DWORD*>(lParam) = end;
      // The result has 16 bits for each end. For a selection from 2 to 70000 it is -1, and only
      // the two pointers, either of which may be null, give the real values.
      return (start > 0xFFFF || end > 0xFFFF) ? -1 : static_cast<LRESULT>(MAKELONG(start, end));
    }
    case EM_SETSEL:
      // The narrowing to int keeps a 32-bit -1 negative, which Select needs to recognise it as "no
      // selection" in the start and "to the end" in the end.
      state->text.Select(static_cast<long>(static_cast<int>(wParam)),
                         static_cast<long>(static_cast<int>(lParam)));
      ScrollToCaret(window, *state);
      Repaint(window);
      return 0;
    case EM_REPLACESEL: {
      const auto* text = reinterpret_cast<const char16_t*>(lParam);
      if (!text) return 0;
      std::u16string before = state->text.Text();
      // A replacement by the program is bound by the limit, but not by the width or the read-only
      // style, which ReplaceAsUser and its callers check for the user. wParam decides whether it
      // can be undone.
      EditText::Replaced replaced = state->text.ReplaceSelection(text);
      if (replaced.truncated) NotifyParent(window, EN_MAXTEXT);
      if (replaced.changed) {
        if (wParam) {
          state->undoText = std::move(before);
          state->canUndo = true;
        }
        Changed(window, *state);
      }
      return 0;
    }
    case EM_LIMITTEXT:
      state->text.SetLimit(static_cast<size_t>(wParam));
      return 0;
    case EM_GETLIMITTEXT:
      return static_cast<LRESULT>(state->text.Limit());
    case EM_GETMODIFY:
      return state->text.Modified();
    case EM_SETMODIFY:
      state->text.SetModified(wParam != 0);
      return 0;
    case EM_SETREADONLY: {
      LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
      // The style bit is the only record of being read-only. Painting, typing and pasting look it
      // up each time, so the change takes effect at once.
      style = wParam ? (style | ES_READONLY) : (style & ~static_cast<LONG_PTR>(ES_READONLY));
      SetWindowLongPtrW(window, GWL_STYLE, style);
      Repaint(window);
      return TRUE;
    }
    case EM_SETPASSWORDCHAR:
      // Setting 0 shows the text in clear, but ES_PASSWORD stays set, so copying and cutting
      // remain refused.
      state->passwordChar = static_cast<char16_t>(wParam);
      Repaint(window);
      return 0;
    case EM_GETPASSWORDCHAR:
      return state->passwordChar;
    case EM_SCROLLCARET:
      ScrollToCaret(window, *state);
      Repaint(window);
      return TRUE;
    case EM_GETRECT:
      if (lParam) *reinterpret_cast<RECT*>(lParam) = FormattingRect(window);
      return 0;
    case EM_GETLINECOUNT:
    case EM_LINEINDEX:
    case EM_LINELENGTH:
    case EM_LINEFROMCHAR:
    case EM_GETFIRSTVISIBLELINE:
    case EM_GETLINE:
    case EM_LINESCROLL:
    case EM_SCROLL:
      return LineMessage(window, *state, message, wParam, lParam);
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

}  // namespace platform::user
