// Lays out dialog descriptions into a resource script, at build time:
//   velmar-dialog-layout STRINGS.rc OUTPUT.rc DESCRIPTION...
// STRINGS.rc is the string table the descriptions' "#N" texts name (their widths come from it);
// OUTPUT.rc gets a DIALOG statement for each description, in the order given. A description
// that cannot be read or laid out is named with its line, and nothing is written.
#include <cstdio>
#include <fstream>
#include <string>

#include "tools/dialog-layout.h"
#include "tools/host-file.h"

int main(int argc, char** argv) {
  if (argc < 4) {
    fprintf(stderr, "usage: velmar-dialog-layout STRINGS.rc OUTPUT.rc DESCRIPTION...\n");
    return 2;
  }
  std::string stringsScript;
  if (!tools::ReadHostFile(argv[1], &stringsScript)) {
    fprintf(stderr, "velmar-dialog-layout: cannot read %s\n", argv[1]);
    return 1;
  }
  std::map<int, std::string> strings = dialoglayout::ReadStringTable(stringsScript);
  std::string script =
      "// Written by velmar-dialog-layout from the dialog descriptions; not to be edited.\n\n";
  for (int i = 3; i < argc; ++i) {
    std::string text, error;
    if (!tools::ReadHostFile(argv[i], &text)) {
      fprintf(stderr, "velmar-dialog-layout: cannot read %s\n", argv[i]);
      return 1;
    }
    dialoglayout::Dialog dialog;
    if (!dialoglayout::ReadDescription(text, argv[i], strings, &dialog, &error)) {
      fprintf(stderr, "velmar-dialog-layout: %s\n", error.c_str());
      return 1;
    }
    script += dialoglayout::ResourceScript(dialog);
  }
  std::string temporary = std::string(argv[2]) + ".part";
  std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
  out << script;
  out.close();
  if (!out || std::rename(temporary.c_str(), argv[2]) != 0) {
    fprintf(stderr, "velmar-dialog-layout: cannot write %s\n", argv[2]);
    std::remove(temporary.c_str());
    return 1;
  }
  return 0;
}
