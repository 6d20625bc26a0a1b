// Installing the driver set into a platform root: its files into the printer-driver directory,
// a driver per model, a file port and a printer. The install and print commands share it.
#ifndef VELMAR_TOOLS_DRIVER_SET_H
#define VELMAR_TOOLS_DRIVER_SET_H

#include <string>

namespace tools {

// The models of the driver set, the first one the default.
inline constexpr int kModelCount = 3;
extern const char16_t* const kModelNames[kModelCount];

// The model's name as the set spells it, or empty when `name` names no model (in any case).
std::u16string FindModelName(const std::u16string& name);

struct DriverSetRequest {
  std::string root;        // the root's host directory, created when missing
  std::u16string printer;  // the printer to add; the model's name when empty
  std::u16string model;    // one of kModelNames
  std::string portFile;    // the host file the printer's port writes; output.prn in the root
  std::string from;        // where the set's files come from; the build's when empty
  bool quiet = false;      // no line for each file and driver
};

// Opens (creating) the root, copies the set's files, adds each model's driver, points the file
// port at `portFile` and adds the printer when it is missing. Messages go to stdout and stderr
// after `program`'s name; the result is the command's exit status (0 for success).
int InstallDriverSet(const char* program, const DriverSetRequest& request);

}  // namespace tools

#endif
