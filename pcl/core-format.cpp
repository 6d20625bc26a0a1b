// The core's text helpers: the printer-command formatter and the wide-to-ANSI conversion.
#include "pcl/pcl-private.h"

// placeholder: the formatter's conversions; until then nothing is written.
int pdlFormat(char* out, const char* format, va_list arguments) {
  if (out) *out = '\0';
  return 0;
}

int pdlPrintf(char* out, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  int count = pdlFormat(out, format, arguments);
  va_end(arguments);
  return count;
}

char* pdlWideToAnsi(char* out, LPCWSTR wide, int size) {
  // placeholder: the engine's code-page conversion.
  if (out && size > 0) *out = '\0';
  return out;
}
