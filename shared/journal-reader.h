// The reader of whole journals: it takes a journal apart (trailer, finishing record, page index,
// record 1) and checks that every part stands where the others say: record order and sizes, every
// offset, the page index against the pages themselves, the tails against the finishing flags, the
// replay marker of every DEVMODE, the trailer's counts, the drawing records' references, and every
// surface and path decoded whole. The player reads the journals it plays through it, the recorder's
// tests the journals they write, and the journal listing the journals it shows.
#ifndef VELMAR_SHARED_JOURNAL_READER_H
#define VELMAR_SHARED_JOURNAL_READER_H

#include <windows.h>
#include <winddi.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "shared/journal-format.h"

namespace journal_reader {

// The outcome of a read: success, or failure with the reason, which the reader streams in as it
// finds it (ReadFailure() << "record 4 is cut short").
class ReadResult {
 public:
  explicit operator bool() const { return ok_; }
  const std::string& why() const { return why_; }
  template <class T>
  ReadResult& operator<<(const T& part) {
    std::ostringstream text;
    text << part;
    why_ += text.str();
    return *this;
  }
  friend ReadResult ReadSuccess();
  friend ReadResult ReadFailure();

 private:
  explicit ReadResult(bool ok) : ok_(ok) {}
  bool ok_;
  std::string why_;
};
inline ReadResult ReadSuccess() { return ReadResult(true); }
inline ReadResult ReadFailure() { return ReadResult(false); }

// One record: its type byte's journal offset and its size, type byte included.
struct JournalRecord {
  BYTE type;
  ULONG offset;
  ULONG size;
};

// One page of the page index with what the journal holds for it.
struct JournalPage {
  PageIndexEntry entry;
  std::vector<BYTE> devmode;           // the JR_DEVMODE that took effect with it, or empty
  std::vector<JournalRecord> records;  // its records, the closing JR_ENDPAGE last
};

// A pre-document escape entry: an escape head and its data, or a raw entry.
struct PreDocumentEscape {
  bool raw;
  WORD escape;  // 0 for a raw entry
  std::string data;
};

// A surface decoded: its header and its lines, top line first (ceil(width x bits / 8) bytes
// each; none when the read keeps no pixels); a run-length surface keeps its bytes as they stand
// besides.
struct JournalSurface {
  ULONG offset = 0;        // journal offset of its header
  ULONG recordOffset = 0;  // the record that carries it
  BitmapTileHeader header{};
  std::vector<std::vector<BYTE>> rows;
  std::string runLength;
};

// A bit-block record: its head and the surfaces it carries (indexes into Journal::surfaces).
struct JournalBitBlt {
  ULONG offset = 0;
  BitBltRecordHead head{};
  std::vector<BYTE> colourAdjustment;  // empty without one
  int source = -1;
  int mask = -1;
};

// A palette record: a colour table of 0x00RRGGBB entries, or three colour masks.
struct JournalPalette {
  ULONG offset = 0;
  bool bitFields = false;
  std::vector<ULONG> entries;
};

struct Journal {
  // The parts a read has taken apart and checked, in the order it reads them: a read that fails
  // stops short, and the parts after the last one it reached hold nothing read from the file.
  enum class Part { kNothing, kDocumentHeader, kRecords, kPageIndex, kSurfaces, kWhole };
  Part readThrough = Part::kNothing;

  DocumentHeader header{};
  std::u16string deviceName;
  std::u16string portName;
  std::u16string outputPort;
  std::u16string documentName;
  std::vector<BYTE> devmode;
  std::vector<PreDocumentEscape> preDocumentEscapes;
  // The records after record 1, up to the end of the last page (or of the journal).
  std::vector<JournalRecord> records;

  bool hasTrailer = false;
  JournalTrailer trailer{};
  std::vector<ULONG> surfaceSizes;
  std::vector<JournalPage> pages;
  FinishingSettings finishing{};
  ULONG copies = 0;
  std::vector<ULONG> cellMaps[2];
  ULONG messageId = 0;
  std::u16string messageText;
  WORD repeatCount = 0;
  std::vector<InsertEntry> inserts;

