#include <platform/testing.h>

#include <fstream>
#include <iterator>

#include <platform/spooler.h>

namespace platform::testing {

std::string ReadHostFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::string ReadPort(std::u16string_view portName) {
  std::string hostPath = FilePortHostPath(portName);
  return hostPath.empty() ? std::string() : ReadHostFile(hostPath);
}

}  // namespace platform::testing
