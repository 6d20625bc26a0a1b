// The drawing objects of a replayed journal: the cache of the brushes, pens and fonts read so far
// (keyed by the journal position of their defining record), the three lists of the GDI objects
// realized from them, the fonts installed from the journal's embedded font files, and the glyph
// buffer of the text records.
#ifndef VELMAR_PLAYER_DRAWING_OBJECTS_PRIVATE_H
#define VELMAR_PLAYER_DRAWING_OBJECTS_PRIVATE_H

#include <windows.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace player {

struct PlayerContext;

// The kinds of the cache tables and of LoadObjectAt (clips are read, never cached).
enum ObjectKind : int {
  kObjectClip = 0,
  kObjectBrush = 1,
  kObjectPen = 2,
  kObjectFont = 3,
  kObjectFontFile = 4,
};

// BrushEntry kinds, the LOGBRUSH styles they become.
constexpr UINT kPlayerBrushSolid = 0;
constexpr UINT kPlayerBrushNull = 1;
constexpr UINT kPlayerBrushHatched = 2;
constexpr UINT kPlayerBrushPattern = 3;

struct BrushEntry {
  LONG key = 0;
  // Kind, colour and hatch in the order of a LOGBRUSH, so that a pen can use them as one.
  UINT kind = kPlayerBrushSolid;
  COLORREF colour = 0;
  ULONG_PTR hatch = 0;
  bool mono = false;
  // A hatched brush's colours; a monochrome pattern's palette entries 1 and 0.
  COLORREF textColour = 0, backgroundColour = 0;
  HBRUSH handle = nullptr;
  HGDIOBJ previous = nullptr;
  // A pattern's packed DIB (BITMAPINFOHEADER, colours, bits) in movable global memory.
  HGLOBAL packedDib = nullptr;
  DWORD headerLength = 0;
  int angle = 0;  // 0, 90, 180 or 270: what the handle was realized for
};

// PenEntry style 5: no pen.
constexpr DWORD kPlayerPenNone = 5;

struct PenEntry {
  DWORD key = 0;
  DWORD style = 0;  // ExtCreatePen style bits
  DWORD width = 0;
  COLORREF colour = 0;
  BYTE flags = 0;          // old pens: cap and join bits
  bool geometric = false;  // record 17 (else the old record 16)
  LONG brushKey = 0;
  std::vector<DWORD> styleArray;
  FLOAT miterLimit = 0;
  bool hasTransform = false;
  XFORM transform{};
  HPEN handle = nullptr;
  HGDIOBJ previous = nullptr;
};

// FontEntry flags.
constexpr DWORD kFontEntryTransform = 0x01;
constexpr DWORD kFontEntryGlyphList = 0x02;
constexpr DWORD kFontEntryGlyphTable = 0x04;
constexpr DWORD kFontEntryAccepted = 0x08;  // CreatePlayerFont accepted its font as recorded

#pragma pack(push, 1)
// One answer of escape 15206 kind 13 for a listed glyph: how the driver wants it drawn.
struct GlyphTableEntry {
  WORD glyph;  // the sort key
  WORD replacement;
  WCHAR faceName[32];
  LONG weight;   // -1: keep the font's
  LONG italic;   // -1: keep
  LONG charSet;  // -1: keep
  BYTE pitchAndFamily;
  BYTE trueType;  // non-zero: OUT_TT_PRECIS, else 1
};
#pragma pack(pop)
static_assert(sizeof(GlyphTableEntry) == 82);

struct FontEntry {
  DWORD key = 0;
  LOGFONTW logFont{};
  HFONT handle = nullptr;
  HGDIOBJ previous = nullptr;
  int rotation = 0;             // tenths of a degree the handle was realized for
  DWORD flags = 0;              // kFontEntry*
  std::vector<WORD> glyphList;  // sorted
  std::vector<GlyphTableEntry> glyphTable;
  XFORM transform{};  // translation 0
  POINT baseline{};
  std::u16string fullName;  // empty: none
};

struct InstalledFontEntry {
  DWORD key = 0;             // the font-file record's position
  std::string dataFile;      // "TTR" temporary file with the TrueType data
  std::string resourceFile;  // "FOR" temporary file, the font resource
  WCHAR faceName[32] = {};
  bool installed = false;
};

