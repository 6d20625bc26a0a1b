// The dialog tests' own controls and templates: a control class whose dialog code, clicks and
// checks are plain data, and templates built in memory.
#ifndef VELMAR_PLATFORM_USER_TESTS_DIALOG_TEST_SUPPORT_H
#define VELMAR_PLATFORM_USER_TESTS_DIALOG_TEST_SUPPORT_H

#include <windows.h>

#include <string>
#include <vector>

namespace dialog_test {

// The test control class "TestControl": WM_GETDLGCODE answers the value of its "code" property,
// BM_SETCHECK/BM_GETCHECK keep a check state, BM_SETSTYLE changes the style's low word,
// BM_CLICK checks an automatic radio button (clearing the others of its group) and sends
// BN_CLICKED. Every message of the kinds below is written to the log as "text:message".
inline constexpr char16_t kTestControl[] = u"TestControl";
void RegisterTestControl(HINSTANCE instance);
std::vector<std::string>& ControlLog();

// A DLGTEMPLATE in memory, DWORD-aligned.
class TemplateBuilder {
 public:
  TemplateBuilder(DWORD style, short cx, short cy, const std::u16string& title = u"",
                  const std::u16string& className = u"");
  TemplateBuilder& Font(WORD pointSize, const std::u16string& face);
  TemplateBuilder& Item(const std::u16string& className, const std::u16string& text, WORD id,
                        DWORD style, short x, short y, short cx, short cy);
  // The template; the item count is filled in.
  LPCDLGTEMPLATEW Get();

 private:
  void Text(const std::u16string& text);
  void Dword(DWORD value);
  void Align();

  std::vector<WORD> words_;
  std::vector<DWORD> aligned_;
  WORD count_ = 0;
  bool font_ = false;
  std::u16string title_, className_;
};

}  // namespace dialog_test

#endif
