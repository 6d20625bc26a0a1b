// The print-time job dialogs: the entry checks the dialogs and the property pages share, the
// flags the pages' checks set, the logged-on user's name for the authentication add-on, and the
// dialogs themselves at a real StartDocW on a printer whose administrator set the switches, with
// the answers read back from the device.
#include <gtest/gtest.h>
#include <windows.h>
#include <winspool.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <platform/request-journal.h>
#include <platform/testing.h>
#include <platform/user.h>

#include "printerui/document-events-private.h"
#include "printerui/printerui-private.h"
#include "printerui/testing/driver-fixture.h"
#include "settings/storage.h"
#include "settings/testing/instance-fixture.h"
#include "shared/complete-devmode.h"
#include "shared/private-escapes.h"

namespace {

using platform::user::WindowNode;

// ---- The entry checks ----

TEST(JobEntryChecks, EachFieldFollowsItsJobTypesRule) {
  // Chooses the function under test. IsValidUserCode and IsValidNetworkKey take no job type, so
  // their rows list a single 0 to run once.
  enum Check { kUserId, kPassword, kFileName, kOwnerId, kUserCode, kNetworkKey };
  struct Case {
    Check check;
    std::u16string text;
    std::vector<LONG> jobTypes;
    BOOL valid;
  };
  const std::u16string thirtyTwo(32, u'k');
  // The job type decides how strict a check is. An empty password fails for type 2, which needs 4
  // to 8 digits, and passes for types 4 to 8, where "12" is still too short for type 4; types 0, 1
  // and 3 accept even "12a". An empty user ID is refused for types 1 to 7 and accepted for 0 and
  // 8.
  const Case cases[] = {
      {kUserId, u"abc123", {1}, TRUE},
      {kUserId, u"", {1, 2, 3, 4, 5, 6, 7}, FALSE},
      {kUserId, u"", {0, 8}, TRUE},
      {kUserId, u"a_b", {0, 1, 8}, FALSE},
      {kPassword, u"123", {2}, FALSE},
      {kPassword, u"", {2}, FALSE},
      {kPassword, u"12a4", {2}, FALSE},
      {kPassword, u"1234", {2}, TRUE},
      {kPassword, u"12345678", {2}, TRUE},
      {kPassword, u"123456789", {2}, FALSE},
      {kPassword, u"", {4, 5, 6, 7, 8}, TRUE},
      {kPassword, u"12", {4}, FALSE},
      {kPassword, u"12a", {0, 1, 3}, TRUE},
      {kFileName, u"abc", {3}, TRUE},
      {kFileName, u"a b", {3}, FALSE},
      {kFileName, u"a b", {0, 1, 2}, TRUE},
      {kFileName, u"", {3, 7}, TRUE},
      {kFileName, u"a\tb", {8}, TRUE},
      {kFileName, u"a\"b", {8}, FALSE},
      {kFileName, u"a\nb", {8}, FALSE},
      {kFileName, u"a\u00FFb", {8}, TRUE},
      {kFileName, u"a\u0100b", {8}, FALSE},
      {kFileName, u"abc", {9}, FALSE},
      {kFileName, u"", {9}, TRUE},
      {kOwnerId, u"Mario \"Rossi\"", {8}, FALSE},
      {kOwnerId, u"Mario Rossi", {8}, TRUE},
      {kOwnerId, u"Mario \"Rossi\"", {0, 4}, TRUE},
      {kUserCode, u"12a", {0}, FALSE},
      {kUserCode, u"", {0}, TRUE},
      {kUserCode, u"00123456", {0}, TRUE},
      {kNetworkKey, thirtyTwo, {0}, TRUE},
      {kNetworkKey, thirtyTwo + u"k", {0}, FALSE},
      {kNetworkKey, u"key\u007F", {0}, FALSE},
      {kNetworkKey, u"a ~", {0}, TRUE},
  };
  for (const Case& c : cases) {
    for (LONG jobType : c.jobTypes) {
      SCOPED_TRACE("check " + std::to_string(c.check) + " type " + std::to_string(jobType) +
                   " text of " + std::to_string(c.text.size()));
      LPCWSTR text = c.text.c_str();
      BOOL valid = FALSE;
      switch (c.check) {
        case kUserId:
          valid = IsValidUserId(text, jobType);
          break;
        case kPassword:
          valid = IsValidJobPassword(text, jobType);
          break;
        case kFileName:
          valid = IsValidJobFileName(text, jobType);
          break;
        case kOwnerId:
          valid = IsValidOwnerId(text, jobType);
          break;
        case kUserCode:
          valid = IsValidUserCode(text);
          break;
        case kNetworkKey:
          valid = IsValidNetworkKey(text);
          break;
      }
      EXPECT_EQ(valid, c.valid);
    }
  }
}

TEST(JobEntryChecks, DigitStringsUpToTheLargest32BitNumber) {
  struct Case {
    std::u16string text;
    BOOL valid;
    DWORD value;
  };
  // Leading zeros do not count towards the size, so thirteen digits can pass while ten can fail.
  // Overflow has to be noticed, not just computed: in 32 bits 99999999999 would wrap to 1215752191
  // and look like an ordinary number.
  const Case cases[] = {
      {u"00012", TRUE, 12},
      {u"", TRUE, 0},
      {u"000", TRUE, 0},
      {u"4294967295", TRUE, 4294967295u},
      {u"0004294967295", TRUE, 4294967295u},
      {u"4294967296", FALSE, 0},
      {u"12345678901", FALSE, 0},
      {u"99999999999", FALSE, 0},
      {u"12a", FALSE, 0},
      {u"-1", FALSE, 0},
      {u" 1", FALSE, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
    // A start value that no row expects shows that the number is written in each case: a refused
    // string gives 0 and does not leave the old value.
    DWORD value = 77;
    EXPECT_EQ(ParseDigitString(&value, c.text.c_str()), c.valid);
    EXPECT_EQ(value, c.value);
  }
}

// The area's offset counts from the pointer passed in, so document areas need the settings and
// runtime areas need the runtime part.
void PutText(void* record, AnswerArea area, const std::u16string& text) {
  WriteAnswerText(record, area, text.c_str());
}
// Fills an area with characters and no terminator, as a damaged record would hold it.
void FillWithoutTerminator(void* record, AnswerArea area) {
  auto* chars = reinterpret_cast<WCHAR*>(static_cast<BYTE*>(record) + area.offset);
  // The digit 7 is allowed in a user ID and in a network key, so a check that refuses the filled
  // area can do so just for its length or its missing terminator.
  for (size_t i = 0; i < area.bytes / sizeof(WCHAR); ++i) chars[i] = u'7';
}

// What a check changed in the runtime part, besides the flags it owns.
std::vector<size_t> ChangedBytes(const std::vector<BYTE>& before, const RuntimeSettings* after,
                                 std::initializer_list<size_t> owned) {
  // Gives the offsets of changed bytes outside the owned flags, each flag covering sizeof(LONG)
  // bytes from its offset. The snapshot's size bounds the loop, so it must have been taken from
  // the same structure.
  std::vector<size_t> changed;
  const auto* bytes = reinterpret_cast<const BYTE*>(after);
  for (size_t i = 0; i < before.size(); ++i) {
    bool isOwned = false;
    for (size_t flag : owned) isOwned = isOwned || (i >= flag && i < flag + sizeof(LONG));
    if (!isOwned && bytes[i] != before[i]) changed.push_back(i);
  }
  return changed;
}

TEST(JobEntryChecks, TheThreeChecksSetExactlyTheirFlags) {
  InstanceFixture fixture;
  CompleteDevmode* settings = fixture.NewRecord();
  RuntimeSettings* runtime = RuntimePartOf(fixture.instance(), settings);
  // Every flag starts at a value no check writes.
  runtime->InvalidUserID = runtime->InvalidSecurePassword = runtime->InvalidFileName =
      runtime->InvalidOwnerID = runtime->InvalidLogName = runtime->PasswordConfirmpass =
          runtime->InvalidNetworkkey = runtime->NetworkkeyConfirmpass = runtime->InvalidAuthPassW =
              runtime->InvalidUserCode = 5;
  // Copies the whole runtime part as bytes. It is taken again before each check, after the test
  // has put its texts in, so those texts do not count as changes.
  auto snapshot = [&] {
    const auto* bytes = reinterpret_cast<const BYTE*>(runtime);
    return std::vector<BYTE>(bytes, bytes + sizeof(RuntimeSettings));
  };

  // A locked job with a bad password and a file name the type ignores.
  settings->JobType = 2;
  PutText(settings, kUserIdArea, u"abc123");
  PutText(settings, kSecurePasswordArea, u"123");
  PutText(settings, kFileNameArea, u"a b");
  PutText(settings, kOwnerIdArea, u"\"");
  std::vector<BYTE> before = snapshot();
  // The texts are read from the document part and the verdicts written to the runtime part. File
  // name and owner break the rules of other job types, but type 2 ignores both, so their flags
  // become 0.
  CheckJobEntryFields(settings, runtime);
  EXPECT_EQ(runtime->InvalidUserID, 0);
  EXPECT_EQ(runtime->InvalidSecurePassword, 1);
  EXPECT_EQ(runtime->InvalidFileName, 0);
  EXPECT_EQ(runtime->InvalidOwnerID, 0);
  EXPECT_TRUE(ChangedBytes(before, runtime,
                           {offsetof(RuntimeSettings, InvalidUserID),
                            offsetof(RuntimeSettings, InvalidSecurePassword),
                            offsetof(RuntimeSettings, InvalidFileName),
                            offsetof(RuntimeSettings, InvalidOwnerID)})
                  .empty());
  // A user ID without its terminator shows cut and fails, whatever it holds.
  FillWithoutTerminator(settings, kUserIdArea);
  CheckJobEntryFields(settings, runtime);
  EXPECT_EQ(runtime->InvalidUserID, 1);

  PutText(runtime, kAuthLogNameArea, u"mario");
  PutText(runtime, kAuthPasswordArea, u"segreto");
  PutText(runtime, kAuthConfirmPasswordArea, u"segreto");
  before = snapshot();
  CheckLoginFields(runtime);
  EXPECT_EQ(runtime->InvalidLogName, 0);
  // This flag has the opposite sense of the Invalid ones: 1 means that password and confirmation
  // agree.
  EXPECT_EQ(runtime->PasswordConfirmpass, 1);
  // Still the 5 from the start: the check leaves this flag alone, so its value says nothing about
  // the fields just checked.
  EXPECT_EQ(runtime->InvalidAuthPassW, 5);
  EXPECT_TRUE(ChangedBytes(before, runtime,
                           {offsetof(RuntimeSettings, InvalidLogName),
                            offsetof(RuntimeSettings, PasswordConfirmpass)})
                  .empty());
  struct LoginCase {
    std::u16string name, password, confirmation;
    LONG invalidName, confirmed;
  };
  // The second and third rows have one password as the beginning of the other, in both directions,
  // so comparing over just the shorter length would fail. Two empty passwords agree, and a name
  // may have 128 characters but not 129.
  const LoginCase logins[] = {
      {u"", u"a", u"a", 1, 1},
      {std::u16string(128, u'n'), u"a", u"ab", 0, 0},
      {std::u16string(129, u'n'), u"ab", u"a", 1, 0},
      {u"n", u"", u"", 0, 1},
  };
  for (const LoginCase& c : logins) {
    PutText(runtime, kAuthLogNameArea, c.name);
    PutText(runtime, kAuthPasswordArea, c.password);
    PutText(runtime, kAuthConfirmPasswordArea, c.confirmation);
    CheckLoginFields(runtime);
    EXPECT_EQ(runtime->InvalidLogName, c.invalidName) << c.name.size();
    EXPECT_EQ(runtime->PasswordConfirmpass, c.confirmed) << c.name.size();
  }

  PutText(runtime, kAuthNetkeyArea, std::u16string(32, u'k'));
  PutText(runtime, kNetworkKeyConfirmArea, std::u16string(32, u'k'));
  before = snapshot();
  CheckNetworkKeyFields(runtime);
  EXPECT_EQ(runtime->InvalidNetworkkey, 0);
  EXPECT_EQ(runtime->NetworkkeyConfirmpass, 1);
  EXPECT_TRUE(ChangedBytes(before, runtime,
                           {offsetof(RuntimeSettings, InvalidNetworkkey),
                            offsetof(RuntimeSettings, NetworkkeyConfirmpass)})
                  .empty());
  // Only the key changes; the confirmation still has 32 characters. One call therefore reports
  // both faults, the length and the difference.
  PutText(runtime, kAuthNetkeyArea, std::u16string(33, u'k'));
  CheckNetworkKeyFields(runtime);
  EXPECT_EQ(runtime->InvalidNetworkkey, 1);
  EXPECT_EQ(runtime->NetworkkeyConfirmpass, 0);
  // A key filling its whole area, with no terminator, is no key.
  FillWithoutTerminator(runtime, kAuthNetkeyArea);
  FillWithoutTerminator(runtime, kNetworkKeyConfirmArea);
  CheckNetworkKeyFields(runtime);
  EXPECT_EQ(runtime->InvalidNetworkkey, 1);
  // The two areas hold the same characters, and still they do not count as agreeing, because
  // neither of them ends within its area.
  EXPECT_EQ(runtime->NetworkkeyConfirmpass, 0);
}

TEST(JobEntryChecks, TheLogonNameGoesIntoAnAuthenticationPartLargeEnough) {
  constexpr size_t kNameOffset = 1153;
  AddOnFuncTable large = *PageListLikeAddOn();
  // The name takes 257 bytes from its offset, 256 characters and a null. The second part is one
  // byte shorter, which makes it the largest that must be refused.
  large.cbDevmodePart = kNameOffset + 257;
  AddOnFuncTable small = *PageListLikeAddOn();
  small.cbDevmodePart = kNameOffset + 256;
  WCHAR user[300] = {};
  DWORD chars = 300;
  ASSERT_TRUE(GetUserNameW(user, &chars));
  std::string expected;
  // The name is expected one byte to a character, so the wide name is narrowed the same way for
  // the comparison.
  for (const WCHAR* c = user; *c; ++c) expected += static_cast<char>(*c);
  ASSERT_FALSE(expected.empty());

  for (const AddOnFuncTable* addOn : {&large, &small}) {
    SCOPED_TRACE(addOn == &large ? "large" : "small");
    InstanceFixture fixture({.addOns = {addOn}});
    DriverInstance* instance = fixture.instance();
    // Taken by reference, so setting the module below changes the record that the instance itself
    // uses.
    CoreModuleRecord& record = CoreModuleRecords(instance)[0];
    // The add-on counts as loaded.
    record.module = reinterpret_cast<HMODULE>(GetModuleHandleW(nullptr));
    CompleteDevmode* settings = fixture.NewRecord();
    BYTE* name = reinterpret_cast<BYTE*>(settings) + record.documentPartOffset + kNameOffset;
    // Fills the field to the end of the part, so that a missing terminator, a stray write or no
    // write at all can be told apart afterwards.
    memset(name, 'x', addOn->cbDevmodePart - kNameOffset);
    StoreLogonUserName(settings, static_cast<ULONG>(instance->completeSize), instance);
    if (addOn == &large) {
      EXPECT_EQ(std::string(reinterpret_cast<char*>(name)), expected);
      // The last byte of the field has lost its 'x' too, so the terminator is there even for a
      // name that would fill the field.
      EXPECT_EQ(name[256], 0);
    } else {
      EXPECT_EQ(name[0], 'x');
    }
    // Without the module loaded nothing is written.
    record.module = nullptr;
    memset(name, 'x', addOn->cbDevmodePart - kNameOffset);
    StoreLogonUserName(settings, static_cast<ULONG>(instance->completeSize), instance);
    EXPECT_EQ(name[0], 'x');
  }
}

// ---- The dialogs at the start of a document ----

constexpr char16_t kPrinter[] = u"Job Desk";
// VelmarL's templates with plain statics for the UI core's separators, for the dialogs whose
// templates hold them.
constexpr char16_t kSeparatorFreeLanguage[] = u"C:\\WINDOWS\\system32\\JobDialogLanguage.DLL";

// The dialogs as they showed, each captured when its first control took the focus (their texts
// are set by then).
std::vector<WindowNode> shownDialogs;
// Compared with the window that takes the focus, so that a dialog is captured once and not again
// for each of its controls.
HWND lastDialog = nullptr;
// The control ids that took the focus, in turn.
std::vector<int> focused;

// Runs just before a window gets the focus. The focused list receives each control, while the
// picture of the dialog is taken once, from the top-level window above the control. It is a copy,
// since the dialog is gone by the time a test looks at it.
LRESULT CALLBACK CaptureDialogs(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_SETFOCUS && wParam) {
    focused.push_back(GetDlgCtrlID(reinterpret_cast<HWND>(wParam)));
    HWND top = GetAncestor(reinterpret_cast<HWND>(wParam), GA_ROOT);
    if (top && top != lastDialog) {
      lastDialog = top;
      shownDialogs.push_back(platform::user::WindowTree(top));
    }
  }
  // The call must be passed on with its answer: a nonzero result from this hook would stop the
  // focus from moving.
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

// Looks at the node itself and then depth first through its children. The result points into the
// tree passed in and is good for as long as that tree lives.
const WindowNode* FindNode(const WindowNode& node, int id) {
  if (node.id == id) return &node;
  for (const WindowNode& child : node.children)
    if (const WindowNode* found = FindNode(child, id)) return found;
  return nullptr;
}
std::u16string ControlText(const WindowNode& dialog, int id) {
  const WindowNode* node = FindNode(dialog, id);
  return node ? node->text : u"<none>";
}

std::u16string AreaText(const std::vector<BYTE>& settings, AnswerArea area) {
  WCHAR text[kAnswerTextChars];
  ReadAnswerText(settings.data(), area, text, kAnswerTextChars);
  return text;
}

struct PrintResult {
  int started = 0;  // StartDocW's answer
  DWORD error = 0;
  std::vector<BYTE> settings;  // the device's settings after the start of the document
  // Reads the bytes as the driver's structure, so settings must not be empty. Print and AskWith
  // return it empty after an early failure.
  const CompleteDevmode* operator->() const {
    return reinterpret_cast<const CompleteDevmode*>(settings.data());
  }
};

// Print goes the way of an application, with StartDocW opening the dialogs. AskWith calls
// PrintTimeJobDialogs itself so that a test can choose the language module. In both, a script
// loaded beforehand answers, and the outcome is read back from the device.
class JobDialogs : public driver_tests::DriverInstances {
 public:
  void SetUp() override {
    DriverInstances::SetUp();
    UseModelPrinter(kPrinter, kModelTable[0].name);
    // Messages, windows and help requests are recorded outside the fixture, so the records of an
    // earlier test have to go before this one counts its own.
    platform::user::ClearScriptRecords();
    platform::ClearRecordedRequests();
    shownDialogs.clear();
    lastDialog = nullptr;
    focused.clear();
    // Bound to the current thread, which needs no module handle and limits the capture to dialogs
    // that the test's own thread shows.
    hook_ = SetWindowsHookExW(WH_CBT, CaptureDialogs, nullptr, GetCurrentThreadId());
    ASSERT_NE(hook_, nullptr);
  }
  void TearDown() override {
    if (hook_) UnhookWindowsHookEx(hook_);
    platform::user::ClearScript();
    platform::user::ClearMessageBoxAnswers();
    DriverInstances::TearDown();
  }

 protected:
  // Sets the administrator's switches in the printer's stored printer part.
  void StoreLocks(std::initializer_list<LONG PrinterSettings::*> locks, LONG value) {
    std::vector<BYTE> buffer(instance_->completeSize);
    auto* settings = reinterpret_cast<CompleteDevmode*>(buffer.data());
    // Reads the stored settings first, so that the write below changes the chosen switches and
    // carries the other printer values over as they were.
    ASSERT_TRUE(ReadPrinterSettings(instance_, printer_, settings));
    for (LONG PrinterSettings::*lock : locks) PrinterPartOf(instance_, settings)->*lock = value;
    ASSERT_TRUE(WriteChunkedPrinterData(
        printer_, PrinterPartOf(instance_, settings),
        static_cast<DWORD>(instance_->runtimeOffset - instance_->devmodeSize)));
  }

  // Starts a document of `jobType` with the script answering, reads the device's settings back,
  // and ends the job.
  PrintResult Print(LONG jobType, const std::string& script, LONG jobFinishType = 0) {
    PrintResult result;
    std::vector<BYTE> devmode = driver_tests::PrinterDevmode(kPrinter);
    EXPECT_FALSE(devmode.empty());
    // ASSERT macros need a void function. Here the expectation records the failure and the return
    // keeps the code below from using an empty devmode.
    if (devmode.empty()) return result;
    reinterpret_cast<CompleteDevmode*>(devmode.data())->JobType = jobType;
    HDC dc = CreateDCW(u"winspool", kPrinter, nullptr,
                       reinterpret_cast<const DEVMODEW*>(devmode.data()));
    EXPECT_NE(dc, nullptr) << GetLastError();
    if (!dc) return result;
    // The finish type lives in the runtime part, so it is set on the finished device: its settings
    // are read, changed and sent back by the escape. A value of 0 skips this and leaves the device
    // as created.
    if (jobFinishType) {
      std::vector<BYTE> settings = driver_tests::DeviceJobSettings(dc);
      RuntimePartOf(instance_, reinterpret_cast<CompleteDevmode*>(settings.data()))
          ->iJobFinishType = jobFinishType;
      EXPECT_GT(ExtEscape(dc, ESC_SET_JOB_SETTINGS, int(settings.size()),
                          reinterpret_cast<LPCSTR>(settings.data()), 0, nullptr),
                0);
    }
    std::string error;
    // Loaded before StartDocW, because the dialogs are modal and run inside that call; afterwards
    // it would be too late to answer them.
    EXPECT_TRUE(platform::user::LoadScript(script, &error)) << error;
    DOCINFOW document{sizeof(DOCINFOW), u"Notes", nullptr, nullptr, 0};
    result.started = StartDocW(dc, &document);
    // Fetched at once, before another call can replace the thread's last error.
    result.error = GetLastError();
    // Read while the device still exists and before the document ends, so it shows what the
    // dialogs wrote.
    result.settings = driver_tests::DeviceJobSettings(dc);
    if (result.started > 0) {
      StartPage(dc);
      EndPage(dc);
      EndDoc(dc);
    }
    DeleteDC(dc);
    // Steps left over mean that a dialog expected by the script did not appear, which would
    // otherwise pass unnoticed.
    EXPECT_EQ(platform::user::PendingScriptSteps(), 0u);
    EXPECT_TRUE(platform::user::ScriptProblems().empty())
        << platform::user::ScriptProblems().front();
    return result;
  }

  // The dialogs of this process's own instance of the printer, shown from `language` on a DC of
  // a job of `jobType`, with the script answering; the device's settings afterwards.
  PrintResult AskWith(const char16_t* language, LONG jobType, const std::string& script) {
    PrintResult result;
    std::vector<BYTE> devmode = driver_tests::PrinterDevmode(kPrinter);
    EXPECT_FALSE(devmode.empty());
    if (devmode.empty()) return result;
    reinterpret_cast<CompleteDevmode*>(devmode.data())->JobType = jobType;
    HDC dc = CreateDCW(u"winspool", kPrinter, nullptr,
                       reinterpret_cast<const DEVMODEW*>(devmode.data()));
    HMODULE module = LoadLibraryW(language);
    EXPECT_NE(module, nullptr);
    ULONG size = 0;
    // The settings belong to this function until FreeJobSettings. With no device or no module the
    // pointer stays null and the dialogs are skipped.
    CompleteDevmode* settings = dc && module ? ReadJobSettings(dc, &size) : nullptr;
    EXPECT_NE(settings, nullptr);
    std::string error;
    EXPECT_TRUE(platform::user::LoadScript(script, &error)) << error;
    if (settings) {
      HMODULE own = instance_->languageModule;
      // The dialogs take their templates from the instance's language module, so it is exchanged
      // for the call alone and put back before the borrowed module is freed.
      instance_->languageModule = module;
      PrintTimeJobDialogs(instance_, printer_, dc, settings, size);
      instance_->languageModule = own;
      FreeJobSettings(settings);
      // No document is started here; 1 just tells the tests that the dialogs were run.
      result.started = 1;
      result.settings = driver_tests::DeviceJobSettings(dc);
    }
    if (module) FreeLibrary(module);
    if (dc) DeleteDC(dc);
    EXPECT_EQ(platform::user::PendingScriptSteps(), 0u);
    EXPECT_TRUE(platform::user::ScriptProblems().empty())
        << platform::user::ScriptProblems().front();
    return result;
  }

  HHOOK hook_ = nullptr;
};

TEST_F(JobDialogs, ASampleJobAsksTheUserIdAndKeepsIt) {
  StoreLocks({&PrinterSettings::LockSample}, 1);
  std::string picture = platform::RootDirectory() + "/sample-dialog.png";
  // The path stands in quotes within the script line, so a root directory with spaces in its name
  // stays one argument. Click 1 is the OK button.
  PrintResult result = Print(1, "type 30202 abc123\npng \"" + picture + "\"\nclick 1\n");
  EXPECT_GT(result.started, 0);
  ASSERT_EQ(shownDialogs.size(), 1u);
  const WindowNode& dialog = shownDialogs[0];
  EXPECT_EQ(dialog.text, u"Dettagli stampa di prova");
  EXPECT_EQ(ControlText(dialog, 30201), u"ID utente:");
  EXPECT_EQ(ControlText(dialog, 30203), u"Fino a 8 caratteri alfanumerici [a-z,A-Z,0-9].");
  EXPECT_EQ(ControlText(dialog, 1), u"OK");
  EXPECT_EQ(ControlText(dialog, 2), u"Annulla");
  EXPECT_EQ(ControlText(dialog, 30204), u"Guida");
  ASSERT_FALSE(result.settings.empty());
  EXPECT_EQ(AreaText(result.settings, kUserIdArea), u"abc123");
  // The two fields answer together: iCancelJobNo is 1 for a job that goes on and iCancelJob is 1
  // for one cancelled in a dialog.
  EXPECT_EQ(result->iCancelJobNo, 1);
  EXPECT_EQ(result->iCancelJob, 0);
  EXPECT_TRUE(platform::user::UnscriptedAnswers().empty());
}

// The dialog survives two refusals and the third entry is taken, so a refusal must neither close
// it nor cancel the job.
TEST_F(JobDialogs, AnInvalidIdIsToldAndTheDialogStays) {
  StoreLocks({&PrinterSettings::LockSample}, 1);
  // An empty ID, then one with an underscore, then a good one.
  PrintResult result = Print(1,
                             "click 1\nanswer OK Message\n"
                             "type 30202 a_b\nclick 1\nanswer OK Message\n"
                             "type 30202 Mario7\nclick 1\n");
  EXPECT_GT(result.started, 0);
  std::vector<platform::user::RecordedMessageBox> boxes = platform::user::RecordedMessageBoxes();
  ASSERT_EQ(boxes.size(), 2u);
  for (const auto& box : boxes) {
    EXPECT_EQ(box.caption, u"Message");
    EXPECT_EQ(box.text, u"Inserire un [ID utente] valido.");
    // The low four bits hold the kind of buttons. The mask leaves out the icon and other style
    // bits.
    EXPECT_EQ(box.style & 0xF, UINT(MB_OK));
  }
  EXPECT_EQ(AreaText(result.settings, kUserIdArea), u"Mario7");
  EXPECT_EQ(result->iCancelJobNo, 1);
}

TEST_F(JobDialogs, WithoutTheSwitchNothingShowsAndTheJobIsAnswered) {
  // Written as 0 explicitly, so the test does not rest on the printer's defaults.
  StoreLocks({&PrinterSettings::LockSample, &PrinterSettings::LockLocked}, 0);
  for (LONG jobType : {0, 1, 2}) {
    SCOPED_TRACE(jobType);
    PrintResult result = Print(jobType, "");
    EXPECT_GT(result.started, 0);
    // A job that needs no question is still marked as answered, the same state that OK leaves, so
    // the caller need not tell the two apart.
    EXPECT_EQ(result->iCancelJobNo, 1);
    EXPECT_EQ(result->iCancelJob, 0);
  }
  EXPECT_TRUE(shownDialogs.empty());
  EXPECT_TRUE(platform::user::ShownModalWindows().empty());
}

TEST_F(JobDialogs, CancelCancelsTheJobAndSkipsTheUserCode) {
  // Both switches are on, so without the Cancel the user code dialog would follow the sample
  // dialog.
  StoreLocks({&PrinterSettings::LockSample, &PrinterSettings::LockUserCodeDetails}, 1);
  PrintResult result = Print(1, "click 2\n");
  EXPECT_GT(result.started, 0);  // the job goes on, marked cancelled
  EXPECT_EQ(shownDialogs.size(), 1u);
  EXPECT_EQ(result->iCancelJob, 1);
  EXPECT_EQ(result->iCancelJobNo, 0);
  for (const auto& shown : platform::user::ShownModalWindows())
    EXPECT_NE(shown.caption, u"Accesso valido");
}

TEST_F(JobDialogs, TheUserCodeFollowsTheJobTypesDialog) {
  StoreLocks({&PrinterSettings::LockSample, &PrinterSettings::LockUserCodeDetails}, 1);
  PrintResult result = Print(1,
                             "type 30202 abc\nclick 1\n"
                             "type 30602 12a\nclick 1\nanswer OK Message\n"
                             "type 30602 00123\nclick 1\n");
  ASSERT_EQ(shownDialogs.size() >= 2, true);
  // The dialogs are captured in the order in which they showed: index 0 is the sample dialog and
  // index 1 the user code.
  const WindowNode& code = shownDialogs[1];
  EXPECT_EQ(code.text, u"Accesso valido");
  EXPECT_EQ(ControlText(code, 30601), u"Codice utente");
  EXPECT_EQ(ControlText(code, 30603), u"Nota:\n\r[Codice utente] è al massimo di 8 cifre.");
  std::vector<platform::user::RecordedMessageBox> boxes = platform::user::RecordedMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, u"Inserire un [Codice utente] valido.");
  // The code is kept as text, so its leading zeros survive; as a number it would come back as 123.
  EXPECT_EQ(AreaText(result.settings, kUserCodeArea), u"00123");
  EXPECT_EQ(AreaText(result.settings, kUserIdArea), u"abc");
  EXPECT_EQ(result->iCancelJobNo, 1);
}

TEST_F(JobDialogs, AnUnscriptedDialogEndsAsEscapeAndCancelsTheJob) {
  StoreLocks({&PrinterSettings::LockSample}, 1);
  // The dialog appears, but the script has no step for it. It ends by Escape and leaves the same
  // state as a click on Cancel.
  PrintResult result = Print(1, "");
  EXPECT_GT(result.started, 0);
  EXPECT_EQ(result->iCancelJob, 1);
  std::vector<platform::user::UnscriptedAnswer> unscripted = platform::user::UnscriptedAnswers();
  ASSERT_EQ(unscripted.size(), 1u);
  EXPECT_EQ(unscripted[0].key, u"Escape");
}

TEST_F(JobDialogs, AJobThatGetsNoDialogsIsNotWrittenBack) {
  StoreLocks({&PrinterSettings::LockSample, &PrinterSettings::LockUserCodeDetails}, 1);
  // A finish type of 2 suppresses the dialogs although both switches are on. Both flags stay 0,
  // unlike in a job without switches, which is marked as answered.
  PrintResult result = Print(1, "", 2);
  EXPECT_GT(result.started, 0);
  EXPECT_TRUE(shownDialogs.empty());
  EXPECT_EQ(result->iCancelJobNo, 0);
  EXPECT_EQ(result->iCancelJob, 0);
}

TEST_F(JobDialogs, HelpOpensTheDialogsTopicAndF1TheControls) {
  StoreLocks({&PrinterSettings::LockSample}, 1);
  // F1 on the Help button, reached from the edit with the Tab key.
  PrintResult result =
      Print(1, "click 30204\ntype 30202 abc\nkey TAB\nkey TAB\nkey TAB\nkey F1\nclick 1\n");
  EXPECT_GT(result.started, 0);
  std::vector<platform::RecordedRequest> help =
      platform::RecordedRequests(platform::RequestKind::WinHelp);
  // The two requests come from different paths: the click on Help opens the dialog's topic, and F1
  // goes through the help map by the id of the focused control. In this dialog both lead to 5900.
  ASSERT_EQ(help.size(), 2u);
  WCHAR system[MAX_PATH];
  GetSystemDirectoryW(system, MAX_PATH);
  const std::u16string file = std::u16string(system) + u"\\spool\\drivers\\w32x86\\2\\Velmar.hlp";
  EXPECT_EQ(help[0].command, UINT(HELP_CONTEXT));
  EXPECT_EQ(help[0].data, 5900u);
  EXPECT_EQ(help[0].texts.at(0), file);
  EXPECT_EQ(help[1].command, UINT(HELP_WM_HELP));
  EXPECT_EQ(help[1].data, 5900u);  // the Help button's pair of the help map
  EXPECT_EQ(help[1].texts.at(0), file);
}

TEST_F(JobDialogs, WithoutALanguageModuleOrADialogTheJobIsAnswered) {
  StoreLocks({&PrinterSettings::LockSample}, 1);
  // This process's own instance of the printer, without its language module.
  std::vector<BYTE> devmode = driver_tests::PrinterDevmode(kPrinter);
  ASSERT_FALSE(devmode.empty());
  reinterpret_cast<CompleteDevmode*>(devmode.data())->JobType = 1;
  HDC dc =
      CreateDCW(u"winspool", kPrinter, nullptr, reinterpret_cast<const DEVMODEW*>(devmode.data()));
  ASSERT_NE(dc, nullptr);
  ULONG size = 0;
  CompleteDevmode* settings = ReadJobSettings(dc, &size);
  ASSERT_NE(settings, nullptr);
  // Makes sure that the sample dialog is due for this job. Otherwise the test would pass because
  // nothing was asked, not because the language module is missing.
  ASSERT_EQ(settings->PopSampleDummy, 1);
  HMODULE language = instance_->languageModule;
  instance_->languageModule = nullptr;
  PrintTimeJobDialogs(instance_, printer_, dc, settings, size);
  // Put back at once, before an expectation can end the test, since TearDown works with the same
  // instance.
  instance_->languageModule = language;
  FreeJobSettings(settings);
  std::vector<BYTE> without = driver_tests::DeviceJobSettings(dc);
  DeleteDC(dc);
  ASSERT_FALSE(without.empty());
  // A dialog that cannot be shown must not cost the user the job: it counts as answered and not as
  // cancelled.
  EXPECT_EQ(reinterpret_cast<const CompleteDevmode*>(without.data())->iCancelJobNo, 1);
  EXPECT_EQ(reinterpret_cast<const CompleteDevmode*>(without.data())->iCancelJob, 0);
  EXPECT_TRUE(shownDialogs.empty());

  // Declared outside the block so that the result outlives the fault, which ends with the block.
  PrintResult uncreatable;
  {
    // The dialog's window is the first the start of the document makes.
    platform::testing::ScopedFailNth fail(platform::testing::FaultSite::WindowCreation, 1);
    uncreatable = Print(1, "");
  }
  EXPECT_GT(uncreatable.started, 0);
  EXPECT_EQ(uncreatable->iCancelJobNo, 1);
  EXPECT_EQ(uncreatable->iCancelJob, 0);
  EXPECT_TRUE(shownDialogs.empty());
  EXPECT_TRUE(platform::user::ShownModalWindows().empty());
}

TEST_F(JobDialogs, ALockedJobAsksItsIdAndPasswordAndRefusesAShortPassword) {
  StoreLocks({&PrinterSettings::LockLocked}, 1);
  // The three digits are refused, then four are accepted. The user ID is typed just once, so it
  // must survive the refusal. Help is clicked in between to show that it leaves the entries alone.
  PrintResult result = AskWith(kSeparatorFreeLanguage, 2,
                               "type 30302 abc\ntype 30306 123\nclick 1\nanswer OK Message\n"
                               "type 30306 1234\nclick 30309\nclick 1\n");
  EXPECT_GT(result.started, 0);
  ASSERT_FALSE(shownDialogs.empty());
  const WindowNode& dialog = shownDialogs[0];
  EXPECT_EQ(dialog.text, u"Dettagli Stampa riservata");
  EXPECT_EQ(ControlText(dialog, 30301), u"ID utente:");
  EXPECT_EQ(ControlText(dialog, 30303), u"Fino a 8 caratteri alfanumerici [a-z,A-Z,0-9].");
  EXPECT_EQ(ControlText(dialog, 30305), u"Password:");
  EXPECT_EQ(ControlText(dialog, 30307), u"Numeri a 4-8 cifre.");
  EXPECT_EQ(ControlText(dialog, 1), u"OK");
  EXPECT_EQ(ControlText(dialog, 2), u"Annulla");
  EXPECT_EQ(ControlText(dialog, 30309), u"Guida");
  const WindowNode* password = FindNode(dialog, 30306);
  ASSERT_NE(password, nullptr);
  // The edit has to hide what is typed, so its style is checked and not just its presence.
  EXPECT_NE(password->style & ES_PASSWORD, 0u);
  std::vector<platform::user::RecordedMessageBox> boxes = platform::user::RecordedMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, u"Message");
  EXPECT_EQ(boxes[0].text, u"Inserire una [Password] valida.");
  // After the box the password's edit had the focus, where the new password was typed (a step
  // that finds its control focused gives it no focus), then the Help and OK buttons.
  ASSERT_GE(focused.size(), 3u);
  EXPECT_EQ(std::vector<int>(focused.end() - 3, focused.end()),
            (std::vector<int>{30306, 30309, IDOK}));
  EXPECT_EQ(AreaText(result.settings, kUserIdArea), u"abc");
  EXPECT_EQ(AreaText(result.settings, kSecurePasswordArea), u"1234");
  EXPECT_EQ(result->iCancelJobNo, 1);
  std::vector<platform::RecordedRequest> help =
      platform::RecordedRequests(platform::RequestKind::WinHelp);
  // One request and not two: the click on the Help button sends it, and neither the refusal nor
  // the OK asks for help.
  ASSERT_EQ(help.size(), 1u);
  EXPECT_EQ(help[0].command, UINT(HELP_CONTEXT));
  EXPECT_EQ(help[0].data, 5960u);
}

