// The module file table, the add-on walk and the About box's listing rule.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings/model/model-data.h"

namespace {

constexpr char16_t kVelmarL[] = u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\VelmarL.DLL";

// The returned count can exceed the room given, so the vector is valid for up to 8 rows. The
// tables used here give at most three.
std::vector<int> Rows(const ModuleFileEntry* table, ModuleMode mode) {
  int rows[8];
  int count = ListCoreModuleRows(table, kModuleFileRowCount, mode, rows, 8);
  return std::vector<int>(rows, rows + count);
}

// Each add-on takes two neighbouring rows, the kernel-mode file first and the user-mode file right
// after it: 30 and 31, then 32 and 33. The mode picks one row of each pair.
TEST(ModuleFileTable, AddOnPairsGiveTwoRecords) {
  EXPECT_EQ(Rows(kModuleFileTable, ModuleMode::User), (std::vector<int>{31, 33}));
  EXPECT_EQ(Rows(kModuleFileTable, ModuleMode::Kernel), (std::vector<int>{30, 32}));
  EXPECT_EQ(std::u16string(kModuleFileTable[33].name), u"VelmarWU.DLL");
  EXPECT_EQ(kModuleFileTable[33].index, 6969);
  EXPECT_EQ(kModuleFileTable[32].addOnRule, kModuleFileTable[33].addOnRule);
}

TEST(ModuleFileTable, NamedExtraCoreComesFirst) {
  ModuleFileEntry table[kModuleFileRowCount];
  std::copy(kModuleFileTable, kModuleFileTable + kModuleFileRowCount, table);
  // The extra core module has one row for both modes, so row 7 leads both lists while the add-on
  // rows still differ.
  table[kExtraCoreModuleRow].name = u"VelmarE.DLL";
  EXPECT_EQ(Rows(table, ModuleMode::User), (std::vector<int>{7, 31, 33}));
  EXPECT_EQ(Rows(table, ModuleMode::Kernel), (std::vector<int>{7, 30, 32}));
  // The count is reported whatever room is given.
  EXPECT_EQ(ListCoreModuleRows(table, kModuleFileRowCount, ModuleMode::User, nullptr, 0), 3);
}

TEST(ModuleFileTable, AFirstAddOnRowOutsideTheTableGivesNoRecords) {
  ModuleFileEntry table[kModuleFileRowCount];
  std::copy(kModuleFileTable, kModuleFileTable + kModuleFileRowCount, table);
  // The index in row 0 says where the add-on pairs start. The table has 34 rows, so 40 lies
  // outside it and the walk finds nothing.
  table[0].index = 40;
  EXPECT_TRUE(Rows(table, ModuleMode::User).empty());
  // A pair starting at row 33 would need row 34 for its user file. The record is still counted,
  // with -1 in place of the row.
  table[0].index = kModuleFileRowCount - 1;  // an unpaired last row: its user file is missing
  EXPECT_EQ(Rows(table, ModuleMode::User), (std::vector<int>{-1}));
}

TEST(ModuleFileTable, AboutBoxListsTheDescribedFiles) {
  std::vector<int> listed;
  for (int row = 0; row < kModuleFileRowCount; ++row)
    if (IsAboutBoxModuleRow(kModuleFileTable, kModuleFileRowCount, row)) listed.push_back(row);
  EXPECT_EQ(listed, (std::vector<int>{1, 2, 3, 5, 8, 13, 14, 24}));
  std::vector<int> kernel;
  for (int row = 0; row < kModuleFileRowCount; ++row)
    if (IsKernelModeModuleRow(row)) kernel.push_back(row);
  // Being a kernel-mode file does not decide the listing: 2, 5 and 8 are in both lists, 12 is not.
  EXPECT_EQ(kernel, (std::vector<int>{2, 5, 8, 12}));
}

TEST(ModuleFileTable, DescriptionsComeFromTheLanguageModule) {
  HMODULE language = LoadLibraryW(kVelmarL);
  ASSERT_NE(language, nullptr);
  struct Description {
    int row;
    const char16_t* text;
  };
  const Description descriptions[] = {
      {0, u"Printer Driver"},
      {3, u"UI Core DLL"},
      {4, u"Property Sheet DLL"},
      {8, u"Job Finishing Core DLL"},
      {33, u"Watermark AddOn"},
      {31, u"ID AddOn"},
      {13, u""},
      {14, u""},
      {24, u""},
  };
  for (const Description& d : descriptions) {
    WCHAR text[64];
    int length =
        LoadStringW(language, static_cast<UINT>(kModuleFileTable[d.row].descriptionId), text, 64);
    // LoadStringW returns 0 when it finds no string. Building the text from that length avoids
    // reading a buffer that was never filled.
    EXPECT_EQ(std::u16string(text, length), d.text) << d.row;
  }
  FreeLibrary(language);
}

}  // namespace
