// A dialog's controls by their ids: texts, numbers, check states and messages.
#include <climits>
#include <string>

#include "user/dialog-private.h"

using namespace platform::user;

// Finds a dialog's direct children by walking them in z-order and comparing ids, so the first of
// two equal ids wins and a control nested deeper is not found. The text, number, check and message
// calls build on that lookup and give 0 or FALSE when it finds nothing. CheckRadioButton walks the
// children itself, as it covers a range of ids, and MapDialogRect touches no control but scales a
// rectangle by the dialog's units.
extern "C" HWND WINAPI GetDlgItem(HWND hDlg, int nIDDlgItem) {
  for (HWND child = GetWindow(hDlg, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (GetDlgCtrlID(child) == nIDDlgItem) return child;
  }
  return nullptr;
}

extern "C" int WINAPI GetDlgCtrlID(HWND hWnd) {
  return static_cast<int>(GetWindowLongPtrW(hWnd, GWLP_ID));
}

extern "C" LRESULT WINAPI SendDlgItemMessageW(HWND hDlg, int nIDDlgItem, UINT Msg, WPARAM wParam,
                                              LPARAM lParam) {
  HWND control = GetDlgItem(hDlg, nIDDlgItem);
  return control ? SendMessageW(control, Msg, wParam, lParam) : 0;
}

extern "C" BOOL WINAPI SetDlgItemTextW(HWND hDlg, int nIDDlgItem, LPCWSTR lpString) {
  HWND control = GetDlgItem(hDlg, nIDDlgItem);
  return control ? SetWindowTextW(control, lpString) : FALSE;
}

extern "C" UINT WINAPI GetDlgItemTextW(HWND hDlg, int nIDDlgItem, LPWSTR lpString, int cchMax) {
  HWND control = GetDlgItem(hDlg, nIDDlgItem);
  if (!control) {
    // Leaves the caller an empty string rather than whatever the buffer held before.
    if (lpString && cchMax > 0) lpString[0] = 0;
    return 0;
  }
  return static_cast<UINT>(GetWindowTextW(control, lpString, cchMax));
}

extern "C" BOOL WINAPI SetDlgItemInt(HWND hDlg, int nIDDlgItem, UINT uValue, BOOL bSigned) {
  // The same bits read two ways: 0xFFFFFFFF gives "-1" when signed and "4294967295" when not.
  std::string digits = bSigned ? std::to_string(static_cast<int>(uValue)) : std::to_string(uValue);
  return SetDlgItemTextW(hDlg, nIDDlgItem, std::u16string(digits.begin(), digits.end()).c_str());
}

// The control's text as a decimal number: spaces before it, a minus sign when signed, digits and
// nothing else, within the range of the type; 0 and *lpTranslated FALSE otherwise.
extern "C" UINT WINAPI GetDlgItemInt(HWND hDlg, int nIDDlgItem, BOOL* lpTranslated, BOOL bSigned) {
  // Set first, so that each early return below already reports failure.
  if (lpTranslated) *lpTranslated = FALSE;
  HWND control = GetDlgItem(hDlg, nIDDlgItem);
  if (!control) return 0;
  int length = GetWindowTextLengthW(control);
  std::u16string text(static_cast<size_t>(length) + 1, u'\0');
  // Cut to the count really copied, which drops the terminator that would otherwise fail the digit
  // check.
  text.resize(static_cast<size_t>(GetWindowTextW(control, text.data(), length + 1)));
  size_t at = text.find_first_not_of(u' ');
  if (at == std::u16string::npos) return 0;
  bool negative = bSigned && text[at] == u'-';
  if (negative) ++at;
  if (at == text.size()) return 0;
  unsigned long long value = 0;
  // The limit is on the magnitude: 2147483648 after a minus sign, 2147483647 without one.
  unsigned long long limit = !bSigned ? UINT_MAX : negative ? 1ull + INT_MAX : INT_MAX;
  for (; at < text.size(); ++at) {
    if (text[at] < u'0' || text[at] > u'9') return 0;
    value = value * 10 + (text[at] - u'0');
    // Checked at each digit, so a long run of digits cannot overflow the 64-bit value.
    if (value > limit) return 0;
  }
  if (lpTranslated) *lpTranslated = TRUE;
  // Negated as unsigned, so that 2147483648 becomes 0x80000000 without signed overflow.
  return negative ? static_cast<UINT>(0u - static_cast<UINT>(value)) : static_cast<UINT>(value);
}

extern "C" BOOL WINAPI CheckDlgButton(HWND hDlg, int nIDButton, UINT uCheck) {
  HWND button = GetDlgItem(hDlg, nIDButton);
  if (!button) return FALSE;
  SendMessageW(button, BM_SETCHECK, uCheck, 0);
  return TRUE;
}

extern "C" UINT WINAPI IsDlgButtonChecked(HWND hDlg, int nIDButton) {
  return static_cast<UINT>(SendDlgItemMessageW(hDlg, nIDButton, BM_GETCHECK, 0, 0));
}

// Checks one button of the ids from first to last and clears the others.
extern "C" BOOL WINAPI CheckRadioButton(HWND hDlg, int nIDFirstButton, int nIDLastButton,
                                        int nIDCheckButton) {
  if (!IsWindow(hDlg)) return FALSE;
  for (HWND child = GetWindow(hDlg, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    int id = GetDlgCtrlID(child);
    if (id < nIDFirstButton || id > nIDLastButton) continue;
    // An nIDCheckButton outside the range clears the whole group.
    SendMessageW(child, BM_SETCHECK, id == nIDCheckButton ? BST_CHECKED : BST_UNCHECKED, 0);
  }
  return TRUE;
}

extern "C" BOOL WINAPI MapDialogRect(HWND hDlg, LPRECT lpRect) {
  if (!lpRect || !IsWindow(hDlg)) return FALSE;
  DialogState* state = FindDialogState(hDlg);
  SIZE units;
  if (state) {
    units = state->units;
  } else {
    LONG base = GetDialogBaseUnits();
    units = SIZE{LOWORD(base), HIWORD(base)};
  }
  // MulDiv rounds to nearest: 10 units at a width of 7 give 18 pixels, not 17.
  lpRect->left = MulDiv(lpRect->left, units.cx, 4);
  lpRect->right = MulDiv(lpRect->right, units.cx, 4);
  lpRect->top = MulDiv(lpRect->top, units.cy, 8);
  lpRect->bottom = MulDiv(lpRect->bottom, units.cy, 8);
  return TRUE;
}
