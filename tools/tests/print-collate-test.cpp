// Copies printed by the print command, collated and not, on each model: uncollated copies give
// the copy count on every page ("\e&l2X": the printer prints each page twice, 1,1,2,2), collated
// copies give it once in the job's PJL header ("@PJL SET QTY=2") with every page printed once,
// so that the printer repeats the whole job (1,2,1,2), offsetting each copy in the output tray.
// A printer whose properties say it has no collator refuses collated copies and prints nothing.
#include <gtest/gtest.h>
#include <unistd.h>
#include <windows.h>
#include <winspool.h>

#include <array>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include <platform/root.h>
#include <platform/text.h>

#include "settings/settings-field-list.h"
#include "settings/storage.h"
#include "tools/driver-set.h"
#include "tools/tests/print-run.h"

namespace {

using platform::testing::ReadHostFile;
using print_tests::RunPrint;
using print_tests::WriteFile;

// Two pages of text.
constexpr char kTwoPages[] = "first page\fsecond page\n";

size_t Count(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// Prints the two pages on `model`'s printer with `options`, to `name`.prn in the root; the port's
// bytes, empty when the command failed.
std::string PrintTwoPages(const char16_t* model, const std::string& name,
                          const std::vector<std::string>& options) {
  const std::string root = platform::RootDirectory();
  WriteFile(root + "/pages.txt", kTwoPages);
  std::vector<std::string> arguments = {
      root + "/pages.txt",       "--root", root, "--model", platform::Utf16ToUtf8(model), "-o",
      root + "/" + name + ".prn"};
  arguments.insert(arguments.end(), options.begin(), options.end());
  std::string errors;
  EXPECT_EQ(RunPrint(arguments, &errors), 0) << errors;
  return ReadHostFile(root + "/" + name + ".prn");
}

class CollatedCopies : public ::testing::TestWithParam<int> {};

TEST_P(CollatedCopies, GoInTheJobHeaderAndUncollatedOnEveryPage) {
  const char16_t* model = tools::kModelNames[GetParam()];
  std::string uncollated = PrintTwoPages(model, "uncollated", {"--copies", "2"});
  std::string collated = PrintTwoPages(model, "collated", {"--copies", "2", "--collate"});
  ASSERT_FALSE(uncollated.empty());
  ASSERT_FALSE(collated.empty());

  // Uncollated: each page says two copies; the job says nothing of copies.
  EXPECT_EQ(Count(uncollated, "@PJL SET QTY="), 0u);
  EXPECT_EQ(Count(uncollated, "\x1b&l2X"), 2u);
  EXPECT_EQ(Count(uncollated, "\x1b&l1X"), 0u);
  EXPECT_EQ(Count(uncollated, "@PJL SET JOBOFFSET=OFF\r\n"), 1u);

  // Collated: the job's header gives the copies before the PCL starts, each page prints once,
  // and the copies are offset in the tray.
  const std::string quantity = "@PJL SET QTY=2\r\n";
  EXPECT_EQ(Count(collated, quantity), 1u);
  EXPECT_LT(collated.find(quantity), collated.find("\x1b"
                                                   "E"));
  EXPECT_EQ(Count(collated, "\x1b&l1X"), 2u);
  EXPECT_EQ(Count(collated, "\x1b&l2X"), 0u);
  EXPECT_EQ(Count(collated, "@PJL SET JOBOFFSET=ROTATE\r\n"), 1u);

  // Nothing else differs.
  std::string back = Replaced(collated, quantity, "");
  back = Replaced(back, "@PJL SET JOBOFFSET=ROTATE\r\n", "@PJL SET JOBOFFSET=OFF\r\n");
  back = Replaced(back, "\x1b&l1X", "\x1b&l2X");
  EXPECT_EQ(back, uncollated);
}

INSTANTIATE_TEST_SUITE_P(Models, CollatedCopies, ::testing::Values(0, 1, 2));

// Stores the printer part of the printer's properties with its collator taken away.
void RemoveCollator(const char16_t* printer) {
  std::array<BYTE, kModelPrinterPartSize> part = kDefaultPrinterPart;
  const LONG none = 0;
  memcpy(part.data() + offsetof(PrinterSettings, HWCollator), &none, sizeof none);
  HANDLE handle = nullptr;
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(printer), &handle, &defaults));
  EXPECT_TRUE(WriteChunkedPrinterData(handle, part.data(), static_cast<DWORD>(part.size())));
  ClosePrinter(handle);
}

TEST(CollatedCopies, AreRefusedByAPrinterWithoutCollator) {
  const std::string root = platform::RootDirectory();
  const char16_t* model = tools::kModelNames[1];
  ASSERT_FALSE(PrintTwoPages(model, "added", {}).empty());
  RemoveCollator(model);

  const std::string output = root + "/refused.prn";
  std::string errors;
  EXPECT_EQ(RunPrint({root + "/pages.txt", "--root", root, "--model", platform::Utf16ToUtf8(model),
                      "--copies", "2", "--collate", "-o", output},
                     &errors),
            1);
  EXPECT_NE(errors.find("the printer \"Tavelle 45 PCL 5e\" cannot collate copies (it has no "
                        "collator); print without --collate"),
            std::string::npos)
      << errors;
  EXPECT_EQ(access(output.c_str(), F_OK), -1);

  // Uncollated copies still print.
  std::string uncollated = PrintTwoPages(model, "uncollated", {"--copies", "2"});
  EXPECT_EQ(Count(uncollated, "\x1b&l2X"), 2u);
}

}  // namespace
