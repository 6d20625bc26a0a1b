// The watermark list file in the root's My Documents on a printer of the first model: its
// seeding with the built-in watermarks, hidden and registered as the printer's data file; its
// entries read, counted, copied and deleted; its name and what happens without one.
#include <gtest/gtest.h>
#include <windows.h>
#include <winspool.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <objbase.h>
#include <shlobj.h>

#include <platform/testing.h>

#include "printerui/testing/driver-fixture.h"
#include "watermark/add-on-record-private.h"
#include "watermark/list-file-private.h"
#include "watermark/model-data-private.h"
#include "watermark/page-private.h"
#include "watermark/page-state-private.h"
#include "watermark/render-private.h"

namespace {

constexpr char16_t kPrinter[] = u"Office";
constexpr char16_t kModel[] = u"Tavelle 40 PCL 5e";

const char16_t* const kBuiltIn[] = {
    u"0,0,192,192,192,520,400,0,0,138,Arial,URGENTE",
    u"0,0,192,192,192,540,700,0,0,120,Times New Roman,RISERVATO",
    u"0,0,192,192,192,450,400,0,0,256,Courier New,BOZZA",
    u"0,0,192,192,192,450,400,0,0,174,Arial,ORIGINALE",
    u"0,0,192,192,192,450,400,0,0,261,Times New Roman,COPIA",
};

class WatermarkListFile : public driver_tests::DriverInstances {
 protected:
  void SetUp() override {
    DriverInstances::SetUp();
    UseModelPrinter(kPrinter, kModel);
    record_.assign(instance_->completeSize, 0);
    memcpy(record_.data(), instance_->defaultSettings, instance_->completeSize);
    RuntimePartOf(instance_, settings())->hPrinter =
        static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(printer_));
    WCHAR name[kWatermarkPathChars];
    GetWatermarkListFileName(instance_->languageModule, name, kWatermarkPathChars, instance_,
                             nullptr);
    path_ = name;
  }
  void TearDown() override {
    watermarkModule.languageModule = nullptr;
    DriverInstances::TearDown();
  }
  CompleteDevmode* settings() { return reinterpret_cast<CompleteDevmode*>(record_.data()); }
  void Seed() {
    watermarkModule.languageModule = instance_->languageModule;
    SeedDefaultWatermarkList(instance_, settings());
  }
  std::string FileBytes() const {
    return platform::testing::ReadHostFile(platform::testing::HostPathOf(path_));
  }
  // The file's text, which starts with UTF-16's byte-order mark.
  std::u16string FileText() const {
    std::string bytes = FileBytes();
    EXPECT_GE(bytes.size(), 2u);
    if (bytes.size() < 2) return {};
    EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
    std::u16string text((bytes.size() - 2) / 2, u'\0');
    memcpy(text.data(), bytes.data() + 2, text.size() * 2);
    return text;
  }
  std::u16string Text(LONG n) {
    WCHAR text[kWatermarkTextChars + 1];
    EXPECT_TRUE(ReadWatermarkText(n, instance_, text, path_.c_str())) << n;
    return text;
  }
  DWORD DataFileCount() {
    DWORD count = 0, type = 0, needed = 0;
    GetPrinterDataW(printer_, const_cast<LPWSTR>(u"Krel_NumDataFiles"), &type,
                    reinterpret_cast<LPBYTE>(&count), sizeof count, &needed);
    return count;
  }
  void Write(LONG n, const char16_t* value) {
    WCHAR key[16];
    wsprintfW(key, u"Item%d", n);
    ASSERT_TRUE(WritePrivateProfileStringW(kModel, key, value, path_.c_str()));
  }

  std::vector<BYTE> record_;
  std::u16string path_;
};

TEST_F(WatermarkListFile, TheFileIsInMyDocuments) {
  WCHAR documents[MAX_PATH];
  LPITEMIDLIST items = nullptr;
  ASSERT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_PERSONAL, &items), S_OK);
  ASSERT_TRUE(SHGetPathFromIDListW(items, documents));
  CoTaskMemFree(items);
  EXPECT_EQ(path_, std::u16string(documents) + u"\\KRWATER.INI");
  // A buffer one character short gives no name at all.
  LONG length = static_cast<LONG>(path_.size());
  WCHAR buffer[kWatermarkPathChars];
  buffer[0] = u'x';
  EXPECT_EQ(GetWatermarkListPath(instance_->languageModule, buffer, length), 0);
  EXPECT_EQ(buffer[0], 0);
  EXPECT_EQ(GetWatermarkListPath(instance_->languageModule, buffer, length + 1), length);
  EXPECT_EQ(std::u16string(buffer), path_);
  // Without the language module's file name there is no name.
  EXPECT_EQ(GetWatermarkListPath(nullptr, buffer, kWatermarkPathChars), 0);
  EXPECT_EQ(buffer[0], 0);
}

