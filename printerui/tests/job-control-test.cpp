// The job-control values through the stand-in module: the authentication and network key
// dialogs store values 9, 10 and 11 at their OK, the user code page and the network key dialog
// read them back, a missing value leaves its field and a long one is cut to it, the module's
// failures end each call quietly, no other user reads value 10, and neither the password nor the
// key is anywhere in the root's files in the clear.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <windows.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <platform/root-settings.h>
#include <platform/root.h>
#include <platform/user.h>

#include "printerui/items/item-handler-internal.h"
#include "printerui/printerui-private.h"
#include "printerui/testing/driver-fixture.h"
#include "printerui/testing/job-control-stand-in.h"
#include "settings/model/model-data.h"

namespace {

constexpr char16_t kPrinter[] = u"Auth Desk";
constexpr char16_t kPassword[] = u"Segreto-7531";
// Fourteen characters with a space and a tilde, the two ends of the range that IsValidNetworkKey
// accepts.
constexpr char16_t kNetworkKey[] = u"Rete~Chiave 42";

// Whether any file under a host directory holds `needle`.
bool AnyFileHolds(const std::string& directory, const std::string& needle) {
  // Goes down the directory tree until the first hit. A directory that cannot be opened counts as
  // holding nothing, so a result of false also covers places that could not be read.
  DIR* dir = opendir(directory.c_str());
  if (!dir) return false;
  bool found = false;
  while (dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    // Following these two entries would send the recursion into the same directory or back up
    // without end.
    if (name == "." || name == "..") continue;
    std::string path = directory + "/" + name;
    struct stat info {};
    // lstat looks at the link itself and not at its target. Skipping links keeps the search inside
    // the tree and out of circles.
    if (lstat(path.c_str(), &info) != 0 || S_ISLNK(info.st_mode)) continue;
    if (S_ISDIR(info.st_mode)) {
      found = AnyFileHolds(path, needle);
    } else if (S_ISREG(info.st_mode)) {
      std::ifstream file(path, std::ios::binary);
      std::stringstream bytes;
      // The whole file is read before the search, so a needle cannot be missed by falling across
      // two blocks.
      bytes << file.rdbuf();
      found = bytes.str().find(needle) != std::string::npos;
    }
    // Leaves the loop and does not return, so that closedir runs. It also keeps a hit from being
    // overwritten by the next entry, since found is assigned anew each time.
    if (found) break;
  }
  closedir(dir);
  return found;
}
// The text as it lies in memory, two bytes for a character and without the terminator, so it is
// also found inside a longer text.
std::string Utf16Bytes(const char16_t* text) {
  return std::string(reinterpret_cast<const char*>(text),
                     std::char_traits<char16_t>::length(text) * 2);
}
// Keeps the low byte of each character, which gives the ANSI form for the plain ASCII texts used
// here.
std::string AnsiBytes(const char16_t* text) {
  std::string bytes;
  for (; *text; ++text) bytes += static_cast<char>(*text);
  return bytes;
}

class JobControl : public driver_tests::DriverInstances {
 public:
  void SetUp() override {
    DriverInstances::SetUp();
    // Comes before UseModelPrinter, because setting up the printer already writes values through
    // the module.
    ASSERT_TRUE(job_control_stand_in::Install(VELMAR_JOB_CONTROL_FIXTURE));
    UseModelPrinter(kPrinter, kModelTable[1].name);
    // The printer's initialisation gave it the hand-off file's empty values: start without any.
    job_control_stand_in::ForgetValues(kPrinter);
    StartFromDefaults(true);
    dialog_ = CreateWindowExW(0, u"Static", u"Autenticazione", WS_POPUP | WS_VISIBLE, 0, 0, 300,
                              200, nullptr, nullptr, nullptr, nullptr);
    // Real child windows under the ids that the dialogs address, so that a refused entry can move
    // the focus and FocusedId can read back where it went.
    for (int id : {8503, 8506, 8508, 9502, 9504})
      CreateWindowExW(0, u"Edit", u"", WS_CHILD | WS_VISIBLE, 0, 0, 80, 20, dialog_,
                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
  }
  void TearDown() override {
    // TearDown runs even when an ASSERT ended SetUp early, and then the window may not have been
    // made.
    if (dialog_) DestroyWindow(dialog_);
    DriverInstances::TearDown();
  }

 protected:
  std::u16string Area(AnswerArea area) {
    WCHAR text[kAnswerTextChars] = {};
    ReadAnswerText(runtime(), area, text, kAnswerTextChars);
    return text;
  }
  // Finds a dialog's definition by its template id in the model's second page list. The model
  // field gives a pointer to the list pointer; a null at either level, like an unknown id, ends in
  // a null result.
  const UIPageDefinition* Dialog(LONG_PTR templateId) {
    auto word = static_cast<const void* const*>(
        instance_->getModelField(instance_->descriptor, kModelFieldSecondPageList));
    auto list = static_cast<const PageList*>(word ? *word : nullptr);
    for (ULONG_PTR i = 0; list && i < list->count; ++i)
      if (list->pages[i].page.templateId == templateId) return &list->pages[i].page;
    return nullptr;
  }
  // The event points at record_ and the fixture's window directly, so what the dispatcher changes
  // is seen by the settings and runtime accessors.
  UIHostEvent Event(LONG_PTR eventId, LONG_PTR code, LONG_PTR value, LONG_PTR templateId) {
    UIHostEvent event{};
    event.eventId = eventId;
    event.window = dialog_;
    event.code = code;
    event.value = value;
    event.workingValues = record_.data();
    event.controlRecord = Dialog(templateId);
    return event;
  }
  // The buffer is preset with a marker because a failed or missing read leaves it alone, which is
  // how the tests tell "no value" from an empty one. The marker must fit the 200 characters.
  std::u16string Stored(DWORD valueId, const std::u16string& initial = u"(nessuno)") {
    WCHAR text[200];
    lstrcpyW(text, initial.c_str());
    GetJobControlValue(text, 200, valueId, kPrinter);
    return text;
  }
  // Plays the OK button of the authentication dialog: value 1 is OK and 2 is Cancel. The return
  // value tells whether the event was taken; whether the dialog may close comes back in *result, 1
  // for yes and 0 for no.
  LONG_PTR LogIn(const char16_t* name, const char16_t* password, const char16_t* confirmation,
                 LONG_PTR* result) {
    WriteAnswerText(runtime(), kAuthLogNameArea, name);
    WriteAnswerText(runtime(), kAuthPasswordArea, password);
    WriteAnswerText(runtime(), kAuthConfirmPasswordArea, confirmation);
    UIHostEvent ok = Event(802, UIEV_QUERYFILL, 1, 8500);
    LONG_PTR taken = ModelUIDispatch(&ok, instance_, settings());
    *result = ok.result;
    return taken;
  }
  // The same for the network key dialog, with its two areas and the OK event of template 9500.
  LONG_PTR EnterKey(const char16_t* key, const char16_t* confirmation, LONG_PTR* result) {
    WriteAnswerText(runtime(), kAuthNetkeyArea, key);
    WriteAnswerText(runtime(), kNetworkKeyConfirmArea, confirmation);
    UIHostEvent ok = Event(903, UIEV_QUERYFILL, 1, 9500);
    LONG_PTR taken = ModelUIDispatch(&ok, instance_, settings());
    *result = ok.result;
    return taken;
  }
  int FocusedId() {
    HWND focus = GetFocus();
    return focus ? GetDlgCtrlID(focus) : 0;
  }
  std::u16string LastBox() {
    auto boxes = platform::user::RecordedMessageBoxes();
    return boxes.empty() ? u"" : boxes.back().text;
  }
  // Message texts are loaded from the instance's language module, so the tests name a message by
  // its id and do not depend on its wording.
  std::u16string String(UINT id) {
    WCHAR text[300] = {};
    LoadStringW(instance_->languageModule, id, text, 300);
    return text;
  }

  HWND dialog_ = nullptr;
};

TEST_F(JobControl, TheAuthenticationDialogStoresTheNameAndPasswordAtItsOk) {
  LONG_PTR result = 0;
  // Starts at 0 so that the 1 expected below can come from the OK alone.
  settings()->AuthFlagDoc = 0;
  job_control_stand_in::Forget();
  EXPECT_EQ(LogIn(u"mario.rossi", kPassword, kPassword, &result), 1);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(settings()->AuthFlagDoc, 1);
  // The name and the password are written in two complete sessions with the module, each opened,
  // closed and disposed of on its own; no handle is carried from one value to the next.
  EXPECT_EQ(job_control_stand_in::Calls(),
            u"JCGetInterface 260\nselect Auth Desk\nopen Auth Desk\nwrite 9\nclose\ndispose\n"
            u"JCGetInterface 260\nselect Auth Desk\nopen Auth Desk\nwrite 10\nclose\ndispose\n");
  EXPECT_EQ(Stored(9), u"mario.rossi");
  EXPECT_EQ(Stored(10), kPassword);

  // The user code page reads both back.
  WriteAnswerText(runtime(), kAuthLogNameArea, u"");
  // Both areas are emptied first, so the texts found after the init event must have come from the
  // module.
  WriteAnswerText(runtime(), kAuthPasswordArea, u"");
  UIHostEvent init = Event(500, UIEV_INIT, 0, 0);
  job_control_stand_in::Forget();
  EXPECT_EQ(ModelUIDispatch(&init, instance_, settings()), 1);
  EXPECT_EQ(init.result, -1);
  EXPECT_EQ(Area(kAuthLogNameArea), u"mario.rossi");
  EXPECT_EQ(Area(kAuthPasswordArea), kPassword);
  EXPECT_EQ(job_control_stand_in::Calls(),
            u"JCGetInterface 260\nopen Auth Desk\nprepare 9\nread 9\nread 9\nclose\ndispose\n"
            u"JCGetInterface 260\nopen Auth Desk\nprepare 10\nread 10\nread 10\nclose\ndispose\n");

  // Neither the password nor the key is anywhere in the root in the clear.
  EXPECT_EQ(EnterKey(kNetworkKey, kNetworkKey, &result), 1);
  EXPECT_EQ(Stored(11), kNetworkKey);
  std::string root = platform::RootDirectory();
  for (const char16_t* secret : {kPassword, kNetworkKey}) {
    // The secret is looked for as UTF-16 and as ANSI, since it could reach a file in either form.
    EXPECT_FALSE(AnyFileHolds(root, Utf16Bytes(secret)));
    EXPECT_FALSE(AnyFileHolds(root, AnsiBytes(secret)));
  }
  // The user name may be stored readably. Finding it shows that the search reaches the file with
  // the values, so the misses above mean something.
  EXPECT_TRUE(AnyFileHolds(root, Utf16Bytes(u"mario.rossi")));

  // No other user reads the password.
  ASSERT_TRUE(platform::SetRootSetting("UserName", u"Altro"));
  // Reading depends on the user for value 10 and not for value 9: another user gets the marker for
  // the password but the real name.
  EXPECT_EQ(Stored(10), u"(nessuno)");
  EXPECT_EQ(Stored(9), u"mario.rossi");
  ASSERT_TRUE(platform::ResetRootSetting("UserName"));
}

TEST_F(JobControl, TheAuthenticationDialogsFirstFailingCheckKeepsItOpen) {
  struct Case {
    const char16_t *name, *password, *confirmation;
    UINT message;
    int focused;
  };
  // Each row passes the checks before the one it fails: the first lacks just the name, the second
  // differs just in the last character of the confirmation. The focus goes to the edit to be
  // corrected.
  const Case cases[] = {
      {u"", kPassword, kPassword, 7845, 8503},
      {u"mario", kPassword, u"Segreto-7532", 7860, 8508},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    job_control_stand_in::Forget();
    // A stale flag decides nothing.
    runtime()->InvalidAuthPassW = 1;
    // Starts at 1, the answer that lets the dialog close, so the 0 below must have been written by
    // the check.
    LONG_PTR result = 1;
    EXPECT_EQ(LogIn(c.name, c.password, c.confirmation, &result), 1);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(LastBox(), String(c.message));
    EXPECT_EQ(FocusedId(), c.focused);
    // Nothing is stored by a refused OK, not even the name that was valid in the second row.
    EXPECT_EQ(job_control_stand_in::Calls(), u"");
  }
  // The areas still hold the differing passwords from the last row. Cancel closes the dialog all
  // the same, so it does not run the checks.
  UIHostEvent cancel = Event(802, UIEV_QUERYFILL, 2, 8500);
  EXPECT_EQ(ModelUIDispatch(&cancel, instance_, settings()), 1);
  EXPECT_EQ(cancel.result, 1);
}

TEST_F(JobControl, TheNetworkKeyDialogStoresItsKeyAndReadsItBack) {
  LONG_PTR result = 0;
  // Set to 1 first, because an accepted key resets it to 0.
  PrinterPartOf(instance_, settings())->AuthFlag = 1;
  // A key of 33 characters, then a confirmation that differs.
  EXPECT_EQ(EnterKey(u"123456789012345678901234567890123", u"x", &result), 1);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(LastBox(), String(7858));
  EXPECT_EQ(FocusedId(), 9502);
  EXPECT_EQ(EnterKey(kNetworkKey, u"Rete", &result), 1);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(LastBox(), String(7859));
  EXPECT_EQ(FocusedId(), 9504);
  // Both refused attempts have left the module without a value 11.
  EXPECT_EQ(Stored(11), u"(nessuno)");
  EXPECT_EQ(EnterKey(kNetworkKey, kNetworkKey, &result), 1);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(PrinterPartOf(instance_, settings())->AuthFlag, 0);

  WriteAnswerText(runtime(), kAuthNetkeyArea, u"");
  UIHostEvent init = Event(903, UIEV_INIT, 0, 9500);
  // The dispatcher answers 0 here and 1 for the user code page's init event, but the value has
  // been read into its area in both cases.
  EXPECT_EQ(ModelUIDispatch(&init, instance_, settings()), 0);
  EXPECT_EQ(Area(kAuthNetkeyArea), kNetworkKey);
}

TEST_F(JobControl, AMissingValueLeavesItsFieldAndALongOneIsCutToIt) {
  WriteAnswerText(runtime(), kAuthLogNameArea, u"prima");
  WriteAnswerText(runtime(), kAuthNetkeyArea, u"chiave");
  UIHostEvent init = Event(500, UIEV_INIT, 0, 0);
  EXPECT_EQ(ModelUIDispatch(&init, instance_, settings()), 1);
  EXPECT_EQ(Area(kAuthLogNameArea), u"prima");
  UIHostEvent keyInit = Event(903, UIEV_INIT, 0, 9500);
  ModelUIDispatch(&keyInit, instance_, settings());
  EXPECT_EQ(Area(kAuthNetkeyArea), u"chiave");

  std::u16string longName(200, u'n');
  std::u16string longKey(60, u'k');
  // The setter takes texts beyond the limits of the entry checks; those limits hold for what a
  // user types, so the reading side must cope with longer ones.
  SetJobControlValue(longName.c_str(), 9, kPrinter);
  SetJobControlValue(longKey.c_str(), 11, kPrinter);
  ModelUIDispatch(&init, instance_, settings());
  ModelUIDispatch(&keyInit, instance_, settings());
  // The cut leaves 129 and 33 characters, one more than the checks allow. A value that is too long
  // in the module therefore stays refused in the dialog and does not turn into a valid, shortened
  // one.
  EXPECT_EQ(Area(kAuthLogNameArea), longName.substr(0, 129));
  EXPECT_EQ(Area(kAuthNetkeyArea), longKey.substr(0, 33));
}

TEST_F(JobControl, TheModulesFailuresEndEachCallQuietly) {
  SetJobControlValue(u"prima", 9, kPrinter);
  for (LPCWSTR failing : {u"FailGetInterface", u"FailOpen"}) {
    SCOPED_TRACE(testing::Message() << (failing[4] == u'G' ? "get interface" : "open"));
    job_control_stand_in::SetSwitch(failing, true);
    // The write fails without a word, as the setter gives no result that a caller looks at. The
    // read after the switch is off proves it: the value is still "prima" and not "dopo".
    SetJobControlValue(u"dopo", 9, kPrinter);
    EXPECT_EQ(Stored(9), u"(nessuno)");
    // Has nothing to return, so all that is asked of it here is to come back while the module
    // fails.
    RegisterPrinterWithJobControl(kPrinter);
    job_control_stand_in::SetSwitch(failing, false);
    EXPECT_EQ(Stored(9), u"prima");
  }
  job_control_stand_in::Forget();
  RegisterPrinterWithJobControl(kPrinter);
  // Registration selects the printer but opens no session and writes no value.
  EXPECT_EQ(job_control_stand_in::Calls(), u"JCGetInterface 260\nselect Auth Desk\ndispose\n");
  // Without the module nothing happens.
  unlink(platform::testing::HostPathOf(job_control_stand_in::kModulePath).c_str());
  SetJobControlValue(u"dopo", 9, kPrinter);
  EXPECT_EQ(Stored(9), u"(nessuno)");
}

TEST_F(JobControl, TheSessionsEndWipesThePasswordAndTheKeyAlone) {
  WriteAnswerText(runtime(), kAuthLogNameArea, u"mario");
  for (AnswerArea area :
       {kAuthPasswordArea, kAuthNetkeyArea, kAuthConfirmPasswordArea, kNetworkKeyConfirmArea})
    WriteAnswerText(runtime(), area, kPassword);
  // The copy becomes the expected record: the loop below blanks the four secret areas in it, and
  // the comparison then covers the whole record. A byte wiped elsewhere, or left over behind a
  // terminator, would show.
  std::vector<BYTE> before = record_;
  WipeRuntimeSecrets(instance_, settings());
  for (AnswerArea area :
       {kAuthPasswordArea, kAuthNetkeyArea, kAuthConfirmPasswordArea, kNetworkKeyConfirmArea}) {
    EXPECT_EQ(Area(area), u"");
    // The areas' offsets count from the start of the runtime part, so its place in the record has
    // to be added.
    size_t offset = instance_->runtimeOffset + area.offset;
    memset(before.data() + offset, 0, area.bytes);
  }
  EXPECT_EQ(record_, before);
  EXPECT_EQ(Area(kAuthLogNameArea), u"mario");
}

}  // namespace
