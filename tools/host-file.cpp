// A host file read whole.
#include <cerrno>
#include <cstdio>
#include <string>

#include "tools/host-file.h"

namespace tools {

// Appends the file to the emptied string in blocks of up to 64 KiB; after a read error the part
// already read stays there.
bool ReadHostFile(const std::string& path, std::string* bytes) {
  bytes->clear();
  FILE* file = fopen(path.c_str(), "rb");
  if (!file) return false;
  char buffer[65536];
  size_t count;
  while ((count = fread(buffer, 1, sizeof buffer, file)) > 0) bytes->append(buffer, count);
  bool failed = ferror(file);
  // fclose may change errno, so the value left by the read is kept across it for the caller.
  int error = errno;
  fclose(file);
  errno = error;
  return !failed;
}

}  // namespace tools
