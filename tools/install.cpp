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

constexpr char kUsage[] =
    "usage: ./velmar install --root DIR [--printer NAME] [--model NAME] [--port-file HOSTPATH]\n"
    "                        [--from DIR]\n";

int Usage() {
  fprintf(stderr, "%svelmar-install: see ./velmar install --help\n", kUsage);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  tools::DriverSetRequest request;
  std::u16string model = tools::kModelNames[0];
  for (int i = 1; i < argc; ++i) {
    std::string option = argv[i];
    if (option == "--help" || option == "-h") {
      printf("%s%s", kUsage,
             "Installs the driver set into a platform root and adds a printer on a file port:\n"
             "  --printer NAME       the printer (default: the model's name)\n"
             "  --model NAME         Tavelle 40 PCL 5e (the default), Tavelle 45 PCL 5e or\n"
             "                       Tavelle 55 PCL 5e\n"
             "  --port-file HOSTPATH the host file the printer's port writes (default: the file\n"
             "                       the root's port writes, else output.prn in the root)\n"
             "  --from DIR           the set's files from DIR (default: the build's)\n");
      return 0;
    }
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
