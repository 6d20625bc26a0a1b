// The numeric edit: the buddy edit of a spinner subclassed as a character filter (digits, the
// sign and the separator pass, the text is corrected to the range) or as a digit editor (the text
// is rewritten after every keystroke in the number's format and kept within the range).
#include <windows.h>

#include <shared/spinner-messages.h>

#include <string>

#include "uiengine/classes/class-spinner-private.h"
#include "uiengine/core/number-text-internal.h"

namespace {

constexpr size_t kFilterLineChars = 39;

SpinnerState* AttachedState(HWND edit) {
  return static_cast<SpinnerState*>(GetPropW(edit, kEditStateProperty));
}

WNDPROC PreviousProcedure(HWND edit) {
  return reinterpret_cast<WNDPROC>(GetPropW(edit, kEditPreviousProperty));
}

LRESULT CallPrevious(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
  WNDPROC previous = PreviousProcedure(edit);
  return previous ? CallWindowProcW(previous, edit, message, wParam, lParam)
                  : DefWindowProcW(edit, message, wParam, lParam);
}

bool IsEditSubclassMessage(UINT message) {
  return message >= 0xC000 && message == RegisterWindowMessageW(kEditSubclassMessageName);
}

bool IsSpinnerKey(WPARAM key) {
  return key == VK_PRIOR || key == VK_NEXT || key == VK_UP || key == VK_DOWN;
}

bool IsCaretKey(WPARAM key) {
  return key == VK_END || key == VK_HOME || key == VK_LEFT || key == VK_RIGHT;
}

std::u16string EditText(HWND edit, size_t most) {
  std::u16string text(most + 1, u'\0');
  int length = static_cast<int>(
      CallPrevious(edit, WM_GETTEXT, most + 1, reinterpret_cast<LPARAM>(text.data())));
  text.resize(length > 0 ? static_cast<size_t>(length) : 0);
  return text;
}

// The first line of the edit, at most `most` characters.
std::u16string FirstLine(HWND edit, size_t most) {
  std::u16string text = EditText(edit, most);
  size_t end = text.find_first_of(u"\r\n");
  if (end != std::u16string::npos) text.resize(end);
  return text;
}

struct Selection {
  DWORD start;
  DWORD end;
};

Selection SelectionOf(HWND edit) {
  DWORD start = 0, end = 0;
  CallPrevious(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  return {start, end};
}

void Select(HWND edit, LONG_PTR start, LONG_PTR end) {
  CallPrevious(edit, EM_SETSEL, static_cast<WPARAM>(start), end);
}

bool SignedForm(const SpinnerState* state) { return state->minimum < 0; }

LONG ParseText(const SpinnerState* state, const std::u16string& text) {
  return ParseNumberText(text.c_str(), state->decimals, SignedForm(state));
}

std::u16string Format(const SpinnerState* state, LONG value) {
  return FormatNumber(value, state->decimals, SignedForm(state));
}

// The spinner takes the number and writes it, or the state keeps it when the spinner is gone.
void GiveSpinner(SpinnerState* state, LONG number) {
  if (state->window && IsWindow(state->window))
    SendMessageW(state->window, kSpinnerSetNumber, static_cast<WPARAM>(number), 1);
  else
    state->number = number;
}

void PassToSpinner(SpinnerState* state, UINT message, WPARAM wParam, LPARAM lParam) {
  if (state->window && IsWindow(state->window))
    SendMessageW(state->window, message, wParam, lParam);
}

// "-": the number negated, the selection following the digits (towards the end when the sign
// came in front, towards the start when it went).
void ToggleSign(HWND edit, SpinnerState* state) {
  std::u16string text = EditText(edit, 63);
  bool wasNegative = !text.empty() && text[0] == u'-';
  LONG number = ParseText(state, text);
  std::u16string toggled;
  if (number == 0 && !wasNegative) {
    toggled = u"-" + text;
  } else {
    long long negated = -static_cast<long long>(number);
    if (negated > kLargestNumber) negated = kLargestNumber;
    toggled = FormatSignedNumber(static_cast<LONG>(negated), state->decimals);
  }
  Selection selection = SelectionOf(edit);
  SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(toggled.c_str()));
  auto move = [&](DWORD position) -> LONG_PTR {
    LONG_PTR moved = wasNegative ? static_cast<LONG_PTR>(position) - 1
                                 : static_cast<LONG_PTR>(position) + 1;
    if (moved < 0) moved = 0;
    if (moved > static_cast<LONG_PTR>(toggled.size()))
      moved = static_cast<LONG_PTR>(toggled.size());
    return moved;
  };
  Select(edit, move(selection.start), move(selection.end));
}

bool IsSeparatorCharacter(WCHAR character) {
  return DecimalSeparator().find(character) != std::u16string::npos;
}

// Answers the registered message; true when it was one.
bool SubclassMessage(HWND edit, UINT message, WPARAM wParam, LPARAM lParam, bool filter) {
  if (!IsEditSubclassMessage(message)) return false;
  if (wParam == kEditAttach && lParam) {
    SetPropW(edit, kEditStateProperty, reinterpret_cast<HANDLE>(lParam));
  } else if (wParam == kEditDetach) {
    RemovePropW(edit, kEditStateProperty);
  } else if (wParam == kEditCheck && filter) {
    return false;  // the filter's own handling checks
  }
  return true;
}

// Leaves the numeric edit's properties at the edit's end; a spinner still holding the edit is
// told that it is gone.
LRESULT EditDestroyed(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY) {
    if (SpinnerState* state = AttachedState(edit)) {
      if (state->edit == edit) state->edit = nullptr;
      RemovePropW(edit, kEditStateProperty);
    }
    return CallPrevious(edit, message, wParam, lParam);
  }
  LRESULT result = CallPrevious(edit, message, wParam, lParam);
  RemovePropW(edit, kEditPreviousProperty);
  return result;
}

