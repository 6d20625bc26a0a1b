// velmar-dump: what a port file holds, for people (./velmar dump FILE.prn).
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/host-file.h"
#include "tools/port-dump.h"

int main(int argc, char** argv) {
  if (argc != 2 || argv[1][0] == '-') {
    fprintf(stderr, "usage: velmar-dump FILE.prn\n");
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
