// velmar-print: the print command as a program (./velmar print).
#include "tools/print-command.h"

int main(int argc, char** argv) { return tools::RunPrintCommand(argc, argv); }
