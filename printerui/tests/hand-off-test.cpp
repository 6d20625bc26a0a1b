// The hand-off file: which values reach the default settings, the clearing rule without the keep
// flag, and the section emptied so that each value is taken once.
#include <gtest/gtest.h>
#include <windows.h>
#include <winspool.h>

#include <cstring>
#include <string>
#include <vector>

#include <platform/root-settings.h>
#include <platform/root.h>
#include <platform/testing.h>

#include "printerui/printerui-private.h"
#include "settings/ext-dev-settings.h"
#include "printerui/testing/driver-fixture.h"
#include "printerui/testing/job-control-stand-in.h"

namespace {

// Sections of the hand-off file carry printer names, so this one string is both the printer the
// fixture sets up and the section that Read takes its values from.
constexpr char16_t kPrinter[] = u"Workgroup";
constexpr char16_t kOtherPrinter[] = u"Front Desk";
// A full path, because the profile functions look for a bare file name in the Windows directory
// and not in the system directory.
const std::u16string kHandOffFile = std::u16string(platform::kSystemDirectory) + u"\\QPCL.ini";

// The record declares its text areas as LONG fields, so the text is read through a cast. The scan
// ends at the first null or at the end of the area: 20 bytes without a null give 10 characters and
// do not run on into the next field.
std::u16string TextOf(const LONG* area, size_t areaBytes) {
  const auto* text = reinterpret_cast<const char16_t*>(area);
  size_t length = 0;
  while (length < areaBytes / 2 && text[length] != 0) ++length;
  return std::u16string(text, length);
}
// The text must fit, since the length is not checked here. Zeroing the whole area first supplies
// the terminator and removes the tail of a longer earlier text; "Earlier Owner" takes 26 of its 36
// bytes.
void SetText(LONG* area, size_t areaBytes, const std::u16string& text) {
  memset(area, 0, areaBytes);
  memcpy(area, text.data(), text.size() * 2);
}

// The profile call creates the file and the section when they are missing. ASSERT_TRUE leaves just
// this helper when it fails, so the calling test records the failure and runs on.
void WriteKey(const char16_t* section, const char16_t* key, const std::u16string& value) {
  ASSERT_TRUE(WritePrivateProfileStringW(section, key, value.c_str(), kHandOffFile.c_str()));
}
// The section's lines as the file holds them, each followed by a null.
std::u16string SectionLines(const char16_t* section) {
  WCHAR lines[512] = {};
  // The length counts the null behind each line but not the one that closes the list. A section
  // with the single key SetUserCode=999 therefore gives 16 characters, and an empty section gives
  // none.
  DWORD length = GetPrivateProfileSectionW(section, lines, 512, kHandOffFile.c_str());
  return std::u16string(lines, length);
}
// A null section name makes the profile call list the section names, each followed by a null, in
// the order the file has them. An emptied section still shows up here, which SectionLines alone
// could not tell from a missing one.
std::u16string SectionNames() {
  WCHAR names[512] = {};
  DWORD length = GetPrivateProfileStringW(nullptr, nullptr, u"", names, 512, kHandOffFile.c_str());
  return std::u16string(names, length);
}
// Asks for the attributes and opens nothing, so the check cannot itself create the file whose
// absence a test wants to prove.
bool HandOffFileExists() {
  return GetFileAttributesW(kHandOffFile.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Most tests run ReadHandOffFile on record_, a copy of the instance's default settings filled with
// recognisable earlier values. The import test works on the instance's own defaults instead,
// because ImportHandOffSettings takes no record.
class HandOff : public driver_tests::DriverInstances {
 public:
  void SetUp() override {
    DriverInstances::SetUp();
    UseModelPrinter(kPrinter, u"Tavelle 40 PCL 5e");
    // Sized by completeSize and not by sizeof(CompleteDevmode), since the printer part that
    // PrinterPartOf finds lies in the same buffer.
    record_.assign(instance_->completeSize, 0);
    memcpy(record_.data(), instance_->defaultSettings, record_.size());
    // Values from an earlier hand-off, so that keeping and clearing can be told apart.
    SetText(&Settings()->UserCode, 20, u"4711");
    SetText(&Settings()->UserID, 20, u"earlier");
    SetText(&Settings()->OwnerID, 36, u"Earlier Owner");
    // Clearing writes 0 to both modes, so they start at 1; from 0 a cleared field would look the
    // same as a kept one.
    PrinterPart()->AuthName = 1;
    PrinterPart()->Authenticate = 1;
  }

 protected:
  // Worked out anew at each call, so the pointer stays right after a test has assigned a whole new
  // vector to record_.
  CompleteDevmode* Settings() { return reinterpret_cast<CompleteDevmode*>(record_.data()); }
  PrinterSettings* PrinterPart() { return PrinterPartOf(instance_, Settings()); }
  std::u16string UserCode() { return TextOf(&Settings()->UserCode, 20); }
  std::u16string UserId() { return TextOf(&Settings()->UserID, 20); }
  std::u16string OwnerId() { return TextOf(&Settings()->OwnerID, 36); }
  // The tests expect 1 when the file was there and the section has been emptied. They expect 0
  // without a file, for a printer that cannot be opened, for a user who may not administer it, and
  // when the emptying fails.
  LONG Read(BOOL keep) { return ReadHandOffFile(instance_, kPrinter, Settings(), keep); }

  // The record but for the three text areas and the two authentication fields is untouched.
  void ExpectOnlyHandOffFieldsDiffer(const std::vector<BYTE>& before) {
    std::vector<BYTE> after = record_;
    std::vector<BYTE> expected = before;
    // The same fields are blanked in both copies, so the comparison below ignores them and still
    // catches a change in one of the other bytes, including those of the printer part.
    for (std::vector<BYTE>* record : {&after, &expected}) {
      auto* settings = reinterpret_cast<CompleteDevmode*>(record->data());
      // One call covers two areas of 20 bytes because UserID follows UserCode directly. If the two
      // were moved apart, this would blank bytes of another field and hide a change there.
      memset(&settings->UserCode, 0, 40);  // UserCode and UserID
      memset(&settings->OwnerID, 0, 36);
      PrinterPartOf(instance_, settings)->AuthName = 0;
      PrinterPartOf(instance_, settings)->Authenticate = 0;
    }
    EXPECT_TRUE(after == expected);
  }

  std::vector<BYTE> record_;
};

// With the flag set, a key absent from the section leaves its target alone: four of the five
// targets keep their SetUp values while the user ID is replaced.
TEST_F(HandOff, WithTheKeepFlagASectionHoldingOnlyTheUserIdChangesOnlyTheUserId) {
  WriteKey(kPrinter, u"SetUserID", u"Ab12");
  std::vector<BYTE> before = record_;
  EXPECT_EQ(Read(TRUE), 1);
  EXPECT_EQ(UserId(), u"Ab12");
  EXPECT_EQ(UserCode(), u"4711");
  EXPECT_EQ(OwnerId(), u"Earlier Owner");
  EXPECT_EQ(PrinterPart()->AuthName, 1);
  EXPECT_EQ(PrinterPart()->Authenticate, 1);
  ExpectOnlyHandOffFieldsDiffer(before);
}

// The same section as in the test before, read without the flag: the absent texts become empty and
// the absent modes become 0, although nothing in the file mentions them.
TEST_F(HandOff, WithoutTheKeepFlagEveryMissingValueClearsItsTarget) {
  WriteKey(kPrinter, u"SetUserID", u"Ab12");
  std::vector<BYTE> before = record_;
  EXPECT_EQ(Read(FALSE), 1);
  EXPECT_EQ(UserId(), u"Ab12");
  EXPECT_EQ(UserCode(), u"");
  EXPECT_EQ(OwnerId(), u"");
  EXPECT_EQ(PrinterPart()->AuthName, 0);
  EXPECT_EQ(PrinterPart()->Authenticate, 0);
  ExpectOnlyHandOffFieldsDiffer(before);
}

// Each value is read twice, with and without the keep flag. The user code "12a4" is refused, so it
// leaves "4711" in the first round and an empty text in the second; "12345678" is stored in both.
TEST_F(HandOff, ATextValueIsTakenWhenValidAndOtherwiseKeptOrCleared) {
  struct Case {
    const char16_t* key;
    std::u16string value;
    bool valid;
  };
  const Case cases[] = {
      {u"SetUserCode", u"12345678", true},
      {u"SetUserCode", u"0", true},
      {u"SetUserCode", u"123456789", false},  // nine digits
      {u"SetUserCode", u"12a4", false},
      {u"SetUserCode", u"-12", false},
      {u"SetOwnerID", u"Owner Name 16 ch", true},
      {u"SetOwnerID", u"Caf\u00e9 \u00ff!#", true},  // 233 and 255 are allowed
      {u"SetOwnerID", u"Owner Name 17 chr", false},
      {u"SetOwnerID", u"Say \"hi\"", false},
      {u"SetOwnerID", u"Tab\there", false},
      {u"SetOwnerID", u"Wide \u0100", false},
      {u"SetUserID", u"abcXYZ09", true},
      {u"SetUserID", u"abcXYZ090", false},  // nine characters
      {u"SetUserID", u"ab-c", false},
      {u"SetUserID", u"ab c", false},
      {u"SetUserID", u"\u00e9t\u00e9", false},
  };
  // The record as SetUp left it. It is put back before each round, as a value taken or cleared in
  // one round would otherwise pass for the earlier value of the next.
  std::vector<BYTE> fresh = record_;
  for (const Case& c : cases) {
    for (BOOL keep : {TRUE, FALSE}) {
      SCOPED_TRACE(testing::Message() << std::string(c.value.begin(), c.value.end())
                                      << (keep ? " kept" : " not kept"));
      record_ = fresh;
      // The literal holds two nulls, which is an empty list of keys. Replacing the section with it
      // drops a key that an earlier round may have left, so the round sees just the one written
      // next.
      ASSERT_TRUE(WritePrivateProfileSectionW(kPrinter, u"\0", kHandOffFile.c_str()));
      WriteKey(kPrinter, c.key, c.value);
      EXPECT_EQ(Read(keep), 1);
      std::u16string key = c.key;
      std::u16string stored = key == u"SetUserCode"  ? UserCode()
                              : key == u"SetOwnerID" ? OwnerId()
                                                     : UserId();
      std::u16string earlier = key == u"SetUserCode"  ? u"4711"
                               : key == u"SetOwnerID" ? u"Earlier Owner"
                                                      : u"earlier";
      // A refused value counts as a missing one: it is not stored in part or cut to length.
      // "123456789" gives "4711" or an empty text, not its first eight digits.
      EXPECT_EQ(stored, c.valid ? c.value : keep ? earlier : u"");
    }
  }
}

// The text is compared as a whole and not converted to a number: "01" is ignored like "2" and
// "yes", and the field keeps its 1.
TEST_F(HandOff, TheAuthenticationModesTakeZeroOrOneAndIgnoreOtherValues) {
  struct Case {
    const char16_t* key;
    const char16_t* value;
    LONG authName;
    LONG authenticate;
  };
  // Both fields start at 1 and the keep flag is set, so only the key's own effect shows.
  const Case cases[] = {
      {u"SetAuthenticationMode", u"0", 0, 1},         {u"SetAuthenticationMode", u"1", 1, 1},
      {u"SetAuthenticationMode", u"2", 1, 1},         {u"SetAuthenticationMode", u"01", 1, 1},
      {u"SetAuthenticationSecureMode", u"0", 1, 0},   {u"SetAuthenticationSecureMode", u"1", 1, 1},
      {u"SetAuthenticationSecureMode", u"yes", 1, 1},
  };
  // Both modes are 1 in this copy, so the rows with "0" show a change and the ignored values show
  // none.
  std::vector<BYTE> fresh = record_;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::string(c.value, c.value + 1));
    record_ = fresh;
    ASSERT_TRUE(WritePrivateProfileSectionW(kPrinter, u"\0", kHandOffFile.c_str()));
    WriteKey(kPrinter, c.key, c.value);
    EXPECT_EQ(Read(TRUE), 1);
    EXPECT_EQ(PrinterPart()->AuthName, c.authName);
    EXPECT_EQ(PrinterPart()->Authenticate, c.authenticate);
  }
  // Secure mode turns on the encryption whatever the state of user authentication.
  record_ = fresh;
  // The secure mode rows of the table start from 1, where writing 1 shows nothing. Starting from 0
  // proves that "1" really sets Authenticate, and that AuthName does not follow it.
  PrinterPart()->AuthName = 0;
  PrinterPart()->Authenticate = 0;
  WriteKey(kPrinter, u"SetAuthenticationSecureMode", u"1");
  EXPECT_EQ(Read(TRUE), 1);
  EXPECT_EQ(PrinterPart()->AuthName, 0);
  EXPECT_EQ(PrinterPart()->Authenticate, 1);
}

// These two keys have no field in the record; they end up in the job control module as values 9
// and 11. The keep and clear rules are the same as for the record's texts, with limits of 128 and
// 32 characters.
TEST_F(HandOff, TheUserNameAndNetworkKeyGoToTheJobControlModuleWhenValid) {
  ASSERT_TRUE(job_control_stand_in::Install(VELMAR_JOB_CONTROL_FIXTURE));
  auto stored = [](DWORD valueId) {
    // The buffer starts with a marker because a value that cannot be read leaves it as it was.
    // "(none)" thus means no value at all, and an empty text means a value stored empty.
    WCHAR text[200] = u"(none)";
    GetJobControlValue(text, 200, valueId, kPrinter);
    return std::u16string(text);
  };
  struct Case {
    const char16_t* key;
    std::u16string value;
    DWORD valueId;
    bool valid;
  };
  const Case cases[] = {
      {u"SetAuthenticationUserName", u"mario.rossi", 9, true},
      {u"SetAuthenticationUserName", std::u16string(128, u'n'), 9, true},
      {u"SetAuthenticationUserName", std::u16string(129, u'n'), 9, false},
      {u"SetAuthenticationNetworkKey", u"Rete~Chiave 42", 11, true},
      {u"SetAuthenticationNetworkKey", std::u16string(33, u'k'), 11, false},
      {u"SetAuthenticationNetworkKey", u"Tab\there", 11, false},
  };
  for (const Case& c : cases) {
    for (BOOL keep : {TRUE, FALSE}) {
      SCOPED_TRACE(testing::Message()
                   << c.valueId << " " << c.value.size() << (keep ? " kept" : " not kept"));
      // The module's values live outside record_, so restoring the record would not reset them.
      // The earlier value is written anew before each read.
      SetJobControlValue(u"earlier", c.valueId, kPrinter);
      ASSERT_TRUE(WritePrivateProfileSectionW(kPrinter, u"\0", kHandOffFile.c_str()));
      WriteKey(kPrinter, c.key, c.value);
      EXPECT_EQ(Read(keep), 1);
      // Without the keep flag an empty text is expected, not "(none)": clearing writes an empty
      // value and does not remove the old one. A name of 129 characters gives "earlier" when kept
      // and an empty text otherwise.
      EXPECT_EQ(stored(c.valueId), c.valid ? c.value : keep ? u"earlier" : u"");
    }
  }
}

// The first read consumes the keys, so later reads find an empty section. With the keep flag such
// a read changes nothing; without it the values just taken are cleared again.
TEST_F(HandOff, TheSectionIsEmptiedSoASecondReadOnlyClears) {
  WriteKey(kPrinter, u"SetUserCode", u"1234");
  WriteKey(kPrinter, u"SetUserID", u"pat");
  WriteKey(kPrinter, u"SetAuthenticationMode", u"1");
  WriteKey(kOtherPrinter, u"SetUserCode", u"999");
  EXPECT_EQ(Read(TRUE), 1);
  EXPECT_EQ(UserCode(), u"1234");
  EXPECT_EQ(UserId(), u"pat");
  EXPECT_EQ(SectionLines(kPrinter), u"");
  // Emptying removes the keys but leaves the section's own line, and it stays ahead of the other
  // printer's section, whose key is not touched.
  EXPECT_EQ(SectionNames(), std::u16string(kPrinter) + u'\0' + kOtherPrinter + u'\0');
  EXPECT_EQ(SectionLines(kOtherPrinter), std::u16string(u"SetUserCode=999") + u'\0');

  std::vector<BYTE> afterFirst = record_;
  // An empty section still gives 1: the result tells that the file was there and could be emptied,
  // not that a value was found.
  EXPECT_EQ(Read(TRUE), 1);
  EXPECT_TRUE(record_ == afterFirst);
  EXPECT_EQ(Read(FALSE), 1);
  EXPECT_EQ(UserCode(), u"");
  EXPECT_EQ(UserId(), u"");
  EXPECT_EQ(OwnerId(), u"");
  EXPECT_EQ(PrinterPart()->AuthName, 0);
  EXPECT_EQ(PrinterPart()->Authenticate, 0);
}

// A result of 0 does not mean an untouched record here: without a file and without the keep flag
// the five targets are still cleared.
TEST_F(HandOff, WithoutAFileNothingIsWrittenAndOnlyTheClearingRuleApplies) {
  std::vector<BYTE> before = record_;
  EXPECT_EQ(Read(TRUE), 0);
  EXPECT_TRUE(record_ == before);
  // The profile functions create a missing file when they write, so emptying the section without
  // looking for the file first would leave a new one behind.
  EXPECT_FALSE(HandOffFileExists());

  EXPECT_EQ(Read(FALSE), 0);
  EXPECT_EQ(UserCode(), u"");
  EXPECT_EQ(UserId(), u"");
  EXPECT_EQ(OwnerId(), u"");
  EXPECT_EQ(PrinterPart()->AuthName, 0);
  EXPECT_EQ(PrinterPart()->Authenticate, 0);
  ExpectOnlyHandOffFieldsDiffer(before);
  EXPECT_FALSE(HandOffFileExists());
}

// A section that is missing from an existing file is handled as an empty one. The emptying adds
// its name behind the sections already there, and the read gives 1.
TEST_F(HandOff, AFileWithoutThePrintersSectionGetsItEmpty) {
  WriteKey(kOtherPrinter, u"SetUserCode", u"999");
  std::vector<BYTE> before = record_;
  EXPECT_EQ(Read(TRUE), 1);
  EXPECT_TRUE(record_ == before);
  EXPECT_EQ(SectionNames(), std::u16string(kOtherPrinter) + u'\0' + kPrinter + u'\0');
  EXPECT_EQ(SectionLines(kPrinter), u"");

  EXPECT_EQ(Read(FALSE), 1);
  EXPECT_EQ(UserCode(), u"");
  EXPECT_EQ(PrinterPart()->AuthName, 0);
}

TEST_F(HandOff, APrinterThatCannotBeOpenedChangesNothing) {
  WriteKey(u"Nowhere", u"SetUserCode", u"1234");
  std::vector<BYTE> before = record_;
  // Called directly because Read is tied to kPrinter. The keep flag is off on purpose: unlike the
  // case without a file, a printer that cannot be opened stops even the clearing.
  EXPECT_EQ(ReadHandOffFile(instance_, u"Nowhere", Settings(), FALSE), 0);
  EXPECT_TRUE(record_ == before);
  EXPECT_EQ(SectionLines(u"Nowhere"), std::u16string(u"SetUserCode=1234") + u'\0');
}

// The right to administer is decisive before a value is taken or cleared. The record keeps its
// contents without the keep flag too, and the key stays in the file for a later read.
TEST_F(HandOff, AUserWhoMayNotAdministerThePrinterLeavesTheSectionForAnAdministrator) {
  WriteKey(kPrinter, u"SetUserCode", u"1234");
  // Naming just the other printer here takes the right to administer kPrinter away from the user,
  // while the printer can still be used.
  ASSERT_TRUE(platform::SetRootSetting("AdministeredPrinters", kOtherPrinter));
  std::vector<BYTE> before = record_;
  EXPECT_EQ(Read(FALSE), 0);
  EXPECT_TRUE(record_ == before);
  EXPECT_EQ(SectionLines(kPrinter), std::u16string(u"SetUserCode=1234") + u'\0');
}

// The import joins two sources: the settings file, whose result it returns, and the hand-off
// section, whose keep flag depends on whether a settings file was found.
TEST_F(HandOff, ImportSetsShipRightAndGivesTheSettingsFileResult) {
  const char16_t kSettingsFile[] = u"C:\\WINDOWS\\temp\\printer.qcs";
  HANDLE file = CreateFileW(kSettingsFile, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  // The file was opened with share mode 0, so the handle has to be closed before the driver can
  // open it. It stays empty; its being there is what the test needs.
  CloseHandle(file);
  CompleteDevmode* defaults = instance_->defaultSettings;
  SetText(&defaults->UserCode, 20, u"4711");
  WriteKey(kPrinter, u"SetUserID", u"pat");

  // The expected result is taken from a direct call and not written as a number, so the test holds
  // whatever an empty settings file yields.
  LONG direct = ApplyExtDevSettingsFile(instance_, kSettingsFile, kPrinter);
  EXPECT_EQ(ImportHandOffSettings(instance_, kSettingsFile, TRUE, kPrinter), direct);
  EXPECT_EQ(defaults->ShipRight, 1);
  EXPECT_EQ(TextOf(&defaults->UserID, 20), u"pat");
  EXPECT_EQ(TextOf(&defaults->UserCode, 20), u"4711");  // kept: a settings file was found
  EXPECT_EQ(SectionLines(kPrinter), u"");

  // With FALSE the result is 0 and the section is read without the keep flag, even though the
  // settings file still exists. The section is empty by now, so both texts are cleared.
  EXPECT_EQ(ImportHandOffSettings(instance_, kSettingsFile, FALSE, kPrinter), 0);
  EXPECT_EQ(defaults->ShipRight, 0);
  EXPECT_EQ(TextOf(&defaults->UserID, 20), u"");
  EXPECT_EQ(TextOf(&defaults->UserCode, 20), u"");
}

// The section's emptying, each call at the file and profile sites failed in turn: a read that
// reports the emptying has written the file whole; one that reports failure (0) leaves it byte
// for byte as it was, the other printers' sections and this one's keys with it.
TEST_F(HandOff, EachFailedWriteOfTheFileIsReportedAndLeavesItAsItWas) {
  using platform::testing::FaultSite;
  using platform::testing::FaultSweep;
  using platform::testing::SweepFaultSite;
  std::string host = platform::testing::HostPathOf(kHandOffFile);
  // Deleting the file first gives each round the same bytes in the same order. Writing the keys
  // back into an emptied file would build on whatever the round before had left.
  auto seed = [&] {
    DeleteFileW(kHandOffFile.c_str());
    WriteKey(kOtherPrinter, u"SetUserCode", u"999");
    WriteKey(kPrinter, u"SetUserCode", u"1234");
    WriteKey(kPrinter, u"SetUserID", u"pat");
  };
  seed();
  std::string before = platform::testing::ReadHostFile(host);
  // One undisturbed read gives the two states that a round may end in. They must differ, as
  // otherwise the comparison in the check could not tell a written file from an untouched one.
  ASSERT_EQ(Read(TRUE), 1);
  std::string after = platform::testing::ReadHostFile(host);
  ASSERT_NE(after, before);
  const FaultSite sites[] = {FaultSite::FileCreation, FaultSite::FileWrite, FaultSite::FileMove,
                             FaultSite::ProfileWrite, FaultSite::TempFileName};
  int swept = 0;
  for (FaultSite site : sites) {
    SCOPED_TRACE(static_cast<int>(site));
    // Declared outside the callbacks, which share it by reference: the job sets it and the counted
    // and check callbacks judge it.
    LONG result;
    FaultSweep sweep;
    sweep.setup = seed;
    sweep.job = [&] { result = Read(TRUE); };
    sweep.counted = [&](int) { ASSERT_EQ(result, 1); };
    sweep.check = [&](int) {
      EXPECT_EQ(result, 0);
      // The file is compared with the state that the result promises. Should a read wrongly give
      // 1, the line above fails and this one still tells whether the file matches the claim.
      EXPECT_EQ(platform::testing::ReadHostFile(host), result ? after : before);
    };
    swept += SweepFaultSite(site, sweep);
  }
  // The emptying writes through at least the profile site.
  EXPECT_GT(swept, 0);
}

// The characters 0x1f and 0x7f lie just outside the range from space to tilde, so they pin both of
// its ends. An empty key is valid, so callers that need a key have to ask for one themselves.
TEST(NetworkKey, HasAtMost32CharactersFromSpaceToTilde) {
  struct Case {
    std::u16string key;
    BOOL valid;
  };
  const Case cases[] = {
      {u"", TRUE},
      {u" ~", TRUE},
      {std::u16string(32, u'k'), TRUE},
      {std::u16string(33, u'k'), FALSE},
      {u"key\x1f", FALSE},
      {u"key\x7f", FALSE},
      {u"cl\u00e9", FALSE},
  };
  for (const Case& c : cases) EXPECT_EQ(IsValidNetworkKey(c.key.c_str()), c.valid) << c.key.size();
}

}  // namespace