// ---- The character filter ----

// The text corrected to the range: an empty text, or one outside the range while it is in force.
void FilterCheck(HWND edit, SpinnerState* state) {
  if (state->freeTyping) return;
  std::u16string text = FirstLine(edit, kFilterLineChars);
  LONG number = ParseText(state, text);
  bool outside = state->rangeInForce && OutsideRange(state, number);
  if (!text.empty() && !outside) return;
  GiveSpinner(state, state->rangeInForce ? ClampToRange(state, number) : number);
  Select(edit, 0, -1);
}

bool FilterPasses(const SpinnerState* state, WPARAM character) {
  if (character >= u'0' && character <= u'9') return true;
  if (character == VK_BACK) return true;
  if (state->decimals > 0 && IsSeparatorCharacter(static_cast<WCHAR>(character))) return true;
  return false;
}

// ---- The digit editor ----

// A bound in place of a number outside the range, an empty text or a lone "-" as 0 (the maximum
// for a wholly negative range); the text in the edit's own procedure.
bool DigitRangeCheck(HWND edit, SpinnerState* state) {
  std::u16string text = EditText(edit, 63);
  LONG number = ParseText(state, text);
  std::u16string replacement;
  if ((text.empty() && state->minimum <= 0) || text == u"-") {
    replacement = Format(state, state->maximum < 0 ? state->maximum : 0);
  } else if (state->minimum <= state->maximum && number < state->minimum) {
    replacement = Format(state, state->minimum);
  } else if (state->minimum <= state->maximum && number > state->maximum) {
    replacement = Format(state, state->maximum);
  } else {
    return false;
  }
  CallPrevious(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(replacement.c_str()));
  Select(edit, 0, -1);
  state->wholeSelected = 1;
  return true;
}

