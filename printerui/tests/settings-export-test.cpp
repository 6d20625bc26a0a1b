// The settings export file: a save is the file's table byte for byte; a load refuses a short,
// foreign, unended, malformed or other printer's file without changing a field and brings every
// document field back from a good one; the save and load buttons through the common dialogs, with
// the overwrite question, the boxes and a failed write; and the summary list's lines.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include <platform/testing.h>
#include <platform/user.h>

#include "printerui/items/item-handler-internal.h"
#include "printerui/printerui-private.h"
#include "printerui/settings-export-private.h"
#include "printerui/testing/driver-fixture.h"
#include "settings/model/model-data.h"
#include "settings/model/model-settings.h"
#include "settings/testing/instance-fixture.h"

namespace {

// The file's numeric fields by offset, each the settings field of the same name.
struct DocumentOffset {
  // Counted in bytes from the start of the file. Each value takes four bytes.
  size_t offset;
  // A pointer to member lets the same table fill the record, build the expected file and clear the
  // fields before a load.
  LONG CompleteDevmode::*field;
};
// Offsets 380 and 476 are left out on purpose of the comparison: the save test starts from zeros
// and so expects zeros there. The gap after 604 holds the text fields of kTextOffsets.
const DocumentOffset kDocumentOffsets[] = {
    {340, &CompleteDevmode::iOrientation},
    {344, &CompleteDevmode::iPaperSize},
    {348, &CompleteDevmode::iPaperWidth},
    {352, &CompleteDevmode::iPaperHeight},
    {356, &CompleteDevmode::iCopies},
    {360, &CompleteDevmode::iPaperSource},
    {364, &CompleteDevmode::iTTOption},
    {368, &CompleteDevmode::iCollate},
    {372, &CompleteDevmode::iFold},
    {376, &CompleteDevmode::iDitherType},
    {384, &CompleteDevmode::iResolution},
    {388, &CompleteDevmode::fEdge2Edge},
    {392, &CompleteDevmode::iScalePosition},
    {396, &CompleteDevmode::iPaperDest},
    {400, &CompleteDevmode::iMultiImage},
    {404, &CompleteDevmode::iMultiPaperInd},
    {408, &CompleteDevmode::iMacroID},
    {412, &CompleteDevmode::iMacroMode},
    {416, &CompleteDevmode::fMacroQuery},
    {420, &CompleteDevmode::iPrinterIndex},
    {424, &CompleteDevmode::iGraphicsMode},
    {428, &CompleteDevmode::iUsePrinterFonts},
    {432, &CompleteDevmode::fAllTextToBlack},
    {436, &CompleteDevmode::iDuplex},
    {440, &CompleteDevmode::fUseDeviceFonts},
    {444, &CompleteDevmode::fCompressBitmapFonts},
    {448, &CompleteDevmode::iBrightness},
    {452, &CompleteDevmode::iContrast},
    {456, &CompleteDevmode::iJFOption},
    {460, &CompleteDevmode::iOffPlacement},
    {464, &CompleteDevmode::iJobOffset},
    {468, &CompleteDevmode::iFaceUpTray},
    {472, &CompleteDevmode::iPageProtection},
    {480, &CompleteDevmode::iPageLayout},
    {484, &CompleteDevmode::iETech},
    {488, &CompleteDevmode::MediaType},
    {492, &CompleteDevmode::MediaTypeOHP},
    {496, &CompleteDevmode::MediaType2B},
    {500, &CompleteDevmode::MediaType6B},
    {504, &CompleteDevmode::Separation},
    {508, &CompleteDevmode::PerSet},
    {512, &CompleteDevmode::iTonerSaver},
    {516, &CompleteDevmode::guiBorderType},
    {520, &CompleteDevmode::iBorderType},
    {524, &CompleteDevmode::iRepeatCount},
    {528, &CompleteDevmode::iRotated},
    {532, &CompleteDevmode::fDuplexNRBL},
    {536, &CompleteDevmode::FitToPrint},
    {540, &CompleteDevmode::fPrintOn},
    {544, &CompleteDevmode::fZoom},
    {548, &CompleteDevmode::iScaleFactor},
    {552, &CompleteDevmode::PrintOnSlipsheet},
    {556, &CompleteDevmode::iPaperMode},
    {560, &CompleteDevmode::Cover1_PrintMode},
    {564, &CompleteDevmode::Cover2_PrintMode},
    {568, &CompleteDevmode::Cover2_PrintModeOuter},
    {572, &CompleteDevmode::DummyCover2_PrintModeOuter},
    {576, &CompleteDevmode::PaperSourceOHP},
    {580, &CompleteDevmode::PaperSource2},
    {584, &CompleteDevmode::PaperSource2B},
    {588, &CompleteDevmode::PaperSource3},
    {592, &CompleteDevmode::PaperSource4},
    {596, &CompleteDevmode::PaperSource5B},
    {600, &CompleteDevmode::PaperSource6B},
    {604, &CompleteDevmode::JobType},
    {720, &CompleteDevmode::Duplex},
    {724, &CompleteDevmode::iStaple},
    {728, &CompleteDevmode::iPunch},
    {732, &CompleteDevmode::TabstockShift},
    {736, &CompleteDevmode::TabPosition},
    {740, &CompleteDevmode::IgnoreAppCollate},
};
struct PrinterOffset {
  size_t offset;
  LONG PrinterSettings::*field;
};
// These follow directly on the document fields, and the last ends at 804, where the page lists
// begin.
const PrinterOffset kPrinterOffsets[] = {
    {744, &PrinterSettings::fGLText},
    {748, &PrinterSettings::OptLCTTAVRIK},
    {752, &PrinterSettings::OptLCTMOLVENA},
    {756, &PrinterSettings::OptTray7},
    {760, &PrinterSettings::Opt2trayInterposer},
    {764, &PrinterSettings::OptZFolding},
    {768, &PrinterSettings::OptBookletFinisher},
    {772, &PrinterSettings::OptFinisherAFE},
    {776, &PrinterSettings::OptBookletProcessor},
    {780, &PrinterSettings::OptGBCPunchUnit},
    {784, &PrinterSettings::PunchUnit},
    {788, &PrinterSettings::TotalMemoryList},
    {792, &PrinterSettings::HWCollator},
    {796, &PrinterSettings::AuthName},
    {800, &PrinterSettings::Authenticate},
};
struct TextOffset {
  size_t offset;
  size_t bytes;
  AnswerArea area;
  const char16_t* text;
};
// The three fields touch: 624 + 20 is 644, 644 + 36 is 680, and 680 + 36 is 716. "utente7" takes
// 14 of its 20 bytes, and the save test expects zeros in the other six.
const TextOffset kTextOffsets[] = {
    {624, 20, kUserIdArea, u"utente7"},
    {644, 36, kFileNameArea, u"relazione"},
    {680, 36, kOwnerIdArea, u"proprietario"},
};
// The lists end at 804 + 706 = 1510, two bytes before the chapters start. The save test expects
// those two bytes to be zero.
constexpr size_t kListsOffset = 804;
constexpr size_t kListsBytes = 706;
constexpr size_t kChaptersOffset = 1512;
// The place of the chapter list inside the add-on's part. It is as far from the page lists there
// as in the file: 1512 - 804 = 708.
constexpr size_t kChaptersPartOffset = 708;
// 1512 + 416 = 1928, the size of the whole file.
constexpr size_t kChaptersBytes = 416;

// Copies the value in the machine's byte order. The caller must leave room for four bytes after
// the offset.
void Put32(std::vector<BYTE>* bytes, size_t offset, LONG value) {
  memcpy(bytes->data() + offset, &value, 4);
}

// Well-formed page lists: 7 lists, the first holding pages 3 and 5-9 on medium 2.
void WellFormedLists(BYTE* lists) {
  memset(lists, 0, kListsBytes);
  // The number of lists. They start at byte 34 with 96 bytes each, which fills the block: 34 + 7 *
  // 96 = 706.
  lists[32] = 7;
  BYTE* first = lists + 34;
  first[0] = 3;  // three entries
  first[3] = 2;  // medium
  // A range takes two entries. 5 opens it, and the 9 with the top bit set closes it, so pages 3
  // and 5-9 need three entries and not two.
  WORD entries[] = {3, 5, 0x8000 | 9};
  memcpy(first + 4, entries, sizeof entries);
}
// A well-formed chapter list: pages 2 and 10.
void WellFormedChapters(BYTE* chapters) {
  memset(chapters, 0, kChaptersBytes);
  // The number of entries. They start at byte 4 and are four bytes long.
  chapters[0] = 2;
  // An entry begins with its page, has its mode in the upper half of the third byte and its tray
  // in the fourth. Page 2 thus has mode 1 and tray 1, page 10 mode 3 and tray 3. The pages have to
  // rise.
  BYTE entries[] = {2, 0, 0x18, 1, 10, 0, 0x38, 3};
  memcpy(chapters + 4, entries, sizeof entries);
}

// A record of the second model with the page-list add-on's part, each field its own value.
class ExportRecord : public ::testing::Test {
 public:
  ExportRecord() : fixture_({.modelIndex = 1, .addOns = {PageListLikeAddOn()}}) {}
  void SetUp() override {
    settings_ = fixture_.CopyOfDefaults();
    // The values run upwards from 0x01000001. No two fields share a value and none is zero, so a
    // swapped, skipped or cleared field shows in a comparison.
    LONG value = 0x01000000;
    for (const DocumentOffset& d : kDocumentOffsets) settings_->*d.field = ++value;
    // Overwrites the running value, because a load compares this field with the printer's model
    // and would refuse the file otherwise.
    settings_->iPrinterIndex = 1;
    for (const PrinterOffset& p : kPrinterOffsets) printer()->*p.field = ++value;
    for (const TextOffset& t : kTextOffsets) WriteAnswerText(settings_, t.area, t.text);
    // The password and the user code are filled in so that the save test can search the file for
    // them.
    WriteAnswerText(settings_, kSecurePasswordArea, u"97531");
    WriteAnswerText(settings_, kUserCodeArea, u"86420");
    BYTE* part = GetModelDocPart(instance(), settings_);
    ASSERT_NE(part, nullptr);
    WellFormedLists(part);
    // Marks the two bytes between the lists and the chapters. A save that copied the part in one
    // piece would bring them into the file, where zeros are expected.
    part[706] = 0xEE;
    part[707] = 0xEE;
    WellFormedChapters(part + kChaptersPartOffset);
  }