TEST_F(WatermarkListFile, FirstSeedingWritesTheBuiltInWatermarksOnce) {
  // The sheet hook seeds the list.
  EXPECT_EQ(WatermarkSheetHook(instance_, nullptr, settings()), 1);
  std::u16string expected = u"[Tavelle 40 PCL 5e]\r\n";
  for (int n = 0; n < 5; ++n)
    expected += u"Item" + std::u16string(1, char16_t(u'1' + n)) + u"=" + kBuiltIn[n] + u"\r\n";
  EXPECT_EQ(FileText(), expected);
  DWORD attributes = GetFileAttributesW(path_.c_str());
  ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
  EXPECT_TRUE(attributes & FILE_ATTRIBUTE_HIDDEN);
  EXPECT_EQ(DataFileCount(), 1u);
  WCHAR registered[MAX_PATH] = {};
  DWORD type = 0, needed = 0;
  ASSERT_EQ(GetPrinterDataW(printer_, const_cast<LPWSTR>(u"Krel_DataFile0"), &type,
                            reinterpret_cast<LPBYTE>(registered), sizeof registered, &needed),
            DWORD(ERROR_SUCCESS));
  EXPECT_EQ(std::u16string(registered), path_);
  EXPECT_EQ(CountWatermarkDefinitions(instance_, path_.c_str()), 5);

  // A second seeding changes nothing.
  std::string before = FileBytes();
  Seed();
  EXPECT_EQ(FileBytes(), before);
  EXPECT_EQ(DataFileCount(), 1u);
}

TEST_F(WatermarkListFile, DeletingAnEntryMovesTheLastIntoItsPlace) {
  Seed();
  // As the delete question does: the last entry copied into the deleted one, then removed.
  EXPECT_TRUE(CopyWatermarkDefinition(5, 2, instance_, settings(), path_.c_str()));
  DeleteWatermarkDefinition(5, instance_, path_.c_str(), settings());
  EXPECT_EQ(CountWatermarkDefinitions(instance_, path_.c_str()), 4);
  EXPECT_EQ(Text(1), u"URGENTE");
  EXPECT_EQ(Text(2), u"COPIA");
  EXPECT_EQ(Text(3), u"BOZZA");
  EXPECT_EQ(Text(4), u"ORIGINALE");
  WCHAR text[kWatermarkTextChars + 1];
  EXPECT_FALSE(ReadWatermarkText(5, instance_, text, path_.c_str()));
}

TEST_F(WatermarkListFile, EntriesReadBackAsTheyWereWritten) {
  Seed();
  WatermarkDefinition written{};
  memcpy(written.face, u"Arial", sizeof u"Arial");
  const char16_t greek[] = u"\u0395\u03bb\u03bb\u03ac\u03b4\u03b1, \u03b1\u03c1\u03c7\u03ae";
  memcpy(written.text, greek, sizeof greek);
  written.x = -1500;
  written.y = 300;
  written.angle = -450;
  written.size = 72;
  written.weight = 700;
  written.charset = 161;
  written.red = 10;
  Write(3, FormatWatermarkDefinition(written).c_str());
  WatermarkDefinition read;
  ASSERT_TRUE(ReadWatermarkDefinition(3, &read, instance_));
  EXPECT_EQ(std::u16string(read.text), greek);
  EXPECT_EQ(read.x, -1500);
  EXPECT_EQ(read.y, 300);
  EXPECT_EQ(read.angle, 3150);
  EXPECT_EQ(read.charset, 161);
  EXPECT_EQ(read.red, 10);
  EXPECT_EQ(Text(3), greek);

  // Values that are no watermark, and entries that do not exist, read as none.
  Write(6, u"0,0,192,192,192,520,400,0,0,138,Arial");
  WatermarkDefinition none;
  EXPECT_FALSE(ReadWatermarkDefinition(6, &none, instance_));
  EXPECT_EQ(none.text[0], 0);
  EXPECT_FALSE(ReadWatermarkDefinition(7, &none, instance_));
  EXPECT_FALSE(ReadWatermarkDefinition(0, &none, instance_));
}

