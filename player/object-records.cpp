// The object records: brushes, pens and fonts read into the cache (each key once), and the angle
// of a recorded vector.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "player/player-private.h"

namespace player {

namespace {

template <class Value>
Value At(const BYTE* bytes, size_t offset) {
  Value value;
  // Copied bytewise because the fields are not aligned: the style count of a pen sits at offset 21
  // of its head.
  memcpy(&value, bytes + offset, sizeof value);
  return value;
}

COLORREF ColourOf(const RGBQUAD& quad) { return RGB(quad.rgbRed, quad.rgbGreen, quad.rgbBlue); }

// The bytes of a DIB header with its colour table or bit-field masks.
DWORD DibHeaderLength(const BITMAPINFOHEADER& header) {
  // One bit per pixel gives 40 + (4 << 1) = 48 bytes, eight bits give 40 + (4 << 8) = 1064, and
  // bit-field masks give 40 + 12 = 52. The colour table is counted in full, and the caller refuses
  // a surface that holds less.
  DWORD length = sizeof(BITMAPINFOHEADER);
  if (header.biBitCount <= 8)
    length += DWORD(sizeof(RGBQUAD)) << header.biBitCount;
  else if (header.biCompression == BI_BITFIELDS)
    length += 3 * sizeof(DWORD);
  return length;
}

// A pattern brush's surface, read within its byte count, packed into one global-memory DIB.
bool ReadPatternBrush(PlayerContext* context, BrushEntry* brush, DWORD size) {
  LONG start = TellJournal(context->journalFile, context);
  PlayerSurface surface;
  if (start < 0 || !ReadSurface(context, &surface)) {
    context->error = kPlayFailed;
    return false;
  }
  LONG end = TellJournal(context->journalFile, context);
  // The surface must lie inside the brush's byte count; what it leaves is skipped.
  if (end < start || DWORD(end - start) > size || surface.info.size() < sizeof(BITMAPINFOHEADER) ||
      !SeekJournal(context->journalFile, context, LONG(DWORD(start) + size), FILE_BEGIN)) {
    context->error = kPlayFailed;
    return false;
  }
  const BITMAPINFOHEADER& header = surface.Info()->bmiHeader;
  DWORD headerLength = DibHeaderLength(header);
  if (surface.info.size() < headerLength) {
    context->error = kPlayFailed;
    return false;
  }
  // The bits follow the header and colours directly, which is the packed form
  // CreateDIBPatternBrushPt reads. The block is movable, so its address holds only between lock
  // and unlock.
  HGLOBAL dib = GlobalAlloc(GMEM_MOVEABLE, headerLength + surface.bits.size());
  BYTE* bytes = dib ? static_cast<BYTE*>(GlobalLock(dib)) : nullptr;
  if (!bytes) {
    if (dib) GlobalFree(dib);
    context->error = kPlayFailed;
    return false;
  }
  memcpy(bytes, surface.info.data(), headerLength);
  if (!surface.bits.empty()) memcpy(bytes + headerLength, surface.bits.data(), surface.bits.size());
  GlobalUnlock(dib);
  brush->packedDib = dib;
  brush->headerLength = headerLength;
  // Entries 1 and 0 of the colour table become the text and background colours that
  // SelectPlayerBrush sets on the printer DC along with a one-bit pattern.
  if (header.biBitCount == 1 && header.biPlanes == 1) {
    brush->mono = true;
    brush->textColour = ColourOf(surface.Info()->bmiColors[1]);
    brush->backgroundColour = ColourOf(surface.Info()->bmiColors[0]);
  }
  return true;
}

FLOAT FloatOf(DWORD bits) {
  FLOAT value;
  // The bits are reinterpreted, not converted: 0x41200000 becomes 10.0.
  memcpy(&value, &bits, sizeof value);
  return value;
}

}  // namespace

int VectorAngle(LONG x, LONG y) {
  // Angles are tenths of a degree, counterclockwise with y growing downwards: (0, -5) gives 900,
  // (0, 5) gives 2700, and (10, -10) gives 450. The zero vector counts as pointing down, 2700.
  if (x == 0) return y >= 0 ? 2700 : 900;
  if (y == 0) return x > 0 ? 0 : 1800;
  int angle = int(std::atan2(-double(y), double(x)) * 1800 / M_PI + 0.5);
  // Negative angles are brought up by a full turn, so the result lies between 0 and 3599.
  return angle < 0 ? angle + 3600 : angle;
}

void PlayBrushRecord(PlayerContext* context) {
  BYTE head[6];
  if (!ReadObjectBytes(context, head, sizeof head)) return;
  DWORD key = At<DWORD>(head, 0);
  WORD kind = At<WORD>(head, 4);
  DrawingObjects& objects = context->objects;
  // A cached key does not end the work: the body must still be read or skipped, or the journal
  // would stand in the middle of this record at the next read.
  bool cached = CacheFind<BrushEntry>(objects, key) != nullptr;
  switch (kind) {
    case kBrushKindNull:
      // A failed insert leaves by the break and so reaches the error below the switch.
      if (!cached && !CacheInsert<BrushEntry>(objects, key)) break;
      if (!cached) CacheFind<BrushEntry>(objects, key)->kind = kPlayerBrushNull;
      return;
    case kBrushKindHatched: {
      BYTE body[10];
      if (!ReadObjectBytes(context, body, sizeof body) || cached) return;
      BrushEntry* brush = CacheInsert<BrushEntry>(objects, key);
      brush->kind = kPlayerBrushHatched;
      // The mask drops the top byte and leaves a plain RGB value for GDI.
      brush->textColour = brush->colour = At<DWORD>(body, 0) & 0xFFFFFF;
      brush->backgroundColour = At<DWORD>(body, 4) & 0xFFFFFF;
      brush->hatch = At<WORD>(body, 8);
      return;
    }
    case kBrushKindPattern: {
      DWORD size = 0;
      if (!ReadObjectBytes(context, &size, sizeof size)) return;
      if (cached) {
        SkipObjectBytes(context, size);
        return;
      }
      BrushEntry* brush = CacheInsert<BrushEntry>(objects, key);
      brush->kind = kPlayerBrushPattern;
      // The entry goes in before its surface is read, so a failed read must take it out again, or
      // a later lookup would find a pattern brush without a DIB.
      if (!ReadPatternBrush(context, brush, size)) {
        FreePatternDib(brush);
        CacheRemove<BrushEntry>(objects, key);
      }
      return;
    }
    default:
      break;
  }
  context->error = kPlayFailed;
}

void PlayPenRecord(PlayerContext* context, BYTE type) {
  DrawingObjects& objects = context->objects;
  if (type == JR_PENOLD) {
    BYTE body[kJournalPenOldSize];
    if (!ReadObjectBytes(context, body, sizeof body)) return;
    DWORD key = At<DWORD>(body, 0);
    if (CacheFind<PenEntry>(objects, key)) return;
    PenEntry* pen = CacheInsert<PenEntry>(objects, key);
    pen->style = body[4];
    pen->flags = body[5];
    pen->width = At<WORD>(body, 6);
    pen->colour = At<DWORD>(body, 8) & 0xFFFFFF;
    return;
  }
  BYTE head[kJournalPenHeadSize];
  if (!ReadObjectBytes(context, head, sizeof head)) return;
  DWORD key = At<DWORD>(head, 0);
  DWORD styles = At<DWORD>(head, 21);
  bool transform = head[20] != 0;
  // A style array longer than what the journal still holds cannot be.
  if (styles > RemainingJournalBytes(context) / 4) {
    context->error = kPlayFailed;
    return;
  }
  if (CacheFind<PenEntry>(objects, key)) {
    SkipObjectBytes(context, styles * 4 + (transform ? DWORD(sizeof(PenRecordTransform)) : 0));
    return;
  }
  std::vector<DWORD> styleArray(styles);
  if (!ReadObjectBytes(context, styleArray.data(), styles * 4)) return;
  PenRecordTransform xform{};
  if (transform && !ReadObjectBytes(context, &xform, sizeof xform)) return;
  // The pen is entered only after all its parts have been read, so a failed read leaves no
  // half-filled entry behind.
  PenEntry* pen = CacheInsert<PenEntry>(objects, key);
  pen->geometric = true;
  pen->brushKey = LONG(At<DWORD>(head, 4));
  pen->style = At<DWORD>(head, 8);
  pen->width = At<DWORD>(head, 12);
  pen->miterLimit = FloatOf(At<DWORD>(head, 16));
  pen->styleArray = std::move(styleArray);
  pen->hasTransform = transform;
  pen->transform = XFORM{xform.eM11, xform.eM12, xform.eM21, xform.eM22, xform.eDx, xform.eDy};
}

void PlayFontRecord(PlayerContext* context, BYTE type) {
  DrawingObjects& objects = context->objects;
  if (type == JR_FONTOLD) {
    // Nothing more is read for this type; it only makes sure that key 0 has an entry.
    if (!CacheFind<FontEntry>(objects, 0)) CacheInsert<FontEntry>(objects, 0);
    return;
  }
  BYTE head[kJournalFontHeadSize];
  if (!ReadObjectBytes(context, head, sizeof head)) return;
  // SelectPlayerFont and ReleasePlayerFont add the same base to the key they are given, so it must
  // not change between reading a font and using it.
  DWORD key = At<DWORD>(head, 0) + context->inlineFontBase;
  DWORD fontFile = At<DWORD>(head, 4);
  BYTE faceLength = head[41], transformFlag = head[43], glyphs = head[44], fullLength = head[45];
  if (CacheFind<FontEntry>(objects, key)) {
    // The lengths count two-byte units: a face of 5, 10 glyphs and a full name of 8 make 2 * 23 =
    // 46 bytes, before the transform is added.
    SkipObjectBytes(context, 2 * (DWORD(faceLength) + glyphs + fullLength) +
                                 (transformFlag ? DWORD(sizeof(FontRecordTransform)) : 0));
    return;
  }
  LOGFONTW font{};
  // GDI takes a negative height as the height of the characters, not of the cell, so the recorded
  // value is negated.
  font.lfHeight = -At<LONG>(head, 8);
  font.lfWidth = At<LONG>(head, 12);
  font.lfWeight = At<WORD>(head, 32);
  WORD style = At<WORD>(head, 34);
  font.lfItalic = (style & kFontStyleItalic) ? 1 : 0;
  font.lfUnderline = (style & kFontStyleUnderscore) ? 1 : 0;
  font.lfStrikeOut = (style & kFontStyleStrikeOut) ? 1 : 0;
  font.lfCharSet = head[36];
  font.lfOutPrecision = head[37];
  font.lfClipPrecision = head[38];
  font.lfQuality = head[39];
  font.lfPitchAndFamily = head[40];

  // The variable parts are read in record order: face name, glyphs, transform, full name.
  // Exchanging two of these reads would misread the rest of the record.
  std::u16string face(faceLength, u'\0');
  if (!ReadObjectBytes(context, face.data(), 2 * DWORD(faceLength))) return;
  if (!GrowGlyphBuffer(context, glyphs)) return;
  std::vector<WORD> glyphList(glyphs);
  if (!ReadObjectBytes(context, glyphList.data(), 2 * DWORD(glyphs))) return;
  FontRecordTransform matrix{};
  if (transformFlag && !ReadObjectBytes(context, &matrix, sizeof matrix)) return;
  std::u16string fullName(fullLength, u'\0');
  if (!ReadObjectBytes(context, fullName.data(), 2 * DWORD(fullLength))) return;
  // At most 31 characters fit before the terminator; a longer face name is cut.
  size_t copied = std::min<size_t>(face.size(), LF_FACESIZE - 1);
  std::copy_n(face.data(), copied, font.lfFaceName);
  font.lfFaceName[copied] = 0;

  POINT baseline{At<LONG>(head, 16), At<LONG>(head, 20)};
  int orientation = VectorAngle(At<LONG>(head, 24), At<LONG>(head, 28));
  // This value stands when the baseline is (0, 0), which has no direction of its own.
  int escapement = orientation;
  if (baseline.x || baseline.y) {
    double x = baseline.x, y = baseline.y;
    if (transformFlag) {
      // The baseline back through the font's transform (row vectors: v' = v M).
      double determinant = double(matrix.eM11) * matrix.eM22 - double(matrix.eM12) * matrix.eM21;
      if (determinant != 0) {
        // For the matrix 0, 1, -1, 0 the determinant is 1 and a baseline of (0, 10) becomes (10,
        // 0), so the escapement is 0. With a zero determinant there is no inverse, and the
        // baseline is used as recorded.
        double ix = (x * matrix.eM22 - y * matrix.eM21) / determinant;
        double iy = (y * matrix.eM11 - x * matrix.eM12) / determinant;
        x = ix;
        y = iy;
      }
    }
    escapement = VectorAngle(LONG(std::lround(x)), LONG(std::lround(y)));
  }
  font.lfEscapement = escapement;
  font.lfOrientation = orientation;

  if (fontFile) {
    InstalledFontEntry* installed = CacheFind<InstalledFontEntry>(objects, fontFile);
    // A font file that already has an entry is not installed again. If its `installed` is set, the
    // face name kept there replaces the recorded one; otherwise the recorded name stays.
    if (installed) {
      if (installed->installed)
        std::copy(std::begin(installed->faceName), std::end(installed->faceName), font.lfFaceName);
    } else {
      InstallEmbeddedFont(context, fontFile, &font);
      if (context->error) return;
    }
    font.lfClipPrecision |= CLIP_EMBEDDED;
  }

  FontEntry* entry = CacheInsert<FontEntry>(objects, key);
  std::sort(glyphList.begin(), glyphList.end());
  entry->glyphList = std::move(glyphList);
  if (!entry->glyphList.empty()) entry->flags |= kFontEntryGlyphList;
  if (transformFlag) {
    entry->flags |= kFontEntryTransform;
    entry->transform = XFORM{matrix.eM11, matrix.eM12, matrix.eM21, matrix.eM22, 0, 0};
  }
  entry->baseline = baseline;
  entry->fullName = std::move(fullName);
  entry->logFont = font;
}

}  // namespace player
