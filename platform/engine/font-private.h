// What the engine's fonts share: the TrueType files it reads, FreeType faces of them per thread,
// the face metrics built from them, the realised fonts behind FONTOBJs and their glyph cache.
#ifndef VELMAR_PLATFORM_ENGINE_FONT_PRIVATE_H
#define VELMAR_PLATFORM_ENGINE_FONT_PRIVATE_H

#include <ft2build.h>
#include FT_FREETYPE_H
#include <windows.h>
#include <winddi.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <platform/engine-fonts.h>
#include <platform/engine-objects.h>

namespace platform::engine {

// Simulated bold widens the strokes of an engine font by this part of the em (at least one
// pixel), and its advances by as much.
inline constexpr double kBoldPartOfEm = 1.0 / 32;

// The most extra rectangles (underline, strike-out) a text call may have before the all-zero one
// that ends them.
inline constexpr size_t kMostExtraRectangles = 64;

// A TrueType font file as the engine holds it: mapped read-only once per process and kept (read
// into memory where it cannot be mapped, or a font image given in memory), so that its bytes
// (FONTOBJ_pvTrueTypeFontFile, FreeType's faces) stay where they are. Mapping reads only the
// parts a face or glyph asks for, and shares the host's cached pages between processes.
struct FontFile {
  FontFile() = default;
  FontFile(const FontFile&) = delete;
  FontFile& operator=(const FontFile&) = delete;
  ~FontFile();

