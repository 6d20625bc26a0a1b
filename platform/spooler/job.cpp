// Print jobs.
#include "spooler-private.h"

namespace platform::spooler {

// placeholder: jobs
void EndOpenDocument(PrinterHandle& printer) {}
DWORD ActiveJobCount(std::u16string_view printerName) { return 0; }

}  // namespace platform::spooler
