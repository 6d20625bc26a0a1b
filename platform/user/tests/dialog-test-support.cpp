/*
 * Supplies the dialog tests with a control class whose answers come from window properties, and
 * with a builder of DLGTEMPLATE data. TestControlProcedure keeps its state in the "code" and
 * "checked" properties and writes events through Log into the one list that ControlLog returns,
 * which a test clears before the part it measures. The builder appends words in the order of the
 * binary layout, so Font, if used, comes before the first Item, and Get comes last.
 */
#include "user/tests/dialog-test-support.h"

#include <algorithm>

#include "user/dialog-private.h"

namespace dialog_test {
namespace {

std::string Narrow(HWND window) {
  char16_t text[64] = {};
  GetWindowTextW(window, text, 64);
  std::string narrow;
  // Each UTF-16 unit is cut down to a char, which keeps ASCII texts intact; the buffer limits a
  // text to 63 characters.
  for (const char16_t* c = text; *c; ++c) narrow.push_back(static_cast<char>(*c));
  return narrow;
}

void Log(HWND window, const char* what) { ControlLog().push_back(Narrow(window) + ":" + what); }

LRESULT CALLBACK TestControlProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_GETDLGCODE:
      // A window without the property gives null, hence a dialog code of 0.
      return reinterpret_cast<LRESULT>(GetPropW(window, u"code"));
    case WM_SETFOCUS:
      Log(window, "focus");
      return 0;
    case BM_SETCHECK:
      SetPropW(window, u"checked", reinterpret_cast<HANDLE>(wParam));
      return 0;
    case BM_GETCHECK:
      return reinterpret_cast<LRESULT>(GetPropW(window, u"checked"));
    case BM_SETSTYLE: {
      LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
      // Just the low word is replaced; the WS_ bits in the high word, such as WS_VISIBLE, stay.
      SetWindowLongPtrW(window, GWL_STYLE, (style & ~LONG_PTR(0xFFFF)) | LOWORD(wParam));
      // The dialog code follows the push button's look, as a push button's does.
      LONG_PTR code = reinterpret_cast<LONG_PTR>(GetPropW(window, u"code"));
      // Both flags are cleared before one is set, so the code never carries the two together.
      code &= ~LONG_PTR(DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON);
      code |= (wParam & BS_TYPEMASK) == BS_DEFPUSHBUTTON ? DLGC_DEFPUSHBUTTON
                                                         : DLGC_UNDEFPUSHBUTTON;
      SetPropW(window, u"code", reinterpret_cast<HANDLE>(code));
      Log(window, (wParam & BS_TYPEMASK) == BS_DEFPUSHBUTTON ? "default" : "not default");
      return 0;
    }
    case EM_SETSEL:
      Log(window, "select all");
      return 0;
    case BM_CLICK: {
      Log(window, "click");
      HWND dialog = GetParent(window);
      if ((GetWindowLongPtrW(window, GWL_STYLE) & BS_TYPEMASK) == BS_AUTORADIOBUTTON) {
        // The search goes round the group, so coming back to this window ends the loop. The others
        // are cleared before this one is checked.
        for (HWND other = GetNextDlgGroupItem(dialog, window, FALSE); other && other != window;
             other = GetNextDlgGroupItem(dialog, other, FALSE))
          SendMessageW(other, BM_SETCHECK, BST_UNCHECKED, 0);
        SendMessageW(window, BM_SETCHECK, BST_CHECKED, 0);
      }
      // Sent after the check states have changed, so the dialog procedure already sees the new
      // ones.
      SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(window), BN_CLICKED),
                   reinterpret_cast<LPARAM>(window));
      return 0;
    }
    case WM_KEYDOWN:
      Log(window, "key");
      return 0;
    case WM_CHAR:
      Log(window, "char");
      return 0;
    case WM_NCDESTROY:
      // A window has to remove the properties it was given before it is gone.
      RemovePropW(window, u"code");
      RemovePropW(window, u"checked");
      return DefWindowProcW(window, message, wParam, lParam);
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

}  // namespace

std::vector<std::string>& ControlLog() {
  // Built on the first call and returned by reference, so callers can clear it.
  static std::vector<std::string> log;
  return log;
}

void RegisterTestControl(HINSTANCE instance) {
  WNDCLASSW control{};
  control.lpfnWndProc = TestControlProcedure;
  control.hInstance = instance;
  control.lpszClassName = kTestControl;
  // The result is not looked at: registering the name again fails and leaves the first class in
  // place, so several tests can call this.
  RegisterClassW(&control);
}

TemplateBuilder::TemplateBuilder(DWORD style, short cx, short cy, const std::u16string& title,
                                 const std::u16string& className)
    : title_(title), className_(className) {
  Dword(style);
  Dword(0);
  // The two DWORDs before it fill words 0 to 3, so the count is words_[4], which Get fills in.
  words_.push_back(0);  // the item count
  words_.insert(words_.end(), {0, 0, WORD(cx), WORD(cy)});
}

// Writes the rest of the header, font block included. DS_SETFONT is not added here; the caller
// passes it in the style.
TemplateBuilder& TemplateBuilder::Font(WORD pointSize, const std::u16string& face) {
  font_ = true;
  words_.push_back(0);  // no menu
  Text(className_);
  Text(title_);
  words_.push_back(pointSize);
  Text(face);
  return *this;
}

TemplateBuilder& TemplateBuilder::Item(const std::u16string& className, const std::u16string& text,
                                       WORD id, DWORD style, short x, short y, short cx, short cy) {
  // Without Font the rest of the header is still due, and count_ being 0 makes sure it is written
  // just once, before the first item.
  if (!font_ && count_ == 0) {
    words_.push_back(0);
    Text(className_);
    Text(title_);
  }
  // Each item has to start on a DWORD boundary, and the strings before it can end on an odd word.
  Align();
  Dword(style | WS_CHILD | WS_VISIBLE);
  Dword(0);
  words_.insert(words_.end(), {WORD(x), WORD(y), WORD(cx), WORD(cy), id});
  Text(className);
  Text(text);
  words_.push_back(0);  // no creation data
  ++count_;
  return *this;
}

LPCDLGTEMPLATEW TemplateBuilder::Get() {
  // A template with neither font nor items has not had the end of its header written yet.
  if (!font_ && count_ == 0) {
    words_.push_back(0);
    Text(className_);
    Text(title_);
  }
  words_[4] = count_;
  // Two words to a DWORD, the first in the low half, as they lie in memory.
  Align();
  aligned_.assign(words_.size() / 2, 0);
  // The words 0x0001 and 0x0002 become 0x00020001.
  for (size_t i = 0; i < aligned_.size(); ++i)
    aligned_[i] = DWORD(words_[2 * i]) | DWORD(words_[2 * i + 1]) << 16;
  // The pointer leads into aligned_, so it is good until the next Get or the end of the builder.
  return reinterpret_cast<LPCDLGTEMPLATEW>(aligned_.data());
}

void TemplateBuilder::Text(const std::u16string& text) {
  words_.insert(words_.end(), text.begin(), text.end());
  words_.push_back(0);
}

void TemplateBuilder::Dword(DWORD value) {
  words_.push_back(LOWORD(value));
  words_.push_back(HIWORD(value));
}

void TemplateBuilder::Align() {
  if (words_.size() % 2) words_.push_back(0);
}

}  // namespace dialog_test
