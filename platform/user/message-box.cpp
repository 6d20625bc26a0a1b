// The message box: a modal dialog of an icon, the text and a row of buttons, recorded for tests
// and answered by the user, by a scripted answer, or, when idle with none, by its default button
// as Enter would.
#include <windows.h>

#include <algorithm>
#include <mutex>

#include <platform/user.h>

#include "user/dialog-private.h"
#include "user/window-private.h"

namespace platform::user {
namespace {

std::mutex recordLock;
std::vector<RecordedMessageBox> recorded;  // guarded by recordLock
std::vector<MessageBoxAnswer> pending;     // guarded by recordLock

struct Button {
  int answer;
  const char16_t* text;
  const char16_t* name;  // the text without its mnemonic
};
constexpr Button kButtons[] = {
    {IDOK, u"OK", u"OK"},
    {IDCANCEL, u"Cancel", u"Cancel"},
    {IDABORT, u"&Abort", u"Abort"},
    {IDRETRY, u"&Retry", u"Retry"},
    {IDIGNORE, u"&Ignore", u"Ignore"},
    {IDYES, u"&Yes", u"Yes"},
    {IDNO, u"&No", u"No"},
    {IDTRYAGAIN, u"&Try Again", u"Try Again"},
    {IDCONTINUE, u"&Continue", u"Continue"},
    {IDHELP, u"Help", u"Help"},
};

// The answers of each MB_TYPEMASK value's buttons, left to right; MB_OK for a value beyond them.
constexpr int kButtonAnswers[][3] = {
    {IDOK},                              // MB_OK
    {IDOK, IDCANCEL},                    // MB_OKCANCEL
    {IDABORT, IDRETRY, IDIGNORE},        // MB_ABORTRETRYIGNORE
    {IDYES, IDNO, IDCANCEL},             // MB_YESNOCANCEL
    {IDYES, IDNO},                       // MB_YESNO
    {IDRETRY, IDCANCEL},                 // MB_RETRYCANCEL
    {IDCANCEL, IDTRYAGAIN, IDCONTINUE},  // MB_CANCELTRYCONTINUE
};

const int* AnswersOf(UINT style) {
  UINT type = style & MB_TYPEMASK;
  return kButtonAnswers[type < std::size(kButtonAnswers) ? type : 0];
}

// The answer of the box's default button; the first button when the default names none.
int DefaultAnswer(UINT style) {
  const int* answers = AnswersOf(style);
  UINT button = (style & MB_DEFMASK) >> 8;
  return button < 3 && answers[button] ? answers[button] : answers[0];
}

bool HasButton(UINT style, int answer) {
  const int* answers = AnswersOf(style);
  return std::find(answers, answers + 3, answer) != answers + 3 && answer != 0;
}

const char16_t* ButtonText(int answer) {
  for (const Button& button : kButtons)
    if (button.answer == answer) return button.text;
  return u"";
}

// The standard icon of the box's MB_ICON* value, 0 for none.
WORD IconId(UINT style) {
  switch (style & MB_ICONMASK) {
    case MB_ICONHAND:
      return 32513;  // IDI_HAND
    case MB_ICONQUESTION:
      return 32514;  // IDI_QUESTION
    case MB_ICONEXCLAMATION:
      return 32515;  // IDI_EXCLAMATION
    case MB_ICONASTERISK:
      return 32516;  // IDI_ASTERISK
    default:
      return 0;
  }
}

// The buttons of the box, left to right: its answers, then Help with MB_HELP.
std::vector<int> ButtonsOf(UINT style) {
  const int* answers = AnswersOf(style);
  std::vector<int> buttons;
  for (int i = 0; i < 3 && answers[i]; ++i) buttons.push_back(answers[i]);
  if (style & MB_HELP) buttons.push_back(IDHELP);
  return buttons;
}

// What one box knows while it shows.
struct Box {
  std::u16string caption;
  std::u16string text;
  UINT style;
  HWND owner = nullptr;
  DWORD_PTR contextHelpId = 0;
  MSGBOXCALLBACK helpCallback = nullptr;
  HICON userIcon = nullptr;  // MB_USERICON's icon
  int answer = 0;
  bool unscripted = false;
};

// The box's layout, in dialog units of its font.
constexpr int kMargin = 7;
constexpr int kButtonWidth = 50;
constexpr int kButtonHeight = 14;
constexpr int kButtonGap = 4;
constexpr int kIconSize = 32;  // pixels
constexpr int kIconGap = 10;   // pixels

// The pixel size of the box's text in the dialog's font, its lines broken at words to fit
// five eighths of the screen's width.
SIZE TextSize(HWND dialog, const std::u16string& text) {
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(dialog, WM_GETFONT, 0, 0)));
  RECT rect{0, 0, GetSystemMetrics(SM_CXSCREEN) * 5 / 8, 0};
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &rect,
            DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
  SelectObject(dc, old);
  DeleteDC(dc);
  return SIZE{rect.right - rect.left, rect.bottom - rect.top};
}

