// The main program of the tests. Each test program gets a fresh platform root in a temporary
// directory, with every built module linked in where an installation would copy it; CTest runs
// each test in its own process, so each test has its own root.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <platform/process.h>
#include <platform/testing.h>

namespace {

bool IsListingOnly(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (strcmp(argv[i], "--gtest_list_tests") == 0) return true;
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (IsListingOnly(argc, argv)) return RUN_ALL_TESTS();

  std::string root, error;
  if (!platform::testing::CreateTestRoot(&root, &error)) {
    fprintf(stderr, "test root: %s\n", error.c_str());
    return 2;
  }
  pid_t owner = getpid();
  int result = RUN_ALL_TESTS();
  // Keep the root for a look when asked; a child process forked by a test never removes it.
  if (getpid() == owner) platform::EndRootProcesses();
  if (getpid() == owner && !getenv("VELMAR_KEEP_ROOT"))
    platform::testing::RemoveTestRoot(root);
  else if (getpid() == owner)
    fprintf(stderr, "test root kept at %s\n", root.c_str());
  return result;
}