  std::u16string windowsPath;  // empty for a font image
  const BYTE* data = nullptr;  // the bytes: `mapping`'s, or `held`'s
  size_t size = 0;
  std::vector<BYTE> held;   // a font image's bytes, or a file's read whole
  void* mapping = nullptr;  // the file's mapping (size bytes), unmapped with the file
  ULONG_PTR id = 0;         // iTTUniq and iFile of its realisations: never 0, one per file
  ULONG faces = 0;          // the faces in the file (a collection has several)
};

// The file at a Windows path, or a file name of C:\WINDOWS\Fonts; null with the last error set
// when it cannot be read or FreeType does not read it as a scalable font.
std::shared_ptr<const FontFile> OpenFontFile(const std::u16string& file);
// A Windows path of a font file: a bare file name is one of C:\WINDOWS\Fonts.
std::u16string FullFontPath(const std::u16string& file);
// The file's bytes as they are now, read past the files kept (at most the largest font file the
// engine reads); false with the last error set.
bool ReadFontFileBytes(const std::u16string& file, std::vector<BYTE>* bytes);
// Drops the file kept for a path, so that the file is read again when next opened (a font file
// removed and written anew).
void ForgetFontFile(const std::u16string& file);
// The faces of the fonts added to the process, in the order they were added (font-added.cpp).
std::vector<FontFace> AddedFontFaces();
// A font file of bytes in memory (copied), with no path and no place in the files read from
// the machine; null with the last error set when FreeType does not read it as a scalable font.
std::shared_ptr<const FontFile> FontFileOfImage(const BYTE* bytes, size_t size);

// The font files registered on the machine (file names of C:\WINDOWS\Fonts or full paths), in
// the registry's order; a machine without registration gets it now (font-registry.cpp). Kept
// for the process and read again once the root's database has been written.
std::vector<std::u16string> RegisteredFontFiles();
// Changes FontFacesGeneration, so that faces kept elsewhere are asked again (font-added.cpp).
void NoteFontFacesChanged();

// This thread's FreeType face (unscaled) for face `face` of a file; null when FreeType cannot
// open it. The face lives as long as the thread or, once nothing but the thread's faces holds
// its file, until the thread opens another face.
FT_Face ThreadFace(const std::shared_ptr<const FontFile>& file, ULONG face);

// The IFIMETRICS of a face with its names and simulations after it (cjThis bytes), as the
// engine describes its TrueType faces; empty when the face has no usable tables.
std::vector<BYTE> BuildFaceMetrics(FT_Face face);

// The metrics in a block of bytes (aligned as any heap block).
inline IFIMETRICS* MetricsIn(std::vector<BYTE>& block) {
  return block.size() >= sizeof(IFIMETRICS) ? reinterpret_cast<IFIMETRICS*>(block.data()) : nullptr;
}

// The extent of a driver's IFIMETRICS: cjThis, or further when its names or simulation records
// lie beyond it.
size_t MetricsExtent(const IFIMETRICS* metrics);

// One glyph of a realised font: its metrics and its image or outline, made on first request and
// kept for the font's life, so that pointers handed out stay valid.
struct GlyphEntry {
  GLYPHDATA data{};        // the metrics, gdf null
  GLYPHDATA withBits{};    // the same with the image (gdf.pgb), once made
  GLYPHDATA withPath{};    // the same with the outline (gdf.ppo), once made
  std::vector<BYTE> bits;  // GLYPHBITS with its rows
  std::unique_ptr<PathObject> path;
  bool haveBits = false;
  // Device pixels from the character origin that hold every pixel of the image, with room for
  // grid fitting; empty for a glyph without an outline.
  RECTL reach{};
};

// The glyphs of engine-font realisations alike, shared by all of them (font-cache.cpp); an
// entry, once made, stays where it is for the cache's life.
struct GlyphCache {
  std::mutex lock;  // guards the map and its entries
  std::map<HGLYPH, std::unique_ptr<GlyphEntry>> glyphs;
};

// What every realisation of one face of a font file shares: the face's metrics, and its
// Unicode-to-glyph runs once asked for (FONTOBJ_pfdg).
struct SharedFace {
  std::vector<BYTE> metrics;   // BuildFaceMetrics; empty when the face has no usable tables
  std::mutex lock;             // guards the glyph set
  std::vector<BYTE> glyphSet;  // an FD_GLYPHSET whose runs point into it; empty until made
};

// The shared part of face `face` of a font file, made now when the process keeps none; null
// when FreeType cannot open the face.
std::shared_ptr<SharedFace> SharedFaceOf(const std::shared_ptr<const FontFile>& file, ULONG face);

struct FontObject::State {
  FONTOBJ object{};           // first, so that a FONTOBJ* leads back to its state
  std::vector<BYTE> metrics;  // the face's IFIMETRICS with what follows it
  XFORML transform{};
  std::unique_ptr<TransformObject> transformObject;
  HDEV device = nullptr;                 // device fonts: the device whose driver has the font
  std::shared_ptr<const FontFile> file;  // engine fonts
  ULONG fileFace = 0;
  std::shared_ptr<SharedFace> sharedFace;  // engine fonts
  bool gridFitted = false;                 // FontRealization::gridFitted
  std::mutex lock;                         // guards what follows
  FD_GLYPHSET* glyphSet = nullptr;         // a device font's, from its driver
  bool glyphSetAsked = false;
  ULONG glyphMode = FO_GLYPHBITS;  // what strings hand out with their glyphs (DrvGetGlyphMode)
  bool glyphModeAsked = false;
  std::shared_ptr<GlyphCache> glyphs;  // engine fonts: shared with realisations alike
};

// The glyph cache of realisations like `state` (an engine font's, with its file, face,
// transform, simulations and grid fitting set): the one the process keeps for them, made now
// when there is none.
std::shared_ptr<GlyphCache> SharedGlyphCache(const FontObject::State& state);

// The state behind a FONTOBJ one of the engine's builders made; null for any other.
FontObject::State* FontStateOf(FONTOBJ* font);

// Whether a realised font is one of the engine's TrueType fonts.
inline bool IsEngineFont(const FontObject::State* state) { return state && state->file; }

// An engine font's glyph with its metrics, and its image or outline when asked (each made
// once, for every realisation alike); null when the glyph cannot be loaded. Takes the glyph
// cache's lock.
GlyphEntry* EngineGlyph(FontObject::State* state, HGLYPH glyph, bool bits, bool outline);

// What a string of the font hands out with its glyphs: FO_GLYPHBITS, FO_PATHOBJ or FO_HGLYPHS
// (nothing), as the driver of the font's device asks through DrvGetGlyphMode; images when
// there is no driver to ask.
ULONG StringGlyphMode(FontObject::State* state);
// Whether the font was realised for a device whose driver says how its glyphs go to it.
bool HasGlyphModeDriver(FontObject::State* state);

// An engine font's Unicode-to-glyph runs (FONTOBJ_pfdg): built once per face from its cmap.
FD_GLYPHSET* EngineGlyphSet(FontObject::State* state);

// Calls visit(glyphs, count) for each batch of the string's glyphs, from the start, through
// STROBJ_bEnum (with their images or outlines) or STROBJ_bEnumPositionsOnly; false when the
// enumeration or a visit fails. The enumeration is left where it ended.
template <typename Visit>
bool ForEachGlyphBatch(STROBJ* string, bool positionsOnly, Visit&& visit) {
  STROBJ_vEnumStart(string);
  BOOL more;
  do {
    ULONG count = 0;
    GLYPHPOS* glyphs = nullptr;
    more = positionsOnly ? STROBJ_bEnumPositionsOnly(string, &count, &glyphs)
                         : STROBJ_bEnum(string, &count, &glyphs);
    if (more == static_cast<BOOL>(DDI_ERROR) || !visit(glyphs, count)) return false;
  } while (more);
  return true;
}

// Gives the glyphs of a string handed out whole (pgp) their images or outlines, when the string
// was made without them: before the string reaches a driver. Strings the engine draws itself
// need none: it takes the images of the glyphs it draws as it draws them.
void GiveGlyphData(STROBJ* string);

// What a string object holds, read through its public fields and STROBJ_bEnumPositionsOnly (or
// its glyph array), so that any string object can be copied; false with the last error set when
// its glyphs cannot be enumerated.
bool DescribeString(STROBJ* string, StringDescription* description);

}  // namespace platform::engine

#endif