// One list of realized objects, most recent first.
constexpr int kMruCapacity = 5;
struct MruList {
  int count = 0;
  LONG keys[kMruCapacity] = {};
};

// One hash table of the cache: 31 buckets, the bucket of a key its value mod 31, each a singly
// linked list with new nodes in front. Created at the first insert, freed by FreeObjectCaches.
constexpr DWORD kObjectBuckets = 31;
template <class Entry>
struct ObjectNode {
  std::unique_ptr<ObjectNode> next;
  Entry entry;
};
template <class Entry>
struct ObjectTable {
  std::unique_ptr<ObjectNode<Entry>> buckets[kObjectBuckets];
};

// What CreatePlayerFont found for one request (a logical font and the full name it must have)
// on one DC: the mapper gave no outline font, the font accepted in a character set, or none.
struct FontAnswer {
  enum Kind { kNoOutline, kAccepted, kNoneAccepted } kind = kNoneAccepted;
  BYTE askedCharSet = 0;  // kAccepted: the set asked
  BYTE givenCharSet = 0;  // kAccepted: the set the font has
};

struct DrawingObjects {
  std::unique_ptr<ObjectTable<BrushEntry>> brushTable;
  std::unique_ptr<ObjectTable<PenEntry>> penTable;
  std::unique_ptr<ObjectTable<FontEntry>> fontTable;
  std::unique_ptr<ObjectTable<InstalledFontEntry>> fontFileTable;
  MruList brushes, fonts, pens;
  // The glyph codes of a text record; its size is the capacity GrowGlyphBuffer gave it.
  std::vector<WORD> glyphBuffer;
  // CreatePlayerFont's answers on the DC `answersOn`, by request, so that the records of a
  // document that makes the same font for every run of text have it looked for once. They hold
  // while the fonts the DC can use stay as they are: a font the player installs or removes
  // forgets them (ForgetFontAnswers).
  HDC answersOn = nullptr;
  std::map<std::string, FontAnswer> fontAnswers;
};

// --- The cache ---
inline std::unique_ptr<ObjectTable<BrushEntry>>& TableOf(DrawingObjects& objects, BrushEntry*) {
  return objects.brushTable;
}
inline std::unique_ptr<ObjectTable<PenEntry>>& TableOf(DrawingObjects& objects, PenEntry*) {
  return objects.penTable;
}
inline std::unique_ptr<ObjectTable<FontEntry>>& TableOf(DrawingObjects& objects, FontEntry*) {
  return objects.fontTable;
}
inline std::unique_ptr<ObjectTable<InstalledFontEntry>>& TableOf(DrawingObjects& objects,
                                                                 InstalledFontEntry*) {
  return objects.fontFileTable;
}
// The entry of `key` in the objects' table of Entry; null when absent.
template <class Entry>
Entry* CacheFind(DrawingObjects& objects, DWORD key) {
  auto& table = TableOf(objects, static_cast<Entry*>(nullptr));
  if (!table) return nullptr;
  for (ObjectNode<Entry>* node = table->buckets[key % kObjectBuckets].get(); node;
       node = node->next.get())
    if (DWORD(node->entry.key) == key) return &node->entry;
  return nullptr;
}
// A new zero-filled entry for a key that is not present; null when it is.
template <class Entry>
Entry* CacheInsert(DrawingObjects& objects, DWORD key) {
  if (CacheFind<Entry>(objects, key)) return nullptr;
  auto& table = TableOf(objects, static_cast<Entry*>(nullptr));
  if (!table) table = std::make_unique<ObjectTable<Entry>>();
  auto node = std::make_unique<ObjectNode<Entry>>();
  node->entry.key = decltype(node->entry.key)(key);
  auto& bucket = table->buckets[key % kObjectBuckets];
  node->next = std::move(bucket);
  bucket = std::move(node);
  return &bucket->entry;
}
// Unlinks and frees the entry of `key` (the caller has released what it holds).
template <class Entry>
void CacheRemove(DrawingObjects& objects, DWORD key) {
  auto& table = TableOf(objects, static_cast<Entry*>(nullptr));
  if (!table) return;
  for (std::unique_ptr<ObjectNode<Entry>>* link = &table->buckets[key % kObjectBuckets]; *link;
       link = &(*link)->next) {
    if (DWORD((*link)->entry.key) == key) {
      std::unique_ptr<ObjectNode<Entry>> removed = std::move(*link);
      *link = std::move(removed->next);
      return;
    }
  }
}
// Calls visit(entry) for each entry of Entry's table until it returns false.
template <class Entry, class Visit>
void CacheEnumerate(DrawingObjects& objects, Visit&& visit) {
  auto& table = TableOf(objects, static_cast<Entry*>(nullptr));
  if (!table) return;
  for (auto& bucket : table->buckets)
    for (ObjectNode<Entry>* node = bucket.get(); node; node = node->next.get())
      if (!visit(node->entry)) return;
}

