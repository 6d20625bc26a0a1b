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

// AddressSanitizer keeps what a fuzzing process frees poisoned, so that a later use shows, for the
// next 32 MB of frees rather than its 256 MB: far more than one input frees (a finding must show
// from its own input alone), while cycling through 256 MB puts every allocation on memory the
// process has not touched for thousands of inputs, whose page faults then cost more than the
// input's own work.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=32"; }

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
