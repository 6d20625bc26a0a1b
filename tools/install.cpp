// Installs the driver set into a platform root and adds a printer, so that a new machine has a
// printer in one step:
//   velmar-install --root DIR [--printer NAME] [--model NAME] [--port-file HOSTPATH] [--from DIR]
// The set's module files are copied into the printer-driver directory (from DIR when given, else
// the files the build produced); the files the package ships from outside the set and those of
// later work are named as what they are, and any other file missing is named too. The driver is
// registered under each model's name with the same files; the printer gets the model's driver
// and a file port that writes HOSTPATH (default: the file the root's port writes, else
// output.prn in the root).
#include <cstdio>
#include <string>

#include <platform/text.h>

#include "tools/driver-set.h"

namespace {

int Usage() {
  fprintf(stderr,
          "usage: velmar-install --root DIR [--printer NAME] [--model NAME] "
          "[--port-file HOSTPATH] [--from DIR]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  tools::DriverSetRequest request;
  std::u16string model = tools::kModelNames[0];
  for (int i = 1; i < argc; ++i) {
    std::string option = argv[i];
    if (i + 1 >= argc) return Usage();
    std::string value = argv[++i];
    if (option == "--root")
      request.root = value;
    else if (option == "--printer")
      request.printer = platform::Utf8ToUtf16(value);
    else if (option == "--model")
      model = platform::Utf8ToUtf16(value);
    else if (option == "--port-file")
      request.portFile = value;
    else if (option == "--from")
      request.from = value;
    else
      return Usage();
  }
  if (request.root.empty()) return Usage();
  request.model = tools::FindModelName(model);
  if (request.model.empty()) {
    fprintf(stderr, "velmar-install: unknown model \"%s\"; the models are %s\n",
            platform::Utf16ToUtf8(model).c_str(), tools::ModelNameList().c_str());
    return 2;
  }
  return tools::InstallDriverSet("velmar-install", request);
}
