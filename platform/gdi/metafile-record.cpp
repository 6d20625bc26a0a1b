// Recording DCs: every GDI call made on one appends its record to the metafile being made;
// closing the DC gives the metafile, written to its file when it was given one.
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include <platform/handle-table.h>

#include "gdi/draw-private.h"
#include "gdi/metafile-private.h"
#include "gdi/text-private.h"

namespace platform::gdi {
namespace {

// The smallest box holding two inclusive boxes.
RECTL Union(const RECTL& a, const RECTL& b) {
  // The boxes are inclusive, so the result keeps the larger right and bottom unchanged. Neither
  // box may be the empty {0, 0, -1, -1}: joined with {50, 50, 60, 60} it would give {0, 0, 60, 60}
  // and pull in the origin. Callers test for emptiness first.
  return RECTL{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
               std::max(a.bottom, b.bottom)};
}

}  // namespace

// A recording DC's metafile in the making: its records after the header, the bounds of what
// they draw, the objects its handle table holds, and where it goes when closed.
class MetafileRecorder {
 public:
  // The records lie back to back, each a multiple of 4 bytes long with its own size in nSize.
  // MetafileBytes copies this block between the header and the end record as it stands.
  std::vector<BYTE> records;  // every record after the header, the end record not yet
  // Counts what Append has stored. The header and the end record are not in it, so MetafileBytes
  // adds 2.
  DWORD recordCount = 0;
  // A left beyond the right marks the box as empty. Append and MetafileBytes both test just that,
  // so an update must keep left <= right once something is drawn.
  RECTL bounds{0, 0, -1, -1};  // inclusive device pixels; empty while nothing is drawn
  // When absent, the header's frame is worked out from the drawn bounds at closing.
  std::optional<RECTL> frame;  // 0.01 mm, as the caller gave it
  std::u16string description;  // with its terminating nulls
  // Slot 0 stands for the metafile itself; a slot is empty after DELETEOBJECT.
  std::vector<std::shared_ptr<GdiObject>> handles{nullptr};
  // The highest slot ever filled plus one. It does not shrink when an object is deleted, because
  // earlier records still name that slot and playback needs a table large enough for them.
  size_t handlesUsed = 1;              // the table's size the records need
  HANDLE file = INVALID_HANDLE_VALUE;  // open from creation until the metafile is written
  // Kept for the destructor, which needs the name to delete an unfinished file.
  std::u16string fileName;

  // A recorder owns an open file that its destructor closes and deletes. A copy would do both a
  // second time, so copying is disabled and DCs hold the recorder through a shared pointer.
  MetafileRecorder() = default;
  MetafileRecorder(const MetafileRecorder&) = delete;
  MetafileRecorder& operator=(const MetafileRecorder&) = delete;
  // A recording never closed (DeleteDC) leaves no half-written file behind.
  ~MetafileRecorder() {
    // The handle is still set here when the DC was dropped without closing, or when writing the
    // metafile failed. CloseEnhMetaFile resets it once the bytes are written, which keeps the
    // finished file.
    if (file == INVALID_HANDLE_VALUE) return;
    // Closing and deleting can change the last error, and this destructor runs on failure paths
    // whose caller still has to read the first error. The file was opened without sharing, so it
    // has to be closed before it can be deleted.
    DWORD error = GetLastError();
    CloseHandle(file);
    DeleteFileW(fileName.c_str());
    SetLastError(error);
  }

  // Stores a copy of one record at the end of the block. On failure the block, the count and the
  // bounds stay as they were, so a refused record leaves the metafile usable. `drawn` may be null
  // or empty for a record that marks no pixels.
  bool Append(const void* record, size_t size, const RECTL* drawn) {
    size_t rounded = (size + 3) / 4 * 4;
    // The header stores the whole file's size in 32 bits, so the limit counts what closing will
    // add. The longest description takes 0x8002 characters, or 65540 bytes; with the 108-byte
    // header and the 20-byte end record that is 65668, below kReserve's 66048.
    if (size < sizeof(EMR) || records.size() + rounded + kReserve > 0xFFFFFFFFu) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return false;
    }
    size_t at = records.size();
    try {
      // The added bytes are zero, which pads a record whose size is not a multiple of 4: 53 bytes
      // take 56, the last three zero. If the allocation throws, the vector keeps its former
      // contents.
      records.resize(at + rounded, 0);
    } catch (const std::bad_alloc&) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return false;
    }
    // The caller's nSize is copied along and then overwritten with the rounded size, since
    // playback steps from one record to the next by nSize. RecordBytes leaves it 0 and relies on
    // this.
    std::memcpy(records.data() + at, record, size);
    DWORD recordSize = static_cast<DWORD>(rounded);
    std::memcpy(records.data() + at + offsetof(EMR, nSize), &recordSize, sizeof recordSize);
    ++recordCount;
    // An empty box is left out of the bounds. The first real box replaces the empty starting value
    // instead of being joined with it, as the join would stretch the bounds to pixel 0, 0.
    if (drawn && drawn->left <= drawn->right && drawn->top <= drawn->bottom)
      bounds = bounds.left > bounds.right ? *drawn : Union(bounds, *drawn);
    return true;
  }

 private:
  // Room kept for the header, its description and the end record.
  static constexpr size_t kReserve = 0x10000 + 512;
};

