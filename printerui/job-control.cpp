// The printer's values kept by the job-control module (authentication user name, network key).
#include "printerui/printerui-private.h"

void SetJobControlValue(LPCWSTR text, DWORD valueId, LPCWSTR printerName) {
  // placeholder: binding the job-control module and writing the value for the printer.
}
