// The print command, callable in-process: velmar-print is its program.
//   velmar-print FILE --root DIR [-o OUT] [--out-dir DIR] [options]   (see --help)
#ifndef VELMAR_TOOLS_PRINT_COMMAND_H
#define VELMAR_TOOLS_PRINT_COMMAND_H

namespace tools {

// Runs the command on its arguments (argv[0] the program): opens the root, installs the driver
// set, adds the printer when it is missing and prints FILE to OUT. Messages go to stdout and
// stderr; the result is the exit status: 0 printed (or help given), 1 printing failed, 2 a bad
// command line.
int RunPrintCommand(int argc, char** argv);

}  // namespace tools

#endif