namespace {

// Every recording DC, so that DeleteObject can tell each metafile holding an object.
std::mutex& RecordingLock() {
  // Allocated once and not freed, so the lock remains usable while other static objects are
  // destroyed at exit.
  static std::mutex* lock = new std::mutex;
  return *lock;
}
// Read and changed under RecordingLock. The pointers are weak so that this list does not keep a
// deleted DC alive; entries that have expired are swept out by ForgetRecordedObject.
std::vector<std::weak_ptr<DeviceContext>>& RecordingDcs() {
  static auto* dcs = new std::vector<std::weak_ptr<DeviceContext>>;
  return *dcs;
}

// The empty inclusive box, with right and bottom before left and top. It fills a record's bounds
// field when there is nothing to report, and the rectangle field of a text record that has none.
constexpr RECTL kNoBounds{0, 0, -1, -1};
// The colours of a monochrome bitmap's 0 and 1.
constexpr RGBQUAD kBlackWhite[2] = {{0, 0, 0, 0}, {255, 255, 255, 0}};

// Sets the last error and returns false, so a failing helper can do both in one return statement.
bool Refuse(DWORD error = ERROR_INVALID_PARAMETER) {
  SetLastError(error);
  return false;
}

// The reach of the DC's pen beyond the points it strokes, device pixels.
LONG PenReach(const DeviceContext& dc) {
  // Null pens draw nothing and cosmetic pens do not grow with the transform, so neither widens the
  // bounds.
  const PenObject& pen = *dc.state.pen;
  if ((pen.style & PS_STYLE_MASK) == PS_NULL || PenIsCosmetic(dc)) return 0;
  Transform toDevice = LogicalToDevice(dc.state);
  // The square root of the determinant's size is the mean scale of the two axes, whatever the
  // rotation: scales of 2 and 8 give 4.
  double scale = std::sqrt(std::fabs(toDevice.m11 * toDevice.m22 - toDevice.m12 * toDevice.m21));
  // A mitred corner can stick out by up to the miter limit times half the width. This applies to
  // extended pens; for other pens half the width is enough.
  double join = (pen.style & PS_JOIN_MASK) == PS_JOIN_MITER && pen.ObjectType() == OBJ_EXTPEN
                    ? std::max<double>(dc.state.miterLimit, 1)
                    : 1;
  // Half the device width, rounded up so that the bounds do not fall short. A width of 5 at scale
  // 1 reaches 3 pixels, and with a miter limit of 10 it reaches 25.
  return static_cast<LONG>(std::ceil(pen.width * scale / 2 * join));
}

// The inclusive pixel box of device points given as doubles.
struct BoxBuilder {
  // The starting values are inside out, so the first point sets all four sides and a builder with
  // no points is recognised by left > right.
  double left = HUGE_VAL, top = HUGE_VAL, right = -HUGE_VAL, bottom = -HUGE_VAL;
  void Add(double x, double y) {
    left = std::min(left, x);
    top = std::min(top, y);
    right = std::max(right, x);
    bottom = std::max(bottom, y);
  }
  // Gives nothing when no point was added. The margin is applied outward on the four sides, after
  // the edges have been rounded to pixels.
  std::optional<RECTL> Box(LONG margin, bool exclusiveEdges = false) const {
    if (left > right) return std::nullopt;
    LONG shrink = exclusiveEdges ? 1 : 0;
    // With exclusive edges the last pixel is one before the right or bottom edge, but not before
    // the left or top. Edges rounded to 10 and 20 give pixels 10 to 19, and a box with both at 10
    // still takes pixel 10. A margin of 3 turns the first into 7 to 22.
    RECTL box{RoundToPixel(left) - margin, RoundToPixel(top) - margin,
              std::max(RoundToPixel(left), RoundToPixel(right) - shrink) + margin,
              std::max(RoundToPixel(top), RoundToPixel(bottom) - shrink) + margin};
    return box;
  }
};

// While a path is open, drawing calls add to the path and mark no pixels, so the bounds helpers
// give none.
bool PathOpen(const DeviceContext& dc) { return dc.state.path.state == PathRecord::State::Open; }

// Whether every point fits the 16-bit point records.
bool FitsSixteenBits(const POINT* points, size_t count) {
  // True for no points as well, so an empty record takes the 16-bit form.
  return std::all_of(points, points + count, [](const POINT& point) {
    return point.x >= -32768 && point.x <= 32767 && point.y >= -32768 && point.y <= 32767;
  });
}

// Writes points as POINTS (`small`) or POINTL.
void WritePoints(BYTE* out, const POINT* points, size_t count, bool small) {
  // POINT and POINTL have the same layout of two 32-bit values, so the long form is a plain copy.
  // The short form cuts each value to 16 bits, which keeps it intact only when FitsSixteenBits has
  // agreed.
  if (!small) {
    std::memcpy(out, points, count * sizeof(POINTL));
    return;
  }
  for (size_t at = 0; at < count; ++at) {
    POINTS point{static_cast<SHORT>(points[at].x), static_cast<SHORT>(points[at].y)};
    std::memcpy(out + at * sizeof point, &point, sizeof point);
  }
}

// A record's own bounds field: what it draws, or the empty box.
RECTL BoundsField(const std::optional<RECTL>& bounds) { return bounds ? *bounds : kNoBounds; }

// A record of a fixed part and what follows it, built in bytes.
class RecordBytes {
 public:
  // The fixed part starts zeroed, so fields a helper does not set are written as 0. It must hold
  // at least an EMR, because Append writes one at the front.
  explicit RecordBytes(size_t fixedSize) : bytes_(fixedSize, 0) {}
  template <class T>
  T* Fixed() {
    // The pointer is good until the next Add, which may move the storage. Helpers therefore add
    // their variable data first, or fetch the pointer again. Only fields that lie within the size
    // given at construction may be used through it.
    return reinterpret_cast<T*>(bytes_.data());
  }
  // Appends data at a 4-byte boundary; its offset from the record's start.
  DWORD Add(const void* data, size_t size) {
    // The start is rounded up to 4: after a 76-byte fixed part and a 6-byte string the next data
    // begins at 84, not 82. Empty data still gets an offset but adds no bytes of its own.
    size_t at = (bytes_.size() + 3) / 4 * 4;
    bytes_.resize(at + size, 0);
    if (size) std::memcpy(bytes_.data() + at, data, size);
    return static_cast<DWORD>(at);
  }
  bool Append(DeviceContext& dc, DWORD type, const std::optional<RECTL>& bounds) {
    // The type is filled in last, so helpers may assign a whole fixed struct with an empty EMR
    // beforehand. The size stays 0 here because the recorder sets it.
    EMR emr{type, 0};
    std::memcpy(bytes_.data(), &emr, sizeof emr);
    return AppendRecord(dc, bytes_.data(), bytes_.size(), bounds ? &*bounds : nullptr);
  }

