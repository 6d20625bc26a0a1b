// velmar-journal: a journal file listed for people (./velmar journal FILE).
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/journal-listing.h"

int main(int argc, char** argv) {
  if (argc != 2 || argv[1][0] == '-') {
    fprintf(stderr, "usage: velmar-journal FILE\n");
    return 2;
  }
  const char* path = argv[1];
  std::string bytes;
  FILE* file = fopen(path, "rb");
  if (file) {
    char buffer[65536];
    size_t count;
    while ((count = fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, count);
  }
  if (!file || ferror(file)) {
    fprintf(stderr, "velmar-journal: cannot read %s: %s\n", path, strerror(errno));
    if (file) fclose(file);
    return 1;
  }
  fclose(file);
  std::string listing, error;
  bool wellFormed = tools::ListJournal(bytes, &listing, &error);
  fwrite(listing.data(), 1, listing.size(), stdout);
  if (!wellFormed) {
    fprintf(stderr, "velmar-journal: %s is not a well-formed journal: %s\n", path, error.c_str());
    return 1;
  }
  return 0;
}