// The most-recently-used lists of realized objects: PushMru puts a key in front, evicting the
// oldest when the list is full (a pattern brush is deleted completely, any other object only
// loses its GDI object); TouchMru moves a present key to the front (false when absent).
void PushMru(PlayerContext* context, ObjectKind kind, LONG key);
bool TouchMru(PlayerContext* context, ObjectKind kind, LONG key);
// Reads `count` bytes of the journal at its position; false with error 1.
bool ReadObjectBytes(PlayerContext* context, void* buffer, DWORD count);
// The bytes of the journal file after its position (0 when it cannot tell).
DWORD RemainingJournalBytes(PlayerContext* context);
// Skips `count` bytes of the journal; false with error 1.
bool SkipObjectBytes(PlayerContext* context, DWORD count);
// A brush's GDI object deleted (the stock null brush is only forgotten), and a pattern's DIB.
void DeleteBrushHandle(BrushEntry* entry);
void FreePatternDib(BrushEntry* entry);
// The caches and the glyph buffer as a new document finds them.
void ResetDrawingObjects(PlayerContext* context);
// Room for `count` glyph codes (at most 255) in the glyph buffer; false with error 1.
bool GrowGlyphBuffer(PlayerContext* context, DWORD count);

// --- Records ---
void PlayBrushRecord(PlayerContext* context);
void PlayPenRecord(PlayerContext* context, BYTE type);
void PlayFontRecord(PlayerContext* context, BYTE type);
// Reads the record at `key` (a journal position) when its type fits `kind`, restoring the
// journal position; false with error 1 on any mismatch.
bool LoadObjectAt(PlayerContext* context, DWORD key, ObjectKind kind);

// --- Selection; every failure sets error 1 and returns null ---
BrushEntry* SelectPlayerBrush(PlayerContext* context, LONG key);
void ReleasePlayerBrush(PlayerContext* context, LONG key);
PenEntry* SelectPlayerPen(PlayerContext* context, DWORD key);
void ReleasePlayerPen(PlayerContext* context, DWORD key);
// Whether the pen joins mitred, with its limit.
bool GetPenMiterLimit(PlayerContext* context, DWORD key, FLOAT* limit);
FontEntry* SelectPlayerFont(PlayerContext* context, DWORD key);
void ReleasePlayerFont(PlayerContext* context, DWORD key);

// --- Fonts ---
// Installs the journal's font file at `key` under a unique face, which it writes into
// `logFont`; the installed-font entry records the files. Error 1 for a malformed record.
void InstallEmbeddedFont(PlayerContext* context, DWORD key, LOGFONTW* logFont);
// Renames the faces of the TrueType data to a tilde name no font of the printer DC or of the
// installed fonts has, written into `logFont`'s face; false when there is no name to change
// or none is free.
bool RenameEmbeddedFont(PlayerContext* context, BYTE* data, DWORD length, LOGFONTW* logFont);
// A font for `logFont`, retrying the character sets when a TrueType font does not match; null
// when none can be created.
HFONT CreatePlayerFont(PlayerContext* context, const LOGFONTW& logFont, FontEntry* entry);
// Forgets what CreatePlayerFont found, once the fonts the printer DC can use changed.
void ForgetFontAnswers(PlayerContext* context);
// Asks the driver for the glyph table of a font with a glyph list (escape 15206 kind 13).
bool LoadGlyphTable(PlayerContext* context, FontEntry* entry);
// The angle of the vector (x, y), y pointing down, in tenths of a degree.
int VectorAngle(LONG x, LONG y);

// --- End of the document and teardown ---
void DeleteRealizedObjects(PlayerContext* context);
void FreeObjectCaches(PlayerContext* context);
void RemoveInstalledFonts(PlayerContext* context);

}  // namespace player

#endif