  // The drawing records' contents, in journal order.
  std::vector<JournalSurface> surfaces;
  std::vector<JournalBitBlt> bitBlts;
  std::vector<JournalPalette> palettes;
};

// How a read treats surfaces. Every surface is decoded whole and checked either way; its size is
// bounded by what the journal itself says (its coded length, which no codec expands more than
// 65-fold, and the 32-bit size of the engine's bitmaps), checked without overflow.
struct ReadOptions {
  // Whether the decoded lines are kept in JournalSurface::rows; a reader that needs only the
  // journal's structure (the player, which decodes each surface again as it plays it) checks
  // the pixels a band of tiles at a time and keeps none.
  bool keepSurfacePixels = true;
  // A tighter bound of the caller's own on a surface's decoded bytes (the fuzz targets').
  size_t maxSurfaceBytes = SIZE_MAX;
};

// Reads `bytes`, the journal from its first byte to the end of the file. A journal without the
// trailer's magic (no pages, or cut short after a whole record) yields record 1 and the records
// that follow it, with hasTrailer false; everything else must be complete and consistent.
ReadResult ParseJournal(const std::string& bytes, Journal* journal,
                        const ReadOptions& options = ReadOptions());

// Reads record 1 alone from `bytes`, the first bytes of a journal (record 1 whole is enough): the
// document header and its parts, which name the job the journal belongs to (its output port and
// document name).
ReadResult ParseDocumentHeader(const std::string& bytes, Journal* journal);

// Decodes the surface whose header stands at `at` of `bytes` (a journal, or a surface coded into
// memory), its data `dataBytes` long: the delta-row codec, the differential plane codec and plain
// lines by its bit count, every tile line complete and the data used up exactly.
ReadResult ParseSurface(const std::string& bytes, size_t at, size_t dataBytes,
                        JournalSurface* surface, const ReadOptions& options = ReadOptions());

// Whether a surface of `width` x `height` pixels at `bitCount` bits per pixel, whose data after
// the header is `dataBytes` long, has a size the journal can hold: its lines (DWORD-aligned)
// within the 32-bit size of an engine bitmap, and, uncompressed, no more decoded bytes than its
// coded data can give (a delta-row run gives at most 129 bytes for two, a zero run of the
// differential plane codec 64 for one). False with the reason in `why`.
bool SurfaceSizeFits(size_t width, size_t height, size_t bitCount, bool uncompressed,
                     size_t dataBytes, size_t maxBytes, std::string* why);

// --- The surface decoders (journal-reader-surface.cpp) ---
// ParseSurface rebuilds whole surfaces through them, and the player lays a surface's tiles into
// its device-independent bitmap with them.

// A surface's coded data, read forward and never past its end: bytes in memory, or `size` bytes
// read from a source a window at a time as they are taken, so that a large surface's data is
// never held whole (the player reads it from the journal file so).
class CodedData {
 public:
  // Copies the next `count` bytes of the data into `into`; false when they cannot be read.
  using Source = std::function<bool(BYTE* into, size_t count)>;

  CodedData(const BYTE* data, size_t size) : data_(data), size_(size), held_(size) {}
  CodedData(size_t size, Source source) : size_(size), source_(std::move(source)) {}
  // The next `count` bytes; false when fewer are left (or the source fails).
  bool Take(size_t count, const BYTE** out) {
    if (count > size_ - at_) return false;
    if (count > held_ - (at_ - start_) && !Fill(count)) return false;
    *out = data_ + (at_ - start_);
    at_ += count;
    return true;
  }
  size_t used() const { return at_; }
  size_t size() const { return size_; }
  // The bytes taken from the source so far (all of them for data in memory).
  size_t fetched() const { return start_ + held_; }

 private:
  // The window read from the source at a time, beyond what one Take needs.
  static constexpr size_t kWindow = 64 * 1024;

  // Moves what is left of the window to its front and reads on, so that `count` bytes are held.
  bool Fill(size_t count) {
    if (!source_) return false;
    const size_t left = held_ - (at_ - start_);
    const size_t want = std::min(size_ - at_, std::max(count, kWindow));
    if (window_.size() < want) window_.resize(want);
    memmove(window_.data(), window_.data() + (at_ - start_), left);
    if (!source_(window_.data() + left, want - left)) return false;
    data_ = window_.data();
    start_ = at_;
    held_ = want;
    return true;
  }

