// Enhanced metafiles from any program: the bytes taken as a metafile (SetEnhMetaFileBits), its
// header and bits read back, then played onto a memory DC whole (PlayEnhMetaFile) and record by
// record (EnumEnhMetaFile with PlayEnhMetaFileRecord), as an application and the print command
// play them.
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include <platform/testing-metafile.h>

namespace {

int CALLBACK PlayRecord(HDC dc, HANDLETABLE* handles, const ENHMETARECORD* record, int count,
                        LPARAM) {
  PlayEnhMetaFileRecord(dc, handles, record, count);
  return 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static metafile_fixture::Canvas* canvas = new metafile_fixture::Canvas(48, 48);
  HENHMETAFILE metafile = SetEnhMetaFileBits(static_cast<UINT>(size), data);
  if (!metafile) return 0;
  ENHMETAHEADER header;
  GetEnhMetaFileHeader(metafile, sizeof header, &header);
  UINT bytes = GetEnhMetaFileBits(metafile, 0, nullptr);
  std::vector<BYTE> copy(bytes);
  GetEnhMetaFileBits(metafile, bytes, copy.data());

  const RECT area{2, 2, 46, 46};
  int saved = SaveDC(canvas->dc());
  PlayEnhMetaFile(canvas->dc(), metafile, &area);
  RestoreDC(canvas->dc(), saved);
  saved = SaveDC(canvas->dc());
  EnumEnhMetaFile(canvas->dc(), metafile, PlayRecord, nullptr, &area);
  RestoreDC(canvas->dc(), saved);
  canvas->Clear();
  DeleteEnhMetaFile(metafile);
  return 0;
}
