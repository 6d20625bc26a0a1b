// The output stream: the device's 4,096-byte buffer, its tagged records and the writes to the
// spooler. A tagged buffer holds records {op, length or parameter, 0xADD1} that the spooler-side
// module interprets; an untagged one holds plain bytes behind a first header that is never sent.
#include <cstring>

#include "pcl/drawing-private.h"
#include "pcl/pcl-private.h"
#include "shared/model-tables.h"

namespace {

constexpr ULONG kHeaderSize = sizeof(StreamRecordHeader);
// The largest data a record carries within one buffer.
constexpr ULONG kLargestRecordData = kOutputBufferSize - kHeaderSize;

// Headers lie at any byte of the buffer, so they are copied, never addressed in place.
StreamRecordHeader ReadHeader(const BYTE* at) {
  StreamRecordHeader header;
  memcpy(&header, at, kHeaderSize);
  return header;
}
void WriteHeader(BYTE* at, ULONG op, ULONG lengthOrParameter) {
  StreamRecordHeader header{op, lengthOrParameter, kStreamRecordMarker};
  memcpy(at, &header, kHeaderSize);
}

ULONG UsedBytes(const PclOutputState& output) {
  return static_cast<ULONG>(output.writePosition - output.buffer);
}

// Starts the buffer afresh with one empty job-data record.
void ReopenBuffer(PclOutputState& output) {
  WriteHeader(output.buffer, STREAM_OP_JOB_DATA, 0);
  output.currentRecord = output.buffer;
  output.writePosition = output.buffer + kHeaderSize;
}

// One spooler write. Any failure is the device's output failure, whatever the last error says,
// and so is a write the spooler took only in part.
BOOL WriteToSpooler(PclPdev* device, const void* data, ULONG size) {
  DWORD written = 0;
  if (EngWritePrinter(device->pdev.hDriver, const_cast<void*>(data), size, &written) &&
      written == size)
    return TRUE;
  device->documentFlags |= kOutputFailed;
  return FALSE;
}

// Whether the model asks for tagged output: it names the spooler-side module and its tagging
// rule holds for the job's settings.
BOOL ModelTagsOutput(PclPdev* device) {
  DriverInstance* instance = device->pdev.pInstance;
  if (!instance || !instance->getModelField) return FALSE;
  auto* files = static_cast<const ModuleFileEntry* const*>(
      instance->getModelField(instance->descriptor, kModelFieldModuleFiles));
  auto* fileCount = static_cast<const ULONG_PTR*>(
      instance->getModelField(instance->descriptor, kModelFieldModuleFileCount));
  if (!files || !*files || !fileCount || *fileCount <= ULONG_PTR(kSpoolerModuleRow)) return FALSE;
  LPCWSTR spoolerModule = (*files)[kSpoolerModuleRow].name;
  if (!spoolerModule || !*spoolerModule) return FALSE;
  auto* tagging = static_cast<const TaggingRecord* const*>(
      instance->getModelField(instance->descriptor, kModelFieldTagging));
  if (!tagging || !*tagging || !(*tagging)->rule) return FALSE;
  return pdlEvaluateExpression(instance, (*tagging)->rule, device->pdev.pSettings, nullptr, 0) != 0;
}

}  // namespace

ULONG pdlInitOutputBuffer(PclPdev* device) {
  PclOutputState& output = device->output;
  output = {};
  output.buffer = static_cast<BYTE*>(pdlAlloc(kOutputBufferSize));
  if (!output.buffer) return 0;
  output.bufferSize = kOutputBufferSize;
  ReopenBuffer(output);
  output.currentDataOp = STREAM_OP_JOB_DATA;
  output.tagged = ModelTagsOutput(device);
  for (LONG& option : output.streamOptions) option = 1;
  output.copyAfterSend = TRUE;
  output.streamLevel = 3;
  return kOutputBufferSize;
}

void pdlFreeOutputBuffer(PclPdev* device) {
  pdlFree(device->output.buffer);
  device->output = {};
}

void pdlCopyOutputState(PclPdev* newDevice, PclPdev* oldDevice) {
  pdlFlushOutput(oldDevice);
  const PclOutputState& from = oldDevice->output;
  PclOutputState& to = newDevice->output;
  memcpy(to.streamOptions, from.streamOptions, sizeof to.streamOptions);
  to.copyAfterSend = from.copyAfterSend;
  to.currentDataOp = from.currentDataOp;
  to.tagged = from.tagged;
  to.textState = from.textState;
}

