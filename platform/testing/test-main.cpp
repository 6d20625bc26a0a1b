// The main program of the tests. Each test program gets a fresh platform root in a temporary
// directory, with every built module linked in where an installation would copy it; CTest runs
// each test in its own process, so each test has its own root.
#include <ftw.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include <platform/root.h>
#include <platform/testing.h>

namespace {

int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) { return remove(path); }

void RemoveTree(const std::string& directory) {
  nftw(directory.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
}

std::u16string Widen(const std::string& text) { return std::u16string(text.begin(), text.end()); }

// Links every file of the install manifest into the root: "built file<TAB>Windows directory".
bool InstallBuiltFiles(std::string* error) {
  std::ifstream manifest(VELMAR_INSTALL_MANIFEST);
  std::string line;
  while (std::getline(manifest, line)) {
    size_t tab = line.find('\t');
    if (tab == std::string::npos) continue;
    std::string built = line.substr(0, tab);
    std::string directory = line.substr(tab + 1);
    std::string name = built.substr(built.rfind('/') + 1);
    std::string target = platform::testing::HostPathOf(Widen(directory + "\\" + name));
    if (target.empty() || symlink(built.c_str(), target.c_str()) != 0) {
      *error = "cannot install " + built + " into " + directory;
      return false;
    }
  }
  return true;
}

bool IsListingOnly(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (strcmp(argv[i], "--gtest_list_tests") == 0) return true;
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (IsListingOnly(argc, argv)) return RUN_ALL_TESTS();

  const char* temp = getenv("TMPDIR");
  std::string pattern = std::string(temp && *temp ? temp : "/tmp") + "/velmar-root-XXXXXX";
  if (!mkdtemp(pattern.data())) {
    perror("mkdtemp");
    return 2;
  }
  std::string root = pattern;
  std::string error;
  if (!platform::CreateRoot(root, &error) || !platform::OpenRoot(root, &error) ||
      !InstallBuiltFiles(&error)) {
    fprintf(stderr, "test root: %s\n", error.c_str());
    RemoveTree(root);
    return 2;
  }
  pid_t owner = getpid();
  int result = RUN_ALL_TESTS();
  // Keep the root for a look when asked; a child process forked by a test never removes it.
  if (getpid() == owner && !getenv("VELMAR_KEEP_ROOT")) RemoveTree(root);
  else if (getpid() == owner) fprintf(stderr, "test root kept at %s\n", root.c_str());
  return result;
}
