// A host file read whole, for the programs of the tools.
#ifndef VELMAR_TOOLS_HOST_FILE_H
#define VELMAR_TOOLS_HOST_FILE_H

#include <string>

namespace tools {

// The file's bytes in *bytes; false, with errno telling why, when it cannot be opened or read.
bool ReadHostFile(const std::string& path, std::string* bytes);

}  // namespace tools

#endif