void SetDigitText(HWND edit, const std::u16string& text) {
  SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

// The number a digit typed over the whole text starts: the digit is the whole part's first (with
// decimals, "1" is 1.0, whose caret then stands before the separator), times 10 until it reaches
// the minimum (0 for a negative one), the minimum when that passes the maximum, negated for a
// wholly negative range, where the digits count up to the minimum's magnitude.
LONG FirstDigitNumber(const SpinnerState* state, int digit) {
  bool negativeRange = state->maximum < 0;
  long long floor = state->minimum > 0 ? state->minimum : 0;
  long long ceiling = negativeRange ? -static_cast<long long>(state->minimum) : state->maximum;
  long long value = static_cast<long long>(digit) * DecimalScale(state->decimals);
  while (value < floor && value <= ceiling) value *= 10;
  if (value > ceiling) value = state->minimum > 0 ? state->minimum : 0;
  return static_cast<LONG>(negativeRange ? -value : value);
}

// The rebuilt number of a text below the minimum: the part before the caret and the character,
// times 10 until it reaches the minimum; 0 or a negative number is the minimum at once, and the
// minimum too when the product passes the maximum.
LONG RebuiltNumber(const SpinnerState* state, LONG typed) {
  long long value = typed;
  if (value <= 0) return state->minimum;
  while (value < state->minimum && value <= state->maximum) value *= 10;
  if (value > state->maximum) return state->minimum;
  return static_cast<LONG>(value);
}

void PutIn(HWND edit, SpinnerState* state, WCHAR character) {
  std::u16string text = EditText(edit, 63);
  Selection selection = SelectionOf(edit);
  DWORD start = selection.start < selection.end ? selection.start : selection.end;
  DWORD end = selection.start < selection.end ? selection.end : selection.start;
  if (start > text.size()) start = static_cast<DWORD>(text.size());
  if (end > text.size()) end = static_cast<DWORD>(text.size());
  if (end < text.size() && text[end] == u'-') return;
  std::u16string typed = text.substr(0, start) + character + text.substr(end);
  LONG number = ParseText(state, typed);
  std::u16string written = Format(state, number);
  size_t caret = start + 1;
  if (state->minimum <= state->maximum && number < state->minimum) {
    std::u16string prefix = text.substr(0, start) + character;
    LONG rebuilt = RebuiltNumber(state, ParseText(state, prefix));
    written = Format(state, rebuilt);
    caret = prefix.size();
  }
  state->wholeSelected = 0;
  SetDigitText(edit, written);
  if (state->wholeSelected) return;
  std::u16string now = EditText(edit, 63);
  if (caret > now.size()) caret = now.size();
  Select(edit, static_cast<LONG_PTR>(caret), static_cast<LONG_PTR>(now.size()));
}

bool WholeTextSelected(HWND edit, SpinnerState* state) {
  if (state->wholeSelected) return true;
  std::u16string text = EditText(edit, 63);
  Selection selection = SelectionOf(edit);
  return !text.empty() && selection.start == 0 && selection.end >= text.size();
}

LRESULT DigitCharacter(HWND edit, SpinnerState* state, WPARAM wParam, LPARAM lParam) {
  auto character = static_cast<WCHAR>(wParam);
  if (IsSeparatorCharacter(character)) {
    if (state->decimals <= 0) return 0;
    std::u16string text = EditText(edit, 63);
    std::u16string separator = DecimalSeparator();
    Selection selection = SelectionOf(edit);
    if (selection.start == selection.end &&
        text.compare(selection.end, separator.size(), separator) == 0) {
      LONG_PTR after = static_cast<LONG_PTR>(selection.end + separator.size());
      Select(edit, after, after);
      return 0;
    }
    PutIn(edit, state, character);
    return 0;
  }
  if (character == VK_BACK) {
    state->wholeSelected = 0;
    Selection selection = SelectionOf(edit);
    std::u16string text = EditText(edit, 63);
    std::u16string separator = DecimalSeparator();
    if (selection.start == selection.end && state->decimals > 0 &&
        selection.start >= separator.size() &&
        text.compare(selection.start - separator.size(), separator.size(), separator) == 0) {
      LONG_PTR before = static_cast<LONG_PTR>(selection.start - separator.size());
      Select(edit, before, before);
    } else {
      CallPrevious(edit, WM_CHAR, wParam, lParam);
    }
    DigitRangeCheck(edit, state);
    return 0;
  }
  if (character == u'-') {
    if (state->minimum < 0) {
      ToggleSign(edit, state);
    } else {
      MessageBeep(MB_OK);
    }
    return 0;
  }
  if (character == u'0') {
    if (WholeTextSelected(edit, state)) {
      SetDigitText(edit, Format(state, state->minimum > 0 ? state->minimum : 0));
      Select(edit, state->maximum < 0 ? 1 : 0, -1);
      state->wholeSelected = 0;
      return 0;
    }
    std::u16string text = EditText(edit, 63);
    Selection selection = SelectionOf(edit);
    DWORD numberStart = (!text.empty() && text[0] == u'-') ? 1 : 0;
    if (selection.start <= numberStart && selection.end >= text.size()) return 0;
    PutIn(edit, state, character);
    return 0;
  }
  if (character >= u'1' && character <= u'9') {
    if (WholeTextSelected(edit, state)) {
      SetDigitText(edit, Format(state, FirstDigitNumber(state, character - u'0')));
      Select(edit, state->maximum < 0 ? 2 : 1, -1);
      state->wholeSelected = 0;
      return 0;
    }
    PutIn(edit, state, character);
    return 0;
  }
  MessageBeep(MB_OK);
  return 0;
}

}  // namespace

