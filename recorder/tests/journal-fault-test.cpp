// A two-page journal written under injected faults: the first run counts the spooler writes and
// the heap allocations the document makes, then each of them fails in turn. A document that
// fails says so from the call that failed (an object the table has no memory for is refused and
// left out, the journal goes on), its journal never reads back as a whole one (no
// trailer), the recorder gives back every heap block it took, and the next document on the same
// device prints whole. A document that reports success wrote the journal of the run without a
// fault.
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>

#include <platform/testing.h>

#include "recorder/testing/journal-device.h"
#include "recorder/testing/journal-reader.h"
#include "shared/journal-format.h"

namespace {

using journal_tests::Journal;
using journal_tests::JournalDevice;
using journal_tests::ReadJournal;
using platform::testing::FaultSite;
using platform::testing::FaultSweep;
using platform::testing::SweepFaultSite;

constexpr char16_t kJournalPath[] = u"C:\\WINDOWS\\TEMP\\JF0002.TMP";

// A page's drawing: an escape record, and a clip put in the object table, which a failed insert
// leaves without it. True when the escape reached the journal.
bool DrawPage(JournalDevice& device, ULONG page) {
  static const char kData[] = "fault sweep";
  CorePdev* core = device.core();
  EscapeRecordHead head = {4111, DWORD(sizeof kData)};
  bool ok = jfWriteRecordType(core, JR_ESCAPE) == 0;
  ok = jfWriteBytes(core, &head, sizeof head) == 0 && ok;
  ok = jfWriteBytes(core, kData, sizeof kData) == 0 && ok;
  const ObjectClipPayload clip = {1, {0, 0, LONG(page) + 1, 1}};
  BOOL inserted = jfHashInsert(device.state(), page + 3, 77, kObjectClip, &clip, sizeof clip);
  ObjectHashEntry* found = jfHashFind(device.state(), page + 3, &clip, kObjectClip);
  EXPECT_EQ(found != nullptr, bool(inserted));
  return ok;
}

// A two-page document as the engine drives it: the calls go on after one fails, as the engine's
// do; true when every call succeeded.
bool PrintDocument(JournalDevice& device) {
  bool ok = jfStartDoc(device.surface(), const_cast<LPWSTR>(u"Sweep"), 9);
  for (ULONG page = 0; page < 2; ++page) {
    ok = jfStartPage(device.surface()) && ok;
    ok = DrawPage(device, page) && ok;
    ok = jfSendPage(device.surface()) && ok;
  }
  return jfEndDoc(device.surface(), 0) && ok;
}

// Whether `bytes` read back as a journal with its trailer.
bool IsWholeJournal(const std::string& bytes) {
  Journal journal;
  return ReadJournal(bytes, &journal) && journal.hasTrailer;
}

TEST(JournalFaults, AFailedWriteOrAllocationNeverLeavesAJournalThatReadsWhole) {
  std::string reference;
  {
    JournalDevice device;
    device.SetJournalPath(kJournalPath);
    ASSERT_TRUE(PrintDocument(device));
    reference = device.Written();
    ASSERT_TRUE(IsWholeJournal(reference));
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
    sweep.job = [&] { printed = PrintDocument(*device); };
    sweep.counted = [&](int) {
      ASSERT_TRUE(printed);
      EXPECT_EQ(device->Written(), reference);
      device.reset();
    };
    sweep.check = [&](int) {
      std::string written = device->TakeWritten();
      if (printed) {
        EXPECT_TRUE(written == reference);
      } else {
        EXPECT_FALSE(IsWholeJournal(written));
      }
      // The failure belonged to its document alone.
      EXPECT_TRUE(PrintDocument(*device));
      EXPECT_TRUE(device->Written() == reference);
      device.reset();
    };
    int calls = SweepFaultSite(site.site, sweep);
    printf("[ sweep    ] %s: %d calls\n", site.name, calls);
  }
}

}  // namespace
