// TrueType files as the soft-font download reads them: the file parsed as the engine hands it
// over, and every reader the download and the font-file build use run over what it parsed.
//
// The input: a byte whose bit 0 asks for the face "Fuzz Sans" (a collection's font by name),
// then the file.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "pcl/pcl-private.h"
#include "pcl/soft-font-private.h"
#include "pcl/truetype-private.h"

namespace {

// The glyphs the code walk visits, the most a walk is asked to take.
constexpr ULONG kLargestWalk = 4096;

struct Walk {
  const TrueTypeFont* font;
  ULONG visits;
  const TrueTypeReverseMap* reverse;
};

// Each code's glyph looked up again through the reverse map, as the font-file build does for
// the components of composites.
BOOL VisitCode(void* context, ULONG code, ULONG glyph) {
  auto* walk = static_cast<Walk*>(context);
  ULONG found, position;
  LookupTrueTypeReverseMap(*walk->reverse, glyph, &found, &position);
  return ++walk->visits < kLargestWalk;
}

BOOL VisitComponent(void* context, ULONG component, ULONG depth) {
  auto* walk = static_cast<Walk*>(context);
  TrueTypeSpan data;
  TrueTypeGlyphData(walk->font, component, &data);
  return ++walk->visits < kLargestWalk;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  std::vector<BYTE> file(data + 1, data + size);
  TrueTypeFont* font = nullptr;
  if (!ParseTrueTypeImage(file.data(), static_cast<ULONG>(file.size()),
                          (data[0] & 1) ? u"Fuzz Sans" : nullptr, &font))
    return 0;
  TrueTypePclt pclt;
  ReadTrueTypePclt(font, &pclt);
  TrueTypeOs2 os2;
  ReadTrueTypeOs2(font, &os2);
  TrueTypeHead head;
  ReadTrueTypeHead(font, &head);
  BYTE vdmx[1024];
  ULONG vdmxSize = ReadTrueTypeVdmxGroup(font, nullptr, 0);
  ReadTrueTypeVdmxGroup(font, vdmx, vdmxSize <= sizeof vdmx ? vdmxSize : 0);
  for (ULONG table = 0; table < kTrueTypeTableCount; ++table) TrueTypeTableData(font, table);

  TrueTypeReverseMap reverse;
  if (!BuildTrueTypeReverseMap(font, 0x20, 0x20, &reverse)) __builtin_trap();
  // The map answers as the single walk does.
  for (ULONG glyph = 0; glyph < 4; ++glyph) {
    ULONG code = 0, position = 0, mapCode = 0, mapPosition = 0;
    BOOL walked = ReverseLookupTrueTypeGlyph(font, glyph, 0x20, 0x20, &code, &position);
    BOOL mapped = LookupTrueTypeReverseMap(reverse, glyph, &mapCode, &mapPosition);
    if (walked != mapped || code != mapCode || position != mapPosition) __builtin_trap();
  }
  Walk walk{font, 0, &reverse};
  WalkTrueTypeCodes(font, 0x20, 0x20, VisitCode, &walk);
  FreeTrueTypeReverseMap(&reverse);
  for (ULONG code : {0x20u, 0x41u, 0xF041u, 0xFFFFu}) {
    ULONG glyph;
    LookupTrueTypeGlyph(font, code, &glyph);
  }
  ULONG glyphs = font->glyphCount < kLargestWalk ? font->glyphCount : kLargestWalk;
  for (ULONG glyph = 0; glyph <= glyphs; ++glyph) {
    TrueTypeSpan glyphData;
    TrueTypeGlyphData(font, glyph, &glyphData);
    USHORT advance;
    TrueTypeGlyphAdvance(font, glyph, &advance);
    walk.visits = 0;
    WalkTrueTypeComponents(font, glyph, VisitComponent, &walk);
  }
  FreeTrueTypeFont(font);
  return 0;
}