BOOL pdlFlushOutput(PclPdev* device) {
  PclOutputState& output = device->output;
  if (!output.buffer) return FALSE;
  BOOL ok = FALSE;
  if (!(device->documentFlags & kOutputFailed)) {
    // An untagged buffer's first header is not part of the output.
    const BYTE* start = output.tagged ? output.buffer : output.buffer + kHeaderSize;
    ULONG size = static_cast<ULONG>(output.writePosition - start);
    ok = !size || WriteToSpooler(device, start, size);
  }
  ReopenBuffer(output);
  return ok;
}

void pdlOpenStreamRecord(PclPdev* device) {
  PclOutputState& output = device->output;
  if (!output.tagged) {
    pdlFlushOutput(device);
    return;
  }
  WriteHeader(output.writePosition, output.currentDataOp, 0);
  output.currentRecord = output.writePosition;
  output.writePosition += kHeaderSize;
}

ULONG pdlAppendOutput(PclPdev* device, ULONG length, const void* data) {
  PclOutputState& output = device->output;
  if (!output.buffer || (length && !data)) return 0;
  if (ULONGLONG(UsedBytes(output)) + length + kHeaderSize >= kOutputBufferSize) {
    if (!pdlFlushOutput(device)) return 0;
  } else if (ReadHeader(output.currentRecord).op != output.currentDataOp) {
    pdlOpenStreamRecord(device);  // untagged, this flushes
    if (device->documentFlags & kOutputFailed) return 0;
  }
  if (length > kLargestRecordData) {
    // Larger than the buffer: the header is a write of its own, the data the next one.
    if (output.tagged) {
      StreamRecordHeader header{output.currentDataOp, length, kStreamRecordMarker};
      if (!WriteToSpooler(device, &header, kHeaderSize)) return 0;
    }
    return WriteToSpooler(device, data, length) ? length : 0;
  }
  StreamRecordHeader record = ReadHeader(output.currentRecord);
  WriteHeader(output.currentRecord, output.currentDataOp, record.lengthOrParameter + length);
  memcpy(output.writePosition, data, length);
  output.writePosition += length;
  return length;
}

ULONG pdlWriteStreamRecord(PclPdev* device, ULONG op, LONG value, const void* data) {
  PclOutputState& output = device->output;
  if (!output.buffer || (device->documentFlags & kOutputFailed)) return 0;
  bool jobOrPrinterData = op == STREAM_OP_JOB_DATA || op == STREAM_OP_PRINTER_DATA;
  if (!jobOrPrinterData && !output.tagged) return 0;  // file operations need the reader
  ULONG dataBytes = 0;
  if (IsFileOpWithData(op) && value > 0) {
    if (!data || ULONG(value) > kLargestRecordData) return 0;
    dataBytes = ULONG(value);
  }
  // Job and printer data records start empty, so that the next bytes of the same op extend them
  // correctly. Any other record carries the value as it stands: the data length of a name op,
  // or with no name (a value of 0 or below, -1 for "no file name") that value and no data.
  ULONG secondWord = jobOrPrinterData ? 0 : ULONG(value);
  if (UsedBytes(output) + kHeaderSize + dataBytes <= kOutputBufferSize)
    pdlOpenStreamRecord(device);
  else
    pdlFlushOutput(device);
  if (device->documentFlags & kOutputFailed) return 0;
  WriteHeader(output.currentRecord, op, secondWord);
  if (dataBytes) memcpy(output.writePosition, data, dataBytes);
  output.writePosition += dataBytes;
  return dataBytes;
}

LONG pdlSetStreamOption(PclPdev* device, LONG type, LONG value) {
  if (type >= 11 && type <= 13) device->output.streamOptions[type - 11] = value;
  return 1;
}

LONG pdlSetStreamLevel(PclPdev* device, LONG level) {
  device->output.streamLevel = level;
  return 1;
}

LONG pdlDropSoftFontsAndReset(PclPdev* device, LONG kind) {
  if (kind >= 1 && kind <= 4) pdlDeleteSoftFonts(device, kind);
  pdlResetPrinterState(device);
  return 1;
}
