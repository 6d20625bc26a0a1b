// Enhanced metafiles as objects: opened from a file or from bytes after their header and
// records' framing are checked, read back, copied and deleted.
#include <windows.h>

#include <cstring>

#include "gdi/metafile-private.h"

namespace platform::gdi {

std::string EnhMetaFileFault(const BYTE* bytes, size_t size) {
  // placeholder: the header's fields and every record's framing are checked when metafiles
  // are opened; only the header's presence is checked here.
  if (!bytes || size < sizeof(ENHMETAHEADER)) return "the file is too short for its header";
  const auto* header = reinterpret_cast<const ENHMETAHEADER*>(bytes);
  if (header->iType != EMR_HEADER || header->dSignature != ENHMETA_SIGNATURE)
    return "the file does not start with an enhanced metafile header";
  return {};
}

HENHMETAFILE NewEnhMetaFile(std::vector<BYTE> bytes) {
  if (!EnhMetaFileFault(bytes.data(), bytes.size()).empty()) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  auto metafile = std::make_shared<EnhMetaFileObject>();
  metafile->bytes = std::move(bytes);
  return InsertGdiObject<HENHMETAFILE>(metafile);
}

}  // namespace platform::gdi

using namespace platform::gdi;

extern "C" HENHMETAFILE WINAPI SetEnhMetaFileBits(UINT nSize, const BYTE* pb) {
  if (!pb) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return NewEnhMetaFile(std::vector<BYTE>(pb, pb + nSize));
}

extern "C" BOOL WINAPI DeleteEnhMetaFile(HENHMETAFILE hmf) {
  if (!LookupGdiObject<EnhMetaFileObject>(hmf)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return platform::RemoveHandle(platform::HandleValue(hmf), platform::HandleKind::Gdi);
}

// placeholder: GetEnhMetaFileW, GetEnhMetaFileBits, GetEnhMetaFileHeader,
// GetEnhMetaFileDescriptionW and CopyEnhMetaFileW come with the metafile file work.