int DialogX(HWND dialog, int units) {
  RECT rect{0, 0, units, 0};
  MapDialogRect(dialog, &rect);
  return rect.right;
}
int DialogY(HWND dialog, int units) {
  RECT rect{0, 0, 0, units};
  MapDialogRect(dialog, &rect);
  return rect.bottom;
}

// Creates the icon, the text and the buttons and sizes the box around them, centred on the
// desktop.
void LayOut(HWND dialog, const Box& box) {
  int margin = DialogX(dialog, kMargin);
  int marginY = DialogY(dialog, kMargin);
  int left = margin;
  WORD icon = IconId(box.style);
  bool hasIcon = icon || box.userIcon;
  if (hasIcon) {
    const char16_t iconName[] = {0xFFFF, icon, 0};
    HWND iconWindow = CreateWindowExW(WS_EX_NOPARENTNOTIFY, u"Static", icon ? iconName : u"",
                                      WS_CHILD | WS_VISIBLE | SS_ICON, margin, marginY, kIconSize,
                                      kIconSize, dialog,
                                      reinterpret_cast<HMENU>(static_cast<UINT_PTR>(0xFFFF)),
                                      nullptr, nullptr);
    if (box.userIcon)
      SendMessageW(iconWindow, STM_SETICON, reinterpret_cast<WPARAM>(box.userIcon), 0);
    left += kIconSize + kIconGap;
  }
  SIZE text = TextSize(dialog, box.text);
  DWORD textStyle = WS_CHILD | WS_VISIBLE | WS_GROUP | SS_NOPREFIX |
                    (box.style & MB_RIGHT ? SS_RIGHT : SS_LEFT);
  DWORD textExtended = WS_EX_NOPARENTNOTIFY | (box.style & MB_RTLREADING ? WS_EX_RTLREADING : 0);
  int textTop = marginY;
  if (hasIcon && text.cy < kIconSize) textTop += (kIconSize - text.cy) / 2;
  HWND textWindow = CreateWindowExW(textExtended, u"Static", box.text.c_str(), textStyle, left,
                                    textTop, text.cx + 1, text.cy, dialog,
                                    reinterpret_cast<HMENU>(static_cast<UINT_PTR>(0xFFFF)), nullptr,
                                    nullptr);
  HFONT font = reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0));
  if (textWindow) SendMessageW(textWindow, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);

  std::vector<int> answers = ButtonsOf(box.style);
  int count = static_cast<int>(answers.size());
  int buttonWidth = DialogX(dialog, kButtonWidth), buttonHeight = DialogY(dialog, kButtonHeight);
  int gap = DialogX(dialog, kButtonGap);
  int rowWidth = count * buttonWidth + (count - 1) * gap;
  int clientWidth = std::max(left + text.cx + margin, rowWidth + 2 * margin);
  int rowTop = std::max(textTop + text.cy, hasIcon ? marginY + kIconSize : 0) + marginY;
  int clientHeight = rowTop + buttonHeight + marginY;
  int defaultAnswer = DefaultAnswer(box.style);
  int x = (clientWidth - rowWidth) / 2;
  for (int i = 0; i < count; ++i, x += buttonWidth + gap) {
    DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | (i == 0 ? WS_GROUP : 0) |
                  (answers[i] == defaultAnswer ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
    HWND button = CreateWindowExW(WS_EX_NOPARENTNOTIFY, u"Button", ButtonText(answers[i]), style, x,
                                  rowTop, buttonWidth, buttonHeight, dialog,
                                  reinterpret_cast<HMENU>(static_cast<UINT_PTR>(answers[i])),
                                  nullptr, nullptr);
    if (button) SendMessageW(button, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  }

  RECT window{0, 0, clientWidth, clientHeight};
  AdjustWindowRectEx(&window, static_cast<DWORD>(GetWindowLongPtrW(dialog, GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongPtrW(dialog, GWL_EXSTYLE)));
  RECT desktop{};
  GetWindowRect(GetDesktopWindow(), &desktop);
  int width = window.right - window.left, height = window.bottom - window.top;
  SetWindowPos(dialog, nullptr, desktop.left + (desktop.right - desktop.left - width) / 2,
               desktop.top + (desktop.bottom - desktop.top - height) / 3, width, height,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

INT_PTR CALLBACK MessageBoxProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      const Box& box = *reinterpret_cast<Box*>(lParam);
      SetWindowContextHelpId(dialog, static_cast<DWORD>(box.contextHelpId));
      LayOut(dialog, box);
      int answer = DefaultAnswer(box.style);
      SendMessageW(dialog, DM_SETDEFID, static_cast<WPARAM>(answer), 0);
      if (HWND button = GetDlgItem(dialog, answer)) SetDialogFocus(dialog, button);
      return FALSE;
    }
    case WM_COMMAND: {
      auto* box = reinterpret_cast<Box*>(GetWindowLongPtrW(dialog, DWLP_USER));
      int answer = LOWORD(wParam);
      if (answer == IDHELP && (box->style & MB_HELP)) {
        SendMessageW(dialog, WM_HELP, 0, 0);
        return TRUE;
      }
      // Escape and the close button cancel a box with Cancel, and close one with OK alone.
      if (answer == IDCANCEL && !HasButton(box->style, IDCANCEL) &&
          (box->style & MB_TYPEMASK) == MB_OK)
        answer = IDOK;
      if (!HasButton(box->style, answer)) return TRUE;
      box->answer = answer;
      EndDialog(dialog, answer);
      return TRUE;
    }
    case WM_HELP: {
      // The Help button and F1 ask for help about the box, with its help context: from the
      // callback when there is one, else from the owner.
      auto* box = reinterpret_cast<Box*>(GetWindowLongPtrW(dialog, DWLP_USER));
      POINT cursor{};
      GetCursorPos(&cursor);
      HELPINFO help = WindowHelpInfo(dialog, cursor);
      if (box->helpCallback) {
        box->helpCallback(&help);
      } else if (box->owner) {
        SendMessageW(box->owner, WM_HELP, 0, reinterpret_cast<LPARAM>(&help));
      }
      return TRUE;
    }
    default:
      return FALSE;
  }
}

// Takes the first pending answer for the box, or 0.
int TakeAnswer(const Box& box) {
  std::lock_guard<std::mutex> guard(recordLock);
  for (auto it = pending.begin(); it != pending.end(); ++it) {
    if (!it->caption.empty() && it->caption != box.caption) continue;
    if (!it->text.empty() && it->text != box.text) continue;
    if (!HasButton(box.style, it->answer)) continue;
    int answer = it->answer;
    pending.erase(it);
    return answer;
  }
  return 0;
}

void Press(HWND dialog, int answer) {
  SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(answer, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(dialog, answer)));
}

