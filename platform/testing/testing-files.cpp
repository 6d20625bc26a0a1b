/*
 * Reads and writes whole files by host path, and reads what was printed to a file port by way of
 * its host path. A file that can't be opened reads as empty, like an empty one.
 */
#include <platform/testing.h>

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include <platform/spooler.h>

namespace platform::testing {

std::string ReadHostFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

bool WriteHostFile(const std::string& path, std::string_view bytes) {
  // Removing the old name first makes a new file, so other hard links to the old one keep their
  // content.
  unlink(path.c_str());
  int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (file < 0) return false;
  bool written = true;
  for (size_t at = 0; written && at < bytes.size();) {
    ssize_t wrote = write(file, bytes.data() + at, bytes.size() - at);
    // A write may take only part of the bytes; the loop goes on from there.
    written = wrote > 0;
    if (written) at += size_t(wrote);
  }
  return close(file) == 0 && written;
}

std::string ReadPort(std::u16string_view portName) {
  std::string hostPath = FilePortHostPath(portName);
  return hostPath.empty() ? std::string() : ReadHostFile(hostPath);
}

}  // namespace platform::testing
