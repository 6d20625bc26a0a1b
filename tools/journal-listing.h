// A journal as a person reads it (./velmar journal FILE): record 1 and its pre-document escapes,
// every record of every page with its offset, type, size and main fields, the surfaces, the page
// index, the finishing record with its tails and the trailer, read through the tests' journal
// reader.
#ifndef VELMAR_TOOLS_JOURNAL_LISTING_H
#define VELMAR_TOOLS_JOURNAL_LISTING_H

#include <string>

namespace tools {

// Lists the journal that ends `file`; false with `error` set when the reader finds it malformed
// (the listing then holds the parts read before the fault, and nothing for a file that has no
// journal's document header).
bool ListJournal(const std::string& file, std::string* listing, std::string* error);

}  // namespace tools

#endif
