// Enhanced metafiles as objects: opened from a file or from bytes after their header and
// records' framing are checked, read back, copied and deleted.
#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <platform/gdi.h>

#include "gdi/metafile-private.h"

namespace platform::gdi {

namespace {

// The header record's lengths: the original fields, then the pixel format's fields, then the
// reference device's size in micrometres.
constexpr size_t kOriginalHeaderSize = offsetof(ENHMETAHEADER, cbPixelFormat);
constexpr size_t kPixelFormatHeaderSize = offsetof(ENHMETAHEADER, szlMicrometers);
static_assert(kOriginalHeaderSize == 88 && kPixelFormatHeaderSize == 100);

// The header's fields as the header record holds them, or the reason it is refused. A field
// that lies past the header's nSize, or where the header's description or pixel format starts,
// is not the header's: it stays zero.
std::string ReadHeader(const BYTE* bytes, size_t size, ENHMETAHEADER* header) {
  *header = {};
  if (!bytes || size < sizeof(EMR)) return "the file is too short for an enhanced metafile";
  EMR first;
  std::memcpy(&first, bytes, sizeof first);
  if (first.iType != EMR_HEADER) return "the file does not start with an enhanced metafile header";
  if (first.nSize < kOriginalHeaderSize || size < kOriginalHeaderSize)
    return "the metafile's header record is too short";
  std::memcpy(header, bytes, kOriginalHeaderSize);
  if (header->dSignature != ENHMETA_SIGNATURE)
    return "the file does not carry the enhanced metafile signature";
  if (first.nSize % 4) return "the metafile's header record has a size that is not a multiple of 4";
  if (first.nSize > size) return "the file ends inside the metafile's header record";
  auto startsAfter = [&](DWORD offset, DWORD length, size_t fieldsEnd) {
    return length == 0 || offset >= fieldsEnd;
  };
  size_t fieldsEnd = kOriginalHeaderSize;
  if (first.nSize >= kPixelFormatHeaderSize &&
      startsAfter(header->offDescription, header->nDescription, kPixelFormatHeaderSize)) {
    std::memcpy(header, bytes, kPixelFormatHeaderSize);
    fieldsEnd = kPixelFormatHeaderSize;
    if (first.nSize >= sizeof(ENHMETAHEADER) &&
        startsAfter(header->offDescription, header->nDescription, sizeof(ENHMETAHEADER)) &&
        startsAfter(header->offPixelFormat, header->cbPixelFormat, sizeof(ENHMETAHEADER))) {
      std::memcpy(header, bytes, sizeof(ENHMETAHEADER));
      fieldsEnd = sizeof(ENHMETAHEADER);
    }
  }
  MetafileRecord record(reinterpret_cast<const ENHMETARECORD*>(bytes));
  if (header->nDescription &&
      (header->offDescription < fieldsEnd ||
       !record.Holds(header->offDescription, header->nDescription, sizeof(WCHAR))))
    return "the metafile's description lies outside its header record";
  if (header->cbPixelFormat && (header->offPixelFormat < fieldsEnd ||
                                !record.Holds(header->offPixelFormat, header->cbPixelFormat, 1)))
    return "the metafile's pixel format lies outside its header record";
  if (header->nHandles < 1) return "the metafile's handle table has no slots";
  if (header->szlDevice.cx <= 0 || header->szlDevice.cy <= 0 || header->szlMillimeters.cx <= 0 ||
      header->szlMillimeters.cy <= 0)
    return "the metafile's reference device has no size";
  if (header->nBytes < first.nSize || header->nBytes % 4)
    return "the metafile's size in its header is not a whole number of records";
  // Bytes after the metafile's own size (a file padded by its writer) are not part of it.
  if (header->nBytes > size) return "the file is shorter than the metafile's size in its header";
  return {};
}

// The end record's own fields: its palette entries lie within it, after its offset field and
// before its last size field.
std::string EndRecordFault(const ENHMETARECORD* eof) {
  MetafileRecord record(eof);
  EMREOF end;
  if (!record.Read(&end)) return "the metafile's end record is too short";
  static_assert(sizeof(PALETTEENTRY) == sizeof end.nSizeLast);
  if (end.nPalEntries &&
      (end.offPalEntries < offsetof(EMREOF, nSizeLast) ||
       !record.Holds(end.offPalEntries, size_t{end.nPalEntries} + 1, sizeof(PALETTEENTRY))))
    return "the metafile's palette lies outside its end record";
  return {};
}

}  // namespace

// Lenient where real writers differ and nothing depends on it: the header's record count (not
// used to walk the records), the end record's repeated size, and bytes after the metafile's
// own size. Every size and offset that is read is checked.
std::string EnhMetaFileFault(const BYTE* bytes, size_t size) {
  ENHMETAHEADER header;
  std::string fault = ReadHeader(bytes, size, &header);
  if (!fault.empty()) return fault;
  const size_t end = header.nBytes;
  size_t offset = header.nSize;
  auto at = [&offset](const std::string& fault) {
    return fault + " (the record at byte " + std::to_string(offset) + ")";
  };
  while (offset < end) {
    if (end - offset < sizeof(EMR)) return at("the metafile ends inside a record");
    EMR emr;
    std::memcpy(&emr, bytes + offset, sizeof emr);
    if (emr.nSize < sizeof(EMR)) return at("a record is shorter than its own type and size");
    if (emr.nSize % 4) return at("a record's size is not a multiple of 4");
    if (emr.nSize > end - offset) return at("the metafile ends inside a record");
    if (emr.iType == EMR_HEADER) return at("the metafile has a second header record");
    if (emr.iType == EMR_EOF) {
      fault = EndRecordFault(reinterpret_cast<const ENHMETARECORD*>(bytes + offset));
      if (!fault.empty()) return at(fault);
      if (offset + emr.nSize != end) return "the metafile has records after its end record";
      return {};
    }
    offset += emr.nSize;
  }
  return "the metafile has no end record";
}

HENHMETAFILE NewEnhMetaFile(std::vector<BYTE> bytes) {
  auto metafile = std::make_shared<EnhMetaFileObject>();
  if (!EnhMetaFileFault(bytes.data(), bytes.size()).empty()) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  ReadHeader(bytes.data(), bytes.size(), &metafile->header);
  bytes.resize(metafile->header.nBytes);
  metafile->bytes = std::move(bytes);
  return InsertGdiObject<HENHMETAFILE>(metafile);
}

std::string EnhMetaFileFaultOfFile(const std::string& hostPath) {
  std::ifstream file(hostPath, std::ios::binary);
  if (!file) return "the file cannot be read";
  std::vector<BYTE> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  if (file.bad()) return "the file cannot be read";
  return EnhMetaFileFault(bytes.data(), bytes.size());
}

}  // namespace platform::gdi