 protected:
  DriverInstance* instance() { return fixture_.instance(); }
  PrinterSettings* printer() { return PrinterPartOf(instance(), settings_); }
  // A snapshot of the complete record, so that a change to a field no table mentions is noticed as
  // well.
  std::vector<BYTE> Record() {
    auto* bytes = reinterpret_cast<const BYTE*>(settings_);
    return std::vector<BYTE>(bytes, bytes + instance()->completeSize);
  }
  std::vector<BYTE> Saved() {
    // Filled with a marker first. A byte the builder does not write keeps 0xCC and differs from
    // the expected zero.
    std::vector<BYTE> file(kSettingsExportSize, 0xCC);
    BuildSettingsExport(instance(), settings_, file.data());
    return file;
  }

  InstanceFixture fixture_;
  CompleteDevmode* settings_ = nullptr;
};

// Builds the expected file from the tables in this document and compares all of it, so the gaps
// between the fields count too.
TEST_F(ExportRecord, ASaveIsTheFilesTableByteForByte) {
  std::vector<BYTE> expected(kSettingsExportSize, 0);
  // The header: format 3 at 324, header size 32 at 328, the signature at 332 and version 1 at 336.
  // The refusal cases change these one at a time.
  Put32(&expected, 324, 3);
  Put32(&expected, 328, 32);
  memcpy(expected.data() + 332, "S#AV", 4);
  Put32(&expected, 336, 1);
  for (const DocumentOffset& d : kDocumentOffsets) Put32(&expected, d.offset, settings_->*d.field);
  for (const PrinterOffset& p : kPrinterOffsets) Put32(&expected, p.offset, printer()->*p.field);
  // Only the characters are copied. The terminator and the rest of the field are already zero.
  for (const TextOffset& t : kTextOffsets)
    memcpy(expected.data() + t.offset, t.text, std::char_traits<char16_t>::length(t.text) * 2);
  const BYTE* part = GetModelDocPart(instance(), settings_);
  memcpy(expected.data() + kListsOffset, part, kListsBytes);
  memcpy(expected.data() + kChaptersOffset, part + kChaptersPartOffset, kChaptersBytes);
  EXPECT_EQ(Saved(), expected);

  // Neither the password nor the user code is in it.
  std::vector<BYTE> saved = Saved();
  for (const char16_t* secret : {u"97531", u"86420"}) {
    auto bytes = reinterpret_cast<const BYTE*>(secret);
    // Five characters of two bytes each are searched for, without the terminator.
    EXPECT_EQ(std::search(saved.begin(), saved.end(), bytes, bytes + 10), saved.end());
  }
}

TEST_F(ExportRecord, ALoadBringsEveryDocumentFieldBackAndComparesThePrinterOptions) {
  std::vector<BYTE> file = Saved();
  std::vector<BYTE> saved = Record();
  // The document fields are cleared so that a matching record can only come from the file. The
  // printer index stays, as a load compares it instead of restoring it.
  for (const DocumentOffset& d : kDocumentOffsets)
    if (d.field != &CompleteDevmode::iPrinterIndex) settings_->*d.field = 0;
  for (const TextOffset& t : kTextOffsets) WriteAnswerText(settings_, t.area, u"");
  BYTE* part = GetModelDocPart(instance(), settings_);
  memset(part, 0, kListsBytes);
  memset(part + kChaptersPartOffset, 0, kChaptersBytes);
  // The text option is taken from the printer, never from the file.
  LONG textOption = printer()->fGLText;
  // The file now differs from the printer in this option. Unlike the options in the refusal cases,
  // this difference must not make the load fail.
  Put32(&file, 744, textOption + 1);
  // PrintSize is in none of the tables. The load sets it from iMultiPaperInd, and the zero makes
  // that visible.
  settings_->PrintSize = 0;
  ASSERT_EQ(ApplySettingsExport(instance(), settings_, file.data(), file.size()),
            ExportLoadResult::Loaded);
  EXPECT_EQ(settings_->PrintSize, settings_->iMultiPaperInd);
  // Put back to its earlier value, because the comparison below covers the whole record and the
  // load has just changed this field.
  settings_->PrintSize = reinterpret_cast<CompleteDevmode*>(saved.data())->PrintSize;
  EXPECT_EQ(printer()->fGLText, textOption);
  EXPECT_EQ(Record(), saved);

  // Of a longer file the first 1,928 bytes are read.
  file.resize(3000, 0x55);
  EXPECT_EQ(ApplySettingsExport(instance(), settings_, file.data(), file.size()),
            ExportLoadResult::Loaded);
}

// Spoils one thing at a time in a good file. The answer tells a file that is no settings file from
// one that belongs to another configuration, and in both cases the record stays as it was.
TEST_F(ExportRecord, ARefusedFileChangesNoField) {
  struct Case {
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture anything.
    void (*spoil)(std::vector<BYTE>*);
    // Passed to the load instead of the vector's own size. The short case therefore needs no
    // shorter vector.
    size_t size;
    ExportLoadResult result;
  };
  // A list has 96 bytes with four in front of the entries, which leaves room for 46 entries of two
  // bytes. 47 is therefore the first count that cannot fit.
  const Case cases[] = {
      {"1,927 bytes", [](std::vector<BYTE>*) {}, kSettingsExportSize - 1,
       ExportLoadResult::NotSettings},
      {"format", [](std::vector<BYTE>* f) { Put32(f, 324, 4); }, kSettingsExportSize,
       ExportLoadResult::NotSettings},
      {"header size", [](std::vector<BYTE>* f) { Put32(f, 328, 31); }, kSettingsExportSize,
       ExportLoadResult::NotSettings},
      {"signature", [](std::vector<BYTE>* f) { (*f)[333] = 'x'; }, kSettingsExportSize,
       ExportLoadResult::NotSettings},
      {"version", [](std::vector<BYTE>* f) { Put32(f, 336, 2); }, kSettingsExportSize,
       ExportLoadResult::NotSettings},
      {"another tray option", [](std::vector<BYTE>* f) { Put32(f, 748, 77); }, kSettingsExportSize,
       ExportLoadResult::OtherConfiguration},
      {"another finisher", [](std::vector<BYTE>* f) { Put32(f, 768, 77); }, kSettingsExportSize,
       ExportLoadResult::OtherConfiguration},
      {"another model", [](std::vector<BYTE>* f) { Put32(f, 420, 2); }, kSettingsExportSize,
       ExportLoadResult::OtherConfiguration},
      {"an unended user ID",
       [](std::vector<BYTE>* f) {
         // Only the low bytes are set, as the high bytes are already zero. All ten characters
         // become letters and no terminator is left.
         for (size_t i = 624; i < 644; i += 2) (*f)[i] = 'a';
       },
       kSettingsExportSize, ExportLoadResult::NotSettings},
      {"an unended owner ID",
       [](std::vector<BYTE>* f) {
         // The same for the 18 characters from 680 to 715.
         for (size_t i = 680; i < 716; i += 2) (*f)[i] = 'a';
       },
       kSettingsExportSize, ExportLoadResult::NotSettings},
      {"an overlong page list", [](std::vector<BYTE>* f) { (*f)[804 + 34] = 47; },
       kSettingsExportSize, ExportLoadResult::NotSettings},
      {"six lists", [](std::vector<BYTE>* f) { (*f)[804 + 32] = 6; }, kSettingsExportSize,
       ExportLoadResult::NotSettings},
      {"a medium past the table", [](std::vector<BYTE>* f) { (*f)[804 + 34 + 3] = 24; },
       kSettingsExportSize, ExportLoadResult::NotSettings},
      {"page 0", [](std::vector<BYTE>* f) { (*f)[804 + 34 + 4] = 0; }, kSettingsExportSize,
       ExportLoadResult::NotSettings},
      {"overlapping lists",
       [](std::vector<BYTE>* f) {
         // The second list begins 96 bytes after the first.
         BYTE* second = f->data() + 804 + 34 + 96;
         // One entry, page 7, which lies inside the range 5-9 of the first list.
         second[0] = 1;
         second[4] = 7;
       },
       kSettingsExportSize, ExportLoadResult::NotSettings},
      {"101 chapters", [](std::vector<BYTE>* f) { (*f)[1512] = 101; }, kSettingsExportSize,
       ExportLoadResult::NotSettings},
      {"unsorted chapters", [](std::vector<BYTE>* f) { (*f)[1512 + 8] = 1; }, kSettingsExportSize,
       ExportLoadResult::NotSettings},
      {"a chapter mode 4", [](std::vector<BYTE>* f) { (*f)[1512 + 6] = 0x48; }, kSettingsExportSize,
       ExportLoadResult::NotSettings},
      {"a chapter tray 9", [](std::vector<BYTE>* f) { (*f)[1512 + 7] = 9; }, kSettingsExportSize,
       ExportLoadResult::NotSettings},
      {"nine slots", [](std::vector<BYTE>* f) { (*f)[1512 + 404] = 9; }, kSettingsExportSize,
       ExportLoadResult::NotSettings},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new file for each case, so the damage of one does not carry over to the next.
    std::vector<BYTE> file = Saved();
    c.spoil(&file);
    // Different working values, so that a partial load would show.
    settings_->iCopies = 99;
    WriteAnswerText(settings_, kUserIdArea, u"altro");
    // Taken after the working values were changed, so it holds 99 copies and "altro", which the
    // file does not.
    std::vector<BYTE> before = Record();
    EXPECT_EQ(ApplySettingsExport(instance(), settings_, file.data(), c.size), c.result);
    EXPECT_EQ(Record(), before);
  }
}

// ---- The buttons and the summary on the second model's instance ----

class SettingsButtons : public driver_tests::DriverInstances {
 public:
  // Builds a page with the save and load buttons and the name field by hand, so the tests can
  // press them without a property sheet.
  void SetUp() override {
    DriverInstances::SetUp();
    UseModelPrinter(u"Export Desk", kModelTable[1].name);
    StartFromDefaults(false);
    // The page is a child of this frame, like a page inside a sheet. Destroying the frame takes
    // the page and its controls with it.
    frame_ = CreateWindowExW(0, u"Static", u"Impostazioni", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300,
                             nullptr, nullptr, nullptr, nullptr);
    page_ = CreateWindowExW(0, u"Static", u"", WS_CHILD | WS_VISIBLE, 0, 0, 400, 300, frame_,
                            nullptr, nullptr, nullptr);
    save_ = Child(u"Button", 1004);
    load_ = Child(u"Button", 1005);
    // The load writes the name of the file into this field.
    name_ = Child(u"Edit", 1006);
    platform::user::ClearScriptRecords();
    // A file left over from an earlier run would bring up the overwrite question in the first
    // save.
    DeleteFileW(kPath);
  }
  void TearDown() override {
    // Steps that were not used up would otherwise answer the dialogs of the next test.
    platform::user::ClearScript();
    if (frame_) DestroyWindow(frame_);
    DriverInstances::TearDown();
  }