TEST_F(JobDialogs, F1OnThePasswordAsksForItsTopicOfTheHelpMap) {
  StoreLocks({&PrinterSettings::LockLocked}, 1);
  // The password edit still has the focus from the typing when F1 comes, so its id decides which
  // topic is asked for.
  PrintResult result =
      AskWith(kSeparatorFreeLanguage, 2, "type 30302 abc\ntype 30306 1234\nkey F1\nclick 1\n");
  EXPECT_GT(result.started, 0);
  std::vector<platform::RecordedRequest> help =
      platform::RecordedRequests(platform::RequestKind::WinHelp);
  ASSERT_EQ(help.size(), 1u);
  EXPECT_EQ(help[0].command, UINT(HELP_WM_HELP));
  EXPECT_EQ(help[0].data, 5930u);  // 30304-30308 of the locked job's help map
  // The key asked for help and typed nothing into the password.
  EXPECT_EQ(AreaText(result.settings, kSecurePasswordArea), u"1234");
  EXPECT_EQ(result->iCancelJobNo, 1);
}

TEST_F(JobDialogs, TheStoredJobsDialogHasTheCaptionOfItsType) {
  // One switch for each of the job types 4 to 7; setting them together lets the loop change
  // nothing but the type.
  StoreLocks({&PrinterSettings::LockSaveDoc, &PrinterSettings::LockSaveDocP,
              &PrinterSettings::LockSaveNormal, &PrinterSettings::LockSaveNormalP},
             1);
  const struct {
    LONG jobType;
    const char16_t* caption;
  } cases[] = {
      {4, u"Dettagli di Stampa memorizzata"},
      {5, u"Dettagli di stampa memorizzata (condivisa)"},
      {6, u"Dettagli di memorizza e stampa"},
      {7, u"Dettagli di memorizza e stampa (condiviso)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.jobType);
    shownDialogs.clear();
    // Cleared along with the list, because a new window can be given the handle value of one
    // already destroyed and would then not be captured.
    lastDialog = nullptr;
    // An empty password is a stored job's own; a file name with a space is refused.
    PrintResult result = AskWith(kSeparatorFreeLanguage, c.jobType,
                                 "type 30502 abc\ntype 30506 \"a b\"\nclick 1\n"
                                 "answer OK Message\ntype 30506 report\nclick 1\n");
    ASSERT_FALSE(shownDialogs.empty());
    EXPECT_EQ(shownDialogs[0].text, c.caption);
    EXPECT_EQ(ControlText(shownDialogs[0], 30509), u"Password:");
    EXPECT_EQ(AreaText(result.settings, kFileNameArea), u"report");
    EXPECT_EQ(result->iCancelJobNo, 1);
  }
}

TEST_F(JobDialogs, ADocumentBoxJobRefusesAQuoteInItsOwnersName) {
  StoreLocks({&PrinterSettings::LockDocSav}, 1);
  // The inner quotes are escaped twice, for C++ and for the script, so the text typed is Mario
  // "M". The quote is refused for job type 8, and the plain name that follows is taken.
  PrintResult result = AskWith(kSeparatorFreeLanguage, 8,
                               "type 30714 \"Mario \\\"M\\\"\"\nclick 1\n"
                               "answer OK Message\ntype 30714 Mario\nclick 1\n");
  ASSERT_FALSE(shownDialogs.empty());
  EXPECT_EQ(shownDialogs[0].text, u"Dettagli Filebay");
  EXPECT_EQ(ControlText(shownDialogs[0], 30706), u"Nome file:");
  EXPECT_EQ(ControlText(shownDialogs[0], 30708), u"Fino a 16 caratteri escluse le virgolette.");
  EXPECT_EQ(ControlText(shownDialogs[0], 30713), u"Nome utente:");
  std::vector<platform::user::RecordedMessageBox> boxes = platform::user::RecordedMessageBoxes();
  // Just the owner's name is complained about; the user ID and the password may stay empty for
  // this job type.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, u"Inserire un [Nome utente] valido.");
  EXPECT_EQ(AreaText(result.settings, kOwnerIdArea), u"Mario");
  EXPECT_EQ(result->iCancelJobNo, 1);
}

}  // namespace
