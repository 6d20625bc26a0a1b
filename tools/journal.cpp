// velmar-journal: a journal file listed for people (./velmar journal FILE).
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/host-file.h"
#include "tools/journal-listing.h"

int main(int argc, char** argv) {
  if (argc == 2 && (strcmp(argv[1], "--help") == 0 || strcmp(argv[1], "-h") == 0)) {
    printf(
        "usage: ./velmar journal FILE\n"
        "Lists a job-finishing journal: record 1 and its early escapes, each page's records with\n"
        "offset, type, size and fields, the surfaces, the page index, the finishing record and\n"
        "the trailer. A journal the reader refuses is told first, then listed as far as it was\n"
        "read (exit status 1). ./velmar print --keep-journal FILE keeps a finishing job's.\n");
    return 0;
  }
  // A single argument starting with a dash is taken for an unknown option, so such a file has to
  // be named as ./-name. Status 2 marks wrong usage, apart from the 1 of an unreadable or refused
  // file.
  if (argc != 2 || argv[1][0] == '-') {
    fprintf(stderr, "usage: ./velmar journal FILE\nvelmar-journal: see ./velmar journal --help\n");
    return 2;
  }
  const char* path = argv[1];
  std::string bytes;
  if (!tools::ReadHostFile(path, &bytes)) {
    // Nothing may come between the failed read and this use of errno, or the reason could be
    // overwritten.
    fprintf(stderr, "velmar-journal: cannot read %s: %s\n", path, strerror(errno));
    return 1;
  }
  std::string listing, error;
  bool wellFormed = tools::ListJournal(bytes, &listing, &error);
  // A refused journal is told first, and then what was read before its fault.
  if (!wellFormed) {
    fprintf(stderr, "velmar-journal: %s is not a well-formed journal: %s%s\n", path, error.c_str(),
            listing.empty() ? "" : "; what was read before it follows");
    fflush(stderr);
  }
  // Written by length and not as a format string, since the listing can contain percent signs, as
  // in the finishing scale.
  fwrite(listing.data(), 1, listing.size(), stdout);
  return wellFormed ? 0 : 1;
}
