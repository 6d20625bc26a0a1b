// The chunked blobs of printer data: "PrinterData" (written and read) and the two default blobs
// that outside tools leave (only read).
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "settings/storage-seam-private.h"
#include "settings/storage.h"
#include "shared/driver-instance.h"

// The writer and the reader are the driver instance's slots 54 and 55.
static_assert(std::is_same_v<decltype(&WriteChunkedPrinterData), WriteChunkedPrinterDataService>);
static_assert(std::is_same_v<decltype(&ReadChunkedPrinterData), ReadChunkedPrinterDataService>);

namespace {

// A blob's base name and the name of its size value.
struct ChunkedBlobNames {
  const WCHAR* base;
  const WCHAR* size;
};

constexpr ChunkedBlobNames kPrinterDataNames = {u"PrinterData", u"PrinterDataSize"};
// By kind: kDefaultPrinterSettings, kDefaultDocumentSettings.
constexpr ChunkedBlobNames kDefaultSettingsNames[] = {
    {u"DefaultPSData", u"DefaultPSDataSize"},
    {u"DefaultDSData", u"DefaultDSDataSize"},
};

// Chunk 0 carries the base name, chunk k the base name, an underscore and k (in decimal).
struct ChunkName {
  WCHAR text[32] = {};
  ChunkName(const WCHAR* base, DWORD index) {
    size_t length = 0;
    while (base[length] && length < 20) {
      text[length] = base[length];
      ++length;
    }
    if (index == 0) return;
    text[length++] = u'_';
    WCHAR digits[10];
    size_t count = 0;
    do {
      digits[count++] = static_cast<WCHAR>(u'0' + index % 10);
      index /= 10;
    } while (index);
    while (count) text[length++] = digits[--count];
  }
};

// The stored size value: 0 when it is missing or not a 4-byte value.
DWORD ReadBlobSize(HANDLE printer, const WCHAR* name) {
  DWORD value = 0, needed = 0;
  DWORD error = StoreGetPrinterData(printer, name, nullptr, reinterpret_cast<LPBYTE>(&value),
                                    sizeof value, &needed);
  return error == ERROR_SUCCESS && needed == sizeof value ? value : 0;
}

// Stores a blob's chunks and then its size; ERROR_SUCCESS or the error of the value that could
// not be written. Until the last step the size value says "no blob", so that chunks written only
// in part never read back as settings.
DWORD StoreChunks(HANDLE printer, const ChunkedBlobNames& names, const BYTE* bytes, DWORD size) {
  const DWORD none = 0;
  if (DWORD error = StoreSetPrinterData(printer, names.size, REG_DWORD, &none, sizeof none))
    return error;
  for (DWORD index = 0, offset = 0; offset < size; ++index) {
    DWORD count = std::min(size - offset, kPrinterDataChunkSize);
    if (DWORD error = StoreSetPrinterData(printer, ChunkName(names.base, index).text, REG_BINARY,
                                          bytes + offset, count))
      return error;
    offset += count;
  }
  return StoreSetPrinterData(printer, names.size, REG_DWORD, &size, sizeof size);
}

BOOL ReadChunkedBlob(HANDLE printer, const ChunkedBlobNames& names, DWORD* size, void* buffer,
                     DWORD capacity);

BOOL WriteChunkedBlob(HANDLE printer, const ChunkedBlobNames& names, const void* data, DWORD size) {
  if ((!data && size) || size > kPrinterDataMaxBlobSize) {
    StoreSetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The blob stored now is kept aside, so that a rewrite that fails half-way puts it back and the
  // store holds the old settings or the new ones, never neither. Without memory for the copy
  // nothing is written.
  DWORD oldSize = 0;
  BYTE* old = nullptr;
  if (ReadChunkedBlob(printer, names, &oldSize, nullptr, 0)) {
    old = static_cast<BYTE*>(StoreAllocZeroed(oldSize));
    if (!old) {
      StoreSetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return FALSE;
    }
    // A stored blob that does not read back whole is not worth keeping.
    if (!ReadChunkedBlob(printer, names, nullptr, old, oldSize)) {
      StoreFree(old);
      old = nullptr;
    }
  }
  DWORD error = StoreChunks(printer, names, static_cast<const BYTE*>(data), size);
  if (error && old) StoreChunks(printer, names, old, oldSize);
  StoreFree(old);
  if (error) StoreSetLastError(error);
  return error == ERROR_SUCCESS;
}

BOOL ReadChunkedBlob(HANDLE printer, const ChunkedBlobNames& names, DWORD* size, void* buffer,
                     DWORD capacity) {
  DWORD stored = ReadBlobSize(printer, names.size);
  if (size) *size = stored;
  if (stored == 0) {
    StoreSetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  // A size no chunk set can hold is refused before any caller sizes a buffer by it.
  if (stored > kPrinterDataMaxBlobSize) {
    StoreSetLastError(ERROR_INVALID_DATA);
    return FALSE;
  }
  if (!buffer) return TRUE;
  if (stored > capacity) {
    StoreSetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  // Read into a copy first: the caller's buffer changes only when every chunk is whole.
  auto* blob = static_cast<BYTE*>(StoreAllocZeroed(stored));
  if (!blob) {
    StoreSetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  for (DWORD index = 0, offset = 0; offset < stored; ++index) {
    DWORD count = std::min(stored - offset, kPrinterDataChunkSize);
    DWORD needed = 0;
    DWORD error = StoreGetPrinterData(printer, ChunkName(names.base, index).text, nullptr,
                                      blob + offset, count, &needed);
    if (error != ERROR_SUCCESS || needed != count) {
      StoreFree(blob);
      StoreSetLastError(ERROR_INVALID_DATA);
      return FALSE;
    }
    offset += count;
  }
  memcpy(buffer, blob, stored);
  StoreFree(blob);
  return TRUE;
}

}  // namespace

BOOL WriteChunkedPrinterData(HANDLE printer, const void* data, DWORD size) {
  return WriteChunkedBlob(printer, kPrinterDataNames, data, size);
}

BOOL ReadChunkedPrinterData(HANDLE printer, DWORD* size, void* buffer, DWORD capacity) {
  return ReadChunkedBlob(printer, kPrinterDataNames, size, buffer, capacity);
}

BOOL ReadDefaultSettingsChunks(HANDLE printer, DWORD* size, void* buffer, DWORD capacity,
                               int kind) {
  if (kind != kDefaultPrinterSettings && kind != kDefaultDocumentSettings) {
    if (size) *size = 0;
    StoreSetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return ReadChunkedBlob(printer, kDefaultSettingsNames[kind], size, buffer, capacity);
}
