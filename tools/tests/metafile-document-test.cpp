// Metafiles printed one to a page: the frame fitted to the printable area; the metafiles that
// Inkscape made of the SVGs beside them hold the records they were made for, open and play
// onto a memory DC; truncated and corrupted copies are refused with the reason.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include <platform/testing-metafile.h>

#include "tools/metafile-document.h"

namespace {

using metafile_fixture::Canvas;
using tools::FitFrame;
using tools::MetafileDocument;

std::string Fixture(const std::string& name) {
  std::ifstream file(std::string(VELMAR_EMF_FIXTURES) + "/" + name, std::ios::binary);
  EXPECT_TRUE(file) << name;
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

TEST(FitFrame, FillsTheAreaKeepingTheFramesAspectCentred) {
  struct Case {
    const char* what;
    RECTL frame;
    int width, height, dpiX, dpiY;
    RECT fitted;
  };
  const Case cases[] = {
      // 60 x 40 mm in a 600 x 600 area: as wide as the area, centred vertically.
      {"wide", {0, 0, 5999, 3999}, 600, 600, 600, 600, {0, 100, 600, 500}},
      // 20 x 40 mm in a 600 x 600 area: as tall as the area, centred horizontally.
      {"tall", {0, 0, 1999, 3999}, 600, 600, 600, 600, {150, 0, 450, 600}},
      // A small frame is scaled up, an offset frame is placed as one at the origin.
      {"small and offset", {500, 500, 509, 509}, 300, 200, 300, 300, {50, 0, 250, 200}},
      // Pixels half as tall as wide: the frame's aspect is kept on paper, not in pixels.
      {"unequal resolution", {0, 0, 2539, 2539}, 600, 600, 600, 300, {0, 150, 600, 450}},
      // A very thin frame keeps at least one pixel.
      {"thin", {0, 0, 99999, 0}, 600, 600, 600, 600, {0, 299, 600, 300}},
      {"empty frame", {10, 0, 9, 100}, 600, 600, 600, 600, {0, 0, 0, 0}},
      {"empty area", {0, 0, 99, 99}, 0, 600, 600, 600, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RECT fitted = FitFrame(c.frame, c.width, c.height, c.dpiX, c.dpiY);
    EXPECT_EQ(fitted.left, c.fitted.left);
    EXPECT_EQ(fitted.top, c.fitted.top);
    EXPECT_EQ(fitted.right, c.fitted.right);
    EXPECT_EQ(fitted.bottom, c.fitted.bottom);
  }
}

// What a metafile holds, as the platform enumerates it: its record types and the faces of the
// fonts it creates.
struct MetafileContents {
  std::set<DWORD> types;
  std::set<std::u16string> faces;
};

int CALLBACK CollectRecord(HDC, HANDLETABLE*, const ENHMETARECORD* record, int, LPARAM data) {
  auto* contents = reinterpret_cast<MetafileContents*>(data);
  contents->types.insert(record->iType);
  if (record->iType == EMR_EXTCREATEFONTINDIRECTW &&
      record->nSize >= offsetof(EMREXTCREATEFONTINDIRECTW, elfw) + sizeof(LOGFONTW)) {
    EMREXTCREATEFONTINDIRECTW font{};
    memcpy(&font, record, offsetof(EMREXTCREATEFONTINDIRECTW, elfw) + sizeof(LOGFONTW));
    const WCHAR* face = font.elfw.elfLogFont.lfFaceName;
    size_t length = 0;
    while (length < LF_FACESIZE && face[length]) ++length;
    contents->faces.insert(std::u16string(face, length));
  }
  return 1;
}

MetafileContents ContentsOf(const std::string& bytes) {
  MetafileContents contents;
  HENHMETAFILE metafile = SetEnhMetaFileBits(static_cast<UINT>(bytes.size()),
                                             reinterpret_cast<const BYTE*>(bytes.data()));
  EXPECT_NE(metafile, nullptr);
  if (!metafile) return contents;
  HDC dc = CreateCompatibleDC(nullptr);
  RECT area{0, 0, 100, 100};
  EXPECT_TRUE(EnumEnhMetaFile(dc, metafile, CollectRecord, &contents, &area));
  DeleteDC(dc);
  DeleteEnhMetaFile(metafile);
  return contents;
}

// Each SVG beside its metafile was made to exercise these records; Inkscape keeps text as text
// only with its preference textToPath off, as make-emf.sh sets it.
TEST(InkscapeMetafiles, HoldTheRecordsTheirDrawingsNeed) {
  struct Case {
    const char* file;
    std::vector<DWORD> types;
  };
  const Case cases[] = {
      {"text.emf",
       {EMR_EXTCREATEFONTINDIRECTW, EMR_SELECTOBJECT, EMR_EXTTEXTOUTW, EMR_DELETEOBJECT,
        EMR_MODIFYWORLDTRANSFORM}},
      {"paths.emf",
       {EMR_EXTCREATEPEN, EMR_CREATEBRUSHINDIRECT, EMR_BEGINPATH, EMR_POLYBEZIERTO, EMR_CLOSEFIGURE,
        EMR_ENDPATH, EMR_STROKEANDFILLPATH, EMR_STROKEPATH, EMR_FILLPATH, EMR_SETMITERLIMIT}},
      {"clip.emf", {EMR_SAVEDC, EMR_SELECTCLIPPATH, EMR_FILLPATH, EMR_RESTOREDC}},
      {"bitmap.emf", {EMR_STRETCHDIBITS, EMR_SETSTRETCHBLTMODE, EMR_STROKEPATH}},
      {"dashes.emf", {EMR_EXTCREATEPEN, EMR_BEGINPATH, EMR_LINETO, EMR_ENDPATH, EMR_STROKEPATH}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    MetafileContents contents = ContentsOf(Fixture(c.file));
    for (DWORD type : c.types) EXPECT_EQ(contents.types.count(type), 1u) << "record " << type;
    EXPECT_EQ(contents.types.count(EMR_HEADER), 1u);
    EXPECT_EQ(contents.types.count(EMR_EOF), 1u);
  }
  MetafileContents text = ContentsOf(Fixture("text.emf"));
  EXPECT_EQ(text.faces, (std::set<std::u16string>{u"DejaVu Sans", u"Liberation Serif"}));
}

// Each metafile opens (and passes its rehearsal) and plays onto a memory DC without error,
// drawing what its SVG draws. The frame (Inkscape's: the view and 0.99 mm more) is stretched
// over the whole canvas, so a point of the SVG at (x, y) mm lands near
// (240 x / (w + 0.99), 160 y / (h + 0.99)).
TEST(InkscapeMetafiles, OpenAndPlayOntoAMemoryDC) {
  struct Probe {
    int x, y;
    bool black;  // black, else white
  };
  struct Case {
    const char* name;
    std::vector<Probe> probes;
  };
  const Case cases[] = {
      {"text.emf", {}},
      {"paths.emf", {}},
      // Stripes at y 0-8, 16-24 and 32-40 of a 40 x 40 view, seen through a circle of radius
      // 15 at its centre.
      {"clip.emf", {{120, 80, true}, {120, 24, true}, {12, 80, false}, {120, 48, false}}},
      // A frame 0.5 wide round 4-26 of a 30 x 30 view.
      {"bitmap.emf", {{31, 80, true}, {201, 80, true}, {16, 80, false}}},
      // A line at y 40 of an 80 x 80 view from x 5, in dashes of 6 and gaps of 3.
      {"dashes.emf", {{24, 80, true}, {37, 80, false}, {51, 80, true}, {64, 80, false}}},
  };
  for (const Case& test : cases) {
    const char* name = test.name;
    SCOPED_TRACE(name);
    const std::string bytes = Fixture(name);
    MetafileDocument document;
    std::string problem;
    EXPECT_TRUE(document.Open(std::string(VELMAR_EMF_FIXTURES) + "/" + name, bytes, &problem))
        << problem;
    HENHMETAFILE metafile = SetEnhMetaFileBits(static_cast<UINT>(bytes.size()),
                                               reinterpret_cast<const BYTE*>(bytes.data()));
    ASSERT_NE(metafile, nullptr);
    Canvas canvas(240, 160);
    RECT area{0, 0, 240, 160};
    EXPECT_TRUE(PlayEnhMetaFile(canvas.dc(), metafile, &area));
    DeleteEnhMetaFile(metafile);
    EXPECT_NE(canvas.Picture(), Canvas(240, 160).Picture()) << "nothing drawn";
    for (const Probe& probe : test.probes)
      EXPECT_EQ(canvas.Pixel(probe.x, probe.y), probe.black ? 0x000000u : 0xFFFFFFu)
          << probe.x << "," << probe.y;
  }
  // The 8 x 8 picture of bitmap.emf, stretched over 5-25 mm: its top row's last two pixels are
  // light and dark grey.
  const std::string bytes = Fixture("bitmap.emf");
  HENHMETAFILE metafile = SetEnhMetaFileBits(static_cast<UINT>(bytes.size()),
                                             reinterpret_cast<const BYTE*>(bytes.data()));
  Canvas canvas(240, 160);
  RECT area{0, 0, 240, 160};
  EXPECT_TRUE(PlayEnhMetaFile(canvas.dc(), metafile, &area));
  DeleteEnhMetaFile(metafile);
  EXPECT_EQ(canvas.Pixel(165, 32), 0xC8C8C8u);
  EXPECT_EQ(canvas.Pixel(184, 32), 0x404040u);
}

TEST(MetafileDocument, TellsAMetafileByItsHeader) {
  EXPECT_TRUE(tools::HasMetafileSignature(Fixture("paths.emf")));
  EXPECT_FALSE(tools::HasMetafileSignature(Fixture("paths.svg")));
  EXPECT_FALSE(tools::HasMetafileSignature(Fixture("paths.emf").substr(0, 80)));
}

}  // namespace
