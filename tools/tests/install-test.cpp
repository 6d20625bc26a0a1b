#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <windows.h>
#include <winspool.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <platform/root.h>
#include <platform/testing.h>

namespace {

int RunInstall(const std::string& arguments, std::string* output) {
  return platform::testing::RunHostCommand(std::string(VELMAR_INSTALL) + " " + arguments, output);
}

void WriteFile(const std::string& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
}

TEST(Install, PutsTheDriverSetAndAPrinterOnTheRoot) {
  std::string root = platform::RootDirectory();
  std::string fixtures = root + "/fixtures";
  ASSERT_EQ(mkdir(fixtures.c_str(), 0777), 0);
  WriteFile(fixtures + "/VelmarKX.DLL", "graphics");
  WriteFile(fixtures + "/VelmarU.DLL", "interface");
  WriteFile(fixtures + "/VelmarS.DLL", "spooler side");
  std::string portFile = root + "/desk.prn";
  std::string arguments = "--root '" + root + "' --from '" + fixtures +
                          "' --printer 'Front Desk' --model 'Tavelle 55 PCL 5e' --port-file '" +
                          portFile + "'";
  std::string output;
  ASSERT_EQ(RunInstall(arguments, &output), 0) << output;
  // The files DIR lacks are named: the set's own, and those from outside it as what they are.
  EXPECT_NE(output.find("not in " + fixtures + ": VelmarL.DLL"), std::string::npos) << output;
  EXPECT_NE(output.find("not installed, shipped from outside the driver set: VelmarNT.QCF (the "
                        "settings file)"),
            std::string::npos)
      << output;

  // The files, seen through both names of the driver directory.
  EXPECT_EQ(platform::testing::ReadHostFile(platform::testing::HostPathOf(
                u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\VelmarKX.DLL")),
            "graphics");
  EXPECT_EQ(platform::testing::ReadHostFile(platform::testing::HostPathOf(
                u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\2\\velmars.dll")),
            "spooler side");
  // A built module linked into the root is replaced by the copy, not written through.
  std::string interfacePath = platform::testing::HostPathOf(
      u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\VelmarU.DLL");
  struct stat link = {};
  ASSERT_EQ(lstat(interfacePath.c_str(), &link), 0);
  EXPECT_FALSE(S_ISLNK(link.st_mode));
  EXPECT_EQ(platform::testing::ReadHostFile(interfacePath), "interface");

  // Every model has the driver; the printer has the model it was given.
  for (const char16_t* model : {u"Tavelle 40 PCL 5e", u"Tavelle 45 PCL 5e", u"Tavelle 55 PCL 5e"}) {
    HKEY key = nullptr;
    std::u16string path =
        u"System\\CurrentControlSet\\Control\\Print\\Environments\\Windows NT x86\\Drivers\\"
        u"Version-3\\" +
        std::u16string(model);
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
    RegCloseKey(key);
  }
  HANDLE printer = nullptr;
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"Front Desk"), &printer, nullptr));
  DWORD needed = 0;
  GetPrinterDriverW(printer, nullptr, 2, nullptr, 0, &needed);
  std::vector<BYTE> buffer(needed);
  ASSERT_TRUE(GetPrinterDriverW(printer, nullptr, 2, buffer.data(), needed, &needed));
  auto* driver = reinterpret_cast<DRIVER_INFO_2W*>(buffer.data());
  EXPECT_EQ(std::u16string(driver->pName), u"Tavelle 55 PCL 5e");
  EXPECT_EQ(std::u16string(driver->pConfigFile),
            u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\VelmarU.DLL");

  // The printer interface names the spooler-side module when the spooler adds the printer; the
  // stand-in here is no module, so the printer is added without the name, and a job's bytes go
  // through as they are.
  WCHAR module[32] = {};
  DWORD type = 0;
  EXPECT_EQ(GetPrinterDataW(printer, const_cast<LPWSTR>(u"SPLUserModePrinterDriver"), &type,
                            reinterpret_cast<LPBYTE>(module), sizeof module, &needed),
            DWORD(ERROR_FILE_NOT_FOUND));

  // A job on the new printer reaches the port file.
  DOC_INFO_1W doc{const_cast<LPWSTR>(u"Installed"), nullptr, const_cast<LPWSTR>(u"RAW")};
  ASSERT_NE(StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&doc)), 0u);
  DWORD written = 0;
  ASSERT_TRUE(WritePrinter(printer,
                           const_cast<char*>("\x1b"
                                             "E"),
                           2, &written));
  ASSERT_TRUE(EndDocPrinter(printer));
  ClosePrinter(printer);
  EXPECT_EQ(platform::testing::ReadHostFile(portFile),
            "\x1b"
            "E");

  // Installing again keeps the printer and succeeds.
  output.clear();
  EXPECT_EQ(RunInstall(arguments, &output), 0) << output;
}

std::string DriverFile(const char16_t* name) {
  return platform::testing::HostPathOf(
      std::u16string(u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\") + name);
}

// The time the model's driver key was last written.
FILETIME DriverWriteTime(const char16_t* model) {
  HKEY key = nullptr;
  std::u16string path =
      u"System\\CurrentControlSet\\Control\\Print\\Environments\\Windows NT x86\\Drivers\\"
      u"Version-3\\" +
      std::u16string(model);
  FILETIME written{};
  EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
  EXPECT_EQ(RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                             nullptr, nullptr, nullptr, &written),
            ERROR_SUCCESS);
  RegCloseKey(key);
  return written;
}

// Installing onto a root where prints may run: a file that is the same is left as it is, the
// drivers of an install that changed no file are left as they are, and a changed file that a
// process holds (as the loader holds a module it has mapped) is replaced by a new file while
// the old one is kept aside until no process holds it.
TEST(Install, LeavesWhatIsTheSameAndKeepsAReplacedFileWhileItIsHeld) {
  std::string root = platform::RootDirectory();
  std::string fixtures = root + "/fixtures";
  ASSERT_EQ(mkdir(fixtures.c_str(), 0777), 0);
  WriteFile(fixtures + "/VelmarKX.DLL", "graphics");
  WriteFile(fixtures + "/VelmarU.DLL", "interface");
  std::string arguments = "--root '" + root + "' --from '" + fixtures + "'";
  std::string output;
  ASSERT_EQ(RunInstall(arguments, &output), 0) << output;
  struct stat first {};
  ASSERT_EQ(stat(DriverFile(u"VelmarKX.DLL").c_str(), &first), 0);
  FILETIME written = DriverWriteTime(u"Tavelle 40 PCL 5e");

  // Again from the same files, one of them with a new time of last change but the same bytes.
  struct timespec later[2] = {{0, UTIME_OMIT}, {first.st_mtim.tv_sec + 10, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, (fixtures + "/VelmarU.DLL").c_str(), later, 0), 0);
  output.clear();
  ASSERT_EQ(RunInstall(arguments, &output), 0) << output;
  EXPECT_NE(output.find("unchanged VelmarKX.DLL\n"), std::string::npos) << output;
  EXPECT_NE(output.find("unchanged VelmarU.DLL\n"), std::string::npos) << output;
  EXPECT_EQ(output.find("copied"), std::string::npos) << output;
  EXPECT_NE(output.find("driver \"Tavelle 40 PCL 5e\" unchanged\n"), std::string::npos) << output;
  struct stat again {};
  ASSERT_EQ(stat(DriverFile(u"VelmarKX.DLL").c_str(), &again), 0);
  EXPECT_EQ(again.st_ino, first.st_ino);
  FILETIME unchanged = DriverWriteTime(u"Tavelle 40 PCL 5e");
  EXPECT_EQ(CompareFileTime(&unchanged, &written), 0);

  // A changed file while a process holds the old one.
  int held = open(DriverFile(u"VelmarKX.DLL").c_str(), O_RDONLY);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_SH), 0);
  WriteFile(fixtures + "/VelmarKX.DLL", "graphics, version 2");
  output.clear();
  ASSERT_EQ(RunInstall(arguments, &output), 0) << output;
  EXPECT_NE(output.find("copied VelmarKX.DLL\n"), std::string::npos) << output;
  EXPECT_NE(output.find("driver \"Tavelle 40 PCL 5e\"\n"), std::string::npos) << output;
  EXPECT_EQ(platform::testing::ReadHostFile(DriverFile(u"VelmarKX.DLL")), "graphics, version 2");
  struct stat replaced {};
  ASSERT_EQ(stat(DriverFile(u"VelmarKX.DLL").c_str(), &replaced), 0);
  EXPECT_NE(replaced.st_ino, first.st_ino);
  struct stat old {};
  ASSERT_EQ(fstat(held, &old), 0);
  EXPECT_EQ(old.st_nlink, 1u);  // kept aside under a name of its own
  std::string directory = DriverFile(u"Old");
  std::vector<std::string> kept;
  if (DIR* listing = opendir(directory.c_str())) {
    while (dirent* entry = readdir(listing))
      if (entry->d_name[0] != '.') kept.push_back(entry->d_name);
    closedir(listing);
  }
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(platform::testing::ReadHostFile(directory + "/" + kept[0]), "graphics");

  // Once no process holds it, the next install removes it.
  close(held);
  output.clear();
  ASSERT_EQ(RunInstall(arguments, &output), 0) << output;
  EXPECT_NE(access((directory + "/" + kept[0]).c_str(), F_OK), 0);
}

TEST(Install, RefusesAnUnknownModel) {
  std::string output;
  EXPECT_EQ(RunInstall("--root '" + platform::RootDirectory() + "' --model 'Tavelle 99'", &output),
            2);
  EXPECT_NE(output.find("unknown model"), std::string::npos);
  EXPECT_EQ(RunInstall("--printer x", &output), 2);  // no root
}

// From the build, every file of the set is there but those shipped from outside it, which are
// named once each as what they are, never as not built.
TEST(Install, NamesTheFilesFromOutsideTheSetAsWhatTheyAre) {
  std::string root = platform::RootDirectory() + "/fresh";
  std::string output;
  ASSERT_EQ(RunInstall("--root '" + root + "'", &output), 0) << output;
  EXPECT_EQ(output.find("not built yet"), std::string::npos) << output;
  EXPECT_NE(output.find("not installed, shipped from outside the driver set: VelmarNT.QCF (the "
                        "settings file), Velmar.HLP (the help file), VelmarCF.DLL (the "
                        "extended-device-settings module), VelmarZK.DLL (the optional add-on "
                        "pair, kernel side), VelmarZU.DLL (the optional add-on pair, user side)\n"),
            std::string::npos)
      << output;
  EXPECT_NE(output.find("copied VelmarQ.EXE\n"), std::string::npos) << output;
  EXPECT_NE(output.find("copied VelmarKX.DLL\n"), std::string::npos) << output;
}

}  // namespace
