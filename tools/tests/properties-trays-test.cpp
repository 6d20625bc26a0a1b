// The printer sheet's automatic configuration and tray paper end to end, with the stand-ins of
// the device tools and of the page-list add-on linked into the root: the accessories page's
// update button ticks the options the bidirectional program reported, the paper page's update
// button lists the device's trays with their papers, and after OK the properties tool lists the
// changed options and tray paper bytes. The printer data an initialised printer gets read back
// through the registry tool as a checker reads them.
#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <string>

#include <platform/root.h>
#include <platform/testing-png.h>
#include <platform/testing.h>

#include "printerui/testing/device-tool-stand-ins.h"
#include "printerui/testing/page-list-add-on.h"

namespace {

using namespace device_tool_stand_ins;
using platform::testing::ShellQuoted;

constexpr char kPrinter[] = "Vassoi Desk";

class TrayProperties : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = platform::RootDirectory();
    pictures_ = root_ + "/pictures";
    std::string output;
    ASSERT_EQ(Run(ShellQuoted(VELMAR_INSTALL) + " --root " + ShellQuoted(root_) + " --printer " +
                      ShellQuoted(kPrinter) + " --model 'Tavelle 40 PCL 5e'",
                  &output),
              0)
        << output;
    ASSERT_TRUE(Install(VELMAR_VELMARPI_FIXTURE, kVelmarPIPath));
    ASSERT_TRUE(Install(VELMAR_TURSAPI_FIXTURE, kTursapiPath));
    ASSERT_TRUE(Install(VELMAR_QUORINX_FIXTURE, kQuorinXPath));
    ASSERT_TRUE(page_list_add_on::Install(VELMAR_PAGE_LIST_ADD_ON_FIXTURE));
  }
  int Run(const std::string& command, std::string* output) {
    return platform::testing::RunHostCommand(command, output);
  }

  std::string root_, pictures_;
};

TEST_F(TrayProperties, TheUpdateButtonsShowWhatThePrinterReports) {
  // The program reports the first large-capacity option, Tray 7 and a punch unit; the device a
  // paper in each of four trays.
  SetNumber(kQuorinXKey, u"Option Input", 0x100 | 0x40);
  SetNumber(kQuorinXKey, u"Option Output", 0x4000 | 0x40000);
  SetText(kTursapiKey, u"Trays",
          u"Tray 1|210|297|0\nTray 2|297|420|0\nTray 3|216|279|0\nTray 7|148|210|0");
  std::string script = root_ + "/trays.txt";
  std::ofstream(script) << "click 4038\n"
                           "png "
                        << pictures_
                        << "/accessories.png\n"
                           "sheet-tab \"Impostazioni formato carta\"\n"
                           "click 7020\n"
                           "png "
                        << pictures_
                        << "/trays.png\n"
                           "sheet ok\n";
  std::string output;
  ASSERT_EQ(Run(ShellQuoted(VELMAR_PROPERTIES) + " --root " + ShellQuoted(root_) + " --printer " +
                    ShellQuoted(kPrinter) + " --printer-sheet --script " + ShellQuoted(script) +
                    " --png-dir " + ShellQuoted(pictures_),
                &output),
            0)
      << output;
  for (const char* line :
       {"PrinterProperties: TRUE\n", "printer part OptLCTTAVRIK: 0 -> 1\n",
        "printer part OptTray7: 0 -> 1\n", "printer part OptBookletFinisher: 0 -> 1\n",
        "printer part PunchUnit: 0 -> 1\n", "printer part AvailableSizesTray1: 0 -> 8\n",
        "printer part AvailableSizesTray2: 0 -> 7\n", "printer part AvailableSizesTray3: 0 -> 4\n",
        "printer part AvailableSizesTray7: 0 -> 9\n",
        // The add-on's tray paper bytes 1-3 and 7.
        "printer part add-on bytes 1-3: 00 00 00 -> 08 07 04\n",
        "printer part add-on bytes 7-7: 00 -> 09\n"})
    EXPECT_NE(output.find(line), std::string::npos) << line << output;
  // The program started once, for this printer, with its quoted command line.
  EXPECT_EQ(Number(kQuorinXKey, u"Starts", 0), 1u);
  EXPECT_EQ(Text(kQuorinXKey, u"CommandLine"),
            u"\"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\2\\QuorinX.EXE\" \"Vassoi Desk\"");
  for (const char* name : {"accessories.png", "trays.png"}) {
    platform::testing::PngImage page;
    ASSERT_TRUE(platform::testing::ReadPng(pictures_ + "/" + name, &page)) << name;
    EXPECT_GT(page.width, 400) << name;
    EXPECT_GT(page.height, 300) << name;
  }
}

// A four-hole punch unit reported by the program is the accessories page's punch unit 5, listed
// by its name, and stays so through the page's refresh and OK.
TEST_F(TrayProperties, AFourHolePunchUnitIsListedAndKept) {
  SetNumber(kQuorinXKey, u"Option Input", 0);
  SetNumber(kQuorinXKey, u"Option Output", 0x1000000 | 0x400000);
  std::string script = root_ + "/punch.txt";
  std::ofstream(script) << "click 4038\npng " << pictures_ << "/four-holes.png\nsheet ok\n";
  std::string output;
  ASSERT_EQ(Run(ShellQuoted(VELMAR_PROPERTIES) + " --root " + ShellQuoted(root_) + " --printer " +
                    ShellQuoted(kPrinter) + " --printer-sheet --script " + ShellQuoted(script) +
                    " --png-dir " + ShellQuoted(pictures_) + " 2>&1",
                &output),
            0)
      << output;
  EXPECT_EQ(output.find("left idle"), std::string::npos) << output;
  EXPECT_NE(output.find("printer part PunchUnit: 0 -> 5\n"), std::string::npos) << output;
  platform::testing::PngImage page;
  ASSERT_TRUE(platform::testing::ReadPng(pictures_ + "/four-holes.png", &page));
  EXPECT_GT(page.width, 400);
  std::ofstream(script) << "png " << pictures_ << "/four-holes-again.png\nsheet ok\n";
  output.clear();
  ASSERT_EQ(Run(ShellQuoted(VELMAR_PROPERTIES) + " --root " + ShellQuoted(root_) + " --printer " +
                    ShellQuoted(kPrinter) + " --printer-sheet --script " + ShellQuoted(script) +
                    " --png-dir " + ShellQuoted(pictures_) + " 2>&1",
                &output),
            0)
      << output;
  EXPECT_EQ(output.find("PunchUnit"), std::string::npos) << output;
}

TEST_F(TrayProperties, AnInitialisedPrinterHasTheConfigurationValues) {
  std::string output;
  ASSERT_EQ(Run(ShellQuoted(VELMAR_INSPECT) + " registry --root " + ShellQuoted(root_) +
                    " 'HKLM\\SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\" + kPrinter +
                    "\\PrinterDriverData'",
                &output),
            0)
      << output;
  for (const char* value : {"QMIOASSIST", "QConfigFlag", "QConfigDefName", "QConfigSRName",
                            "Meta Printer Driver Name", "VelmarNT.QCF", "VelmarSR.EXE"})
    EXPECT_NE(output.find(value), std::string::npos) << value << "\n" << output;
}

}  // namespace