 private:
  std::vector<BYTE> bytes_;
};

// A bitmap's pixels as a bottom-up DIB: its own depth and colours up to 8 bits (a monochrome
// device bitmap in `monochrome`'s two colours), 32 bits otherwise.
struct CapturedDib {
  // A BITMAPINFOHEADER with its colour table directly behind it; the table is absent at 32 bits.
  std::vector<BYTE> info;
  std::vector<BYTE> bits;
};

// `area` leaves out its right and bottom edges, unlike the inclusive bounds used elsewhere, and
// must lie within the bitmap. `monochrome` may be null, and then the bitmap's own colours are
// kept.
CapturedDib CaptureDib(const BitmapObject& bitmap, const RECTL& area, const RGBQUAD* monochrome) {
  LONG width = area.right - area.left, height = area.bottom - area.top;
  WORD bitCount = static_cast<WORD>(bitmap.bitCount <= 8 ? bitmap.bitCount : 32);
  std::vector<RGBQUAD> colors;
  if (bitCount <= 8) {
    colors = bitmap.colors;
    // The table is brought to the full length its depth allows, such as 16 entries for 4 bits,
    // with black for the missing ones. Each possible pixel value then has an entry, and biClrUsed
    // equals the length written.
    colors.resize(size_t{1} << bitCount, RGBQUAD{0, 0, 0, 0});
    if (bitmap.monochromeDevice && monochrome) colors.assign(monochrome, monochrome + 2);
  }
  CapturedDib dib;
  dib.info.resize(sizeof(BITMAPINFOHEADER) + colors.size() * sizeof(RGBQUAD));
  // DIB rows end on a 4-byte boundary: 5 pixels of 8 bits are 40 bits, which rounds up to two
  // 32-bit words, or 8 bytes.
  size_t stride = (size_t(width) * bitCount + 31) / 32 * 4;
  BITMAPINFOHEADER header{sizeof(BITMAPINFOHEADER),
                          width,
                          height,
                          1,
                          bitCount,
                          BI_RGB,
                          static_cast<DWORD>(stride * height),
                          0,
                          0,
                          static_cast<DWORD>(colors.size()),
                          0};
  std::memcpy(dib.info.data(), &header, sizeof header);
  if (!colors.empty())
    std::memcpy(dib.info.data() + sizeof header, colors.data(), colors.size() * sizeof(RGBQUAD));
  // Zeroing matters beyond row padding: depths below 8 bits are combined with OR, and the fourth
  // byte of 32-bit pixels is not written.
  dib.bits.assign(stride * height, 0);
  for (LONG y = 0; y < height; ++y) {
    // A positive height means the rows are stored bottom-up, so the top row of the area goes last
    // in the buffer.
    BYTE* row = dib.bits.data() + size_t(height - 1 - y) * stride;
    for (LONG x = 0; x < width; ++x) {
      ULONG pixel = bitmap.GetPixelValue(area.left + x, area.top + y);
      if (bitCount == 32) {
        // For 32 bits the pixel value is turned into a colour and written blue, green, red, as
        // BI_RGB requires. At lower depths the value itself is kept as an index into the table.
        COLORREF color = bitmap.PixelColor(pixel);
        BYTE* out = row + size_t(x) * 4;
        out[0] = GetBValue(color);
        out[1] = GetGValue(color);
        out[2] = GetRValue(color);
      } else if (bitCount == 8) {
        row[x] = static_cast<BYTE>(pixel);
      } else {
        // The leftmost pixel takes the highest bits of a byte. At 4 bits, x = 0 is shifted by 4
        // into the high half and x = 1 by 0 into the low half; at 1 bit, x = 3 is shifted by 4.
        size_t bit = size_t(x) * bitCount;
        int shift = 8 - bitCount - static_cast<int>(bit % 8);
        row[bit / 8] |= static_cast<BYTE>((pixel & ((1u << bitCount) - 1)) << shift);
      }
    }
  }
  return dib;
}

// Used for patterns and masks, which are recorded entire so that offsets into them stay valid.
CapturedDib CaptureWhole(const BitmapObject& bitmap, const RGBQUAD* monochrome = nullptr) {
  return CaptureDib(bitmap, RECTL{0, 0, bitmap.Width(), bitmap.Height()}, monochrome);
}

// The bytes of `rows` rows of a caller's DIB (compressed bits: biSizeImage).
size_t DibBitsSize(const BITMAPINFO* info, UINT usage, LONG rows) {
  DibFormat format;
  // Zero stands for a header that cannot be read. The callers treat a zero size as a refusal, so
  // no DIB is copied on the strength of a bad header.
  if (!ReadDibFormat(info, usage, &format)) return 0;
  // Run-length rows have no fixed length, so their total comes from the header's image size and
  // `rows` is ignored.
  if (format.compression == BI_RLE8 || format.compression == BI_RLE4) return format.imageSize;
  return format.Stride() * static_cast<size_t>(rows < 0 ? format.height : rows);
}

void AddDib(RecordBytes& record, const CapturedDib& dib, DWORD* offBmi, DWORD* cbBmi,
            DWORD* offBits, DWORD* cbBits) {
  // Both blocks are added before the results are written. The results should be the caller's own
  // variables, not fields inside `record`, since either Add may move the record's storage.
  DWORD infoAt = record.Add(dib.info.data(), dib.info.size());
  DWORD bitsAt = record.Add(dib.bits.data(), dib.bits.size());
  *offBmi = infoAt;
  *cbBmi = static_cast<DWORD>(dib.info.size());
  *offBits = bitsAt;
  *cbBits = static_cast<DWORD>(dib.bits.size());
}

// The creation record of an object into handle slot `index`.
bool AppendCreation(DeviceContext& dc, const GdiObject& object, DWORD index) {
  // Appends the record but does not touch the handle table; RecordObject fills the slot once this
  // has succeeded. An object type with no creation record is refused.
  switch (object.ObjectType()) {
    case OBJ_PEN: {
      const auto& pen = static_cast<const PenObject&>(object);
      // LOGPEN holds its width in a POINT whose y is not used, so 0 is stored there.
      LOGPEN logical{pen.style, POINT{static_cast<LONG>(pen.width), 0}, pen.brush.lbColor};
      return Record(dc, EMR_CREATEPEN, EMRCREATEPEN{{}, index, logical});
    }
    case OBJ_EXTPEN: {
      const auto& pen = static_cast<const PenObject&>(object);
      size_t entries = pen.styleEntries.size();
      // The size runs up to the style entries and then counts them exactly, since the struct's
      // declared array is only a placeholder for a variable number.
      RecordBytes record(offsetof(EMREXTCREATEPEN, elp.elpStyleEntry) + entries * sizeof(DWORD));
      auto* fixed = record.Fixed<EMREXTCREATEPEN>();
      fixed->ihPen = index;
      fixed->elp.elpPenStyle = pen.style;
      fixed->elp.elpWidth = pen.width;
      fixed->elp.elpBrushStyle = pen.brush.lbStyle;
      fixed->elp.elpColor = pen.brush.lbColor;
      // lbHatch is a hatch index just for hatched brushes. For pattern brushes it can be a handle
      // or a pointer, which would mean nothing once stored, so 0 is written instead.
      fixed->elp.elpHatch =
          static_cast<ULONG>(pen.brush.lbStyle == BS_HATCHED ? pen.brush.lbHatch : 0);
      fixed->elp.elpNumEntries = static_cast<DWORD>(entries);
      if (entries)
        std::memcpy(reinterpret_cast<BYTE*>(fixed) + offsetof(EMREXTCREATEPEN, elp.elpStyleEntry),
                    pen.styleEntries.data(), entries * sizeof(DWORD));
      // A pattern pen's brush goes along as a DIB.
      if (pen.brushObject && pen.brushObject->pattern) {
        CapturedDib dib = CaptureWhole(*pen.brushObject->pattern);
        DWORD offBmi, cbBmi, offBits, cbBits;
        AddDib(record, dib, &offBmi, &cbBmi, &offBits, &cbBits);
        // AddDib may have moved the record's storage, so the earlier pointer is no longer valid.
        // The four offsets are known only now.
        fixed = record.Fixed<EMREXTCREATEPEN>();
        fixed->offBmi = offBmi;
        fixed->cbBmi = cbBmi;
        fixed->offBits = offBits;
        fixed->cbBits = cbBits;
        // The pattern now travels as a packed DIB, so the style has to say so. For this style the
        // colour field holds the meaning of the DIB's colour table instead of a colour.
        fixed->elp.elpBrushStyle = BS_DIBPATTERNPT;
        fixed->elp.elpColor = DIB_RGB_COLORS;
      }
      return record.Append(dc, EMR_EXTCREATEPEN, std::nullopt);
    }
    case OBJ_BRUSH: {
      const auto& brush = static_cast<const BrushObject&>(object);
      if (!brush.pattern) {
        LOGBRUSH32 logical{brush.style, brush.color, static_cast<ULONG>(brush.hatch)};
        return Record(dc, EMR_CREATEBRUSHINDIRECT, EMRCREATEBRUSHINDIRECT{{}, index, logical});
      }
      // A monochrome device pattern paints in the text and background colours where it is
      // played; any other pattern keeps its own colours.
      bool monochrome = brush.pattern->monochromeDevice;
      // The black and white pair is used only if the pattern is a monochrome device bitmap. The
      // DIB is then a neutral two-colour mask, and the record type chosen below tells the player
      // to colour it.
      CapturedDib dib = CaptureWhole(*brush.pattern, kBlackWhite);
      RecordBytes record(sizeof(EMRCREATEDIBPATTERNBRUSHPT));
      DWORD offBmi, cbBmi, offBits, cbBits;
      AddDib(record, dib, &offBmi, &cbBmi, &offBits, &cbBits);
      *record.Fixed<EMRCREATEDIBPATTERNBRUSHPT>() =
          EMRCREATEDIBPATTERNBRUSHPT{{}, index, DIB_RGB_COLORS, offBmi, cbBmi, offBits, cbBits};
      return record.Append(dc, monochrome ? EMR_CREATEMONOBRUSH : EMR_CREATEDIBPATTERNBRUSHPT,
                           std::nullopt);
    }
    case OBJ_FONT: {
      // Only the LOGFONT part is filled; the names and the other extended fields stay zero.
      EMREXTCREATEFONTINDIRECTW record{};
      record.ihFont = index;
      record.elfw.elfLogFont = static_cast<const FontObject&>(object).font;
      return Record(dc, EMR_EXTCREATEFONTINDIRECTW, record);
    }
    default:
      return Refuse(ERROR_INVALID_HANDLE);
  }
}

// The device corners of a logical rectangle given by a corner and an extent.
RECT ExtentBox(int x, int y, int width, int height) { return RECT{x, y, x + width, y + height}; }

// GDIINFO's size in micrometres: millimetres, or micrometres when negative.
LONG Micrometres(ULONG size) {
  // The field is unsigned but carries a signed meaning: 320 is 320 mm and gives 320000, and a
  // stored -320000 gives the same 320000. HundredthsPerPixel builds on this: 320 mm over 1280
  // pixels is 25 hundredths of a millimetre per pixel.
  LONG value = static_cast<LONG>(size);
  return value < 0 ? -value : value * 1000;
}

// The reference device's 0.01 mm per pixel along each axis.
void HundredthsPerPixel(const GDIINFO& info, double* x, double* y) {
  *x = info.ulHorzRes ? Micrometres(info.ulHorzSize) / 10.0 / info.ulHorzRes : 1;
  *y = info.ulVertRes ? Micrometres(info.ulVertSize) / 10.0 / info.ulVertRes : 1;
}

}  // namespace

bool IsRecording(const DeviceContext& dc) { return dc.recorder != nullptr; }

bool AppendRecord(DeviceContext& dc, const void* record, size_t size, const RECTL* bounds) {
  // A DC has no recorder when it is not a recording DC or when its metafile has already been
  // closed.
  if (!dc.recorder) return Refuse(ERROR_INVALID_HANDLE);
  return dc.recorder->Append(record, size, bounds);
}

