// The journal channel: every journal byte reaches the spooler through here, as the job's data.
// Bytes collect in one 16 KB buffer, allocated at the first write, which goes to the spooler when
// it is full and at the end of each page; a block larger than the buffer goes directly. The
// running byte count counts bytes as they enter the buffer, so it is always the journal offset of
// the next byte. The first failed write becomes the document's sticky error: from then on every
// write returns it and writes nothing.
//
// In memory mode the bytes are appended to a growing block of the module heap instead (a record
// that travels inside an escape); they are not part of the journal yet and are not counted.
#include <algorithm>
#include <cstring>

#include "recorder/recorder-private.h"
#include "shared/journal-format.h"

namespace {

constexpr LONG kErrorOutOfMemory = 14;  // ERROR_OUTOFMEMORY
constexpr LONG kErrorWriteFault = 29;   // ERROR_WRITE_FAULT
constexpr LONG kErrorNoState = 87;      // ERROR_INVALID_PARAMETER

LONG SetStickyError(JobFinishingState* state, LONG error) {
  if (!state->stickyError) state->stickyError = error;
  return state->stickyError;
}

// One spooler write; a failure becomes the sticky error (the platform's last error, or a write
// fault when the platform gives none).
LONG SpoolOrFail(CorePdev* device, JobFinishingState* state, const void* data, ULONG length) {
  if (jfWriteSpool(device, data, length)) return 0;
  LONG error = LONG(EngGetLastError());
  return SetStickyError(state, error ? error : kErrorWriteFault);
}

LONG WriteMemory(JobFinishingState* state, const void* data, ULONG length) {
  ULONG total = state->memoryBytes + length;
  if (total < length) return SetStickyError(state, kErrorOutOfMemory);
  auto* grown = static_cast<BYTE*>(jfHeapRealloc(state->memoryBlock, total));
  if (!grown) return SetStickyError(state, kErrorOutOfMemory);
  memcpy(grown + state->memoryBytes, data, length);
  state->memoryBlock = grown;
  state->memoryBytes = total;
  return 0;
}

LONG FlushBuffer(CorePdev* device, JobFinishingState* state) {
  if (state->stickyError) return state->stickyError;
  if (!state->buffer || state->bufferFill == 0) return 0;
  LONG error = SpoolOrFail(device, state, state->buffer, state->bufferFill);
  if (!error) state->bufferFill = 0;
  return error;
}

LONG WriteBuffered(CorePdev* device, JobFinishingState* state, const BYTE* data, ULONG length) {
  if (!state->buffer) {
    state->buffer = static_cast<BYTE*>(pdlAlloc(kJournalBufferBytes));
    state->bufferFill = 0;
    if (!state->buffer) return SetStickyError(state, kErrorOutOfMemory);
  }
  if (state->stickyError) return state->stickyError;
  if (length > kJournalBufferBytes) {
    LONG error = FlushBuffer(device, state);
    if (error) return error;
    error = SpoolOrFail(device, state, data, length);
    if (!error) state->runningByteCount += length;
    return error;
  }
  while (length > kJournalBufferBytes - state->bufferFill) {
    ULONG taken = kJournalBufferBytes - state->bufferFill;
    memcpy(state->buffer + state->bufferFill, data, taken);
    state->bufferFill = kJournalBufferBytes;
    state->runningByteCount += taken;
    data += taken;
    length -= taken;
    LONG error = FlushBuffer(device, state);
    if (error) return error;
  }
  memcpy(state->buffer + state->bufferFill, data, length);
  state->bufferFill += length;
  state->runningByteCount += length;
  return 0;
}

}  // namespace

LONG jfWriteRecordType(CorePdev* device, BYTE type) {
  JobFinishingState* state = jfStateOf(device);
  if (!state) return kErrorNoState;
  if (state->stickyError) return state->stickyError;
  // The first record after a page ended opens the next page; the document's own records (1 to 4)
  // and records built in memory belong to no page.
  bool documentRecord = type >= JR_DOCHEADER && type <= JR_FINISHING;
  if (!state->pageOpen && (state->documentFlags & kJournalDocumentStarted) && !documentRecord &&
      !state->memoryMode) {
    LONG error = jfBeginPage(device);
    if (error) return error;
  }
  return jfWriteBytes(device, &type, sizeof type);
}

LONG jfWriteBytes(CorePdev* device, const void* data, ULONG length) {
  JobFinishingState* state = jfStateOf(device);
  if (!state) return kErrorNoState;
  if (state->stickyError) return state->stickyError;
  if (length == 0 || !data) return 0;
  if (state->memoryMode) return WriteMemory(state, data, length);
  return WriteBuffered(device, state, static_cast<const BYTE*>(data), length);
}

LONG jfFlushBuffer(CorePdev* device) {
  JobFinishingState* state = jfStateOf(device);
  if (!state) return kErrorNoState;
  return FlushBuffer(device, state);
}

BOOL jfWriteSpool(CorePdev* device, const void* data, ULONG length) {
  DWORD written = 0;
  if (!EngWritePrinter(device->hDriver, const_cast<void*>(data), length, &written)) return FALSE;
  if (written == length) return TRUE;
  // A short write loses journal bytes just as a failed one does.
  EngSetLastError(kErrorWriteFault);
  return FALSE;
}

void* jfHeapRealloc(void* block, ULONG size) {
  if (size == 0) {
    pdlFree(block);
    return nullptr;
  }
  if (!block) return pdlAlloc(size);
  if (pdlResizeInPlace(block, size)) return block;
  ULONG held = pdlBlockPayloadSize(block);
  if (held == 0) return nullptr;  // not a block of the heap
  void* moved = pdlAlloc(size);
  if (!moved) return nullptr;
  memcpy(moved, block, std::min(held, size));
  pdlFree(block);
  return moved;
}
