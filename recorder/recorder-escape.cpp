// The escapes of a recording device: the job's strings that the user-interface side hands over
// around the start and the end of a document, and the question whether the device records. Every
// other escape, and font management, is answered by the PCL core.
#include <cstring>

#include "recorder/recorder-private.h"

namespace {

constexpr ULONG kQueryEscapeSupport = 8;  // QUERYESCSUPPORT

enum JournalStringEscape : ULONG {
  JFESC_GETJOURNALPATH = 15220,
  JFESC_SETJOURNALPATH = 15221,
  JFESC_GETOUTPUTPORT = 15222,
  JFESC_SETOUTPUTPORT = 15223,
  JFESC_GETDOCNAME = 15224,
  JFESC_SETDOCNAME = 15225,
  JFESC_QUERYRECORDING = 15226,  // only asked through QUERYESCSUPPORT
  JFESC_GETDEVICENAME = 15227,
  JFESC_SETDEVICENAME = 15228,
};

struct StoredString {
  BYTE** string;
  ULONG* size;
};

// The string an escape of 15220-15228 reads or writes; none for 15226.
bool StringOfEscape(JobFinishingState* state, ULONG escape, StoredString* out) {
  switch (escape) {
    case JFESC_GETJOURNALPATH:
    case JFESC_SETJOURNALPATH:
      *out = {&state->journalPath, &state->journalPathBytes};
      return true;
    case JFESC_GETOUTPUTPORT:
    case JFESC_SETOUTPUTPORT:
      *out = {&state->outputPort, &state->outputPortBytes};
      return true;
    case JFESC_GETDOCNAME:
    case JFESC_SETDOCNAME:
      *out = {&state->documentName, &state->documentNameBytes};
      return true;
    case JFESC_GETDEVICENAME:
    case JFESC_SETDEVICENAME:
      *out = {&state->deviceName, &state->deviceNameBytes};
      return true;
    default:
      return false;
  }
}

bool IsSetEscape(ULONG escape) {
  return escape == JFESC_SETJOURNALPATH || escape == JFESC_SETOUTPUTPORT ||
         escape == JFESC_SETDOCNAME || escape == JFESC_SETDEVICENAME;
}

ULONG PclEscape(SURFOBJ* surface, ULONG escape, ULONG inSize, PVOID in, ULONG outSize,
                PVOID out) {
  auto forward = jfPclSlot<CoreEscapeFunction>(jfDeviceOf(surface), kCoreEscape);
  return forward ? forward(surface, escape, inSize, in, outSize, out) : ULONG(-1);
}

}  // namespace

ULONG jfSetStoredString(BYTE** string, ULONG* size, const void* data, ULONG length) {
  pdlFree(*string);
  *string = nullptr;
  *size = 0;
  if (length == 0 || !data) return length;
  auto* copy = static_cast<BYTE*>(pdlAlloc(length));
  if (!copy) return 0;
  memcpy(copy, data, length);
  *string = copy;
  *size = length;
  return length;
}

ULONG jfGetStoredString(const BYTE* string, ULONG size, void* out, ULONG outSize) {
  if (!out || !string) return size;
  ULONG count = outSize < size ? outSize : size;
  if (count == 0) return size;
  memcpy(out, string, count);
  return count;
}

ULONG jfEscape(SURFOBJ* surface, ULONG escape, ULONG inSize, PVOID in, ULONG outSize, PVOID out) {
  JobFinishingState* state = jfStateOf(jfDeviceOf(surface));
  if (!state) return PclEscape(surface, escape, inSize, in, outSize, out);
  if (escape == kQueryEscapeSupport) {
    ULONG asked = 0;
    if (!in || inSize < sizeof asked) return 0;
    memcpy(&asked, in, sizeof asked);
    if (asked >= JFESC_GETJOURNALPATH && asked <= JFESC_SETDEVICENAME) return TRUE;
    // placeholder: the recorder's own answers for the escapes it records
    return PclEscape(surface, escape, inSize, in, outSize, out);
  }
  if (escape == JFESC_QUERYRECORDING) return ULONG(-1);
  StoredString string;
  if (StringOfEscape(state, escape, &string)) {
    if (IsSetEscape(escape)) return jfSetStoredString(string.string, string.size, in, inSize);
    return jfGetStoredString(*string.string, *string.size, out, outSize);
  }
  // placeholder: the recorded escapes and the settings escapes of a recording device
  return PclEscape(surface, escape, inSize, in, outSize, out);
}

ULONG jfFontManagement(SURFOBJ* surface, FONTOBJ* font, ULONG mode, ULONG inSize, PVOID in,
                       ULONG outSize, PVOID out) {
  CorePdev* device = jfDeviceOf(surface);
  JobFinishingState* state = jfStateOf(device);
  if (!state || state->stickyError) return 0;
  auto manage = jfPclSlot<CoreFontManagementFunction>(device, kCoreFontManagement);
  // placeholder: the font record of a successful DOWNLOADFACE
  return manage ? manage(surface, font, mode, inSize, in, outSize, out) : 0;
}
