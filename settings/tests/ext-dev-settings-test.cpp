// The description file for the extended-device-settings module and the application of a
// settings file through it (a stand-in module that writes the printer's stored defaults).
#include <gtest/gtest.h>
#include <unistd.h>
#include <windows.h>
#include <winspool.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <platform/root.h>
#include <platform/testing.h>

#include "settings/convert-devmode.h"
#include "settings/ext-dev-settings.h"
#include "settings/model/model-data.h"
#include "settings/settings.h"
#include "printerui/testing/driver-fixture.h"
#include "shared/model-descriptor.h"
#include "shared/ui-page.h"

namespace {

using driver_tests::DriverInstances;
using platform::testing::HostPathOf;

constexpr char16_t kPrinter[] = u"Office";
constexpr char16_t kModel[] = u"Tavelle 45 PCL 5e";
constexpr char16_t kSettingsFile[] = u"C:\\Settings.qcf";
constexpr char16_t kTempDirectory[] = u"C:\\Documents and Settings\\User\\Local Settings\\Temp";

// Reads through the host's path instead of the Windows file calls, so the comparison is with the
// raw bytes on disk.
std::vector<BYTE> ReadFileBytes(const std::u16string& windowsPath) {
  std::string bytes = platform::testing::ReadHostFile(HostPathOf(windowsPath));
  return std::vector<BYTE>(bytes.begin(), bytes.end());
}

void WriteFileBytes(const std::u16string& windowsPath, const std::vector<BYTE>& bytes) {
  // Truncation lets a test write the same path again with shorter contents and leave no tail of
  // the earlier ones.
  std::ofstream file(HostPathOf(windowsPath), std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

void Append(std::vector<BYTE>* bytes, const void* data, size_t size) {
  const BYTE* first = static_cast<const BYTE*>(data);
  bytes->insert(bytes->end(), first, first + size);
}

// The count is four bytes and no terminator follows the text: "VelmarL.DLL" gives 0B 00 00 00 and
// then eleven bytes. An empty text is just four zero bytes.
void AppendCounted(std::vector<BYTE>* bytes, const std::string& text) {
  DWORD size = static_cast<DWORD>(text.size());
  Append(bytes, &size, sizeof size);
  Append(bytes, text.data(), text.size());
}

// The names of the "EXD" files in the temporary directory.
std::vector<std::u16string> DescriptionFilesLeft() {
  std::vector<std::u16string> names;
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((std::u16string(kTempDirectory) + u"\\EXD*").c_str(), &found);
  // No match is the outcome the tests hope for. The search handle is then invalid and must not
  // reach FindClose.
  if (search == INVALID_HANDLE_VALUE) return names;
  // FindFirstFileW has already filled in the first match, so the name is taken before the next one
  // is asked for.
  do names.push_back(found.cFileName);
  while (FindNextFileW(search, &found));
  FindClose(search);
  return names;
}

// The stand-in module's settings file: "QCFT", then the default DEVMODE region and the default
// printer part, each with its byte count.
std::vector<BYTE> StandInSettingsFile(const void* devmodeRegion, DWORD devmodeSize,
                                      const void* printerPart, DWORD printerPartSize) {
  std::vector<BYTE> bytes = {'Q', 'C', 'F', 'T'};
  Append(&bytes, &devmodeSize, sizeof devmodeSize);
  Append(&bytes, devmodeRegion, devmodeSize);
  Append(&bytes, &printerPartSize, sizeof printerPartSize);
  Append(&bytes, printerPart, printerPartSize);
  return bytes;
}

// Links the fixture library under the name the apply step looks for. symlink does not replace an
// existing entry, so this can run only once per driver directory. A failed ASSERT here leaves this
// helper but not the test that called it.
void InstallStandInModule() {
  std::string target =
      HostPathOf(std::u16string(platform::kPrinterDriverDirectory) + u"\\VelmarCF.DLL");
  ASSERT_EQ(symlink(VELMAR_CF_FIXTURE, target.c_str()), 0);
}

TEST(ExtDevSettingsFile, DescriptionFileBytes) {
  HMODULE velmarU = LoadLibraryW(driver_tests::kVelmarU);
  ASSERT_NE(velmarU, nullptr);
  // GetProcAddress returns a generic function pointer; the step through void (*)() lets it become
  // the entry's real type without a compiler warning about mismatched function types.
  auto create = reinterpret_cast<int (*)(LPCSTR)>(
      reinterpret_cast<void (*)()>(GetProcAddress(velmarU, "KrelCreateExDevSettings")));
  ASSERT_NE(create, nullptr);
  ASSERT_EQ(create("C:\\Description.bin"), 1);

  // After the first two bytes come eight zero bytes, the counts of the two empty texts for source
  // file and model, which this entry does not supply. 03 00 is then the number of model names that
  // follow.
  std::vector<BYTE> expected = {0x1E, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0x03, 0x00};
  AppendCounted(&expected, "Tavelle 40 PCL 5e");
  AppendCounted(&expected, "Tavelle 45 PCL 5e");
  AppendCounted(&expected, "Tavelle 55 PCL 5e");
  AppendCounted(&expected, "VelmarL.DLL");
  // The model's 16 dialogs: each its flags, template id and record count, then each record's
  // type and control id.
  const auto* dialogs = static_cast<const PageList*>(kModelTable[0].descriptor->secondPageList);
  // The expected dialog bytes are derived from the table itself, so this fixed count is what
  // notices a table that has gained or lost dialogs.
  ASSERT_EQ(dialogs->count, 16u);
  // Keeps only the low 16 bits and puts the low byte first: 16 becomes 10 00. The fields are wider
  // than the words in the file, so their upper bits are dropped.
  auto appendWord = [&](LONG_PTR word) {
    expected.push_back(BYTE(word & 0xFF));
    expected.push_back(BYTE((word >> 8) & 0xFF));
  };
  appendWord(16);
  for (ULONG_PTR i = 0; i < dialogs->count; ++i) {
    const UIPageDefinition& dialog = dialogs->pages[i].page;
    appendWord(dialog.flags);
    appendWord(dialog.templateId);
    appendWord(dialog.controlCount);
    for (LONG_PTR c = 0; c < dialog.controlCount; ++c) {
      appendWord(dialog.controls[c].iType);
      appendWord(dialog.controls[c].iCtrlId);
    }
  }
  EXPECT_EQ(ReadFileBytes(u"C:\\Description.bin"), expected);
  DWORD attributes = GetFileAttributesW(u"C:\\Description.bin");
  // A failed attribute query returns all bits set and would pass here too, so this check leans on
  // the byte comparison above having found the file.
  EXPECT_NE(attributes & FILE_ATTRIBUTE_TEMPORARY, 0u);

  // Written always new: a longer file of the same name is replaced whole.
  WriteFileBytes(u"C:\\Description.bin", std::vector<BYTE>(400, 0xAA));
  ASSERT_EQ(create("C:\\Description.bin"), 1);
  EXPECT_EQ(ReadFileBytes(u"C:\\Description.bin"), expected);

  // 0 is the failure result both for a path that cannot be created and for a null one, against 1
  // for a written file.
  EXPECT_EQ(create("C:\\No such directory\\Description.bin"), 0);
  EXPECT_EQ(create(nullptr), 0);
  FreeLibrary(velmarU);
}

TEST(ExtDevSettingsFile, SourceAndModelTextsAreCountedAnsiTexts) {
  ASSERT_EQ(WriteExtDevSettingsFile(u"C:\\Description.bin", u"C:\\Caf\u00e9.qcf", kModel), 1);
  std::vector<BYTE> expected = {0x1E, 0x01};
  // The accented letter is the single byte E9 in the ANSI text, so the count is 11. Converted to
  // UTF-8 it would take two bytes and the count would be 12.
  AppendCounted(&expected, "C:\\Caf\xe9.qcf");
  AppendCounted(&expected, "Tavelle 45 PCL 5e");
  std::vector<BYTE> bytes = ReadFileBytes(u"C:\\Description.bin");
  // Only the beginning of the description is compared. The size is asserted first because the
  // range taken below would otherwise run past the vector's end.
  ASSERT_GE(bytes.size(), expected.size());
  EXPECT_EQ(std::vector<BYTE>(bytes.begin(), bytes.begin() + expected.size()), expected);
}

TEST(ExtDevSettingsFile, DialogsListTheirFlagsIdsAndControls) {
  const UIControlRecord controls[2] = {{.iType = 4, .iCtrlId = 1501},
                                       {.iType = 9, .iCtrlId = 1502}};
  // Zero-initialised, so the second dialog keeps flags of 0 and a null controls pointer beside its
  // count of 3.
  PageDescriptor dialogs[2] = {};
  dialogs[0].page.templateId = 1500;
  dialogs[0].page.flags = 0x21;
  dialogs[0].page.controlCount = 2;
  dialogs[0].page.controls = controls;
  dialogs[1].page.templateId = 2500;
  dialogs[1].page.controlCount = 3;  // without records: no controls
  const PageList list{2, dialogs};
  // A shallow copy, so exchanging the page list leaves the shared model table as it was. The list
  // and its dialogs must stay alive until DescribeDriver has run.
  ModelDescriptor model = *kModelTable[0].descriptor;
  model.secondPageList = &list;

  ModelDescriptor withoutDialogs = *kModelTable[0].descriptor;
  withoutDialogs.secondPageList = nullptr;
  std::vector<BYTE> plain = DescribeDriver(&withoutDialogs, nullptr, nullptr);
  std::vector<BYTE> bytes = DescribeDriver(&model, nullptr, nullptr);
  ASSERT_EQ(bytes.size(), plain.size() + 7 * 2 + 3 * 2);  // 3 + 2 * 2 words, then 3 words
  // Without dialogs a description ends in a dialog count of zero. Those two bytes are cut off here
  // and the count of 2 takes their place, so the result grows by exactly the 20 bytes of the
  // dialogs.
  std::vector<BYTE> expected(plain.begin(), plain.end() - 2);
  // Low bytes come first: DC 05 is 1500, DD 05 and DE 05 are 1501 and 1502, C4 09 is 2500. The
  // second dialog's count is written as 0 and not 3, so the count always agrees with the records
  // that follow it.
  expected.insert(expected.end(), {0x02, 0x00,                                      // dialogs
                                   0x21, 0x00, 0xDC, 0x05, 0x02, 0x00,              // 1500
                                   0x04, 0x00, 0xDD, 0x05, 0x09, 0x00, 0xDE, 0x05,  // controls
                                   0x00, 0x00, 0xC4, 0x09, 0x00, 0x00});            // 2500
  EXPECT_EQ(bytes, expected);
}

// Gives each test one printer of the second model. The helpers take their sizes and pointers from
// the inherited instance_, so they can be used only after SetUp has run.
class ApplyExtDevSettings : public DriverInstances {
 protected:
  void SetUp() override {
    DriverInstances::SetUp();
    UseModelPrinter(kPrinter, kModel);
  }

  DWORD DevmodeSize() const { return static_cast<DWORD>(instance_->devmodeSize); }
  // The printer part fills the gap between the DEVMODE region and the runtime part. With the
  // layout that includes the watermark's document bytes this is 4012 - 2408 = 1604 bytes.
  DWORD PrinterPartSize() const {
    return static_cast<DWORD>(instance_->runtimeOffset - instance_->devmodeSize);
  }
  const void* DefaultPrinterPart() const {
    return PrinterPartOf(instance_, instance_->defaultSettings);
  }
};

TEST_F(ApplyExtDevSettings, StepsThatFailBeforeTheModuleIsCalled) {
  WriteFileBytes(u"C:\\Empty.qcf", {});
  WriteFileBytes(kSettingsFile, {'Q', 'C', 'F', 'T'});
  // With the module present and a settings file that is not empty, a row can fail only through the
  // one argument it changes.
  InstallStandInModule();
  struct Case {
    DriverInstance* instance;
    const char16_t* settingsFile;
    const char16_t* printer;
    LONG result;
  };
  const Case cases[] = {
      {nullptr, kSettingsFile, kPrinter, kExtDevNoInstance},
      {instance_, nullptr, kPrinter, kExtDevMissingArgument},
      {instance_, u"", kPrinter, kExtDevMissingArgument},
      {instance_, kSettingsFile, nullptr, kExtDevMissingArgument},
      {instance_, u"C:\\Absent.qcf", kPrinter, kExtDevCannotOpenSettings},
      {instance_, u"C:\\Empty.qcf", kPrinter, kExtDevEmptySettings},
  };
  for (const Case& c : cases) {
    // c refers to the array element itself, so the pointer difference is the row's index in a
    // failure message. With c as a copy the subtraction would be meaningless.
    SCOPED_TRACE(&c - cases);
    EXPECT_EQ(ApplyExtDevSettingsFile(c.instance, c.settingsFile, c.printer), c.result);
    EXPECT_TRUE(DescriptionFilesLeft().empty());
  }
}

TEST_F(ApplyExtDevSettings, AMissingModuleIsMinusElevenAndLeavesNoDescriptionFile) {
  WriteFileBytes(kSettingsFile, {'Q', 'C', 'F', 'T'});
  EXPECT_EQ(ApplyExtDevSettingsFile(instance_, kSettingsFile, kPrinter), kExtDevNoModule);
  EXPECT_TRUE(DescriptionFilesLeft().empty());

  // A directory of the module's name is no module either.
  ASSERT_TRUE(CreateDirectoryW(
      (std::u16string(platform::kPrinterDriverDirectory) + u"\\VelmarCF.DLL").c_str(), nullptr));
  // The path now exists, so a test for mere existence would be satisfied; the result has to stay
  // the same as for an absent module.
  EXPECT_EQ(ApplyExtDevSettingsFile(instance_, kSettingsFile, kPrinter), kExtDevNoModule);
  EXPECT_TRUE(DescriptionFilesLeft().empty());
}

TEST_F(ApplyExtDevSettings, ModuleRowsThatNameNoFileOrTooLongAPath) {
  WriteFileBytes(kSettingsFile, {'Q', 'C', 'F', 'T'});
  InstallStandInModule();
  // Three copies build on each other: files feeds descriptor, and descriptor feeds copy. Rows can
  // so be changed while instance_ and the shared tables keep their values, and all three have to
  // outlive the calls.
  std::vector<ModuleFileEntry> files(instance_->descriptor->moduleFiles,
                                     instance_->descriptor->moduleFiles +
                                         instance_->descriptor->moduleFileCount);
  ModelDescriptor descriptor = *instance_->descriptor;
  descriptor.moduleFiles = files.data();
  DriverInstance copy = *instance_;
  copy.descriptor = &descriptor;

  // The driver directory and the name together reach 260 characters.
  WCHAR directory[kDriverDirectoryChars];
  ASSERT_TRUE(GetDriverDirectory(directory));
  // For a directory of 43 characters, such as the one ending in w32x86\3\, the name gets 217. The
  // sum of 260 leaves no room for the terminator in a MAX_PATH buffer.
  std::u16string longName(MAX_PATH - lstrlenW(directory), u'm');
  // Row 28 is where the apply step takes the module's name from, so its position in the table
  // matters.
  files[28].name = longName.c_str();
  EXPECT_EQ(ApplyExtDevSettingsFile(&copy, kSettingsFile, kPrinter), kExtDevNoModule);
  files[28].name = u"";
  EXPECT_EQ(ApplyExtDevSettingsFile(&copy, kSettingsFile, kPrinter), kExtDevMissingArgument);
  // With 28 rows the last index is 27, so row 28 now lies outside the table. This gives the same
  // result as a row with an empty name.
  descriptor.moduleFileCount = 28;
  EXPECT_EQ(ApplyExtDevSettingsFile(&copy, kSettingsFile, kPrinter), kExtDevMissingArgument);
  EXPECT_TRUE(DescriptionFilesLeft().empty());
}

TEST_F(ApplyExtDevSettings, TheModulesSettingsBecomeThePrintersStoredDefaults) {
  InstallStandInModule();
  std::vector<BYTE> devmode(DevmodeSize());
  memcpy(devmode.data(), instance_->defaultSettings, devmode.size());
  reinterpret_cast<DEVMODEW*>(devmode.data())->dmCopies = 7;
  std::vector<BYTE> printerPart(PrinterPartSize());
  memcpy(printerPart.data(), DefaultPrinterPart(), printerPart.size());
  // The exclusive or changes the byte whatever its default was. As it is the last one, the
  // comparison below also shows that the part was carried to its end.
  printerPart.back() ^= 0x5A;
  WriteFileBytes(kSettingsFile, StandInSettingsFile(devmode.data(), DevmodeSize(),
                                                    printerPart.data(), PrinterPartSize()));

  EXPECT_EQ(ApplyExtDevSettingsFile(instance_, kSettingsFile, kPrinter), kExtDevApplied);
  EXPECT_TRUE(DescriptionFilesLeft().empty());

  // The printer part is read from this buffer too, and it lies behind the DEVMODE region, so the
  // buffer has the size of a complete record.
  std::vector<BYTE> loaded(instance_->completeSize);
  auto* record = reinterpret_cast<CompleteDevmode*>(loaded.data());
  ASSERT_TRUE(LoadPrinterDefaultSettings(instance_, kPrinter, record));
  EXPECT_EQ(record->dm.dmCopies, 7);
  EXPECT_EQ(memcmp(PrinterPartOf(instance_, record), printerPart.data(), printerPart.size()), 0);
}

// The printer-initialisation step of a default request finds the settings file in the driver
// directory and applies it through the module: the printer's stored defaults are the file's, and
// the model's defaults say that they were shipped so.
TEST_F(ApplyExtDevSettings, ADefaultRequestAppliesTheDriverDirectorysSettingsFile) {
  InstallStandInModule();
  std::vector<BYTE> devmode(DevmodeSize());
  memcpy(devmode.data(), instance_->defaultSettings, devmode.size());
  reinterpret_cast<DEVMODEW*>(devmode.data())->dmCopies = 4;
  std::vector<BYTE> printerPart(PrinterPartSize());
  memcpy(printerPart.data(), DefaultPrinterPart(), printerPart.size());
  WriteFileBytes(std::u16string(platform::kPrinterDriverDirectory) + u"\\VelmarNT.QCF",
                 StandInSettingsFile(devmode.data(), DevmodeSize(), printerPart.data(),
                                     PrinterPartSize()));
  // Adding the printer ran its first default request before the file was there.
  ASSERT_EQ(instance_->defaultSettings->ShipRight, 0);
  // The stored value marks the printer as already initialised. With it gone, the next default
  // request runs the initialisation step again and looks for the file.
  ASSERT_EQ(DeletePrinterDataW(printer_, const_cast<LPWSTR>(kPrinterInitValue)),
            DWORD(ERROR_SUCCESS));

  std::vector<BYTE> output(DevmodeSize());
  // Passes in how many bytes output can hold. A request for driver defaults needs no input
  // DEVMODE, hence the null before the output pointer.
  LONG count = static_cast<LONG>(output.size());
  ASSERT_TRUE(DrvConvertDevMode(const_cast<LPWSTR>(kPrinter), nullptr,
                                reinterpret_cast<DEVMODEW*>(output.data()), &count,
                                CDM_DRIVER_DEFAULT));
  EXPECT_EQ(instance_->defaultSettings->ShipRight, 1);
  EXPECT_TRUE(DescriptionFilesLeft().empty());
  std::vector<BYTE> loaded(instance_->completeSize);
  auto* record = reinterpret_cast<CompleteDevmode*>(loaded.data());
  ASSERT_TRUE(LoadPrinterDefaultSettings(instance_, kPrinter, record));
  EXPECT_EQ(record->dm.dmCopies, 4);
}

TEST_F(ApplyExtDevSettings, ModuleFailuresAndDefaultsThatDoNotLoad) {
  InstallStandInModule();
  // The stand-in refuses a file that is not of its form.
  WriteFileBytes(kSettingsFile, {'Q', 'C', 'F', 'X'});
  EXPECT_EQ(ApplyExtDevSettingsFile(instance_, kSettingsFile, kPrinter), kExtDevModuleFailed);
  EXPECT_TRUE(DescriptionFilesLeft().empty());
  // It writes defaults of another size, which the driver does not take.
  std::vector<BYTE> shortDevmode(DevmodeSize() - 4);
  // The file's byte count matches the shortened region, so the module accepts the file and stores
  // it. Only the driver's later load notices the wrong size, which has its own result code.
  memcpy(shortDevmode.data(), instance_->defaultSettings, shortDevmode.size());
  WriteFileBytes(kSettingsFile,
                 StandInSettingsFile(shortDevmode.data(), static_cast<DWORD>(shortDevmode.size()),
                                     DefaultPrinterPart(), PrinterPartSize()));
  EXPECT_EQ(ApplyExtDevSettingsFile(instance_, kSettingsFile, kPrinter), kExtDevDefaultsDoNotLoad);
  // A printer that does not exist.
  std::vector<BYTE> devmode(DevmodeSize());
  memcpy(devmode.data(), instance_->defaultSettings, devmode.size());
  WriteFileBytes(kSettingsFile, StandInSettingsFile(devmode.data(), DevmodeSize(),
                                                    DefaultPrinterPart(), PrinterPartSize()));
  // The file is well formed again and the instance is valid, so the unknown printer name alone
  // makes the module fail.
  EXPECT_EQ(ApplyExtDevSettingsFile(instance_, kSettingsFile, u"Nowhere"), kExtDevModuleFailed);
  EXPECT_TRUE(DescriptionFilesLeft().empty());
}

}  // namespace