bool WhenIdle(HWND dialog) {
  auto* box = reinterpret_cast<Box*>(GetWindowLongPtrW(dialog, DWLP_USER));
  if (int answer = TakeAnswer(*box)) {
    Press(dialog, answer);
    return true;
  }
  if (ScriptRunIdle(GetCurrentThreadId())) return true;
  box->unscripted = true;
  Press(dialog, DefaultAnswer(box->style));
  return true;
}

// The box's template: a modal frame with the caption and the dialog font, sized at WM_INITDIALOG.
std::vector<DWORD> BoxTemplate(const Box& box) {
  std::vector<WORD> words;
  auto dword = [&](DWORD value) {
    words.push_back(LOWORD(value));
    words.push_back(HIWORD(value));
  };
  auto text = [&](const std::u16string& value) {
    words.insert(words.end(), value.begin(), value.end());
    words.push_back(0);
  };
  dword(DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU);
  dword(box.style & MB_RTLREADING ? WS_EX_RTLREADING : 0);
  words.resize(words.size() + 5, 0);  // no items, the rectangle
  words.resize(words.size() + 2, 0);  // no menu, the dialog class
  text(box.caption);
  words.push_back(8);
  text(u"MS Shell Dlg");
  // Two words to a DWORD, the first in the low half, as they lie in memory.
  if (words.size() % 2) words.push_back(0);
  std::vector<DWORD> aligned(words.size() / 2);
  for (size_t i = 0; i < aligned.size(); ++i)
    aligned[i] = DWORD(words[2 * i]) | DWORD(words[2 * i + 1]) << 16;
  return aligned;
}

}  // namespace

