// The PCL core's tagged stream, which the core writes and the spooler-side module reads: records
// of a 12-byte header {u32 op, u32 length or parameter, u32 0xADD1} followed by the record's data,
// little-endian, with no padding between records.
#ifndef VELMAR_SHARED_STREAM_RECORD_H
#define VELMAR_SHARED_STREAM_RECORD_H

#include <windows.h>

// The record ops. Ops 10 to 14 and those above 18 have no meaning and carry no data.
enum StreamOp : ULONG {
  STREAM_OP_SET_FILE_NAME = 0,
  STREAM_OP_OPEN_FILE = 1,
  STREAM_OP_CLOSE_FILE = 2,
  STREAM_OP_DROP_KEPT_FILE = 3,
  STREAM_OP_SEND_KEPT_FILE = 4,
  STREAM_OP_SEND_NAMED_FILE = 5,
  STREAM_OP_WRITE_FILE_SIZE = 6,
  STREAM_OP_WRITE_FILE_SIZE_PLUS = 7,
  STREAM_OP_WRITE_FILE_SIZE_BINARY = 8,
  STREAM_OP_WRITE_KEPT_FILE_SIZE = 9,
  STREAM_OP_JOB_DATA = 15,
  STREAM_OP_PRINTER_DATA = 16,
  STREAM_OP_SET_PRINTER_DATA = 17,
  STREAM_OP_COPY_NAMED_FILE = 18,
};
constexpr ULONG kStreamRecordMarker = 0xADD1;

// A stream record's header on the wire (little-endian, 12 bytes).
struct StreamRecordHeader {
  ULONG op;
  ULONG lengthOrParameter;
  ULONG marker;
};
static_assert(sizeof(StreamRecordHeader) == 12);

// The file and printer-data ops whose second word is the length of the data that follows the
// header (a length of 0 or less: no data). Job data and printer data (ops 15 and 16) carry data
// too, always of their length.
inline bool IsFileOpWithData(ULONG op) {
  switch (op) {
    case STREAM_OP_SET_FILE_NAME:
    case STREAM_OP_SEND_NAMED_FILE:
    case STREAM_OP_WRITE_FILE_SIZE:
    case STREAM_OP_WRITE_FILE_SIZE_PLUS:
    case STREAM_OP_WRITE_FILE_SIZE_BINARY:
    case STREAM_OP_SET_PRINTER_DATA:
    case STREAM_OP_COPY_NAMED_FILE:
      return true;
    default:
      return false;
  }
}

#endif
