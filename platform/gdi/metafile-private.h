// What GDI's enhanced-metafile parts share: the metafile object behind HENHMETAFILE, the checked
// reader of one record, the recorder of a recording DC, the state of a playback and the tables
// of record players.
//
// A metafile is outside input. Its bytes are checked twice: when it is opened (the header and
// the framing of every record: sizes, alignment, the file's length, the end record), and when
// a record is played (every count, offset and bitmap inside it, through MetafileRecord). A
// record that fails its check is not played.
#ifndef VELMAR_PLATFORM_GDI_METAFILE_PRIVATE_H
#define VELMAR_PLATFORM_GDI_METAFILE_PRIVATE_H

#include <windows.h>

#include <cstddef>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "gdi/gdi-private.h"

namespace platform::gdi {

// An enhanced metafile: its whole file, checked when it was made.
class EnhMetaFileObject final : public GdiObject {
 public:
  static bool OfType(DWORD type) { return type == OBJ_ENHMETAFILE; }
  EnhMetaFileObject() : GdiObject(OBJ_ENHMETAFILE) {}
  std::vector<BYTE> bytes;  // starts with the ENHMETAHEADER; 4-byte aligned storage
  // The header's fields as read: the fields a shorter header record does not hold are zero.
  ENHMETAHEADER header{};

  const ENHMETAHEADER& Header() const { return header; }
};

// Checks a metafile's header and the framing of its records; the reason it is refused, or an
// empty string for a metafile that may be opened.
std::string EnhMetaFileFault(const BYTE* bytes, size_t size);
// A metafile object of checked bytes and its handle; null with ERROR_INVALID_DATA (and nothing
// kept) for bytes EnhMetaFileFault refuses.
HENHMETAFILE NewEnhMetaFile(std::vector<BYTE> bytes);

// One record as a player reads it. Every read is checked against the record's size; what is
// read is copied out, so that a record's alignment never matters.
class MetafileRecord {
 public:
  explicit MetafileRecord(const ENHMETARECORD* record)
      : bytes_(reinterpret_cast<const BYTE*>(record)), size_(record->nSize) {}

  DWORD Type() const { return reinterpret_cast<const EMR*>(bytes_)->iType; }
  size_t Size() const { return size_; }
  const BYTE* Bytes() const { return bytes_; }

  // The record's first bytes as T, when the record holds at least `minimum` of them; what the
  // record does not hold of T is zero.
  template <class T>
  bool Read(T* out, size_t minimum = sizeof(T)) const {
    if (size_ < minimum) return false;
    std::memset(out, 0, sizeof(T));
    std::memcpy(out, bytes_, size_ < sizeof(T) ? size_ : sizeof(T));
    return true;
  }
  // `count` items of T starting `offset` bytes into the record, when they lie wholly within it.
  template <class T>
  bool ReadArray(size_t offset, size_t count, std::vector<T>* out) const {
    if (!Holds(offset, count, sizeof(T))) return false;
    out->resize(count);
    if (count) std::memcpy(out->data(), bytes_ + offset, count * sizeof(T));
    return true;
  }
  // Whether `count` items of `itemSize` bytes at `offset` lie within the record (no overflow).
  bool Holds(size_t offset, size_t count, size_t itemSize) const {
    if (offset > size_) return false;
    return itemSize == 0 || count <= (size_ - offset) / itemSize;
  }

