// ShellExecuteW and WinExec run nothing: each request is recorded with the answer of a root
// without associations, or the answer the root's settings script.
#include <gtest/gtest.h>
#include <windows.h>
#include <shellapi.h>

#include <platform/request-journal.h>
#include <platform/root-settings.h>

namespace {

using platform::RecordedRequest;
using platform::RequestKind;

// ShellExecuteW returns a plain number cast to HINSTANCE; casting it back lets it be compared with
// the error codes.
LONG_PTR Answer(HINSTANCE instance) { return reinterpret_cast<LONG_PTR>(instance); }

TEST(ShellExecute, AnswersNoAssociationAndRecordsTheRequest) {
  // The value is no real window: ShellExecuteW only stores it, so a recognisable number is enough
  // to find it in the journal.
  HWND window = reinterpret_cast<HWND>(0x1234);
  EXPECT_EQ(Answer(ShellExecuteW(window, u"open", u"http://www.example.com/", nullptr, nullptr,
                                 SW_SHOWNORMAL)),
            SE_ERR_NOASSOC);
  EXPECT_EQ(Answer(ShellExecuteW(nullptr, nullptr, u"C:\\notes.txt", u"/p", u"C:\\", 3)),
            SE_ERR_NOASSOC);
  // Without a file there is nothing to look up.
  EXPECT_EQ(Answer(ShellExecuteW(nullptr, u"open", nullptr, nullptr, nullptr, SW_SHOWNORMAL)),
            ERROR_FILE_NOT_FOUND);

  std::vector<RecordedRequest> requests = platform::RecordedRequests();
  // The exact count holds only if the journal is empty when the test starts, since nothing here
  // clears it first.
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].kind, RequestKind::ShellExecute);
  EXPECT_EQ(requests[0].window, window);
  // The texts stand in the order operation, file, parameters, directory; null arguments are
  // expected as empty strings, so the positions never shift.
  EXPECT_EQ(requests[0].texts,
            (std::vector<std::u16string>{u"open", u"http://www.example.com/", u"", u""}));
  EXPECT_EQ(requests[0].command, static_cast<UINT>(SW_SHOWNORMAL));
  EXPECT_EQ(requests[0].answer, SE_ERR_NOASSOC);
  EXPECT_EQ(requests[1].texts,
            (std::vector<std::u16string>{u"", u"C:\\notes.txt", u"/p", u"C:\\"}));
  EXPECT_EQ(requests[1].command, 3u);
  // A request without a file is journalled too, with the same answer the caller got.
  EXPECT_EQ(requests[2].answer, ERROR_FILE_NOT_FOUND);
}

TEST(WinExec, AnswersFileNotFoundAndRecordsTheCommandLine) {
  // The byte 0xE9 lies outside ASCII, so it comes out right only if the command line is converted
  // through the code page rather than widened byte by byte.
  EXPECT_EQ(WinExec("\"C:\\Program Files\\Browser\\browse.exe\" caf\xE9.htm", SW_SHOWNORMAL),
            static_cast<UINT>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(WinExec(nullptr, SW_SHOWNORMAL), static_cast<UINT>(ERROR_FILE_NOT_FOUND));
  std::vector<RecordedRequest> requests = platform::RecordedRequests(RequestKind::WinExec);
  ASSERT_EQ(requests.size(), 2u);
  // The command line is in the ANSI code page (1252).
  EXPECT_EQ(requests[0].texts, (std::vector<std::u16string>{
                                   u"\"C:\\Program Files\\Browser\\browse.exe\" caf\u00E9.htm"}));
  EXPECT_EQ(requests[0].command, static_cast<UINT>(SW_SHOWNORMAL));
  EXPECT_EQ(requests[0].window, nullptr);
  // A null command line still leaves one text, an empty one, so texts[0] exists for a WinExec
  // request.
  EXPECT_EQ(requests[1].texts, (std::vector<std::u16string>{u""}));
}

TEST(ShellRequests, AnswersAreScriptedByTheRoot) {
  // The scripted answers are used only when there is a file or a command line to look up;
  // otherwise both calls answer ERROR_FILE_NOT_FOUND regardless. Both numbers exceed 32, which
  // callers of these functions take as success.
  ASSERT_TRUE(platform::SetRootSettingNumber("ShellExecuteAnswer", 42));
  ASSERT_TRUE(platform::SetRootSettingNumber("WinExecAnswer", 33));
  EXPECT_EQ(Answer(ShellExecuteW(nullptr, u"open", u"a.htm", nullptr, nullptr, SW_SHOWNORMAL)), 42);
  EXPECT_EQ(WinExec("browse.exe a.htm", SW_SHOWNORMAL), 33u);
  std::vector<RecordedRequest> requests = platform::RecordedRequests();
  // Unfiltered, the journal mixes both kinds in call order: ShellExecuteW's 42 first, then
  // WinExec's 33.
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].answer, 42);
  EXPECT_EQ(requests[1].answer, 33);

  platform::ClearRecordedRequests();
  EXPECT_TRUE(platform::RecordedRequests().empty());
}

}  // namespace
