// Enhanced metafiles printed one to a page: a file's bytes opened as a metafile (the platform
// checks its header and the framing of its records), checked once more by a rehearsal that
// draws nowhere (its strings' fonts realised, the strings not drawn), and played onto a page's
// printable area, scaled from its frame to fill the area while keeping its aspect, centred.
#ifndef VELMAR_TOOLS_METAFILE_DOCUMENT_H
#define VELMAR_TOOLS_METAFILE_DOCUMENT_H

#include <windows.h>

#include <string>

namespace tools {

// Whether a file's bytes start as an enhanced metafile does: a header record with the
// metafile's signature.
bool HasMetafileSignature(const std::string& bytes);

// The rectangle, in device pixels from the area's top left, that a picture frame (in 0.01 mm,
// inclusive) fills in an area of `areaWidth` x `areaHeight` pixels at `dpiX` x `dpiY` dots per
// inch: as large as fits, the frame's aspect kept, centred. Empty for an empty frame or area.
RECT FitFrame(const RECTL& frame, int areaWidth, int areaHeight, int dpiX, int dpiY);

// One metafile, deleted with the document.
class MetafileDocument {
 public:
  MetafileDocument() = default;
  ~MetafileDocument();
  MetafileDocument(MetafileDocument&& other) noexcept;
  MetafileDocument& operator=(MetafileDocument&&) = delete;
  MetafileDocument(const MetafileDocument&) = delete;
  MetafileDocument& operator=(const MetafileDocument&) = delete;

  // Opens the metafile in a host file (its bytes read already) and rehearses it once where
  // nothing is drawn, so that a metafile the printing would stop at is refused before a job
  // starts; false with the reason in *problem.
  bool Open(const std::string& path, const std::string& bytes, std::string* problem);

  // Plays the metafile onto the printable area of a page's DC; false with the reason in
  // *problem.
  bool PlayOnPage(HDC dc, std::string* problem) const;

 private:
  bool Play(HDC dc, const RECT& area, std::string* problem) const;

  HENHMETAFILE metafile_ = nullptr;
  RECTL frame_{};
};

}  // namespace tools

#endif
