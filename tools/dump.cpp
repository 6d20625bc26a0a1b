// velmar-dump: what a port file holds, for people (./velmar dump FILE.prn).
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/host-file.h"
#include "tools/port-dump.h"

int main(int argc, char** argv) {
  if (argc == 2 && (strcmp(argv[1], "--help") == 0 || strcmp(argv[1], "-h") == 0)) {
    printf(
        "usage: ./velmar dump FILE.prn\n"
        "Lists what a port file holds, a line per command after its byte offset: PJL lines,\n"
        "PCL commands, HP-GL/2 instructions, raster graphics as rows, fonts downloaded as\n"
        "headers and characters, then a summary. A file that is missing, unreadable or cut off\n"
        "is refused with exit status 1, after what was read.\n");
    return 0;
  }
  if (argc != 2 || argv[1][0] == '-') {
    fprintf(stderr, "usage: ./velmar dump FILE.prn\nvelmar-dump: see ./velmar dump --help\n");
    return 2;
  }
  const char* path = argv[1];
  std::string bytes;
  if (!tools::ReadHostFile(path, &bytes)) {
    fprintf(stderr, "velmar-dump: cannot read %s: %s\n", path, strerror(errno));
    return 1;
  }
  std::string dump, error;
  bool wellFormed = tools::DumpPortBytes(bytes, &dump, &error);
  fwrite(dump.data(), 1, dump.size(), stdout);
  if (!wellFormed) {
    fprintf(stderr, "velmar-dump: %s is not a well-formed printer stream: %s\n", path,
            error.c_str());
    return 1;
  }
  return 0;
}
