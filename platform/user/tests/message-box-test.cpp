#include <gtest/gtest.h>
#include <windows.h>

#include <thread>

#include <platform/user.h>

namespace {

using platform::user::RecordedMessageBoxes;

TEST(MessageBox, IsRecordedWithCaptionTextAndStyle) {
  EXPECT_EQ(MessageBoxW(nullptr, u"The system cannot find the file specified.\r\n",
                        u"GetLastError", MB_OK | MB_ICONINFORMATION),
            IDOK);
  // A box shown on another thread (the spooler's) is recorded too; no caption is "Error".
  std::thread([] { MessageBoxW(nullptr, nullptr, nullptr, MB_ICONSTOP); }).join();
  auto boxes = RecordedMessageBoxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].caption, u"GetLastError");
  EXPECT_EQ(boxes[0].text, u"The system cannot find the file specified.\r\n");
  EXPECT_EQ(boxes[0].style, UINT(MB_OK | MB_ICONINFORMATION));
  EXPECT_EQ(boxes[1].caption, u"Error");
  EXPECT_EQ(boxes[1].text, u"");
  EXPECT_EQ(boxes[1].style, UINT(MB_ICONSTOP));
}

TEST(MessageBox, AnswersWithTheDefaultButton) {
  struct Case {
    UINT style;
    int answer;
  };
  const Case cases[] = {
      {MB_OK, IDOK},
      {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
      {MB_YESNO, IDYES},
      {MB_YESNO | MB_DEFBUTTON2, IDNO},
      {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
      {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, IDRETRY},
      {MB_CANCELTRYCONTINUE | MB_DEFBUTTON3, IDCONTINUE},
      {MB_RETRYCANCEL | MB_DEFBUTTON3, IDRETRY},  // no third button: the first
      {MB_OK | MB_DEFBUTTON4, IDOK},
      {0x0000000F, IDOK},  // no such button set: an OK box
  };
  for (const Case& c : cases)
    EXPECT_EQ(MessageBoxW(nullptr, u"text", u"caption", c.style), c.answer) << std::hex << c.style;
}

}  // namespace
