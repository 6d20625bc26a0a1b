// A document of paths, clips, pens, brushes, text and fonts written under injected faults: the
// first run counts the spooler writes and the heap allocations, then each fails in turn. A call
// that fails writes no record of its own (an object it could not record leaves the call out, the
// journal goes on) or the journal stops; either way what was written reads back as far as it
// goes, the recorder gives back every heap block it took, and the next document prints whole.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <platform/engine-objects.h>
#include <platform/testing.h>

#include "recorder/testing/journal-device.h"
#include "recorder/testing/journal-reader.h"
#include "shared/journal-format.h"

namespace {

using journal_tests::Journal;
using journal_tests::JournalDevice;
using journal_tests::ReadJournal;
using platform::engine::ClipObject;
using platform::engine::FontObject;
using platform::engine::FontRealization;
using platform::engine::LineAttributes;
using platform::engine::LineDescription;
using platform::engine::PathObject;
using platform::engine::StringDescription;
using platform::engine::StringObject;
using platform::testing::FaultSite;
using platform::testing::FaultSweep;
using platform::testing::SweepFaultSite;

constexpr char16_t kJournalPath[] = u"C:\\WINDOWS\\TEMP\\JF0005.TMP";

// The objects the pages draw with, made once so that the sweep's runs see the same ones.
struct Objects {
  Objects()
      : path({{0, 0}, {1600, 0}, {1604, 900}, {-30000, 5}},
             {PT_MOVETO, PT_LINETO, PT_LINETO, PT_LINETO | PT_CLOSEFIGURE}),
        pair({0, 0, 5000, 5000}, {{10, 10, 50, 50}, {60, 10, 90, 40}}),
        many({0, 0, 5000, 5000}, Rectangles()),
        dashed(Dashed()) {
    FontRealization realization;
    realization.transform = {0.02f, 0, 0, 0.02f, 0, 0};
    font = FontObject::TrueTypeFont(u"LiberationSans-Regular.ttf", 0, realization);
    StringDescription description;
    description.glyphs = {36, 37, 38};
    description.positions = {{10, 50}, {40, 50}, {70, 50}};
    description.text = u"ABC";
    description.accelerators = SO_HORIZONTAL;
    description.background = {10, 20, 100, 60};
    if (font) text = std::make_unique<StringObject>(description, font->Get());
  }
  static std::vector<RECTL> Rectangles() {
    std::vector<RECTL> rectangles;
    for (LONG i = 0; i < 40; ++i) rectangles.push_back({i * 20, i * 7, i * 20 + 9, i * 7 + 5});
    return rectangles;
  }
  static LineDescription Dashed() {
    LineDescription line;
    line.flags = LA_GEOMETRIC | LA_STYLED;
    line.width.e = 3.0f;
    line.style = {FLOAT_LONG{.e = 4.0f}, FLOAT_LONG{.e = 2.0f}};
    return line;
  }
  PathObject path;
  ClipObject pair;
  ClipObject many;
  LineAttributes dashed;
  std::unique_ptr<FontObject> font;
  std::unique_ptr<StringObject> text;
};

bool DrawPage(JournalDevice& device, Objects& objects) {
  BRUSHOBJ black{};
  BRUSHOBJ grey{};
  grey.iSolidColor = 0x808080;
  bool ok = jfStrokePath(device.surface(), objects.path.Get(), objects.pair.Get(), nullptr, &black,
                         nullptr, objects.dashed.Get(), 0x0D0D);
  ok = jfFillPath(device.surface(), objects.path.Get(), objects.many.Get(), &grey, nullptr, 0x0D0D,
                  FP_WINDINGMODE) &&
       ok;
  ok = jfTextOut(device.surface(), objects.text->Get(), objects.font->Get(), objects.many.Get(),
                 nullptr, nullptr, &black, nullptr, nullptr, 0x0D0D) &&
       ok;
  return ok;
}

bool PrintDocument(JournalDevice& device, Objects& objects) {
  bool ok = jfStartDoc(device.surface(), const_cast<LPWSTR>(u"Sweep"), 9);
  for (int page = 0; page < 2; ++page) {
    ok = jfStartPage(device.surface()) && ok;
    ok = DrawPage(device, objects) && ok;
    ok = jfSendPage(device.surface()) && ok;
  }
  return jfEndDoc(device.surface(), 0) && ok;
}

// The types of the drawing records (paths and text), in order.
std::vector<BYTE> DrawingRecords(const Journal& journal) {
  std::vector<BYTE> types;
  for (const auto& record : journal.records)
    if (record.type == JR_PATH || record.type == JR_TEXT || record.type == JR_ENDPAGE)
      types.push_back(record.type);
  return types;
}

TEST(DrawingFaults, AFailedWriteOrAllocationLeavesAJournalThatReadsAsFarAsItGoes) {
  Objects objects;
  ASSERT_TRUE(objects.font && objects.text);
  std::string reference;
  Journal referenceJournal;
  {
    JournalDevice device;
    device.SetJournalPath(kJournalPath);
    ASSERT_TRUE(PrintDocument(device, objects));
    reference = device.Written();
    ASSERT_TRUE(ReadJournal(reference, &referenceJournal));
    ASSERT_TRUE(referenceJournal.hasTrailer);
  }
  const struct {
    const char* name;
    FaultSite site;
  } sites[] = {
      {"spooler write", FaultSite::PrinterWrite},
      {"core heap", FaultSite::CoreHeapAllocation},
  };
  for (const auto& site : sites) {
    SCOPED_TRACE(site.name);
    std::optional<JournalDevice> device;  // its end checks that every heap block came back
    bool printed;
    FaultSweep sweep;
    sweep.setup = [&] { device.emplace().SetJournalPath(kJournalPath); };
    sweep.job = [&] { printed = PrintDocument(*device, objects); };
    sweep.counted = [&](int) {
      ASSERT_TRUE(printed);
      device.reset();
    };
    sweep.check = [&](int) {
      std::string written = device->TakeWritten();
      Journal journal;
      if (printed) {
        // Every drawing recorded; an object the tables had no room for is written again
        // where it is used next.
        ASSERT_TRUE(ReadJournal(written, &journal));
        EXPECT_TRUE(journal.hasTrailer);
        EXPECT_EQ(DrawingRecords(journal), DrawingRecords(referenceJournal));
      } else if (!written.empty()) {
        // Whole or cut short after a whole record, never a record without its body.
        EXPECT_TRUE(ReadJournal(written, &journal)) << written.size();
      }
      EXPECT_TRUE(PrintDocument(*device, objects));
      EXPECT_TRUE(ReadJournal(device->Written(), &journal) && journal.hasTrailer);
      device.reset();
    };
    int calls = SweepFaultSite(site.site, sweep);
    printf("[ sweep    ] %s: %d calls\n", site.name, calls);
  }
}

}  // namespace