// Returns the same index for the same object until it is deleted, so the creation record is
// written once per stay in the table. A return of 0 always means failure, since slot 0 belongs to
// the metafile.
DWORD RecordObject(DeviceContext& dc, const std::shared_ptr<GdiObject>& object) {
  if (!dc.recorder || !object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  // Stock objects need neither a slot nor a creation record, as they exist wherever the metafile
  // is played. The loop finds the number by comparing identities.
  if (object->stock) {
    for (int index = 0; index <= STOCK_LAST; ++index)
      if (StockObject(index) == object) return ENHMETA_STOCK_OBJECT | DWORD(index);
  }
  MetafileRecorder& recorder = *dc.recorder;
  // Comparing pointers is enough because the table shares ownership: while an object is listed,
  // its address cannot be taken by a new one.
  for (size_t slot = 1; slot < recorder.handles.size(); ++slot)
    if (recorder.handles[slot] == object) return static_cast<DWORD>(slot);
  // The first free slot, as DELETEOBJECT left it.
  size_t slot = 1;
  while (slot < recorder.handles.size() && recorder.handles[slot]) ++slot;
  // The header keeps the handle count in 16 bits. The highest slot allowed is 0xFFFE, which makes
  // the count 0xFFFF, the largest that fits.
  if (slot >= 0xFFFF) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  if (slot == recorder.handles.size()) recorder.handles.push_back(nullptr);
  // The object is entered only after its creation record is stored. On failure the slot stays
  // empty and is found again by the next search, and handlesUsed does not grow.
  if (!AppendCreation(dc, *object, static_cast<DWORD>(slot))) return 0;
  recorder.handles[slot] = object;
  recorder.handlesUsed = std::max(recorder.handlesUsed, slot + 1);
  return static_cast<DWORD>(slot);
}

void ForgetRecordedObject(const GdiObject& object) {
  // The DCs are collected under the list's lock and handled after it is released, so that lock and
  // a DC's lock are not held together here. The strong pointers keep the DCs alive in between.
  std::vector<std::shared_ptr<DeviceContext>> dcs;
  {
    std::lock_guard<std::mutex> guard(RecordingLock());
    auto& all = RecordingDcs();
    all.erase(std::remove_if(all.begin(), all.end(), [](const auto& dc) { return dc.expired(); }),
              all.end());
    for (const auto& dc : all)
      if (auto held = dc.lock()) dcs.push_back(std::move(held));
  }
  for (const auto& dc : dcs) {
    std::lock_guard<std::recursive_mutex> guard(dc->lock);
    // The metafile may have been closed after the DC was collected; its recorder is gone then and
    // there is nothing to append.
    if (!dc->recorder) continue;
    auto& handles = dc->recorder->handles;
    for (size_t slot = 1; slot < handles.size(); ++slot) {
      if (handles[slot].get() != &object) continue;
      // The deletion is recorded before the slot is freed. A later object may take the same slot,
      // and its creation record then follows this one, so playback sees the two in the right
      // order.
      Record(*dc, EMR_DELETEOBJECT, EMRDELETEOBJECT{{}, static_cast<DWORD>(slot)});
      handles[slot].reset();
    }
  }
}

bool RecordValue(DeviceContext& dc, DWORD type, DWORD value) {
  // Matches the layout of the records that hold a single value: 12 bytes, with the value directly
  // after the EMR that Record fills in.
  struct {
    EMR emr;
    DWORD value;
  } record{{}, value};
  return Record(dc, type, record);
}

std::optional<RECTL> DrawnBounds(const DeviceContext& dc, std::span<const POINT> points,
                                 bool stroked) {
  if (PathOpen(dc)) return std::nullopt;
  Transform toDevice = LogicalToDevice(dc.state);
  BoxBuilder box;
  for (const POINT& point : points) {
    double x, y;
    // Points are transformed one by one before the box is built, since under a rotation the
    // corners of a logical box are not the extremes on the device. With no points the result is
    // empty.
    toDevice.Apply(point.x, point.y, &x, &y);
    box.Add(x, y);
  }
  return box.Box(stroked ? PenReach(dc) : 0);
}

std::optional<RECTL> BoxBounds(const DeviceContext& dc, const RECT& box, bool stroked) {
  if (PathOpen(dc)) return std::nullopt;
  Transform toDevice = LogicalToDevice(dc.state);
  BoxBuilder builder;
  // All four corners are taken because a rotated or sheared box may reach furthest at any of them.
  for (POINT corner : {POINT{box.left, box.top}, POINT{box.right, box.top},
                       POINT{box.right, box.bottom}, POINT{box.left, box.bottom}}) {
    double x, y;
    toDevice.Apply(corner.x, corner.y, &x, &y);
    builder.Add(x, y);
  }
  // A box's right and bottom edges are outside it, where the platform leaves them out.
  bool exclusive = dc.state.graphicsMode == GM_COMPATIBLE;
  const PenObject& pen = *dc.state.pen;
  // A PS_INSIDEFRAME pen draws its width inward from the box's edge, so it adds nothing outside.
  bool inside = (pen.style & PS_STYLE_MASK) == PS_INSIDEFRAME;
  return builder.Box(stroked && !inside ? PenReach(dc) : 0, exclusive);
}

RECTL RecordedBox(const DeviceContext& dc, const RECT& box) {
  if (dc.state.graphicsMode != GM_COMPATIBLE)
    return RECTL{box.left, box.top, box.right, box.bottom};
  RECTL device = ToDeviceRect(dc.state, box);
  Transform toLogical;
  // A transform that cannot be inverted offers no way back from pixels to logical units, so the
  // box is recorded as given.
  if (!LogicalToDevice(dc.state).Invert(&toLogical))
    return RECTL{box.left, box.top, box.right, box.bottom};
  double left, top, right, bottom;
  toLogical.Apply(device.left, device.top, &left, &top);
  // The last pixel taken is one before the device edge, but not before the first: a device box
  // from 10 to 20 is recorded by the logical positions of pixels 10 and 19.
  toLogical.Apply(std::max(device.left, device.right - 1), std::max(device.top, device.bottom - 1),
                  &right, &bottom);
  return RECTL{RoundToPixel(left), RoundToPixel(top), RoundToPixel(right), RoundToPixel(bottom)};
}

bool RecordPoly(DeviceContext& dc, DWORD type, const POINT* points, DWORD count) {
  // The -TO forms start at the current position, which is not among the given points, so it is
  // added for the bounds only. The record itself holds just the caller's points.
  bool fromCurrent = type == EMR_POLYBEZIERTO || type == EMR_POLYLINETO;
  std::vector<POINT> reached(points, points + count);
  if (fromCurrent) reached.push_back(dc.state.currentPosition);
  std::optional<RECTL> bounds = DrawnBounds(dc, reached, true);
  bool small = FitsSixteenBits(points, count);
  // The 16-bit records have the same fields with POINTS for POINTL.
  size_t pointsAt = offsetof(EMRPOLYLINE, aptl);
  // The points begin at byte 28: three take 40 bytes in the short form and 52 in the long one. The
  // fields are set singly because a record with few points is smaller than the declared struct.
  RecordBytes record(pointsAt + size_t{count} * (small ? sizeof(POINTS) : sizeof(POINTL)));
  auto* fixed = record.Fixed<EMRPOLYLINE>();
  fixed->rclBounds = BoundsField(bounds);
  fixed->cptl = count;
  WritePoints(reinterpret_cast<BYTE*>(fixed) + pointsAt, points, count, small);
  // The 16-bit types follow the same order as the 32-bit ones at a constant distance of 83, so
  // EMR_POLYLINE, 4, becomes EMR_POLYLINE16, 87. This holds for the five types this function
  // accepts.
  return record.Append(dc, small ? type + (EMR_POLYBEZIER16 - EMR_POLYBEZIER) : type, bounds);
}

bool RecordPolyPoly(DeviceContext& dc, DWORD type, const POINT* points, const DWORD* counts,
                    DWORD polyCount) {
  // `points` must hold the sum of all counts, as the figures lie one after another with no
  // separators.
  size_t total = 0;
  for (DWORD at = 0; at < polyCount; ++at) total += counts[at];
  std::optional<RECTL> bounds = DrawnBounds(dc, std::span<const POINT>(points, total), true);
  bool small = FitsSixteenBits(points, total);
  size_t countsAt = offsetof(EMRPOLYPOLYLINE, aPolyCounts);
  // The points follow the last count, so their offset depends on the number of figures. A reader
  // has to derive it the same way.
  size_t pointsAt = countsAt + size_t{polyCount} * sizeof(DWORD);
  RecordBytes record(pointsAt + total * (small ? sizeof(POINTS) : sizeof(POINTL)));
  auto* fixed = record.Fixed<EMRPOLYPOLYLINE>();
  fixed->rclBounds = BoundsField(bounds);
  fixed->nPolys = polyCount;
  fixed->cptl = static_cast<DWORD>(total);
  BYTE* base = reinterpret_cast<BYTE*>(fixed);
  std::memcpy(base + countsAt, counts, size_t{polyCount} * sizeof(DWORD));
  WritePoints(base + pointsAt, points, total, small);
  return record.Append(dc, small ? type + (EMR_POLYPOLYLINE16 - EMR_POLYPOLYLINE) : type, bounds);
}

bool RecordPolyDraw(DeviceContext& dc, const POINT* points, const BYTE* types, DWORD count) {
  std::vector<POINT> reached(points, points + count);
  // The first figure may begin with a line or curve from the current position. It is added without
  // looking at the types, so the bounds can be larger than the drawing but not smaller for this
  // reason.
  reached.push_back(dc.state.currentPosition);
  std::optional<RECTL> bounds = DrawnBounds(dc, reached, true);
  bool small = FitsSixteenBits(points, count);
  size_t pointsAt = offsetof(EMRPOLYDRAW, aptl);
  // The types come after the points at one byte each: five short points end at byte 48, the types
  // take it to 53, and appending pads the record to 56.
  size_t typesAt = pointsAt + size_t{count} * (small ? sizeof(POINTS) : sizeof(POINTL));
  RecordBytes record(typesAt + count);
  auto* fixed = record.Fixed<EMRPOLYDRAW>();
  fixed->rclBounds = BoundsField(bounds);
  fixed->cptl = count;
  BYTE* base = reinterpret_cast<BYTE*>(fixed);
  WritePoints(base + pointsAt, points, count, small);
  std::memcpy(base + typesAt, types, count);
  return record.Append(dc, small ? EMR_POLYDRAW16 : EMR_POLYDRAW, bounds);
}

bool RecordArc(DeviceContext& dc, DWORD type, const RECT& box, POINT start, POINT end) {
  std::optional<RECTL> bounds = BoxBounds(dc, box, true);
  // ARCTO also draws a line from the current position to the arc's start. Bounds being present
  // means no path is open, and one point always gives a box, so the second result can be
  // dereferenced.
  if (type == EMR_ARCTO && bounds) {
    const POINT current[1] = {dc.state.currentPosition};
    bounds = Union(*bounds, *DrawnBounds(dc, current, true));
  }
  return Record(dc, type,
                EMRARC{{}, RecordedBox(dc, box), POINTL{start.x, start.y}, POINTL{end.x, end.y}},
                bounds);
}

bool RecordPathDrawing(DeviceContext& dc, DWORD type, const Figures& figures) {
  BoxBuilder box;
  // The figures are already in device space, in fixed point with 4 fractional bits: a value of 40
  // is pixel 2.5. No transform is applied, unlike in DrawnBounds.
  for (const POINTFIX& point : figures.points) box.Add(point.x / 16.0, point.y / 16.0);
  // Filling alone does not use the pen. The other two types stroke the outline, so their bounds
  // grow by its reach. EMRFILLPATH serves for the three types, which share one layout.
  std::optional<RECTL> bounds = box.Box(type == EMR_FILLPATH ? 0 : PenReach(dc));
  return Record(dc, type, EMRFILLPATH{{}, BoundsField(bounds)}, bounds);
}

namespace {

// A region's RGNDATA: its header and its rectangles.
std::vector<BYTE> RegionData(const Region& region) {
  std::vector<RECTL> rectangles = region.Rectangles();
  RECTL box = region.Box();
  // The header takes 32 bytes and each rectangle 16, so two rectangles make 64. An empty region
  // yields the header alone with a count of 0.
  RGNDATAHEADER header{sizeof(RGNDATAHEADER), RDH_RECTANGLES, static_cast<DWORD>(rectangles.size()),
                       static_cast<DWORD>(rectangles.size() * sizeof(RECT)),
                       RECT{box.left, box.top, box.right, box.bottom}};
  std::vector<BYTE> data(sizeof header + rectangles.size() * sizeof(RECT));
  std::memcpy(data.data(), &header, sizeof header);
  if (!rectangles.empty())
    std::memcpy(data.data() + sizeof header, rectangles.data(), rectangles.size() * sizeof(RECT));
  return data;
}

}  // namespace

bool RecordClipRegion(DeviceContext& dc, const Region* region, int mode) {
  std::vector<BYTE> data;
  // Without a region the record ends at the fixed part with a data size of 0, which differs from
  // an empty region, whose header is still written.
  if (region) data = RegionData(*region);
  size_t dataAt = offsetof(EMREXTSELECTCLIPRGN, RgnData);
  RecordBytes record(dataAt + data.size());
  auto* fixed = record.Fixed<EMREXTSELECTCLIPRGN>();
  fixed->cbRgnData = static_cast<DWORD>(data.size());
  fixed->iMode = static_cast<DWORD>(mode);
  if (!data.empty()) std::memcpy(reinterpret_cast<BYTE*>(fixed) + dataAt, data.data(), data.size());
  return record.Append(dc, EMR_EXTSELECTCLIPRGN, std::nullopt);
}

bool RecordRegionDrawing(DeviceContext& dc, DWORD type, const Region& region,
                         const std::shared_ptr<BrushObject>& brush, SIZEL stroke) {
  DWORD brushIndex = 0;
  if (type == EMR_FILLRGN || type == EMR_FRAMERGN) {
    // This comes before the drawing record is appended, because the brush's creation record has to
    // precede the record that names its index.
    brushIndex = RecordObject(dc, brush);
    if (!brushIndex) return false;
  }
  std::vector<BYTE> data = RegionData(region);
  RECTL box = region.Box();
  std::optional<RECTL> bounds;
  // The region is in logical units, so its box goes through the DC's transform. An empty region
  // draws nothing and adds no bounds.
  if (!region.Empty())
    bounds = BoxBounds(dc, RECT{box.left, box.top, box.right, box.bottom}, false);
  size_t dataAt = type == EMR_FILLRGN    ? offsetof(EMRFILLRGN, RgnData)
                  : type == EMR_FRAMERGN ? offsetof(EMRFRAMERGN, RgnData)
                                         : offsetof(EMRINVERTRGN, RgnData);
  RecordBytes record(dataAt + data.size());
  // The three layouts share the bounds and the data's size; FILLRGN and FRAMERGN the brush.
  auto* fixed = record.Fixed<EMRFRAMERGN>();
  fixed->rclBounds = BoundsField(bounds);
  fixed->cbRgnData = static_cast<DWORD>(data.size());
  if (type == EMR_FILLRGN || type == EMR_FRAMERGN) fixed->ihBrush = brushIndex;
  if (type == EMR_FRAMERGN) fixed->szlStroke = stroke;
  std::memcpy(reinterpret_cast<BYTE*>(fixed) + dataAt, data.data(), data.size());
  return record.Append(dc, type, bounds);
}

bool RecordSelectObject(DeviceContext& dc, const std::shared_ptr<GdiObject>& object) {
  // A failed lookup gives index 0, and no selection is recorded then.
  DWORD index = RecordObject(dc, object);
  return index && Record(dc, EMR_SELECTOBJECT, EMRSELECTOBJECT{{}, index});
}

bool RecordTextOut(DeviceContext& dc, int x, int y, UINT options, const RECT* rect,
                   const WCHAR* text, UINT count, const INT* dx) {
  DcState& state = dc.state;
  bool pairs = (options & ETO_PDY) != 0;
  std::vector<INT> advances;
  double ascent = 0, descent = 0;
  if (count) {
    // Font and metrics are needed only when there are characters. A call that just fills its
    // opaque rectangle succeeds without realising a font.
    std::shared_ptr<RealizedFont> font = RealizeFont(dc);
    TEXTMETRICW metrics{};
    if (!font || !TextMetricsOf(dc, *font, &metrics)) return false;
    ascent = metrics.tmAscent;
    descent = metrics.tmDescent;
    if (dx) {
      // With ETO_PDY the caller gives two values per character, across and down, and both are
      // recorded.
      advances.assign(dx, dx + size_t{count} * (pairs ? 2 : 1));
    } else {
      // The advances the text would take, in whole logical units that add up as the device's
      // positions do.
      TextSpacing spacing = SpacingOf(dc, *font, text, count, options, nullptr);
      double perUnit = font->Scale().logicalX > 0 ? font->Scale().logicalX : 1;
      double sum = 0;
      LONG placed = 0;
      for (UINT at = 0; at < count; ++at) {
        // The running sum is rounded, not the single advance, so rounding errors do not pile up.
        // If the sums round to 7, 15 and 22, the recorded advances are 7, 8 and 7, and they add up
        // to the last sum.
        sum += spacing.advances[at] / perUnit;
        LONG next = RoundToPixel(sum);
        advances.push_back(next - placed);
        placed = next;
      }
    }
  }
  // Only the horizontal values count: with ETO_PDY, pairs of 10 and 1 for three characters give a
  // width of 30.
  LONG width = 0;
  for (size_t at = 0; at < advances.size(); at += pairs ? 2 : 1) width += advances[at];

  // The logical box the text's cells take, by the alignment.
  bool updateCurrent = (state.text.align & TA_UPDATECP) != 0;
  POINT reference = updateCurrent ? state.currentPosition : POINT{x, y};
  Transform toDevice = LogicalToDevice(state);
  // Device y grows downward, so with a positive vertical scale going up means a smaller logical y.
  // The sign lets one set of formulas serve both directions.
  double up = toDevice.m22 > 0 ? -1 : 1;  // the logical y that goes up the page
  double left = reference.x, top = reference.y, bottom = reference.y;
  // The alignment values share bits, TA_CENTER containing TA_RIGHT's, so they are masked and
  // compared whole. With a width of 50 at x = 200 the text spans 150 to 200 for TA_RIGHT and 175
  // to 225 for TA_CENTER.
  UINT horizontal = state.text.align & (TA_LEFT | TA_RIGHT | TA_CENTER);
  if (horizontal == TA_RIGHT) left -= width;
  if (horizontal == TA_CENTER) left -= width / 2.0;
  // With an ascent of 12, a descent of 3, the reference at y = 100 and y growing down, TA_BASELINE
  // gives 88 to 103, TA_BOTTOM 85 to 100 and TA_TOP 100 to 115.
  switch (state.text.align & (TA_TOP | TA_BOTTOM | TA_BASELINE)) {
    case TA_BASELINE:
      top += up * ascent;
      bottom -= up * descent;
      break;
    case TA_BOTTOM:
      top += up * (ascent + descent);
      break;
    default:
      bottom -= up * (ascent + descent);
      break;
  }
  std::optional<RECTL> bounds;
  if (count) {
    double right = left + width;
    // Negative advances or an upward y axis can swap the edges, so they are sorted. Rounding
    // outward keeps fractions from a centred text inside the box.
    RECT cells{static_cast<LONG>(std::floor(std::min(left, right))),
               static_cast<LONG>(std::floor(std::min(top, bottom))),
               static_cast<LONG>(std::ceil(std::max(left, right))),
               static_cast<LONG>(std::ceil(std::max(top, bottom)))};
    bounds = BoxBounds(dc, cells, false);
  }
  // The opaque rectangle is painted even with no characters and may be larger than the text, so it
  // is joined to the bounds separately.
  if (rect && (options & ETO_OPAQUE)) {
    std::optional<RECTL> opaque = BoxBounds(dc, *rect, false);
    if (opaque) bounds = bounds ? Union(*bounds, *opaque) : *opaque;
  }

  RecordBytes record(sizeof(EMREXTTEXTOUTW));
  // The string starts at byte 76 and the advances at the next multiple of 4 after it. Both are
  // added before Fixed is called, since adding may move the record.
  DWORD stringAt = record.Add(text, size_t{count} * sizeof(WCHAR));
  DWORD dxAt = record.Add(advances.data(), advances.size() * sizeof(INT));
  auto* fixed = record.Fixed<EMREXTTEXTOUTW>();
  fixed->rclBounds = BoundsField(bounds);
  fixed->iGraphicsMode = static_cast<DWORD>(state.graphicsMode);
  if (state.graphicsMode == GM_COMPATIBLE) {
    // Page units to 0.01 mm.
    double perPixelX, perPixelY;
    HundredthsPerPixel(dc.Capabilities(), &perPixelX, &perPixelY);
    Transform page = PageTransform(state);
    // The scales are device pixels per page unit times hundredths of a millimetre per pixel: 0.5
    // times 25 gives 12.5. In the advanced mode they stay 0.
    fixed->exScale = static_cast<FLOAT>(std::fabs(page.m11) * perPixelX);
    fixed->eyScale = static_cast<FLOAT>(std::fabs(page.m22) * perPixelY);
  }
  fixed->emrtext.ptlReference = POINTL{x, y};
  fixed->emrtext.nChars = count;
  fixed->emrtext.offString = stringAt;
  fixed->emrtext.fOptions = options;
  fixed->emrtext.rcl = rect ? RECTL{rect->left, rect->top, rect->right, rect->bottom} : kNoBounds;
  fixed->emrtext.offDx = dxAt;
  // The current position moves only after the record is stored, so a failed call leaves the DC as
  // it was.
  if (!record.Append(dc, EMR_EXTTEXTOUTW, bounds)) return false;
  // TA_LEFT moves the current position to the text's end, TA_RIGHT back to its start.
  if (updateCurrent && horizontal != TA_CENTER)
    state.currentPosition.x += horizontal == TA_RIGHT ? -width : width;
  return true;
}

bool RecordBlit(DeviceContext& dc, int xDest, int yDest, int wDest, int hDest, HDC sourceDc,
                int xSrc, int ySrc, int wSrc, int hSrc, DWORD rop, const BitmapObject* mask,
                int xMask, int yMask) {
  std::optional<RECTL> bounds = BoxBounds(dc, ExtentBox(xDest, yDest, wDest, hDest), false);
  // With a mask, `rop` carries two operations: the foreground's in bits 16 to 23 and the
  // background's in bits 24 to 31. 0xAACC0020 becomes 0xAACC, foreground in the low byte.
  ROP4 rop4 = mask ? ((rop >> 16) & 0xFF) | ((rop >> 24) & 0xFF) << 8 : Rop4Of(rop);
  // The source's pixels under its logical rectangle, captured with the identity as their
  // transform: the record's source rectangle is in the captured DIB's pixels.
  CapturedDib source;
  POINTL sourceAt{0, 0};
  // Without a source the size equals the destination's, which makes the choice below fall on
  // BITBLT.
  SIZEL sourceSize{wDest, hDest};
  COLORREF sourceBackground = 0;
  if (RopUsesSource(rop4)) {
    if (!sourceDc) return Refuse(ERROR_INVALID_HANDLE);
    bool captured = WithDC(sourceDc, false, [&](DeviceContext& from) {
      std::shared_ptr<BitmapObject> bitmap = SourceBitmapOf(from);
      if (!bitmap) return false;
      POINTL first = ToDevice(from.state, POINT{xSrc, ySrc});
      POINTL second = ToDevice(from.state, POINT{xSrc + wSrc, ySrc + hSrc});
      // Clipped to the bitmap, as only its pixels can be read. The corners are sorted first
      // because a negative extent or a mirrored transform may swap them.
      RECTL area{std::max<LONG>(0, std::min(first.x, second.x)),
                 std::max<LONG>(0, std::min(first.y, second.y)),
                 std::min(bitmap->Width(), std::max(first.x, second.x)),
                 std::min(bitmap->Height(), std::max(first.y, second.y))};
      if (area.left >= area.right || area.top >= area.bottom) return Refuse();
      // A monochrome device source takes the destination's text colour for 0 and its background
      // colour for 1. They are fixed at recording time by writing them into the DIB's colour
      // table.
      const RGBQUAD monochrome[2] = {{GetBValue(dc.state.textColor), GetGValue(dc.state.textColor),
                                      GetRValue(dc.state.textColor), 0},
                                     {GetBValue(dc.state.backgroundColor),
                                      GetGValue(dc.state.backgroundColor),
                                      GetRValue(dc.state.backgroundColor), 0}};
      source = CaptureDib(*bitmap, area, monochrome);
      // The position and size describe the whole requested rectangle, not the clipped one, so the
      // stretch ratio is kept. A request from -10, 50 wide, on a 100-pixel bitmap captures pixels
      // 0 to 39 and records a start of -10 and a width of 50. Mirrored requests keep a negative
      // size.
      sourceAt = POINTL{first.x - area.left, first.y - area.top};
      sourceSize = SIZEL{second.x - first.x, second.y - first.y};
      sourceBackground = from.state.backgroundColor;
      return true;
    });
    if (!captured) return false;
  }
  // BITBLT has no source size, so it is chosen only when the source's size in pixels equals the
  // destination's extents as given. A mask takes precedence over both.
  DWORD type = mask                                               ? EMR_MASKBLT
               : sourceSize.cx == wDest && sourceSize.cy == hDest ? EMR_BITBLT
                                                                  : EMR_STRETCHBLT;
  size_t fixedSize = type == EMR_MASKBLT  ? sizeof(EMRMASKBLT)
                     : type == EMR_BITBLT ? sizeof(EMRBITBLT)
                                          : sizeof(EMRSTRETCHBLT);
  RecordBytes record(fixedSize);
  DWORD offBmi = 0, cbBmi = 0, offBits = 0, cbBits = 0;
  if (!source.info.empty()) AddDib(record, source, &offBmi, &cbBmi, &offBits, &cbBits);
  DWORD maskBmi = 0, maskBmiSize = 0, maskBits = 0, maskBitsSize = 0;
  if (mask) {
    // The mask is stored whole, so the caller's xMask and yMask remain right without adjustment.
    AddDib(record, CaptureWhole(*mask, kBlackWhite), &maskBmi, &maskBmiSize, &maskBits,
           &maskBitsSize);
  }
  // BITBLT's fields begin STRETCHBLT's and MASKBLT's.
  auto* fixed = record.Fixed<EMRBITBLT>();
  fixed->rclBounds = BoundsField(bounds);
  fixed->xDest = xDest;
  fixed->yDest = yDest;
  fixed->cxDest = wDest;
  fixed->cyDest = hDest;
  fixed->dwRop = rop;
  fixed->xSrc = sourceAt.x;
  fixed->ySrc = sourceAt.y;
  fixed->xformSrc = XFORM{1, 0, 0, 1, 0, 0};
  fixed->crBkColorSrc = sourceBackground;
  fixed->iUsageSrc = DIB_RGB_COLORS;
  fixed->offBmiSrc = offBmi;
  fixed->cbBmiSrc = cbBmi;
  fixed->offBitsSrc = offBits;
  fixed->cbBitsSrc = cbBits;
  if (type == EMR_STRETCHBLT) {
    auto* stretch = record.Fixed<EMRSTRETCHBLT>();
    stretch->cxSrc = sourceSize.cx;
    stretch->cySrc = sourceSize.cy;
  }
  if (type == EMR_MASKBLT) {
    auto* masked = record.Fixed<EMRMASKBLT>();
    masked->xMask = xMask;
    masked->yMask = yMask;
    masked->iUsageMask = DIB_RGB_COLORS;
    masked->offBmiMask = maskBmi;
    masked->cbBmiMask = maskBmiSize;
    masked->offBitsMask = maskBits;
    masked->cbBitsMask = maskBitsSize;
  }
  return record.Append(dc, type, bounds);
}

bool RecordFillRect(DeviceContext& dc, const RECT& rect,
                    const std::shared_ptr<BrushObject>& brush) {
  // The records change the selection in the metafile but leave the DC's own state alone. Selecting
  // this brush at the end brings the two back into agreement for the records that follow.
  std::shared_ptr<GdiObject> own = dc.state.brush;
  return RecordSelectObject(dc, brush) &&
         RecordBlit(dc, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                    nullptr, 0, 0, 0, 0, PATCOPY, nullptr, 0, 0) &&
         RecordSelectObject(dc, own);
}

bool RecordStretchDib(DeviceContext& dc, int xDest, int yDest, int wDest, int hDest, int xSrc,
                      int ySrc, int wSrc, int hSrc, const void* bits, const BITMAPINFO* info,
                      UINT usage, DWORD rop) {
  // A size of 0 covers a missing pointer, an unreadable header and an operation that ignores the
  // source. The last is recorded without a DIB; the others are refused when a source is needed.
  size_t bitsSize = RopUsesSource(Rop4Of(rop)) && bits ? DibBitsSize(info, usage, -1) : 0;
  if (RopUsesSource(Rop4Of(rop)) && !bitsSize) return Refuse();
  std::optional<RECTL> bounds = BoxBounds(dc, ExtentBox(xDest, yDest, wDest, hDest), false);
  RecordBytes record(sizeof(EMRSTRETCHDIBITS));
  DWORD offBmi = 0, cbBmi = 0, offBits = 0;
  if (bitsSize) {
    // The header and its colour table are copied as the caller gave them, so `usage` has to be
    // recorded with them.
    cbBmi = static_cast<DWORD>(DibInfoSize(info->bmiHeader, usage));
    offBmi = record.Add(info, cbBmi);
    offBits = record.Add(bits, bitsSize);
  }
  *record.Fixed<EMRSTRETCHDIBITS>() = EMRSTRETCHDIBITS{
      {},      BoundsField(bounds),          xDest, yDest, xSrc,  ySrc, wSrc, hSrc, offBmi, cbBmi,
      offBits, static_cast<DWORD>(bitsSize), usage, rop,   wDest, hDest};
  return record.Append(dc, EMR_STRETCHDIBITS, bounds);
}

bool RecordDibToDevice(DeviceContext& dc, int xDest, int yDest, DWORD width, DWORD height, int xSrc,
                       int ySrc, UINT startScan, UINT lines, const void* bits,
                       const BITMAPINFO* info, UINT usage) {
  // Only the band of `lines` rows is read from `bits`, which need not hold the rest of the image
  // described by the header.
  size_t bitsSize = bits ? DibBitsSize(info, usage, static_cast<LONG>(lines)) : 0;
  if (!bitsSize) return Refuse();
  // The pixels go one to one to device pixels from the destination's corner.
  std::optional<RECTL> bounds;
  if (!PathOpen(dc)) {
    // Only the corner is transformed; width and height are already device pixels. A corner at 100
    // with a width of 50 covers 100 to 149, and a width of 0 gives an empty box that the recorder
    // ignores.
    POINTL origin = ToDevice(dc.state, POINT{xDest, yDest});
    bounds = RECTL{origin.x, origin.y, origin.x + static_cast<LONG>(width) - 1,
                   origin.y + static_cast<LONG>(height) - 1};
  }
  RecordBytes record(sizeof(EMRSETDIBITSTODEVICE));
  DWORD cbBmi = static_cast<DWORD>(DibInfoSize(info->bmiHeader, usage));
  DWORD offBmi = record.Add(info, cbBmi);
  DWORD offBits = record.Add(bits, bitsSize);
  *record.Fixed<EMRSETDIBITSTODEVICE>() = EMRSETDIBITSTODEVICE{{},
                                                               BoundsField(bounds),
                                                               xDest,
                                                               yDest,
                                                               xSrc,
                                                               ySrc,
                                                               static_cast<LONG>(width),
                                                               static_cast<LONG>(height),
                                                               offBmi,
                                                               cbBmi,
                                                               offBits,
                                                               static_cast<DWORD>(bitsSize),
                                                               usage,
                                                               startScan,
                                                               lines};
  return record.Append(dc, EMR_SETDIBITSTODEVICE, bounds);
}

}  // namespace platform::gdi

