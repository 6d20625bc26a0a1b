// What a printer's port bytes hold, for people: the PJL lines, the PCL commands, the HP-GL/2
// instructions, raster graphics as counts of rows and transfers, and the fonts downloaded, one
// line each in stream order, read through the PCL readers of the tests.
#ifndef VELMAR_TOOLS_PORT_DUMP_H
#define VELMAR_TOOLS_PORT_DUMP_H

#include <string>

namespace tools {

// The lines of `bytes`, each after its offset in the stream, and a closing count of what they
// hold. False when the stream is not well formed: *dump then ends with what was read before the
// fault, and *error names the fault and its offset.
bool DumpPortBytes(const std::string& bytes, std::string* dump, std::string* error);

}  // namespace tools

#endif