using namespace platform::gdi;

namespace {

// The metafile behind a handle; null with ERROR_INVALID_HANDLE.
std::shared_ptr<EnhMetaFileObject> LookupMetafile(HENHMETAFILE handle) {
  auto metafile = LookupGdiObject<EnhMetaFileObject>(handle);
  if (!metafile) SetLastError(ERROR_INVALID_HANDLE);
  return metafile;
}

// The whole content of a file opened through the platform's file services; false with the
// last error set when it cannot be opened or read.
bool ReadWholeFile(LPCWSTR name, std::vector<BYTE>* bytes) {
  HANDLE file = CreateFileW(name, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD high = 0;
  SetLastError(ERROR_SUCCESS);
  DWORD low = GetFileSize(file, &high);
  bool ok = low != INVALID_FILE_SIZE || GetLastError() == ERROR_SUCCESS;
  // A metafile's size is a 32-bit count of bytes.
  if (ok && high) {
    SetLastError(ERROR_INVALID_DATA);
    ok = false;
  }
  DWORD read = 0;
  if (ok) {
    bytes->resize(low);
    ok = low == 0 || (ReadFile(file, bytes->data(), low, &read, nullptr) && read == low);
    if (ok) bytes->resize(read);
  }
  DWORD error = GetLastError();
  CloseHandle(file);
  if (!ok) SetLastError(error == ERROR_SUCCESS ? ERROR_READ_FAULT : error);
  return ok;
}

// Writes bytes to a new file (replacing one there); false with the last error set.
bool WriteWholeFile(LPCWSTR name, const std::vector<BYTE>& bytes) {
  HANDLE file =
      CreateFileW(name, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  bool ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
            written == bytes.size();
  DWORD error = GetLastError();
  bool closed = CloseHandle(file);
  if (!ok || !closed) {
    DeleteFileW(name);
    SetLastError(error == ERROR_SUCCESS ? ERROR_WRITE_FAULT : error);
    return false;
  }
  return true;
}

// The two-call pattern of the read-back calls: the size needed when there is no buffer, else
// what fits of the bytes in `size`, copied.
UINT CopyOutBytes(const BYTE* from, size_t length, UINT size, void* to) {
  if (!to) return static_cast<UINT>(length);
  size_t copied = std::min<size_t>(size, length);
  std::memcpy(to, from, copied);
  return static_cast<UINT>(copied);
}

}  // namespace

extern "C" HENHMETAFILE WINAPI SetEnhMetaFileBits(UINT nSize, const BYTE* pb) {
  if (!pb) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return NewEnhMetaFile(std::vector<BYTE>(pb, pb + nSize));
}

extern "C" HENHMETAFILE WINAPI GetEnhMetaFileW(LPCWSTR lpName) {
  if (!lpName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::vector<BYTE> bytes;
  if (!ReadWholeFile(lpName, &bytes)) return nullptr;
  return NewEnhMetaFile(std::move(bytes));
}

extern "C" UINT WINAPI GetEnhMetaFileBits(HENHMETAFILE hEMF, UINT nSize, LPBYTE lpData) {
  auto metafile = LookupMetafile(hEMF);
  if (!metafile) return 0;
  // The metafile's bytes go out whole or not at all.
  if (lpData && nSize < metafile->bytes.size()) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  return CopyOutBytes(metafile->bytes.data(), metafile->bytes.size(), nSize, lpData);
}

extern "C" UINT WINAPI GetEnhMetaFileHeader(HENHMETAFILE hemf, UINT nSize,
                                            LPENHMETAHEADER lpEnhMetaHeader) {
  auto metafile = LookupMetafile(hemf);
  if (!metafile) return 0;
  // The header as read (fields a short header lacks are zero), at most its own record's size.
  size_t length = std::min<size_t>(sizeof(ENHMETAHEADER), metafile->Header().nSize);
  return CopyOutBytes(reinterpret_cast<const BYTE*>(&metafile->Header()), length, nSize,
                      lpEnhMetaHeader);
}

extern "C" UINT WINAPI GetEnhMetaFileDescriptionW(HENHMETAFILE hemf, UINT cchBuffer,
                                                  LPWSTR lpDescription) {
  auto metafile = LookupMetafile(hemf);
  if (!metafile) return GDI_ERROR;
  const ENHMETAHEADER& header = metafile->Header();
  if (!lpDescription) return header.nDescription;
  UINT copied = std::min<UINT>(cchBuffer, header.nDescription);
  std::memcpy(lpDescription, metafile->bytes.data() + header.offDescription,
              copied * sizeof(WCHAR));
  return copied;
}

extern "C" HENHMETAFILE WINAPI CopyEnhMetaFileW(HENHMETAFILE hEnh, LPCWSTR lpFileName) {
  auto metafile = LookupMetafile(hEnh);
  if (!metafile) return nullptr;
  if (lpFileName && !WriteWholeFile(lpFileName, metafile->bytes)) return nullptr;
  return NewEnhMetaFile(metafile->bytes);
}

extern "C" BOOL WINAPI DeleteEnhMetaFile(HENHMETAFILE hmf) {
  if (!LookupMetafile(hmf)) return FALSE;
  return platform::RemoveHandle(platform::HandleValue(hmf), platform::HandleKind::Gdi);
}