TEST_F(WatermarkListFile, TheNameListShowsNoneThenEachEntrysText) {
  Seed();
  Write(6, u"broken");
  HWND combo = CreateWindowExW(0, u"COMBOBOX", u"", WS_POPUP | CBS_DROPDOWNLIST, 0, 0, 200, 200,
                               nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(combo, nullptr);
  EXPECT_EQ(FillWatermarkNameList(combo, instance_), 1);
  ASSERT_EQ(SendMessageW(combo, CB_GETCOUNT, 0, 0), 7);
  const char16_t* rows[] = {u"(nessuno)", u"URGENTE", u"RISERVATO", u"BOZZA",
                            u"ORIGINALE", u"COPIA",   u""};
  for (int row = 0; row < 7; ++row) {
    WCHAR text[64] = {};
    SendMessageW(combo, CB_GETLBTEXT, row, reinterpret_cast<LPARAM>(text));
    EXPECT_EQ(std::u16string(text), rows[row]) << row;
  }
  DestroyWindow(combo);
}

// A page image of the selected entry on a recording DC: the number of records between the
// metafile's header and its end, none when nothing was drawn or selected.
TEST_F(WatermarkListFile, APageImageOfAnEntryThatIsNoWatermarkDrawsNothing) {
  Write(1, kBuiltIn[0]);
  Write(2, u"0,0,128");
  const CoreModuleRecord* module = FindWatermarkModuleRecord(instance_);
  ASSERT_NE(module, nullptr);
  WatermarkSettings* part = WatermarkSettingsOf(*module, settings(), instance_->completeSize);
  ASSERT_NE(part, nullptr);
  auto recordsDrawn = [&](LONG entry) {
    part->wmSelectedItem = entry;
    HDC dc = CreateEnhMetaFileW(nullptr, nullptr, nullptr, nullptr);
    EXPECT_NE(dc, nullptr);
    EXPECT_EQ(DrawWatermarkPageImage(instance_, dc, settings(), nullptr), 1);
    HENHMETAFILE metafile = CloseEnhMetaFile(dc);
    std::vector<BYTE> bytes(GetEnhMetaFileBits(metafile, 0, nullptr));
    GetEnhMetaFileBits(metafile, static_cast<UINT>(bytes.size()), bytes.data());
    DeleteEnhMetaFile(metafile);
    int records = 0;
    for (size_t at = 0; at + sizeof(EMR) <= bytes.size();) {
      EMR head;
      memcpy(&head, bytes.data() + at, sizeof head);
      if (head.iType != EMR_HEADER && head.iType != EMR_EOF) ++records;
      if (head.nSize < sizeof head) break;
      at += head.nSize;
    }
    return records;
  };
  EXPECT_GT(recordsDrawn(1), 0);
  EXPECT_EQ(recordsDrawn(2), 0) << "an entry of three fields";
  EXPECT_EQ(recordsDrawn(3), 0) << "an entry the list does not hold";
}

// A page image draws the built-ins in a font whose height is the entry's size in points of the
// DC's resolution, given as the cell height (a positive height), turned by the entry's angle.
TEST_F(WatermarkListFile, APageImageOfABuiltInAsksForACellHeightOfItsSize) {
  Seed();
  const CoreModuleRecord* module = FindWatermarkModuleRecord(instance_);
  ASSERT_NE(module, nullptr);
  WatermarkSettings* part = WatermarkSettingsOf(*module, settings(), instance_->completeSize);
  ASSERT_NE(part, nullptr);
  for (LONG n = 1; n <= 5; ++n) {
    WatermarkDefinition definition;
    ASSERT_TRUE(ParseWatermarkDefinition(kBuiltIn[n - 1], 300, &definition));
    part->wmSelectedItem = n;
    HDC dc = CreateEnhMetaFileW(nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    const int resolution = GetDeviceCaps(dc, LOGPIXELSY);
    EXPECT_EQ(DrawWatermarkPageImage(instance_, dc, settings(), nullptr), 1);
    HENHMETAFILE metafile = CloseEnhMetaFile(dc);
    std::vector<BYTE> bytes(GetEnhMetaFileBits(metafile, 0, nullptr));
    GetEnhMetaFileBits(metafile, static_cast<UINT>(bytes.size()), bytes.data());
    DeleteEnhMetaFile(metafile);
    // The first font the drawing creates is the watermark's.
    LOGFONTW font{};
    for (size_t at = 0; at + sizeof(EMR) <= bytes.size();) {
      EMR head;
      memcpy(&head, bytes.data() + at, sizeof head);
      if (head.iType == EMR_EXTCREATEFONTINDIRECTW) {
        memcpy(&font, bytes.data() + at + sizeof head + sizeof(DWORD), sizeof font);
        break;
      }
      if (head.nSize < sizeof head) break;
      at += head.nSize;
    }
    EXPECT_EQ(font.lfHeight, MulDiv(definition.size, resolution, 72)) << n;
    EXPECT_EQ(font.lfEscapement, definition.angle) << n;
    EXPECT_EQ(std::u16string(font.lfFaceName), std::u16string(definition.face)) << n;
  }
}

TEST_F(WatermarkListFile, WithoutAFileNameNothingIsReadOrWritten) {
  // No language module: the list file has no name.
  SeedDefaultWatermarkList(instance_, settings());
  EXPECT_EQ(DataFileCount(), 0u);
  EXPECT_EQ(GetFileAttributesW(path_.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(CountWatermarkDefinitions(instance_, u""), 0);
  DeleteWatermarkDefinition(1, instance_, u"", settings());
  EXPECT_TRUE(CopyWatermarkDefinition(1, 2, instance_, settings(), u""));
  EXPECT_EQ(DataFileCount(), 0u);
}

// Every write of the list file, each call at the file and profile sites failed in turn: a write
// that reports failure leaves the file byte for byte as it was (or absent, as it was), one that
// reports success has written all it was asked to.
TEST_F(WatermarkListFile, EachFailedWriteIsReportedAndLeavesTheFileAsItWas) {
  using platform::testing::FaultSite;
  using platform::testing::FaultSweep;
  using platform::testing::SweepFaultSite;
  struct Operation {
    const char* name;
    bool seeded;  // the built-in entries are there first; else there is no file yet
    std::function<BOOL()> run;
  };
  WatermarkDefinition added{};
  memcpy(added.face, u"Arial", sizeof u"Arial");
  memcpy(added.text, u"\u00c9BAUCHE", sizeof u"\u00c9BAUCHE");
  added.size = 72;
  auto writeEntry = [this, added](LONG n) {
    return [this, added, n] {
      WatermarkPageState state{};
      state.definition = added;
      lstrcpyW(state.listFile, path_.c_str());
      return WriteWatermarkDefinition(n, &state, instance_, settings());
    };
  };
  const Operation operations[] = {
      {"an entry into a new file", false, writeEntry(1)},
      {"an entry added", true, writeEntry(6)},
      {"an entry replaced", true, writeEntry(2)},
      {"an entry copied", true,
       [this] { return CopyWatermarkDefinition(5, 2, instance_, settings(), path_.c_str()); }},
      {"an entry deleted", true,
       [this] { return DeleteWatermarkDefinition(5, instance_, path_.c_str(), settings()); }},
  };
  const FaultSite sites[] = {FaultSite::FileCreation, FaultSite::FileWrite,
                             FaultSite::ProfileWrite};
  watermarkModule.languageModule = instance_->languageModule;
  auto start = [this](bool seeded) {
    DeleteFileW(path_.c_str());
    if (seeded) Seed();
  };
  for (const Operation& operation : operations) {
    SCOPED_TRACE(operation.name);
    start(operation.seeded);
    std::string before = operation.seeded ? FileBytes() : std::string();
    ASSERT_TRUE(operation.run());
    std::string after = FileBytes();
    ASSERT_NE(after, before);
    for (FaultSite site : sites) {
      SCOPED_TRACE(static_cast<int>(site));
      BOOL result;
      int reported = 0;
      FaultSweep sweep;
      sweep.setup = [&] { start(operation.seeded); };
      sweep.job = [&] { result = operation.run(); };
      sweep.counted = [&](int) { ASSERT_TRUE(result); };
      sweep.check = [&](int) {
        if (result) {
          EXPECT_EQ(FileBytes(), after);
        } else {
          ++reported;
          if (operation.seeded) {
            EXPECT_EQ(FileBytes(), before);
          } else {
            EXPECT_EQ(GetFileAttributesW(path_.c_str()), INVALID_FILE_ATTRIBUTES);
          }
        }
      };
      int calls = SweepFaultSite(site, sweep);
      // Each site the operation writes through fails it when it fails.
      EXPECT_EQ(reported, calls);
    }
  }
}

}  // namespace