std::vector<RecordedMessageBox> RecordedMessageBoxes() {
  std::lock_guard<std::mutex> guard(recordLock);
  return recorded;
}

void AddMessageBoxAnswer(const MessageBoxAnswer& answer) {
  std::lock_guard<std::mutex> guard(recordLock);
  pending.push_back(answer);
}

std::vector<MessageBoxAnswer> PendingMessageBoxAnswers() {
  std::lock_guard<std::mutex> guard(recordLock);
  return pending;
}

void ClearMessageBoxAnswers() {
  std::lock_guard<std::mutex> guard(recordLock);
  pending.clear();
}

int MessageBoxAnswerOfName(std::u16string_view name) {
  auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c; };
  for (const Button& button : kButtons) {
    std::u16string_view candidate = button.name;
    if (candidate.size() == name.size() &&
        std::equal(name.begin(), name.end(), candidate.begin(),
                   [&](char16_t a, char16_t b) { return lower(a) == lower(b); }))
      return button.answer;
  }
  return 0;
}

}  // namespace platform::user

using namespace platform::user;

namespace {

int ShowMessageBox(HWND owner, Box& box) {
  size_t index;
  {
    std::lock_guard<std::mutex> guard(recordLock);
    index = recorded.size();
    recorded.push_back(RecordedMessageBox{box.caption, box.text, box.style});
  }
  std::vector<DWORD> boxTemplate = BoxTemplate(box);
  HWND dialog =
      CreateDialogIndirectParamW(nullptr, reinterpret_cast<LPCDLGTEMPLATEW>(boxTemplate.data()),
                                 owner, MessageBoxProcedure, reinterpret_cast<LPARAM>(&box));
  INT_PTR result = 0;
  if (dialog)
    result = RunModalDialog(dialog, DialogOwnerOf(owner), ModalLoop::MessageBox, &WhenIdle);
  std::lock_guard<std::mutex> guard(recordLock);
  recorded[index].answer = static_cast<int>(result);
  recorded[index].unscripted = box.unscripted;
  return static_cast<int>(result);
}

}  // namespace

extern "C" int WINAPI MessageBoxW(HWND hWnd, LPCWSTR lpText, LPCWSTR lpCaption, UINT uType) {
  Box box{lpCaption ? lpCaption : u"Error", lpText ? lpText : u"", uType, hWnd};
  return ShowMessageBox(hWnd, box);
}

extern "C" int WINAPI MessageBoxIndirectW(const MSGBOXPARAMSW* lpmbp) {
  if (!lpmbp || lpmbp->cbSize != sizeof(MSGBOXPARAMSW)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  Box box{lpmbp->lpszCaption ? lpmbp->lpszCaption : u"Error",
          lpmbp->lpszText ? lpmbp->lpszText : u"",
          static_cast<UINT>(lpmbp->dwStyle),
          lpmbp->hwndOwner,
          lpmbp->dwContextHelpId,
          lpmbp->lpfnMsgBoxCallback};
  // MB_USERICON: the icon lpszIcon names in hInstance (a standard one with a null instance).
  if ((box.style & MB_ICONMASK) == MB_USERICON && lpmbp->lpszIcon)
    box.userIcon = LoadIconW(lpmbp->hInstance, lpmbp->lpszIcon);
  return ShowMessageBox(lpmbp->hwndOwner, box);
}