LONG ClampToRange(const SpinnerState* state, long long value) {
  if (state->minimum <= state->maximum) {
    if (value < state->minimum) value = state->minimum;
    if (value > state->maximum) value = state->maximum;
  }
  if (value > kLargestNumber) value = kLargestNumber;
  if (value < -kLargestNumber - 1) value = -kLargestNumber - 1;
  return static_cast<LONG>(value);
}

bool OutsideRange(const SpinnerState* state, LONG value) {
  return state->minimum <= state->maximum && (value < state->minimum || value > state->maximum);
}

LRESULT CALLBACK NumericFilterProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
  if (SubclassMessage(edit, message, wParam, lParam, true)) return 0;
  SpinnerState* state = AttachedState(edit);
  if (message == WM_DESTROY || message == WM_NCDESTROY)
    return EditDestroyed(edit, message, wParam, lParam);
  if (!state) {
    if (IsEditSubclassMessage(message)) return 0;
    return CallPrevious(edit, message, wParam, lParam);
  }
  switch (message) {
    case WM_KEYDOWN:
    case WM_KEYUP: {
      if (IsSpinnerKey(wParam)) {
        PassToSpinner(state, message, wParam, lParam);
        return 0;
      }
      LRESULT result = CallPrevious(edit, message, wParam, lParam);
      if (!IsCaretKey(wParam) && (state = AttachedState(edit)) != nullptr) FilterCheck(edit, state);
      return result;
    }
    case WM_CHAR:
      if (state->rangeInForce) {
        if (wParam == u'-' && state->minimum < 0) {
          ToggleSign(edit, state);
          return 0;
        }
        if (!FilterPasses(state, wParam)) {
          MessageBeep(0xFFFFFFFF);
          return 0;
        }
      }
      return CallPrevious(edit, message, wParam, lParam);
    case WM_CUT:
    case WM_PASTE: {
      LRESULT result = CallPrevious(edit, message, wParam, lParam);
      if ((state = AttachedState(edit)) != nullptr) FilterCheck(edit, state);
      return result;
    }
    case WM_CANCELMODE: {
      LRESULT result = CallPrevious(edit, message, wParam, lParam);
      if ((state = AttachedState(edit)) != nullptr) PassToSpinner(state, message, wParam, lParam);
      return result;
    }
    default:
      if (IsEditSubclassMessage(message)) {  // the check
        FilterCheck(edit, state);
        return 0;
      }
      return CallPrevious(edit, message, wParam, lParam);
  }
}

