// The driver's escapes: the platform's escapes a PCL printer driver answers and the system's
// private escapes (settings, cancel and page count, drawing override, font loading, page offset
// and page control, comments, and the journal player's sheet, page and copy information).
#include <cstring>
#include <limits>

#include "pcl/pcl-private.h"
#include "pcl/soft-font-private.h"
#include "shared/private-escapes.h"

namespace {

constexpr ULONG kEscapeUnsupported = ULONG(-1);
constexpr ULONG kLargestCopyCount = 10000;
// The comment escape uses at most this many bytes of its text.
constexpr ULONG kLargestComment = 256;
// The manual-duplex escape's padding, which ends what the printer has buffered.
constexpr ULONG kManualDuplexPadding = 128;
// The default mix of the drawing override (R2_COPYPEN) for a mix outside 1 to 16.
constexpr ULONG kDefaultOverrideMix = 13;

// The input's 32-bit words; false with last error 87 when the input is shorter than `count`.
bool ReadInputWords(ULONG inSize, const void* in, LONG* words, ULONG count) {
  if (!in || inSize < count * sizeof(LONG)) {
    EngSetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  memcpy(words, in, count * sizeof(LONG));
  return true;
}

ULONG SetCopyCount(PclPdev* device, ULONG inSize, const void* in, ULONG outSize, void* out) {
  if (!in) return kEscapeUnsupported;
  LONG requested = 0;
  if (!ReadInputWords(inSize, in, &requested, 1)) return 0;
  ULONG copies = static_cast<ULONG>(requested);
  if (copies > kLargestCopyCount) copies = kLargestCopyCount;
  if (copies == 0) copies = 1;
  device->copyCount = static_cast<LONG>(copies);
  if (out && outSize >= sizeof copies) memcpy(out, &copies, sizeof copies);
  return 1;
}

// Pass-through data before the document starts goes to the spooler at once, ahead of anything
// buffered; a tagged stream gets it as one printer-data record, header and data in one write.
ULONG PassThroughDirect(PclPdev* device, const BYTE* data, USHORT count) {
  bool tagged = device->output.tagged;
  ULONG headerSize = tagged ? sizeof(StreamRecordHeader) : 0;
  ULONG size = headerSize + count;
  auto* block = static_cast<BYTE*>(pdlAlloc(size ? size : 1));
  if (!block) return kEscapeUnsupported;
  if (tagged) {
    StreamRecordHeader header{STREAM_OP_PRINTER_DATA, count, kStreamRecordMarker};
    memcpy(block, &header, headerSize);
  }
  memcpy(block + headerSize, data, count);
  DWORD written = 0;
  BOOL ok = EngWritePrinter(device->pdev.hDriver, block, size, &written);
  pdlFree(block);
  if (!ok || written < headerSize) return kEscapeUnsupported;
  return written - headerSize;
}

ULONG PassThrough(PclPdev* device, ULONG inSize, const void* in) {
  USHORT count = 0;
  if (!in || inSize < sizeof count) {
    EngSetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  memcpy(&count, in, sizeof count);
  // The count may not reach past the caller's buffer.
  if (count > inSize - sizeof count) {
    EngSetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const BYTE* data = static_cast<const BYTE*>(in) + sizeof count;
  CorePdev& pdev = device->pdev;
  if (pdlGetPassThroughMode(pdev.pInstance, pdev.pSettings) != 0 ||
      (device->documentFlags & kOutputFailed))
    return count;
  if (device->documentFlags & kDocumentStarted) {
    pdlWriteBytes(device, LANG_PCL, data, count);
    return count;
  }
  return PassThroughDirect(device, data, count);
}

ULONG GetTechnology(ULONG outSize, void* out) {
  static constexpr WCHAR kTechnology[6] = {u'P', u'C', u'L', 0, 0, 0};
  if (!out || outSize < sizeof kTechnology) {
    EngSetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  memcpy(out, kTechnology, sizeof kTechnology);
  return 1;
}

ULONG GetJobSettings(PclPdev* device, ULONG outSize, void* out) {
  if (!out && outSize) {
    EngSetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  ULONG size = outSize < device->pdev.cbSettings ? outSize : device->pdev.cbSettings;
  if (size) memcpy(out, device->pdev.pSettings, size);
  return 1;
}

// The caller's bytes replace the job's settings; the record's layout stays the device's: its
// part offsets, so that no caller can move where the core reads the printer and runtime parts,
// and its DEVMODE sizes, so that the record still says how many bytes it holds as a DEVMODE
// (the recorder writes it into the journal by them).
ULONG SetJobSettings(PclPdev* device, ULONG inSize, const void* in) {
  if (!in && inSize) {
    EngSetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  CompleteDevmode* settings = device->pdev.pSettings;
  LONG printerPart = settings->iOffsetPS;
  LONG runtimePart = settings->iOffsetSS;
  WORD publicSize = settings->dm.dmSize;
  WORD privateSize = settings->dm.dmDriverExtra;
  ULONG size = inSize < device->pdev.cbSettings ? inSize : device->pdev.cbSettings;
  if (size) memcpy(settings, in, size);
  settings->iOffsetPS = printerPart;
  settings->iOffsetSS = runtimePart;
  settings->dm.dmSize = publicSize;
  settings->dm.dmDriverExtra = privateSize;
  return 1;
}

ULONG SetDrawOverride(PclPdev* device, ULONG inSize, const void* in) {
  ULONG words[3];
  if (!in || inSize != sizeof words) return 0;
  memcpy(words, in, sizeof words);
  ULONG mix = words[2] >= 1 && words[2] <= 16 ? words[2] : kDefaultOverrideMix;
  device->drawOverride.mode = words[0];
  device->drawOverride.outlineWidth = words[1];
  device->drawOverride.mixWord = mix * 257;
  return 1;
}

ULONG LoadFonts(PclPdev* device, ULONG escape, ULONG inSize, const void* in) {
  CorePdev& pdev = device->pdev;
  bool fontJob = escape == ESC_LOAD_FONT_DATABASE &&
                 pdlIsDownloadingFont(pdev.pInstance, pdev.pSettings) == 1;
  if (!pdlUseDeviceFonts(pdev.pInstance, pdev.pSettings) && !fontJob) return 0;
  return LoadFontList(device, in, inSize, escape == ESC_LOAD_FONT_DATABASE);
}

ULONG PageOffsetEscape(PclPdev* device, ULONG inSize, const void* in) {
  LONG offset[2];
  if (!in || inSize != sizeof offset) return 0;
  memcpy(offset, in, sizeof offset);
  return pdlSetPageOffset(device, offset[0], offset[1]);
}

// The comment's bytes that cannot end the comment or start a command: no double quote and no
// control byte.
ULONG CommentText(const BYTE* in, ULONG inSize, char* text) {
  ULONG used = inSize < kLargestComment ? inSize : kLargestComment;
  ULONG length = 0;
  for (ULONG i = 0; i < used; ++i)
    if (in[i] != '"' && in[i] >= 0x20 && in[i] != 0x7F) text[length++] = static_cast<char>(in[i]);
  return length;
}

ULONG WriteComment(PclPdev* device, ULONG inSize, const void* in) {
  if (!in || !inSize) return 0;
  char text[kLargestComment];
  ULONG length = CommentText(static_cast<const BYTE*>(in), inSize, text);
  if (device->documentFlags & kDocumentStarted) {
    pdlWriteString(device, LANG_HPGL2, "CO\"");
    pdlWriteBytes(device, LANG_HPGL2, text, length);
    pdlWriteString(device, LANG_HPGL2, "\"");
  } else {
    pdlWriteString(device, LANG_PJL, "@PJL COMMENT ");
    pdlWriteBytes(device, LANG_PJL, text, length);
    pdlWriteString(device, LANG_PJL, "\n");
  }
  return 1;
}

ULONG ManualDuplex(PclPdev* device) {
  static constexpr BYTE kPadding[kManualDuplexPadding] = {};
  pdlWriteBytes(device, LANG_RAW, kPadding, sizeof kPadding);
  pdlFlushCapture(device);
  pdlFlushOutput(device);
  return 1;
}

}  // namespace

LONG pdlIsEscapeSupported(PclPdev* device, ULONG escape) {
  switch (escape) {
    case QUERYESCSUPPORT:
    case GETTECHNOLOGY:
      return 1;
    case PASSTHROUGH:
      return pdlGetPassThroughMode(device->pdev.pInstance, device->pdev.pSettings) != 2;
    default:
      return 0;
  }
}

LONG pdlSetSideFlag(const void* in, PclPdev* device) {
  LONG value = 0;
  memcpy(&value, in, sizeof value);
  PclPageCounters& counters = device->counters;
  if (value) {
    counters.savedJobPageNumber = counters.jobPageNumber;
    counters.instructionPageNumber = value;
    counters.jobPageNumber = 0;
  } else {
    counters.jobPageNumber = counters.savedJobPageNumber;
    counters.instructionPageNumber = 0;
    counters.savedJobPageNumber = -1;
  }
  DriverInstance* instance = device->pdev.pInstance;
  pdlSetInstructionPageNumber(instance, device->pdev.pSettings, counters.instructionPageNumber);
  pdlSetJobPageNumber(instance, device->pdev.pSettings, counters.jobPageNumber);
  return 1;
}

LONG pdlSetSheetInfo(const void* in, PclPdev* device) {
  LONG words[2];
  memcpy(words, in, sizeof words);
  DriverInstance* instance = device->pdev.pInstance;
  device->counters.jobPageNumber = words[1];
  pdlSetJobPageNumber(instance, device->pdev.pSettings, words[1]);
  pdlSetRepeatNumber(instance, device->pdev.pSettings, words[0]);
  return 1;
}

LONG pdlSetCopyState(PclPdev* device, const void* in) {
  LONG words[2];
  memcpy(words, in, sizeof words);
  DriverInstance* instance = device->pdev.pInstance;
  switch (words[0]) {
    case 0:
      device->counters.copyNumber = words[1];
      pdlSetCopyNumber(instance, device->pdev.pSettings, words[1]);
      return 1;
    case 1:
      device->counters.insertedBlankPage = words[1];
      pdlSetInsertedBlankPage(instance, device->pdev.pSettings, words[1]);
      return 1;
    default:
      return 0;
  }
}

LONG pdlPageOffsetHookA(PclPdev* device) { return 1; }

LONG pdlPageOffsetHookB(PclPdev* device, LONG dx, LONG dy) { return 1; }

LONG pdlSetPageOffset(PclPdev* device, LONG x, LONG y) {
  PclPageOffset& offset = device->pageOffset;
  if (offset.x == x && offset.y == y) return 0;
  // An offset is taken back by its negation, which the least coordinate does not have: such an
  // offset is refused and the stored one kept.
  constexpr LONG kLeast = std::numeric_limits<LONG>::min();
  if (x == kLeast || y == kLeast) return 0;
  LONG changed = 0;
  if (offset.active) {
    pdlPageOffsetHookB(device, -offset.x, -offset.y);
    offset.active = FALSE;
    pdlPageOffsetHookA(device);
    changed = 1;
  }
  if (x || y) {
    offset.active = TRUE;
    pdlPageOffsetHookA(device);
    pdlPageOffsetHookB(device, x, y);
    changed = 1;
  }
  offset.x = x;
  offset.y = y;
  return changed;
}

ULONG pdlEscape(SURFOBJ* surface, ULONG escape, ULONG inSize, PVOID in, ULONG outSize, PVOID out) {
  PclPdev* device = pdlDeviceOfSurface(surface);
  if (!device) return 0;
  CorePdev& pdev = device->pdev;
  LONG words[2];
  switch (escape) {
    case QUERYESCSUPPORT:
      if (!ReadInputWords(inSize, in, words, 1)) return 0;
      if (ULONG(words[0]) == SETCOPYCOUNT) return kLargestCopyCount;
      return pdlIsEscapeSupported(device, ULONG(words[0]));
    case SETCOPYCOUNT:
      return SetCopyCount(device, inSize, in, outSize, out);
    case PASSTHROUGH:
      return PassThrough(device, inSize, in);
    case GETTECHNOLOGY:
      return GetTechnology(outSize, out);
    case ESC_GET_JOB_SETTINGS:
      return GetJobSettings(device, outSize, out);
    case ESC_SET_JOB_SETTINGS:
      return SetJobSettings(device, inSize, in);
    case ESC_GET_JOB_SETTINGS_SIZE:
      return pdev.pInstance ? static_cast<ULONG>(pdev.pInstance->completeSize) : pdev.cbSettings;
    case JFESC_ABORTJOB:
      pdev.fAbortJob = TRUE;
      return 1;
    case JFESC_GETPAGECOUNT:
      return static_cast<ULONG>(pdev.pageCounter +
                                ((device->documentFlags & kPageHasOutput) ? 0 : 1));
    case ESC_SET_DRAW_OVERRIDE:
      return SetDrawOverride(device, inSize, in);
    case ESC_LOAD_SOFT_FONT:
    case ESC_LOAD_FONT_DATABASE:
      return LoadFonts(device, escape, inSize, in);
    case ESC_SET_PAGE_OFFSET:
      return PageOffsetEscape(device, inSize, in);
    case ESC_START_INSERTED_PAGE:
      device->counters.insertedBlankPage = 1;
      pdlSetInsertedBlankPage(pdev.pInstance, pdev.pSettings, 1);
      return pdlStartPage(surface);
    case ESC_SEND_PAGE_NOW:
      return pdlSendPage(surface);
    case ESC_WRITE_COMMENT:
      return WriteComment(device, inSize, in);
    case JFESC_SETSIDECOUNT:
      if (!ReadInputWords(inSize, in, words, 1)) return 0;
      device->counters.totalPhysicalPages = words[0];
      pdlSetTotalPhysicalPages(pdev.pInstance, pdev.pSettings, words[0]);
      return 1;
    case JFESC_SETPAGECOUNT:
      if (!ReadInputWords(inSize, in, words, 1)) return 0;
      device->counters.totalJobPages = words[0];
      pdlSetTotalJobPages(pdev.pInstance, pdev.pSettings, words[0]);
      return 1;
    case JFESC_MANUALDUPLEX:
      return ManualDuplex(device);
    case JFESC_SIDEFLAG:
      if (!ReadInputWords(inSize, in, words, 1)) return 0;
      return pdlSetSideFlag(in, device);
    case JFESC_SHEETINFO:
      if (!ReadInputWords(inSize, in, words, 2)) return 0;
      return pdlSetSheetInfo(in, device);
    case JFESC_SETCOPYSTATE:
      if (!ReadInputWords(inSize, in, words, 2)) return 0;
      return pdlSetCopyState(device, in);
    case JFESC_QUERYPATHSUPPORT:
      return device->counters.banding ? 1 : 0;
    default:
      return kEscapeUnsupported;
  }
}
