// A finishing job through GDI: an application's DC on a printer whose settings need finishing
// draws three pages of text, lines, curves, fills and bitmaps under a complex clip; the printer
// interface hands the job's strings to the recorder and the journal to the player (a stand-in
// that keeps a copy). The journal reads back whole, its surfaces hold the source pixels and its
// paths are the drawn figures; a second document on the same DC writes its brushes and font
// files again.
#include <gtest/gtest.h>
#include <windows.h>
#include <winspool.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <platform/testing.h>

#include "printerui/testing/stand-in-player.h"
#include "recorder/testing/journal-reader.h"
#include "printerui/testing/driver-fixture.h"
#include "shared/complete-devmode.h"
#include "shared/journal-format.h"
#include "settings/model/model-data.h"
#include "tools/journal-listing.h"

namespace {

using journal_tests::Journal;
using journal_tests::JournalRecord;
using journal_tests::JournalSurface;
using journal_tests::PathChunk;

constexpr char16_t kPrinter[] = u"Finishing Desk";
constexpr LONG kWidth = 24;
constexpr LONG kHeight = 6;

// A DEVMODE of the printer whose private settings make the job finish (zoom at 150 percent).
std::vector<BYTE> FinishingDevmode() {
  std::vector<BYTE> devmode = driver_tests::PrinterDevmode(kPrinter);
  if (devmode.size() < sizeof(CompleteDevmode)) return {};
  auto* settings = reinterpret_cast<CompleteDevmode*>(devmode.data());
  settings->fZoom = 1;
  settings->iScaleFactor = 150;
  return devmode;
}

// A bitmap info for a DIB of kWidth x kHeight at `bits`, with a grey palette when indexed.
struct Dib {
  explicit Dib(WORD bits) {
    info.header.biSize = sizeof(BITMAPINFOHEADER);
    info.header.biWidth = kWidth;
    info.header.biHeight = -kHeight;  // top-down
    info.header.biPlanes = 1;
    info.header.biBitCount = bits;
    info.header.biCompression = BI_RGB;
    if (bits <= 8) {
      int colours = 1 << bits;
      info.header.biClrUsed = colours;
      for (int i = 0; i < colours; ++i) {
        BYTE level = BYTE(i * 255 / (colours - 1));
        info.colours[i] = {level, level, level, 0};
      }
    }
    rowBytes = ((kWidth * bits + 31) / 32) * 4;
    pixels.resize(size_t(rowBytes) * kHeight);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = BYTE(i * 37 + 11);
  }
  // The first `bytes` bytes of each row, top row first.
  std::vector<std::vector<BYTE>> Rows(size_t bytes) const {
    std::vector<std::vector<BYTE>> rows;
    for (LONG y = 0; y < kHeight; ++y)
      rows.emplace_back(pixels.begin() + y * rowBytes, pixels.begin() + y * rowBytes + bytes);
    return rows;
  }
  struct {
    BITMAPINFOHEADER header;
    RGBQUAD colours[256];
  } info{};
  LONG rowBytes;
  std::vector<BYTE> pixels;
};

const POINT kPolyline[] = {{300, 400}, {900, 420}, {1200, 800}, {600, 1000}};
const POINT kBezier[] = {{300, 1200}, {500, 1000}, {800, 1400}, {1000, 1200}};

// One page of the job's drawing.
void DrawPage(HDC dc, int page, Dib* dibs[3]) {
  LOGFONTW face{};
  face.lfHeight = -80;
  face.lfWeight = FW_NORMAL;
  memcpy(face.lfFaceName, u"Liberation Sans", sizeof(u"Liberation Sans"));
  HFONT upright = CreateFontIndirectW(&face);
  face.lfEscapement = face.lfOrientation = 900;
  HFONT turned = CreateFontIndirectW(&face);
  HGDIOBJ oldFont = SelectObject(dc, upright);
  SetBkMode(dc, TRANSPARENT);
  EXPECT_TRUE(TextOutW(dc, 200, 150, u"Page of the journal", 19));
  SelectObject(dc, turned);
  EXPECT_TRUE(TextOutW(dc, 150, 1600, u"Turned", 6));
  SelectObject(dc, oldFont);

  LOGBRUSH ink{BS_SOLID, RGB(0, 0, 0), 0};
  HPEN dashed =
      ExtCreatePen(PS_GEOMETRIC | PS_DASH | PS_ENDCAP_FLAT | PS_JOIN_MITER, 12, &ink, 0, nullptr);
  HGDIOBJ oldPen = SelectObject(dc, dashed);
  EXPECT_TRUE(Polyline(dc, kPolyline, 4));
  EXPECT_TRUE(PolyBezier(dc, kBezier, 4));
  SelectObject(dc, GetStockObject(NULL_PEN));

  HBRUSH hatch = CreateHatchBrush(HS_DIAGCROSS, RGB(0, 0, 0));
  HGDIOBJ oldBrush = SelectObject(dc, hatch);
  EXPECT_TRUE(Rectangle(dc, 1400, 300, 1800, 700));
  Dib pattern(1);
  std::vector<BYTE> packed(sizeof(BITMAPINFOHEADER) + 2 * sizeof(RGBQUAD) + 8 * 4);
  BITMAPINFOHEADER patternHeader = pattern.info.header;
  patternHeader.biWidth = 8;
  patternHeader.biHeight = 8;
  memcpy(packed.data(), &patternHeader, sizeof patternHeader);
  memcpy(packed.data() + sizeof patternHeader, pattern.info.colours, 2 * sizeof(RGBQUAD));
  for (int row = 0; row < 8; ++row) packed[packed.size() - 32 + 4 * row] = BYTE(0x81 >> (row % 4));
  HBRUSH dibBrush = CreateDIBPatternBrushPt(packed.data(), DIB_RGB_COLORS);
  SelectObject(dc, dibBrush);
  EXPECT_TRUE(Rectangle(dc, 1400, 800, 1800, 1200));
  SelectObject(dc, oldBrush);

  // A complex clip for the bitmaps: two rectangles.
  HRGN left = CreateRectRgn(0, 1700, 700, 2600);
  HRGN right = CreateRectRgn(900, 1700, 1600, 2600);
  HRGN both = CreateRectRgn(0, 0, 0, 0);
  CombineRgn(both, left, right, RGN_OR);
  SelectClipRgn(dc, both);
  for (int i = 0; i < 3; ++i) {
    const Dib& dib = *dibs[i];
    EXPECT_NE(StretchDIBits(dc, 100 + 500 * i, 1800 + 20 * page, kWidth, kHeight, 0, 0, kWidth,
                            kHeight, dib.pixels.data(),
                            reinterpret_cast<const BITMAPINFO*>(&dib.info), DIB_RGB_COLORS,
                            SRCCOPY),
              0);
  }
  // Stretched across both rectangles of the clip.
  EXPECT_NE(StretchDIBits(dc, 500, 2000, 600, 60, 0, 0, kWidth, kHeight, dibs[1]->pixels.data(),
                          reinterpret_cast<const BITMAPINFO*>(&dibs[1]->info), DIB_RGB_COLORS,
                          SRCCOPY),
            0);
  SelectClipRgn(dc, nullptr);
  for (HGDIOBJ object :
       {static_cast<HGDIOBJ>(upright), static_cast<HGDIOBJ>(turned), static_cast<HGDIOBJ>(dashed),
        static_cast<HGDIOBJ>(hatch), static_cast<HGDIOBJ>(dibBrush), static_cast<HGDIOBJ>(left),
        static_cast<HGDIOBJ>(right), static_cast<HGDIOBJ>(both)})
    DeleteObject(object);
  (void)oldPen;
}

// A document on `dc` as an application drives it; the journal the player was given.
std::string PrintDocument(HDC dc, Dib* dibs[3]) {
  stand_in_player::Forget();
  ULONG asked = 15226;
  EXPECT_EQ(ExtEscape(dc, QUERYESCSUPPORT, sizeof asked, reinterpret_cast<LPCSTR>(&asked), 0,
                      nullptr),
            1);
  DOCINFOW document{sizeof(DOCINFOW), u"Quarterly report", u"LPT1:", nullptr, 0};
  EXPECT_GT(StartDocW(dc, &document), 0) << GetLastError();
  for (int page = 0; page < 3; ++page) {
    EXPECT_GT(StartPage(dc), 0) << GetLastError();
    DrawPage(dc, page, dibs);
    EXPECT_GT(EndPage(dc), 0) << GetLastError();
  }
  EXPECT_GT(EndDoc(dc), 0) << GetLastError();
  EXPECT_FALSE(stand_in_player::WaitForCommandLine().empty());
  return stand_in_player::JournalCopy();
}

size_t CountOf(const Journal& journal, BYTE type) {
  size_t count = 0;
  for (const JournalRecord& record : journal.records) count += record.type == type;
  return count;
}

// Whether a path record of the journal holds exactly `points` (device units).
bool HasFigure(const std::string& bytes, const Journal& journal, const POINT* points,
               size_t count) {
  for (const JournalRecord& record : journal.records) {
    if (record.type != JR_PATH) continue;
    std::vector<POINTFIX> all;
    for (const PathChunk& chunk : journal_tests::PathOf(bytes, record))
      all.insert(all.end(), chunk.points.begin(), chunk.points.end());
    if (all.size() != count) continue;
    bool same = true;
    for (size_t i = 0; i < count && same; ++i)
      same = all[i].x == points[i].x * 16 && all[i].y == points[i].y * 16;
    if (same) return true;
  }
  return false;
}

TEST(JournalPrint, AFinishingJobThroughGdiIsItsJournal) {
  driver_tests::AddModelPrinter(kPrinter, kModelTable[0].name);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(stand_in_player::Install());
  std::vector<BYTE> devmode = FinishingDevmode();
  ASSERT_FALSE(devmode.empty());
  HDC dc = CreateDCW(u"winspool", kPrinter, nullptr, reinterpret_cast<DEVMODEW*>(devmode.data()));
  ASSERT_NE(dc, nullptr) << GetLastError();
  Dib one(1), eight(8), full(24);
  Dib* dibs[3] = {&one, &eight, &full};
  // The font the text uses travels with the journal: the printer interface lists the DC's
  // family styles as the font enumeration gives them.
  FontFamilyEntry entry{};
  LOGFONTW wanted{};
  wanted.lfCharSet = DEFAULT_CHARSET;
  memcpy(wanted.lfFaceName, u"Liberation Sans", sizeof(u"Liberation Sans"));
  EnumFontFamiliesExW(
      dc, &wanted,
      [](const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM found) -> int {
        auto* listed = reinterpret_cast<FontFamilyEntry*>(found);
        if (font->lfWeight != FW_NORMAL || font->lfItalic) return 1;
        memcpy(listed->szFaceName, font->lfFaceName, sizeof listed->szFaceName);
        listed->wWeight = WORD(font->lfWeight);
        listed->bCharSet = font->lfCharSet;
        listed->bPitchAndFamily = font->lfPitchAndFamily;
        return 0;
      },
      reinterpret_cast<LPARAM>(&entry), 0);
  EXPECT_EQ(ExtEscape(dc, 15010, sizeof entry, reinterpret_cast<LPCSTR>(&entry), 0, nullptr), 1);

  std::string bytes = PrintDocument(dc, dibs);
  Journal journal;
  ASSERT_TRUE(journal_tests::ReadJournal(bytes, &journal));
  ASSERT_TRUE(journal.hasTrailer);
  EXPECT_EQ(journal.pages.size(), 3u);
  EXPECT_EQ(journal.documentName, u"Quarterly report");
  EXPECT_EQ(journal.outputPort, u"LPT1:");
  EXPECT_GE(CountOf(journal, JR_TEXT), 6u);
  EXPECT_GE(CountOf(journal, JR_FONT), 2u);
  EXPECT_GE(CountOf(journal, JR_PEN), 6u);
  EXPECT_GE(CountOf(journal, JR_BRUSH), 2u);
  EXPECT_GE(CountOf(journal, JR_CLIP), 1u);
  EXPECT_GE(CountOf(journal, JR_BITBLT), 9u);
  EXPECT_TRUE(HasFigure(bytes, journal, kPolyline, 4));
  EXPECT_TRUE(HasFigure(bytes, journal, kBezier, 4));
  // Each bitmap's pixels, as the source holds them, in some surface of the journal.
  const size_t rowBytes[3] = {(kWidth + 7) / 8, kWidth, 3 * kWidth};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    bool found = false;
    for (const JournalSurface& surface : journal.surfaces)
      found = found || surface.rows == dibs[i]->Rows(rowBytes[i]);
    EXPECT_TRUE(found);
  }
  std::string listing, error;
  EXPECT_TRUE(tools::ListJournal(bytes, &listing, &error)) << error;
  EXPECT_NE(listing.find("page 3"), std::string::npos);
  EXPECT_NE(listing.find("trailer: 3 pages"), std::string::npos);
  EXPECT_NE(listing.find("finishing at @" + std::to_string(journal.trailer.dwFinishingOffset) +
                         ": mode " + std::to_string(journal.finishing.wJFMode) + ","),
            std::string::npos)
      << listing;
  // A refused journal lists only the parts read before its fault, never fields it did not read;
  // bytes that are no journal list nothing.
  struct Refused {
    const char* name;
    std::string bytes;
    std::vector<const char*> listed, unlisted;
  };
  std::string noRecord4 = bytes;
  noRecord4[journal.trailer.dwFinishingOffset] = char(JR_ENDPAGE);
  const Refused kRefused[] = {
      {"record 4 missing",
       noRecord4,
       {"document:", "page 3", "page index at"},
       {"finishing at", "trailer:"}},
      {"no journal", "a letter, not a journal\n", {}, {"document:", "page", "trailer"}},
  };
  for (const Refused& refused : kRefused) {
    SCOPED_TRACE(refused.name);
    std::string partial, why;
    EXPECT_FALSE(tools::ListJournal(refused.bytes, &partial, &why));
    EXPECT_FALSE(why.empty());
    for (const char* part : refused.listed)
      EXPECT_NE(partial.find(part), std::string::npos) << partial;
    for (const char* part : refused.unlisted)
      EXPECT_EQ(partial.find(part), std::string::npos) << partial;
  }

  // The same DC again: a new document, whose objects are its own.
  std::string second = PrintDocument(dc, dibs);
  Journal again;
  ASSERT_TRUE(journal_tests::ReadJournal(second, &again));
  EXPECT_GE(CountOf(journal, JR_FONTFILE), 1u);
  EXPECT_EQ(CountOf(again, JR_BRUSH), CountOf(journal, JR_BRUSH));
  EXPECT_EQ(CountOf(again, JR_FONTFILE), CountOf(journal, JR_FONTFILE));
  EXPECT_TRUE(DeleteDC(dc));
}

}  // namespace