 protected:
  static constexpr char16_t kPath[] = u"C:\\a.sav";
  HWND Child(LPCWSTR className, int id) {
    // For a child window the menu argument carries the control's ID, by which GetDlgCtrlID and
    // GetDlgItem find it.
    return CreateWindowExW(0, className, u"", WS_CHILD | WS_VISIBLE, 0, 0, 60, 20, page_,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
  }
  // Raises a button's event as the host would. The return value says whether the event was taken,
  // and result receives the event's own result if the caller asks for it.
  LONG_PTR Press(HWND button, LONG_PTR eventId, const std::string& script,
                 LONG_PTR* result = nullptr) {
    std::string error;
    // The script must be in place before the dispatch, because the dialog opens and closes inside
    // that call.
    EXPECT_TRUE(platform::user::LoadScript(script, &error)) << error;
    UIHostEvent event{};
    event.eventId = eventId;
    event.window = button;
    event.controlId = GetDlgCtrlID(button);
    event.code = UIEV_CHANGED;
    event.workingValues = record_.data();
    LONG_PTR taken = ModelUIDispatch(&event, instance_, settings());
    if (result) *result = event.result;
    return taken;
  }
  // A file that cannot be opened gives an empty vector, as an empty file does. The buffer of 4000
  // bytes is more than twice the size of an export.
  std::vector<BYTE> FileBytes(LPCWSTR path = kPath) {
    HANDLE file =
        CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return {};
    std::vector<BYTE> bytes(4000);
    DWORD read = 0;
    ReadFile(file, bytes.data(), 4000, &read, nullptr);
    CloseHandle(file);
    bytes.resize(read);
    return bytes;
  }
  void WriteFileBytes(const std::vector<BYTE>& bytes) {
    // CREATE_ALWAYS drops the old content, so a shorter file leaves no tail of a longer one.
    HANDLE file = CreateFileW(kPath, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr);
    CloseHandle(file);
  }
  std::u16string String(UINT id) {
    WCHAR text[300] = {};
    // The expected texts come from the same language module as the driver's, so the tests hold in
    // whatever language the instance uses.
    LoadStringW(instance_->languageModule, id, text, 300);
    return text;
  }
  // What a save of the present working values should have written.
  std::vector<BYTE> Built() {
    std::vector<BYTE> file(kSettingsExportSize);
    BuildSettingsExport(instance_, settings(), file.data());
    return file;
  }
  // The summary list filled from the working settings, and its lines.
  std::vector<std::u16string> FilledSummary() {
    HWND list = GetDlgItem(page_, 1002);
    // The list is created once and reused, so a second filling in the same test meets the lines of
    // the first.
    if (!list) list = Child(u"ListBox", 1002);
    UIHostEvent fill{};
    fill.eventId = 101;
    fill.window = list;
    fill.code = UIEV_FILL;
    // Filling answers 0, while a change of the list answers 1.
    EXPECT_EQ(ModelUIDispatch(&fill, instance_, settings()), 0);
    std::vector<std::u16string> lines;
    LRESULT count = SendMessageW(list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
      WCHAR text[300] = {};
      SendMessageW(list, LB_GETTEXT, WPARAM(i), LPARAM(text));
      lines.push_back(text);
    }
    return lines;
  }

  HWND frame_ = nullptr, page_ = nullptr, save_ = nullptr, load_ = nullptr, name_ = nullptr;
};

TEST_F(SettingsButtons, SaveWritesTheFileAndAsksBeforeReplacingOne) {
  settings()->iCopies = 3;
  // No file exists yet, so the save goes through without a question.
  EXPECT_EQ(Press(save_, 102, "answer-file C:\\a.sav\n"), 1);
  EXPECT_EQ(FileBytes(), Built());
  size_t boxes = platform::user::RecordedMessageBoxes().size();
  // Changed so that the second file differs from the first. The last comparison would fail if the
  // old file had been kept.
  settings()->iCopies = 4;
  // Queued before the press, as the box opens and waits for its answer inside it.
  platform::user::AddMessageBoxAnswer({u"", u"", IDYES});
  EXPECT_EQ(Press(save_, 102, "answer-file C:\\a.sav\n"), 1);
  std::vector<platform::user::RecordedMessageBox> shown = platform::user::RecordedMessageBoxes();
  ASSERT_EQ(shown.size(), boxes + 1);
  EXPECT_NE(shown.back().text.find(u"already exists"), std::u16string::npos);
  EXPECT_EQ(FileBytes(), Built());
  // Cancel writes nothing.
  DeleteFileW(kPath);
  // A cancelled dialog still counts as a button press that was taken.
  EXPECT_EQ(Press(save_, 102, "answer-cancel\n"), 1);
  EXPECT_TRUE(FileBytes().empty());
  // Other codes and values are not the button's.
  UIHostEvent fill{};
  fill.eventId = 102;
  fill.window = save_;
  fill.code = UIEV_FILL;
  EXPECT_EQ(ModelUIDispatch(&fill, instance_, settings()), 0);
}

TEST_F(SettingsButtons, AFailedWriteShowsTheCreationBoxAndLeavesNoFile) {
  // The box joins three strings into one message.
  const std::u16string creationText = String(21010) + String(21011) + String(21012);
  // The first site fails before a file exists, the second after it was created. In the second case
  // the save has to remove the file again.
  for (platform::FaultSite site :
       {platform::FaultSite::FileCreation, platform::FaultSite::FileWrite}) {
    SCOPED_TRACE(static_cast<int>(site));
    // Without an old file there is no overwrite question, so the count below covers only the error
    // box.
    DeleteFileW(kPath);
    size_t boxes = platform::user::RecordedMessageBoxes().size();
    {
      // The inner block ends the fault with the press, so the checks after it run undisturbed.
      platform::testing::ScopedFailNth fail(site, 1);
      EXPECT_EQ(Press(save_, 102, "answer-file C:\\a.sav\n"), 1);
    }
    std::vector<platform::user::RecordedMessageBox> shown = platform::user::RecordedMessageBoxes();
    ASSERT_EQ(shown.size(), boxes + 1);
    EXPECT_EQ(shown.back().caption, String(21005));
    EXPECT_EQ(shown.back().text, creationText);
    // The other style bits are masked out, and only the icon is compared.
    EXPECT_EQ(shown.back().style & MB_ICONMASK, UINT(MB_ICONEXCLAMATION));
    EXPECT_EQ(GetFileAttributesW(kPath), INVALID_FILE_ATTRIBUTES);
  }
}

TEST_F(SettingsButtons, LoadTakesAGoodFileAndRefusesOthersWithTheirBoxes) {
  settings()->iCopies = 7;
  settings()->iPaperSize = 8;
  std::vector<BYTE> good = Built();
  WriteFileBytes(good);
  // The working values now differ from the file's 7 and 8, so the checks after the press prove
  // that the file was read.
  settings()->iCopies = 1;
  settings()->iPaperSize = 2;
  LONG_PTR result = 0;
  EXPECT_EQ(Press(load_, 103, "answer-file C:\\a.sav\n", &result), 1);
  // A successful load sets the event's result to -1.
  EXPECT_EQ(result, -1);
  EXPECT_EQ(settings()->iCopies, 7);
  EXPECT_EQ(settings()->iPaperSize, 8);
  WCHAR shownName[64] = {};
  GetWindowTextW(name_, shownName, 64);
  // Only the name is shown, without its folder.
  EXPECT_EQ(std::u16string(shownName), u"a.sav");

  struct Case {
    const char* name;
    std::vector<BYTE> file;
    bool exists;
    std::u16string caption, text;
  };
  std::vector<BYTE> otherOption = good;
  // One more than the printer's own option, whatever that is, so the two always differ.
  Put32(&otherOption, 752, 1 + PrinterPartOf(instance_, settings())->OptLCTMOLVENA);
  // One byte less than a complete file.
  std::vector<BYTE> shortFile(good.begin(), good.end() - 1);
  const Case cases[] = {
      {"short", shortFile, true, String(21005), u"C:\\a.sav" + String(21006)},
      {"another option", otherOption, true, String(21016), u"C:\\a.sav" + String(21015)},
      {"missing", {}, false, String(21005), u"C:\\a.sav" + String(21007) + String(21008)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DeleteFileW(kPath);
    if (c.exists) WriteFileBytes(c.file);
    // Different from the 7 in the files, so fields taken from a refused file would show in the
    // record.
    settings()->iCopies = 2;
    std::vector<BYTE> before = record_;
    size_t boxes = platform::user::RecordedMessageBoxes().size();
    // A missing file: the dialog takes the name as typed.
    EXPECT_EQ(Press(load_, 103, "answer-file C:\\a.sav\n"), 1);
    EXPECT_EQ(record_, before);
    std::vector<platform::user::RecordedMessageBox> shown = platform::user::RecordedMessageBoxes();
    // More than one box may have appeared. The last one is the driver's answer and is the one
    // compared.
    ASSERT_GE(shown.size(), boxes + 1);
    EXPECT_EQ(shown.back().caption, c.caption);
    EXPECT_EQ(shown.back().text, c.text);
  }
}

TEST_F(SettingsButtons, TheSummaryListsThePaperSourcesMediaOutputAndWatermark) {
  HWND list = Child(u"ListBox", 1002);
  // Values are listed with a blank in front, labels without one.
  auto value = [&](UINT id) { return u" " + String(id); };
  CompleteDevmode& s = *settings();
  s.iPaperSize = 8;
  s.fPrintOn = 0;
  s.iPaperMode = 0;
  s.iPaperSource = 2;
  s.MediaType = 1;
  s.iPaperDest = 11;
  // A line that was there before, which filling must remove. It is missing from the expected list.
  SendMessageW(list, LB_ADDSTRING, 0, LPARAM(u"vecchia"));
  // Read in pairs of label and value: the paper, then source 2 with its medium, then output tray
  // 11. The watermark's label closes the list without a value.
  EXPECT_EQ(FilledSummary(),
            (std::vector<std::u16string>{String(7091), value(7432), String(7093), value(7369),
                                         value(7286), String(7094), value(7421), String(7106)}));
  // A cover source that no list offers shows no name; the same paper on both sides shows two.
  s.iPaperMode = 1;
  // Label 7095 is therefore followed directly by the next label, 7101.
  s.PaperSource2 = 9;
  s.PaperSource2B = 0;
  s.MediaType2B = 24;
  // For this output tray only the label 7094 is expected, with no value after it.
  s.iPaperDest = 12;
  s.fPrintOn = 1;
  s.iMultiPaperInd = 19;
  EXPECT_EQ(FilledSummary(),
            (std::vector<std::u16string>{String(7091), value(7432), String(7092), String(7095),
                                         String(7101), value(7367), value(7322), String(7094),
                                         String(7106)}));
  UIHostEvent change{};
  change.eventId = 101;
  change.window = list;
  change.code = UIEV_CHANGED;
  change.value = 1;
  // Choosing a line is taken, but SummaryListBox becomes -1 and not the chosen line, so the list
  // keeps no selection.
  EXPECT_EQ(ModelUIDispatch(&change, instance_, settings()), 1);
  EXPECT_EQ(RuntimePartOf(instance_, settings())->SummaryListBox, -1);
}

// Each source is named as the paper page's list of its field names its value: the paper modes'
// lists end with the large-capacity tray (8) and the bypass (9), the covers' lists take 10 for
// the bypass.
TEST_F(SettingsButtons, TheSummaryNamesEachSourceAsItsListDoes) {
  CompleteDevmode& s = *settings();
  // These values are the same for all cases and give the lines that are added to the expected list
  // outside the table.
  s.iPaperSize = 8;
  s.fPrintOn = 0;
  s.iPaperDest = 0;
  s.MediaType = s.MediaType2B = 1;
  // Sources 0, 1 and 7 appear as strings 7367, 7368 and 7374, which is 7367 plus the number. The
  // large-capacity tray and the bypass leave that row with 7377 and 7375. In the third case the
  // back cover's 10 and the other pages' 9 must both give 7375.
  const struct {
    const char* name;
    LONG mode, source, cover, backCover, otherPages;
    std::vector<UINT> lines;  // the summary's lines between the paper's and the output tray's
  } cases[] = {
      {"large-capacity tray", 0, 8, 0, 0, 0, {7093, 7377, 7286}},
      {"bypass", 0, 9, 0, 0, 0, {7093, 7375, 7286}},
      {"covers automatic and from the bypass",
       3,
       0,
       0,
       10,
       9,
       {7095, 7367, 7097, 7375, 7101, 7375, 7286}},
      {"covers from tray 1 and the large-capacity tray",
       3,
       0,
       1,
       8,
       8,
       {7095, 7368, 7097, 7377, 7101, 7377, 7286}},
      {"front cover from tray 7", 1, 0, 7, 0, 1, {7095, 7374, 7101, 7368, 7286}},
  };
  // Marks the labels among the numbers in the table. The other numbers are values and get the
  // blank in front.
  const std::set<UINT> labels = {7093, 7095, 7097, 7101};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    s.iPaperMode = c.mode;
    s.iPaperSource = c.source;
    s.PaperSource2 = c.cover;
    s.PaperSource3 = c.backCover;
    // In paper mode 0 the summary reads iPaperSource. In modes 1 and 3 the cover fields and this
    // one take its place.
    s.PaperSource2B = c.otherPages;
    std::vector<std::u16string> expected = {String(7091), u" " + String(7432)};
    for (UINT id : c.lines) expected.push_back(labels.count(id) ? String(id) : u" " + String(id));
    // The end of the list is the same in all cases, as the output tray and the watermark do not
    // change.
    expected.insert(expected.end(), {String(7094), u" " + String(7400), String(7106)});
    EXPECT_EQ(FilledSummary(), expected);
  }
}

}  // namespace