  const BYTE* data_ = nullptr;
  size_t size_;
  size_t at_ = 0;
  size_t start_ = 0;  // the data's offset of data_[0]
  size_t held_ = 0;   // the bytes at data_
  Source source_;
  std::vector<BYTE> window_;
};

// Whether a surface's bit count and compression go together: 1, 4, 8, 16, 24 or 32 bits
// uncompressed, run-length coding at 8 or 4 bits.
bool IsSurfaceFormat(const BitmapTileHeader& header);
// One delta-row tile line of `count` bytes, decoded and XORed into `line`, which holds the
// tile's line before it (zeros for its first line). A run past the line's end is an error.
bool DecodeDeltaRow(CodedData* data, BYTE* line, size_t count, std::string* why);
// One differential-plane tile line of `pixels` pixels: its 3 x `pixels` differences from the
// tile's line before it, plane after plane, into `planes`.
bool DecodeDiff24(CodedData* data, BYTE* planes, size_t pixels, std::string* why);
// The differences of DecodeDiff24 added into the 24-bit line `line` (which holds the line before
// it): plane c of pixel j goes to byte c of pixel j.
void InterleavePlanes24(const BYTE* planes, size_t pixels, BYTE* line);
// A tile's plain lines (16 and 32 bits per pixel), `lines` of `lineBytes` each, from the data to
// `out`, its lines `stride` bytes apart.
bool CopyTileRows(CodedData* data, BYTE* out, size_t stride, size_t lineBytes, size_t lines,
                  std::string* why);
// Decodes tile `*tile` of a surface of `width` pixels, `lines` stored lines and `bitCount` bits
// per pixel into `bits`, which holds its stored lines from line `bitsFirstLine` on in storage
// order `stride` bytes apart (the whole surface from 0, or one band of tiles), and moves `*tile`
// on to the next; `more` says whether more tiles follow. Each tile line is undone with the codec
// its bit count names against the tile's line before it.
bool DecodeTile(CodedData* data, ULONG width, ULONG lines, WORD bitCount, BYTE* bits, size_t stride,
                ULONG bitsFirstLine, ULONG* tile, bool* more, std::string* why);

// The platform's run-length bitmap (8 or 4 bits a pixel, `size` bytes) into `rows`, its lines
// bottom line first `stride` bytes apart: runs of a value, absolute runs padded to a 16-bit
// boundary, and the escapes for a line's end, the bitmap's end and a move. Pixels it does not
// write keep what `rows` held; with no `rows` the data is only checked. A run past its line, a
// move out of the bitmap, data that ends without the bitmap's end or bytes after it are errors.
bool DecodeRunLength(const BYTE* data, size_t size, size_t width, size_t height, size_t bits,
                     BYTE* rows, size_t stride, std::string* why);

// --- Paths and the drawing objects' references (journal-reader-path.cpp) ---
// One chunk of PathData: its PD_* flags, segment count and points in 28.4 device units.
struct PathChunk {
  BYTE flags = 0;
  ULONG segments = 0;
  std::vector<POINTFIX> points;
};
// Decodes the PathData at `at` (its u32 length first); `end` becomes the offset behind it.
ReadResult ParsePathData(const std::string& bytes, size_t at, std::vector<PathChunk>* chunks,
                         size_t* end);
// The size of the JR_PATH record at `at`, type byte included; 0 with `why` set.
ULONG PathRecordSize(const std::string& bytes, size_t at, std::string* why);
// Every object record at its own offset, every reference to an earlier record of the right type
// (or a solid colour for brushes), every PathData whole.
ReadResult CheckDrawingReferences(const std::string& bytes,
                                  const std::vector<JournalRecord>& records);

// A copy of a packed record's field, which a test's comparison can bind to.
template <class T>
T Value(T field) {
  return field;
}

// Whether a DEVMODE's bytes carry the replay marker.
bool CarriesReplayMarker(const std::vector<BYTE>& devmode);

}  // namespace journal_reader

#endif
