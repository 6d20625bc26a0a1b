// The message box. Until the window system exists, a box is recorded (caption, text and style)
// for tests and answered as a user pressing Enter would: with its default button.
#include <winuser.h>

#include <mutex>

#include <platform/user.h>

namespace platform::user {
namespace {

std::mutex recordLock;
std::vector<RecordedMessageBox> recorded;  // guarded by recordLock

// The answers of each MB_TYPEMASK value's buttons, left to right; MB_OK for a value beyond them.
constexpr int kButtonAnswers[][3] = {
    {IDOK},                       // MB_OK
    {IDOK, IDCANCEL},             // MB_OKCANCEL
    {IDABORT, IDRETRY, IDIGNORE}, // MB_ABORTRETRYIGNORE
    {IDYES, IDNO, IDCANCEL},      // MB_YESNOCANCEL
    {IDYES, IDNO},                // MB_YESNO
    {IDRETRY, IDCANCEL},          // MB_RETRYCANCEL
    {IDCANCEL, IDTRYAGAIN, IDCONTINUE},  // MB_CANCELTRYCONTINUE
};

// The answer of the box's default button; the first button when the default names none.
int DefaultAnswer(UINT style) {
  UINT type = style & MB_TYPEMASK;
  const int* answers = kButtonAnswers[type < sizeof kButtonAnswers / sizeof kButtonAnswers[0] ? type : 0];
  UINT button = (style & MB_DEFMASK) >> 8;
  return button < 3 && answers[button] ? answers[button] : answers[0];
}

}  // namespace

std::vector<RecordedMessageBox> RecordedMessageBoxes() {
  std::lock_guard<std::mutex> guard(recordLock);
  return recorded;
}

}  // namespace platform::user

using namespace platform::user;

extern "C" int WINAPI MessageBoxW(HWND hWnd, LPCWSTR lpText, LPCWSTR lpCaption, UINT uType) {
  (void)hWnd;
  // placeholder: the window system shows the box, and a test scripts its answer
  RecordedMessageBox box{lpCaption ? lpCaption : u"Error", lpText ? lpText : u"", uType};
  std::lock_guard<std::mutex> guard(recordLock);
  recorded.push_back(std::move(box));
  return DefaultAnswer(uType);
}