 private:
  const BYTE* bytes_;
  size_t size_;
};

// A bitmap inside a record: its BITMAPINFO copied into aligned storage and its bits.
struct RecordDib {
  std::vector<DWORD> info;  // the BITMAPINFO
  const BYTE* bits = nullptr;
  size_t bitsSize = 0;
  std::vector<DWORD> alignedBits;  // holds the bits when the record's are not 4-byte aligned
  const BITMAPINFO* Info() const { return reinterpret_cast<const BITMAPINFO*>(info.data()); }
};
// Reads the bitmap at offBmi (cbBmi bytes) with its bits at offBits (cbBits bytes), offsets
// from the record's start, as colours of `usage`: both lie within the record, the header is one
// GDI draws, its colour table lies within cbBmi, and the bits hold `rows` rows of it (every row
// when `rows` is negative; compressed bits their biSizeImage). False when any check fails.
bool ReadRecordDib(const MetafileRecord& record, DWORD offBmi, DWORD cbBmi, DWORD offBits,
                   DWORD cbBits, UINT usage, RecordDib* out, LONG rows = -1);

// A playback in progress on a DC (EnumEnhMetaFile, PlayEnhMetaFile). The records' own mapping
// state (map mode, window, viewport, world transform) is kept here and not on the DC: each
// record's logical space maps to the reference device's pixels by `recorded`, and those map to
// the DC's logical space at the playback's start by `referenceToStart`; the DC's world
// transform is their product (see ApplyPlaybackTransform).
struct MetafilePlayback {
  HDC dc = nullptr;
  HANDLETABLE* handles = nullptr;
  UINT handleCount = 0;
  ENHMETAHEADER header{};
  // The reference device's pixels to the DC's logical units at the start: the frame mapped to
  // the destination rectangle.
  Transform referenceToStart;
  // The DC's world transform and graphics mode at the start.
  Transform startWorld;
  // The mapping state the records set, and the states their SAVEDC records saved.
  DcState recorded;
  std::vector<DcState> recordedSaved;
  int startSaveLevel = 0;  // SaveDC's answer when the playback began
  bool failed = false;     // a record could not be played
  // A rehearsal (RehearseEnhMetaFile): strings are read and checked and their fonts realised,
  // but not drawn.
  bool rehearsal = false;
};

// The playback on a DC, or null when none is in progress.
MetafilePlayback* PlaybackOf(HDC dc);

// Playback state (metafile-play-state.cpp): the DC's state set up for a playback once the
// header is read (saved, its clip made the meta region, the records' defaults), put back at
// its end, and the DC's world transform recomputed from the records' mapping state.
bool StartPlaybackState(MetafilePlayback& playback);
void EndPlaybackState(MetafilePlayback& playback);
void ApplyPlaybackTransform(MetafilePlayback& playback);

// A record's player: plays a record of its type onto the playback's DC; false when the record
// is malformed or the drawing failed.
using PlayRecordFunction = bool (*)(MetafilePlayback& playback, const MetafileRecord& record);
struct RecordPlayer {
  DWORD type;
  PlayRecordFunction play;
};
// The players of each part. A record type no part plays is skipped, as the platform does.
std::span<const RecordPlayer> CoreRecordPlayers();    // metafile-play.cpp
std::span<const RecordPlayer> StateRecordPlayers();   // metafile-play-state.cpp
std::span<const RecordPlayer> ShapeRecordPlayers();   // metafile-play-shape.cpp
std::span<const RecordPlayer> TextRecordPlayers();    // metafile-play-text.cpp
std::span<const RecordPlayer> BitmapRecordPlayers();  // metafile-play-bitmap.cpp

// The object of a record's handle index (ENHMETA_STOCK_OBJECT | n: stock object n); null for
// an index outside the table or an empty slot.
HGDIOBJ PlaybackObject(const MetafilePlayback& playback, DWORD index);
// Puts a new object in a handle slot, deleting the one there; false (and the object deleted)
// for an index outside the table or 0.
bool SetPlaybackObject(MetafilePlayback& playback, DWORD index, HGDIOBJ object);

// Recording (metafile-record.cpp). A recording DC (OBJ_ENHMETADC) keeps its state as any DC
// does and draws nothing: each GDI call made on it appends its record.
class MetafileRecorder;
// True when the DC is a recording DC.
bool IsRecording(const DeviceContext& dc);
// Appends a record to a recording DC's metafile: `record` starts with an EMR whose iType is
// set; its nSize is set here to `size` rounded up to 4 bytes (zero-padded). `bounds`: the
// device pixels the record draws on the reference device, added to the metafile's bounds (null
// for a record that draws nothing). False (ERROR_NOT_ENOUGH_MEMORY) when it cannot be kept.
bool AppendRecord(DeviceContext& dc, const void* record, size_t size, const RECTL* bounds);
// The metafile's handle index of an object about to be selected into a recording DC, the
// object's creation record appended first when the metafile has none for it;
// ENHMETA_STOCK_OBJECT | n for stock object n; 0 when it cannot be recorded.
DWORD RecordObject(DeviceContext& dc, const std::shared_ptr<GdiObject>& object);
// Appends DELETEOBJECT to every recording DC whose metafile holds the object (DeleteObject).
void ForgetRecordedObject(const GdiObject& object);

// The recorder's helpers, one per record shape; each appends its record to a recording DC and
// is false (with the last error set) when the record cannot be kept. Bounds are the reference
// device's pixels a record draws, inclusive as a record's rclBounds; none while a path is open
// (the path's drawing record carries them).
//
// A record of a fixed-size struct: its EMR set to `type` and sizeof(T).
template <class T>
bool Record(DeviceContext& dc, DWORD type, T record, const std::optional<RECTL>& bounds = {}) {
  record.emr = EMR{type, static_cast<DWORD>(sizeof(T))};
  return AppendRecord(dc, &record, sizeof record, bounds ? &*bounds : nullptr);
}
// A record of one 32-bit value after its EMR (modes, colours, SELECTCLIPPATH, RESTOREDC).
bool RecordValue(DeviceContext& dc, DWORD type, DWORD value);
// The pixels a drawing through logical points reaches: the points on the device, widened by
// the pen's reach when `stroked`; none while a path is open.
std::optional<RECTL> DrawnBounds(const DeviceContext& dc, std::span<const POINT> points,
                                 bool stroked = true);
// The same for a logical box (Rectangle, Ellipse, the arcs' boxes).
std::optional<RECTL> BoxBounds(const DeviceContext& dc, const RECT& box, bool stroked = true);
// A shape's box as the shape records hold it, inclusive of every edge: in GM_COMPATIBLE,
// where the box leaves out its right and bottom device pixels, the pixels it takes.
RECTL RecordedBox(const DeviceContext& dc, const RECT& box);
// POLYBEZIER, POLYGON, POLYLINE, POLYBEZIERTO, POLYLINETO: their 16-bit form when every point
// fits in 16 bits, as the platform writes them.
bool RecordPoly(DeviceContext& dc, DWORD type, const POINT* points, DWORD count);
// POLYPOLYLINE, POLYPOLYGON: `polyCount` figures of `counts` points each.
bool RecordPolyPoly(DeviceContext& dc, DWORD type, const POINT* points, const DWORD* counts,
                    DWORD polyCount);
// POLYDRAW: points and their PT_* types.
bool RecordPolyDraw(DeviceContext& dc, const POINT* points, const BYTE* types, DWORD count);
// ARC, ARCTO, CHORD, PIE.
bool RecordArc(DeviceContext& dc, DWORD type, const RECT& box, POINT start, POINT end);
// FILLPATH, STROKEPATH, STROKEANDFILLPATH: the bounds of the closed path's figures.
bool RecordPathDrawing(DeviceContext& dc, DWORD type, const Figures& figures);
// EXTSELECTCLIPRGN: the region's rectangles in device pixels (none: RGN_COPY of no region).
bool RecordClipRegion(DeviceContext& dc, const Region* region, int mode);
// FILLRGN, FRAMERGN (with `brush` and `stroke`), PAINTRGN and INVERTRGN of a logical region.
bool RecordRegionDrawing(DeviceContext& dc, DWORD type, const Region& region,
                         const std::shared_ptr<BrushObject>& brush, SIZEL stroke);
// SELECTOBJECT of a pen, brush or font, its creation record first when needed.
bool RecordSelectObject(DeviceContext& dc, const std::shared_ptr<GdiObject>& object);
// EXTTEXTOUTW, the advances computed from the DC's font when none are given; the current
// position moves as the text would move it.
bool RecordTextOut(DeviceContext& dc, int x, int y, UINT options, const RECT* rect,
                   const WCHAR* text, UINT count, const INT* dx);
// BITBLT, STRETCHBLT or MASKBLT (by the sizes and the mask) between logical rectangles, the
// source DC's pixels (none when the operation reads no source) captured as a DIB.
bool RecordBlit(DeviceContext& dc, int xDest, int yDest, int wDest, int hDest, HDC sourceDc,
                int xSrc, int ySrc, int wSrc, int hSrc, DWORD rop, const BitmapObject* mask,
                int xMask, int yMask);
// A FillRect: its brush selected, a PATCOPY blit, the DC's own brush selected again.
bool RecordFillRect(DeviceContext& dc, const RECT& rect, const std::shared_ptr<BrushObject>& brush);
// STRETCHDIBITS and SETDIBITSTODEVICE: the caller's DIB copied into the record (`rows` rows of
// it for SetDIBitsToDevice's band, every row when negative).
bool RecordStretchDib(DeviceContext& dc, int xDest, int yDest, int wDest, int hDest, int xSrc,
                      int ySrc, int wSrc, int hSrc, const void* bits, const BITMAPINFO* info,
                      UINT usage, DWORD rop);
bool RecordDibToDevice(DeviceContext& dc, int xDest, int yDest, DWORD width, DWORD height, int xSrc,
                       int ySrc, UINT startScan, UINT lines, const void* bits,
                       const BITMAPINFO* info, UINT usage);

}  // namespace platform::gdi

#endif