namespace {

using namespace platform::gdi;

// The metafile's bytes: the header with its description, the records and the end record.
std::vector<BYTE> MetafileBytes(const DeviceContext& dc, const MetafileRecorder& recorder) {
  const GDIINFO& info = dc.Capabilities();
  size_t descriptionSize = recorder.description.size() * sizeof(WCHAR);
  // The records must start on a 4-byte boundary: a description of 7 characters takes 14 bytes
  // after the 108 of the header, and 122 is rounded up to 124.
  size_t headerSize = (sizeof(ENHMETAHEADER) + descriptionSize + 3) / 4 * 4;
  ENHMETAHEADER header{};
  header.iType = EMR_HEADER;
  header.nSize = static_cast<DWORD>(headerSize);
  header.rclBounds = recorder.bounds;
  if (recorder.frame) {
    header.rclFrame = *recorder.frame;
  } else if (recorder.bounds.left > recorder.bounds.right) {
    header.rclFrame = RECTL{0, 0, -1, -1};
  } else {
    // The bounds' pixels in 0.01 mm, the last pixel's far edge inclusive.
    double perPixelX, perPixelY;
    HundredthsPerPixel(info, &perPixelX, &perPixelY);
    const RECTL& bounds = recorder.bounds;
    // The far edge of the last pixel is taken and then one unit removed, as the frame is
    // inclusive. Pixels 0 to 99 at 25 units each give a frame of 0 to 2499.
    header.rclFrame = RECTL{RoundToPixel(bounds.left * perPixelX),
                            RoundToPixel(bounds.top * perPixelY),
                            RoundToPixel((bounds.right + 1) * perPixelX) - 1,
                            RoundToPixel((bounds.bottom + 1) * perPixelY) - 1};
  }
  header.dSignature = ENHMETA_SIGNATURE;
  header.nVersion = 0x10000;
  header.nRecords = recorder.recordCount + 2;
  header.nHandles = static_cast<WORD>(recorder.handlesUsed);
  header.nDescription = static_cast<DWORD>(recorder.description.size());
  header.offDescription = recorder.description.empty() ? 0 : sizeof(ENHMETAHEADER);
  header.szlDevice = SIZEL{static_cast<LONG>(info.ulHorzRes), static_cast<LONG>(info.ulVertRes)};
  header.szlMicrometers = SIZEL{Micrometres(info.ulHorzSize), Micrometres(info.ulVertSize)};
  // Rounded to the nearest millimetre: 320400 micrometres become 320. The finer value is stored as
  // well, and playback prefers it.
  header.szlMillimeters =
      SIZEL{(header.szlMicrometers.cx + 500) / 1000, (header.szlMicrometers.cy + 500) / 1000};
  // With no palette, the offset points just past the two fields before the final size, and that
  // size repeats the record's own length of 20 so the record can be found from the file's end.
  EMREOF end{{EMR_EOF, sizeof(EMREOF)}, 0, sizeof(EMR) + 2 * sizeof(DWORD), sizeof(EMREOF)};
  size_t total = headerSize + recorder.records.size() + sizeof end;
  header.nBytes = static_cast<DWORD>(total);

  std::vector<BYTE> bytes(total, 0);
  std::memcpy(bytes.data(), &header, sizeof header);
  if (descriptionSize)
    std::memcpy(bytes.data() + sizeof header, recorder.description.data(), descriptionSize);
  if (!recorder.records.empty())
    std::memcpy(bytes.data() + headerSize, recorder.records.data(), recorder.records.size());
  std::memcpy(bytes.data() + headerSize + recorder.records.size(), &end, sizeof end);
  return bytes;
}

// A description's two strings and the null that ends them, at most `limit` characters read.
std::u16string DescriptionOf(LPCWSTR text) {
  constexpr size_t kLimit = 0x8000;
  std::u16string description;
  // No text gives an empty string, so the header gets a length and an offset of 0.
  if (!text) return description;
  int strings = 0;
  // Reading stops after the second null, so the caller's text must hold both or be readable up to
  // the limit. An application and a picture name of 3 letters each take 8 characters here, and the
  // closing null makes 9.
  for (size_t at = 0; at < kLimit && strings < 2; ++at) {
    description.push_back(text[at]);
    if (text[at] == 0) ++strings;
  }
  // Text cut off by the limit lacks a null, so one is supplied before the closing one.
  if (description.empty() || description.back() != 0) description.push_back(0);
  description.push_back(0);
  return description;
}

}  // namespace

