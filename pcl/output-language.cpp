// The writer of every byte the core produces: it brings the printer into the language the bytes
// are written in (PJL, PCL, HP-GL/2 or HP-GL/2 label text), then appends them to the output
// buffer, or to the capture buffer while a banded page is captured.
#include <cstring>

#include "pcl/pcl-private.h"

namespace {

// The sequences that leave one language for another, by target (rows) and by the language left
// (columns: PJL, PCL or PCL at the pen, HP-GL/2, label text). Raw output and unknown languages
// are entered and left without a sequence. "\x03" is ETX, which ends label text.
enum LanguageColumn { kFromPjl, kFromPcl, kFromHpgl2, kFromLabel, kLanguageColumns };

struct LanguageTransition {
  LONG target;
  const char* from[kLanguageColumns];
};

constexpr LanguageTransition kLanguageTransitions[] = {
    {LANG_PJL, {"", "\x1b%-12345X", "\x1b%0A\x1b%-12345X", "\x03\x1b%0A\x1b%-12345X"}},
    {LANG_PCL, {"@PJL ENTER LANGUAGE=PCL\n", "", "\x1b%0A", "\x03\x1b%1A"}},
    {LANG_PCL_FROM_PEN, {"@PJL ENTER LANGUAGE=PCL\n", "", "\x1b%1A", "\x03\x1b%1A"}},
    {LANG_HPGL2, {"@PJL ENTER LANGUAGE=PCL\n\x1b%0B", "\x1b%0B", "", "\x03"}},
    {LANG_HPGL2_LABEL, {"@PJL ENTER LANGUAGE=PCL\n\x1b%0BLB", "\x1b%0BLB", "LB", ""}},
};

// The column of the language left, or -1 for one left without a sequence.
int LanguageColumnOf(LONG mode) {
  switch (mode & 0xFF) {
    case LANG_PJL:
      return kFromPjl;
    case LANG_PCL:
    case LANG_PCL_FROM_PEN:
      return kFromPcl;
    case LANG_HPGL2:
      return kFromHpgl2;
    case LANG_HPGL2_LABEL:
      return kFromLabel;
    default:
      return -1;
  }
}

bool IsPcl(LONG mode) { return (mode & 0xFF) == LANG_PCL || (mode & 0xFF) == LANG_PCL_FROM_PEN; }
bool IsHpgl2(LONG mode) { return (mode & 0xFF) == LANG_HPGL2 || (mode & 0xFF) == LANG_HPGL2_LABEL; }

}  // namespace

void pdlSetLanguage(PclPdev* device, LONG mode) {
  if (!(device->documentFlags & kPageHasOutput)) pdlOpenPageOutput(device);
  if ((device->documentFlags & kCaptureOn) && device->capture.used == 0)
    device->capture.startMode = device->pdev.languageMode;
  LONG current = device->pdev.languageMode;
  if ((current & 0xFF) == (mode & 0xFF)) return;
  int column = LanguageColumnOf(current);
  const LanguageTransition* transition = nullptr;
  for (const LanguageTransition& candidate : kLanguageTransitions)
    if (candidate.target == (mode & 0xFF)) transition = &candidate;
  if (transition && column >= 0) {
    const char* sequence = transition->from[column];
    pdlPutBytes(device, static_cast<ULONG>(strlen(sequence)), sequence);
    // The colour the printer holds is not known after PCL and HP-GL/2 change places.
    if ((IsPcl(mode) && IsHpgl2(current)) || ((mode & 0xFF) == LANG_HPGL2 && IsPcl(current)))
      device->printerState.rgbForeground = kUnknownForeground;
  }
  device->pdev.languageMode = mode;
}

ULONG pdlPutBytes(PclPdev* device, ULONG length, const void* data) {
  if (device->documentFlags & kOutputFailed) return 0;
  if (!length || (device->documentFlags & kOutputSuppressed)) return 1;
  if (!(device->documentFlags & kPageStateBegun)) pdlBeginPageState(device);
  if (device->documentFlags & kOutputFailed) return 0;
  ULONG result;
  if (device->output.currentDataOp == STREAM_OP_JOB_DATA && (device->documentFlags & kCaptureOn))
    result = pdlAppendCapture(device, data, length) ? length : 0;
  else
    result = pdlAppendOutput(device, length, data);
  if (!result) device->documentFlags |= kOutputFailed;
  return result;
}

ULONG pdlWriteBytes(PclPdev* device, LONG mode, const void* data, ULONG length) {
  pdlSetLanguage(device, mode);
  return pdlPutBytes(device, length, data);
}

ULONG APIENTRY pdlWriteDev(CorePdev* device, ULONG mode, const void* data, ULONG length) {
  if (!device) return 0;
  if (mode == kWriteDevFlush) return pdlFlushOutput(AsPclPdev(device));
  return pdlWriteBytes(AsPclPdev(device), static_cast<LONG>(mode), data, length);
}

ULONG pdlWriteString(PclPdev* device, LONG mode, const char* text) {
  return pdlWriteBytes(device, mode, text, text ? static_cast<ULONG>(strlen(text)) : 0);
}

ULONG pdlWriteFormat(PclPdev* device, LONG mode, const char* format, ...) {
  if (!format) return 0;
  char text[512];
  va_list arguments;
  va_start(arguments, format);
  int length = pdlFormatBounded(text, sizeof text, format, arguments);
  va_end(arguments);
  return pdlWriteBytes(device, mode, text, static_cast<ULONG>(length));
}

ULONG pdlWriteEscape(PclPdev* device, const char characters[3], LONG value) {
  // PCL reads a missing value as 0, so 0 is left out.
  if (value)
    return pdlWriteFormat(device, LANG_PCL, "\x1b%c%c%d%c", characters[0], characters[1], value,
                          characters[2]);
  return pdlWriteFormat(device, LANG_PCL, "\x1b%c%c%c", characters[0], characters[1],
                        characters[2]);
}

void pdlSelectDataOp(PclPdev* device, BOOL forPrinter) {
  PclOutputState& output = device->output;
  ULONG op = forPrinter && output.streamLevel >= 3 && output.tagged ? STREAM_OP_PRINTER_DATA
                                                                    : STREAM_OP_JOB_DATA;
  if (op != output.currentDataOp) pdlSetLanguage(device, LANG_PCL);
  output.currentDataOp = op;
}