LRESULT CALLBACK DigitEditorProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
  if (SubclassMessage(edit, message, wParam, lParam, false)) return 0;
  SpinnerState* state = AttachedState(edit);
  if (message == WM_DESTROY || message == WM_NCDESTROY)
    return EditDestroyed(edit, message, wParam, lParam);
  if (!state) return CallPrevious(edit, message, wParam, lParam);
  switch (message) {
    case WM_SETTEXT: {
      auto* given = reinterpret_cast<LPCWSTR>(lParam);
      std::u16string text = given ? given : u"";
      LONG number = ParseText(state, text);
      if (!OutsideRange(state, number)) return CallPrevious(edit, message, wParam, lParam);
      std::u16string bound =
          Format(state, number < state->minimum ? state->minimum : state->maximum);
      LRESULT result = CallPrevious(edit, message, wParam, reinterpret_cast<LPARAM>(bound.c_str()));
      Select(edit, 0, -1);
      state->wholeSelected = 1;
      return result;
    }
    case WM_KEYDOWN: {
      if (IsSpinnerKey(wParam)) {
        PassToSpinner(state, message, wParam, lParam);
        return 0;
      }
      if (IsCaretKey(wParam)) state->wholeSelected = 0;
      LRESULT result = CallPrevious(edit, message, wParam, lParam);
      if ((state = AttachedState(edit)) != nullptr) DigitRangeCheck(edit, state);
      return result;
    }
    case WM_KEYUP:
      if (IsSpinnerKey(wParam)) {
        PassToSpinner(state, message, wParam, lParam);
        return 0;
      }
      return CallPrevious(edit, message, wParam, lParam);
    case WM_CHAR:
      return DigitCharacter(edit, state, wParam, lParam);
    case WM_LBUTTONDOWN:
      if (GetFocus() != edit) {
        SetFocus(edit);
        return 0;
      }
      return CallPrevious(edit, message, wParam, lParam);
    case WM_CANCELMODE: {
      LRESULT result = CallPrevious(edit, message, wParam, lParam);
      if ((state = AttachedState(edit)) != nullptr) PassToSpinner(state, message, wParam, lParam);
      return result;
    }
    default:
      return CallPrevious(edit, message, wParam, lParam);
  }
}

void HookNumericEdit(SpinnerState* state, HWND edit) {
  if (!edit) return;
  state->editMessage = RegisterWindowMessageW(kEditSubclassMessageName);
  WNDPROC procedure = state->digitEditor ? &DigitEditorProc : &NumericFilterProc;
  auto previous = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(edit, GWLP_WNDPROC));
  if (previous == &DigitEditorProc || previous == &NumericFilterProc) {
    // Already a numeric edit (of an earlier spinner): its procedure before stays the one.
    previous = PreviousProcedure(edit);
  } else {
    SetPropW(edit, kEditPreviousProperty, reinterpret_cast<HANDLE>(previous));
  }
  state->editPrevious = previous;
  SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(procedure));
  state->edit = edit;
  SendMessageW(edit, state->editMessage, kEditAttach, reinterpret_cast<LPARAM>(state));
}

void UnhookNumericEdit(SpinnerState* state) {
  HWND edit = state->edit;
  if (!edit) return;
  if (state->editMessage) SendMessageW(edit, state->editMessage, kEditDetach, 0);
  // Another subclass on top (the up-down partner's arrow keys) keeps the chain: the numeric
  // edit's procedure then forwards without a state.
  auto current = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(edit, GWLP_WNDPROC));
  if (current == &DigitEditorProc || current == &NumericFilterProc) {
    SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(state->editPrevious));
    RemovePropW(edit, kEditPreviousProperty);
  }
  state->edit = nullptr;
}