// The reference DC (null: the display a memory DC stands for) gives the recording DC its
// capabilities; the file is created now, so that a name that cannot be written fails here.
extern "C" HDC WINAPI CreateEnhMetaFileW(HDC hdc, LPCWSTR lpFilename, const RECT* lprc,
                                         LPCWSTR lpDesc) {
  auto dc = std::make_shared<DeviceContext>(OBJ_ENHMETADC);
  if (hdc) {
    auto reference = ResolveDC(hdc);
    if (!reference) return nullptr;
    std::lock_guard<std::recursive_mutex> guard(reference->lock);
    dc->memoryCapabilities = reference->Capabilities();
  } else {
    dc->memoryCapabilities = DisplayCapabilities();
  }
  auto recorder = std::make_shared<MetafileRecorder>();
  if (lprc) recorder->frame = RECTL{lprc->left, lprc->top, lprc->right, lprc->bottom};
  recorder->description = DescriptionOf(lpDesc);
  if (lpFilename) {
    // No sharing is allowed, so the file stays closed to others until it is written. An existing
    // file is emptied at this point, not when the metafile is closed.
    recorder->file = CreateFileW(lpFilename, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    // The name is stored only after the file has opened, and the recorder's handle is invalid
    // here, so its destructor leaves the path alone.
    if (recorder->file == INVALID_HANDLE_VALUE) return nullptr;
    recorder->fileName = lpFilename;
  }
  dc->recorder = recorder;
  // If no handle can be made, the DC and its recorder go away on return, and the recorder's
  // destructor removes the file just created.
  HDC handle = InsertGdiObject<HDC>(dc);
  if (!handle) return nullptr;
  std::lock_guard<std::mutex> guard(RecordingLock());
  RecordingDcs().push_back(dc);
  return handle;
}

// The DC is gone afterwards, whether or not the metafile could be made.
extern "C" HENHMETAFILE WINAPI CloseEnhMetaFile(HDC hdc) {
  auto dc = ResolveDC(hdc);
  if (!dc) return nullptr;
  HENHMETAFILE metafile = nullptr;
  {
    std::lock_guard<std::recursive_mutex> guard(dc->lock);
    // A DC that is not recording is refused here, before its handle is removed, so a mistaken call
    // leaves it usable.
    if (!dc->recorder) {
      SetLastError(ERROR_INVALID_HANDLE);
      return nullptr;
    }
    // Taking the recorder ends the recording: later calls on this DC find none and are refused or
    // skipped. The local pointer also makes the recorder's cleanup run at the end of this block.
    std::shared_ptr<MetafileRecorder> recorder = std::move(dc->recorder);
    std::vector<BYTE> bytes = MetafileBytes(*dc, *recorder);
    bool written = true;
    if (recorder->file != INVALID_HANDLE_VALUE) {
      DWORD wrote = 0;
      // A short write counts as a failure. The handle is then left open in the recorder, whose
      // destructor deletes the partial file.
      written = WriteFile(recorder->file, bytes.data(), static_cast<DWORD>(bytes.size()), &wrote,
                          nullptr) &&
                wrote == bytes.size();
      if (written) {
        written = CloseHandle(recorder->file);
        recorder->file = INVALID_HANDLE_VALUE;
      }
    }
    // The metafile object is made from the same bytes that went to the file, and only once the
    // file is complete.
    if (written) metafile = NewEnhMetaFile(std::move(bytes));
  }
  // Read after the block, when the recorder has been destroyed without disturbing the last error.
  // Removing the handle may change it, so it is put back for a failed call.
  DWORD error = GetLastError();
  platform::RemoveHandle(platform::HandleValue(hdc), platform::HandleKind::Gdi);
  if (!metafile) SetLastError(error);
  return metafile;
}

// Only a recording DC keeps comments; any other DC takes them and does nothing.
extern "C" BOOL WINAPI GdiComment(HDC hdc, UINT nSize, const BYTE* lpData) {
  // A null pointer is accepted with a size of 0, which records an empty comment.
  if (nSize && !lpData) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return WithDC(hdc, FALSE, [&](DeviceContext& dc) -> BOOL {
    if (!IsRecording(dc)) return TRUE;
    RecordBytes record(offsetof(EMRGDICOMMENT, Data));
    record.Add(lpData, nSize);
    // Holds the exact length, as the record's own size is padded: 5 bytes of data make a record of
    // 20 bytes with cbData 5.
    record.Fixed<EMRGDICOMMENT>()->cbData = nSize;
    return record.Append(dc, EMR_GDICOMMENT, std::nullopt);
  });
}
