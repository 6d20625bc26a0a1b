// The start of every fuzz target: like a test program, the fuzzing process runs on a fresh
// platform root with every built module linked in, made before the first input and removed at
// exit. The inputs of one process share the root, so a target undoes what an input changed.
#include <cstdio>
#include <cstdlib>
#include <string>

#include <platform/module.h>
#include <platform/testing.h>

namespace {

std::string root;

void RemoveRoot() {
  if (!getenv("VELMAR_KEEP_ROOT")) platform::testing::RemoveTestRoot(root);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  platform::KeepFreedModulesMapped();
  std::string error;
  if (!platform::testing::CreateTestRoot(&root, &error)) {
    fprintf(stderr, "fuzz root: %s\n", error.c_str());
    exit(2);
  }
  atexit(RemoveRoot);
  return 0;
}
