// The kernel host services on a hand-built kernel instance and device.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "kmdriver/kmdriver-private.h"
#include "pcl/testing/kernel-instance-fixture.h"
#include "settings/model/model-settings.h"

namespace {

// A device whose writer records what it is given.
struct RecordingDevice {
  // Must stay the first member: RecordWrite gets only the CorePdev pointer and casts it back to
  // the whole RecordingDevice.
  CorePdev pdev{};
  std::vector<BYTE> written;
  // Gains one entry per call, so it shows how many writes produced the joined bytes in written.
  std::vector<ULONG> modes;
};

ULONG APIENTRY RecordWrite(CorePdev* device, ULONG mode, const void* data, ULONG length) {
  auto* recording = reinterpret_cast<RecordingDevice*>(device);
  recording->modes.push_back(mode);
  const auto* bytes = static_cast<const BYTE*>(data);
  recording->written.insert(recording->written.end(), bytes, bytes + length);
  return 1;
}

// Stores the pointers as given, so the instance and settings must outlive the device. The
// signature is what makes CurrentPdevInstance accept a device.
void MakeDevice(RecordingDevice* device, DriverInstance* instance, CompleteDevmode* settings) {
  device->pdev.dwSignature = kCorePdevSignature;
  device->pdev.pInstance = instance;
  device->pdev.pSettings = settings;
  device->pdev.pfnWriteDev = RecordWrite;
}

// Staple 9 is paired with the booklet processor and staple 8 with the booklet finisher; both
// answer 3 in the second word. Staple 9 with neither option, or staple 7 with a processor, gives
// 1.
TEST(HostServices, StapleQueryAnswersBookletStapling) {
  struct Case {
    const char* name;
    LONG staple;
    LONG finisher, processor;
    ULONG second, third;
  } cases[] = {
      {"booklet staple with a booklet processor", 9, 0, 1, 3, 1},
      {"booklet staple with a booklet finisher", 8, 1, 0, 3, 1},
      {"booklet staple without either", 9, 0, 0, 1, 1},
      {"another staple with a processor", 7, 0, 1, 1, 1},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // A fresh instance for each case keeps one case's options out of the next.
    KernelInstance kernel(0);
    CompleteDevmode* settings = kernel.CopyOfDefaults();
    settings->iStaple = test.staple;
    PrinterSettings* printer = PrinterPartOf(kernel.instance(), settings);
    printer->OptBookletFinisher = test.finisher;
    printer->OptBookletProcessor = test.processor;
    // Four different marks show which words the query writes: only the middle two may change.
    ULONG record[4] = {0xAA, 0xBB, 0xCC, 0xDD};
    // The settings pointer travels as an integer, and the answer is written through the record
    // pointer although its type is const.
    EXPECT_EQ(AnswerHostQuery(kernel.instance(), nullptr, reinterpret_cast<LONG_PTR>(settings),
                              nullptr, kHostQueryStaple,
                              reinterpret_cast<const ExtendedJobRecord*>(record)),
              1);
    EXPECT_EQ(record[0], 0xAAu);
    EXPECT_EQ(record[1], test.second);
    EXPECT_EQ(record[2], test.third);
    EXPECT_EQ(record[3], 0xDDu);
  }
}

TEST(HostServices, JobInfoQueryGivesTheBookletLayout) {
  struct Case {
    LONG signature;
    // Signatures 0 to 3 give 4, 8, 12 and 16, and 4 gives 0. The out-of-range values 9 and -1 fall
    // back to 8, the same code as signature 1.
    WORD code;
  } cases[] = {{0, 4}, {1, 8}, {2, 12}, {3, 16}, {4, 0}, {9, 8}, {-1, 8}};
  KernelInstance kernel(0);
  CompleteDevmode* settings = kernel.CopyOfDefaults();
  // Wider than the record's field, so only the low 16 bits arrive: 0x12345 becomes 0x2345. The
  // fill signature below is cut the same way, from 0x10002 to 2.
  settings->iGutter = 0x12345;
  settings->iCreep = 7;
  settings->iFillSignature = 0x10002;
  for (const Case& test : cases) {
    SCOPED_TRACE(test.signature);
    settings->iSignature = test.signature;
    JobInfoRecord record;
    // A field the query skips keeps this pattern, which is how notWritten comes to read 0xEEEE.
    memset(&record, 0xEE, sizeof record);
    EXPECT_EQ(AnswerHostQuery(kernel.instance(), nullptr, reinterpret_cast<LONG_PTR>(settings),
                              nullptr, kHostQueryJobInfo,
                              reinterpret_cast<const ExtendedJobRecord*>(&record)),
              1);
    EXPECT_EQ(record.gutter, 0x2345);
    EXPECT_EQ(record.creep, 7);
    EXPECT_EQ(record.signatureCode, test.code);
    EXPECT_EQ(record.notWritten, 0xEEEE);
    EXPECT_EQ(record.fillValue, 2u);
  }
}

TEST(HostServices, HostValueQuerySetsOnlyAWellFormedRecord) {
  struct Case {
    const char* name;
    HostValueRecord record;
    ULONG expectedValue;
  } cases[] = {
      {"size 12, kind 24", {12, 24, 0}, 1},
      {"size 16", {16, 24, 0}, 0},
      {"kind 22", {12, 22, 0}, 0},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    HostValueRecord record = test.record;
    // This query needs neither an instance nor settings. It returns 1 even for a malformed record,
    // so only the value tells whether the record was accepted.
    EXPECT_EQ(AnswerHostQuery(nullptr, nullptr, 0, nullptr, kHostQueryHostValue,
                              reinterpret_cast<const ExtendedJobRecord*>(&record)),
              1);
    EXPECT_EQ(record.size, test.record.size);
    EXPECT_EQ(record.kind, test.record.kind);
    EXPECT_EQ(record.value, test.expectedValue);
  }
}

TEST(HostServices, OtherQueriesAndMissingRecordsAreNotAnswered) {
  KernelInstance kernel(0);
  CompleteDevmode* settings = kernel.CopyOfDefaults();
  ULONG record[4] = {};
  // 8 and 13 are among the ids that get no answer here, although ForwardDeviceQueryEscape lets
  // both through as kinds.
  for (int id : {0, 8, 13, 21, 25}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(AnswerHostQuery(kernel.instance(), nullptr, reinterpret_cast<LONG_PTR>(settings),
                              nullptr, id, reinterpret_cast<const ExtendedJobRecord*>(record)),
              0);
  }
  for (int id : {kHostQueryStaple, kHostQueryJobInfo, kHostQueryHostValue}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(AnswerHostQuery(kernel.instance(), nullptr, reinterpret_cast<LONG_PTR>(settings),
                              nullptr, id, nullptr),
              0);
  }
  // Without the job's settings the settings queries give no answer and leave the record alone.
  for (int id : {kHostQueryStaple, kHostQueryJobInfo}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(AnswerHostQuery(kernel.instance(), nullptr, 0, nullptr, id,
                              reinterpret_cast<const ExtendedJobRecord*>(record)),
              0);
  }
  // Word 1 is where a staple answer would have put 1 or 3.
  EXPECT_EQ(record[1], 0u);
}

// A code is accepted only with its own kind and size: 256 with kind 22 and 4 bytes, 768 with kind
// 23 and 2 bytes, 1024 with kind 24 and 4 bytes. The record must also state size 12 and the value
// pointer must not be null.
TEST(HostServices, SetHostValueChecksCodeKindSizeAndValue) {
  // With size 2 only the low half, 0x5678, is taken. Put into a record holding 0xABCD0000 it gives
  // 0xABCD5678.
  const ULONG value32 = 0x12345678;
  struct Case {
    const char* name;
    HostValueRecord record;
    ULONG code, size;
    const void* value;
    LONG result;
    ULONG expectedValue;
  } cases[] = {
      {"code 256, kind 22", {12, 22, 0}, 256, 4, &value32, 1, 0x12345678},
      {"code 256, kind 23", {12, 23, 0}, 256, 4, &value32, 0, 0},
      {"code 256, size 2", {12, 22, 0}, 256, 2, &value32, 0, 0},
      {"code 768 keeps the high half", {12, 23, 0xABCD0000}, 768, 2, &value32, 1, 0xABCD5678},
      {"code 769", {12, 23, 0}, 769, 2, &value32, 0, 0},
      {"code 1024, kind 24", {12, 24, 0}, 1024, 4, &value32, 1, 0x12345678},
      {"code 1025", {12, 24, 0}, 1025, 4, &value32, 0, 0},
      {"record size 8", {8, 22, 0}, 256, 4, &value32, 0, 0},
      {"no value", {12, 24, 0}, 1024, 4, nullptr, 0, 0},
      {"code 512", {12, 22, 0}, 512, 4, &value32, 0, 0},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    HostValueRecord record = test.record;
    EXPECT_EQ(SetHostValue(&record, test.code, test.size, test.value), test.result);
    // A refused call must leave the starting value, so the expectedValue of a refused row is not
    // consulted.
    EXPECT_EQ(record.value, test.result ? test.expectedValue : test.record.value);
  }
  EXPECT_EQ(SetHostValue(nullptr, 256, 4, &value32), 0);
}

// Both conditions are needed: the cancel event and the job's cancel flag. Either one alone writes
// nothing to the device.
TEST(HostServices, CancelMarkerOnlyAfterTheCancelEventOfACancelledJob) {
  struct Case {
    const char* name;
    int event;
    LONG cancelJob;
    bool written;
  } cases[] = {
      {"event 2722, job not cancelled", kCancelJobEvent, 0, false},
      {"event 2722, job cancelled", kCancelJobEvent, 1, true},
      {"another event, job cancelled", 2721, 1, false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    KernelInstance kernel(0);
    CompleteDevmode* settings = kernel.CopyOfDefaults();
    settings->iCancelJob = test.cancelJob;
    RecordingDevice device;
    MakeDevice(&device, kernel.instance(), settings);
    SendCancelJobMarker(kernel.instance(), &device.pdev, settings, test.event, nullptr, 0);
    if (test.written) {
      // Nine letters and the closing NUL, which is sent as well, so ten bytes.
      const BYTE expected[] = {'C', 'a', 'n', 'c', 'e', 'l', 'J', 'o', 'b', 0};
      EXPECT_EQ(device.written, std::vector<BYTE>(expected, expected + sizeof expected));
      // One entry means one write in mode 0; a marker sent in two pieces would fail here.
      EXPECT_EQ(device.modes, std::vector<ULONG>{0});
    } else {
      EXPECT_TRUE(device.written.empty());
    }
  }
}

TEST(HostServices, BandHookTakesNothing) {
  EXPECT_EQ(BandHookStub(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                         nullptr, 0, nullptr, nullptr),
            0);
}

TEST(HostServices, FontEscapeWords) {
  for (ULONG word : {8u, 515u, 516u, 517u}) EXPECT_EQ(IsFontEscapeSupported(word), 1u) << word;
  // The neighbours of the accepted words are refused. 0x10008 has 8 in its low half, so the whole
  // 32-bit word must be compared.
  for (ULONG word : {0u, 7u, 9u, 514u, 518u, 0x10008u}) {
    EXPECT_EQ(IsFontEscapeSupported(word), 0u) << word;
  }
}

// Slot 52 stand-in that counts its calls and answers as told.
int hostQueryCalls = 0;
int lastHostQueryKind = 0;
const void* lastHostQueryRecord = nullptr;
// Returns 1 for every call, so the forwarder's result depends only on its own checks of escape,
// sizes and kind.
LONG_PTR CountingHostQuery(DriverInstance*, void*, LONG_PTR, void*, int kind,
                           const ExtendedJobRecord* record) {
  ++hostQueryCalls;
  lastHostQueryKind = kind;
  lastHostQueryRecord = record;
  return 1;
}

// Escape 15206 reads its kind from byte 0, refuses differing sizes such as 8 and 10, and passes
// kinds 8 and 13 but not 7. Escape 15212 reads its kind from bytes 4 and 5, so a 5-byte input ends
// inside it. A refused escape must not reach the host query at all.
TEST(HostServices, DeviceQueryEscapesReachTheHostQueryOnlyWhenWellFormed) {
  struct Case {
    const char* name;
    ULONG escape;
    ULONG inSize, outSize;
    // Byte offset in the input at which the test places the kind.
    ULONG kindAt;
    SHORT kind;
    BOOL result;
    ULONG recordAt;  // where in the output the host query's record starts
  } cases[] = {
      {"15206 sizes 8 and 10", JFESC_DEVICEQUERY, 8, 10, 0, 8, FALSE, 0},
      {"15206 kind 8", JFESC_DEVICEQUERY, 8, 8, 0, 8, TRUE, 2},
      {"15206 kind 13", JFESC_DEVICEQUERY, 8, 8, 0, 13, TRUE, 2},
      {"15206 kind 7", JFESC_DEVICEQUERY, 8, 8, 0, 7, FALSE, 0},
      {"15206 one byte", JFESC_DEVICEQUERY, 1, 1, 0, 8, FALSE, 0},
      {"15212 kind 13 at byte 4", JFESC_PAGEMARK, 8, 8, 4, 13, TRUE, 0},
      {"15212 kind at byte 0", JFESC_PAGEMARK, 8, 8, 0, 13, FALSE, 0},
      {"15212 too short for the kind", JFESC_PAGEMARK, 5, 5, 0, 13, FALSE, 0},
      {"another escape", 15207, 8, 8, 0, 8, FALSE, 0},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    DriverInstance instance{};
    instance.handleModelHostEvent = CountingHostQuery;
    CompleteDevmode settings{};
    RecordingDevice device;
    MakeDevice(&device, &instance, &settings);
    // Bytes 4 and 5 are zero, so a 15212 case that puts its kind at byte 0 presents kind 0 and is
    // refused. The non-zero bytes make the copy into the output visible.
    BYTE input[16] = {0, 0, 0x11, 0x22, 0, 0, 0x33, 0x44};
    memcpy(input + test.kindAt, &test.kind, sizeof test.kind);
    BYTE output[16] = {};
    // Only the count is reset. The remembered kind and record may be left from an earlier case, so
    // they are read only when a call is expected.
    hostQueryCalls = 0;
    EXPECT_EQ(ForwardDeviceQueryEscape(&instance, test.escape, test.inSize, input, test.outSize,
                                       output, &device.pdev),
              test.result);
    EXPECT_EQ(hostQueryCalls, test.result ? 1 : 0);
    if (test.result) {
      EXPECT_EQ(lastHostQueryKind, test.kind);
      // For 15206 the record starts after the 2-byte kind; for 15212 it is the start of the
      // output.
      EXPECT_EQ(lastHostQueryRecord, output + test.recordAt);
      if (test.escape == JFESC_DEVICEQUERY) {
        EXPECT_EQ(memcmp(output, input, test.inSize), 0);
      }
    }
  }
}

TEST(HostServices, KernelHostQueryAnswersNeitherEscapeKind) {
  DriverInstance instance{};
  instance.handleModelHostEvent = AnswerHostQuery;
  CompleteDevmode settings{};
  RecordingDevice device;
  MakeDevice(&device, &instance, &settings);
  for (SHORT kind : {SHORT(8), SHORT(13)}) {
    SCOPED_TRACE(kind);
    BYTE input[8] = {};
    memcpy(input, &kind, sizeof kind);
    BYTE output[8] = {};
    EXPECT_FALSE(
        ForwardDeviceQueryEscape(&instance, JFESC_DEVICEQUERY, 8, input, 8, output, &device.pdev));
  }
}

// Slot 29 stand-in that reports what it was given.
const ModelRuleStream* lastRuleStream = nullptr;
// Adding 1 tells a real call (5 becomes 6) from the value handed back unchanged and from the 0
// given when there is no evaluator.
LONG RecordingEvaluator(DriverInstance*, const ModelRuleStream* stream, CompleteDevmode*,
                        CompleteDevmode*, LONG value) {
  lastRuleStream = stream;
  return value + 1;
}

TEST(HostServices, ModelRulesGoToTheCoreExpressionSlot) {
  DriverInstance instance{};
  // Works up in steps: no core table, then a table whose slot is null, both giving 0, and last a
  // filled slot.
  EXPECT_EQ(EvaluateModelRule(&instance, nullptr, nullptr, nullptr, 5), 0);
  CoreFunctionTable table{};
  instance.pclCoreTable = &table;
  EXPECT_EQ(EvaluateModelRule(&instance, nullptr, nullptr, nullptr, 5), 0);
  table.slots[kCoreEvaluateExpression] =
      reinterpret_cast<PFN>(reinterpret_cast<void (*)()>(&RecordingEvaluator));
  const ModelRuleStream stream[] = {1, 2};
  EXPECT_EQ(EvaluateModelRule(&instance, stream, nullptr, nullptr, 5), 6);
  // The stream reaches the core as the same pointer, not as a copy.
  EXPECT_EQ(lastRuleStream, stream);
}

TEST(HostServices, EmfEnabledSettingIsTheFieldOfTheRecord) {
  KernelInstance kernel(0);
  CompleteDevmode* settings = kernel.CopyOfDefaults();
  // Compares addresses: the caller gets a pointer into the job's settings, so a write through it
  // changes the job.
  EXPECT_EQ(EmfEnabledSetting(kernel.instance(), settings), &settings->fEMFEnabled);
}

TEST(HostServices, CurrentPdevInstanceFallsBackToTheCurrentDevice) {
  DriverInstance first{}, second{};
  CompleteDevmode settings{};
  RecordingDevice a, b;
  MakeDevice(&a, &first, &settings);
  MakeDevice(&b, &second, &settings);
  // Holds only while no device has become current, so this call must come before those that pass
  // one. The later steps each build on the device remembered so far.
  EXPECT_EQ(CurrentPdevInstance(nullptr), nullptr);
  EXPECT_EQ(CurrentPdevInstance(&a.pdev), &first);
  EXPECT_EQ(CurrentPdevInstance(nullptr), &first);
  b.pdev.dwSignature = 0;
  // Without its signature the second device is neither used nor remembered, and the answer stays
  // with the first.
  EXPECT_EQ(CurrentPdevInstance(&b.pdev), &first);
  b.pdev.dwSignature = kCorePdevSignature;
  EXPECT_EQ(CurrentPdevInstance(&b.pdev), &second);
  // Once its signature is back, the second device replaces the first as the current one.
  EXPECT_EQ(CurrentDevice(), &b.pdev);
}

TEST(HostServices, LoadResourceStringCutsAtItsMaximum) {
  KernelInstance kernel(0);
  HANDLE module = reinterpret_cast<HANDLE>(kernel.instance()->languageModule);
  constexpr LONG kLongStringId = 805;
  // Reads the same string through the ordinary resource functions, which gives an expected text
  // independent of the code under test.
  HMODULE language =
      LoadLibraryExW(u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\VelmarL.DLL", nullptr,
                     LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(language, nullptr);
  WCHAR expected[64] = {};
  int expectedLength = LoadStringW(language, kLongStringId, expected, 64);
  // The text has already been copied into expected, so the library can go.
  FreeLibrary(language);
  // The string has to be longer than the 32-character limit used below, or the cut would not be
  // tested.
  ASSERT_GE(expectedLength, 40);

  WCHAR buffer[40];
  // The buffer is larger than the maximum passed, so a write past the limit lands on a visible
  // mark inside the array.
  for (WCHAR& c : buffer) c = u'#';
  // The maximum counts the NUL: 32 leaves 31 characters, with the NUL at index 31 and index 32
  // untouched.
  EXPECT_EQ(LoadResourceString(module, kLongStringId, buffer, 32), 31);
  EXPECT_EQ(std::u16string(buffer), std::u16string(expected, 31));
  EXPECT_EQ(buffer[32], u'#');

  WCHAR whole[64];
  EXPECT_EQ(LoadResourceString(module, kLongStringId, whole, 64), expectedLength);
  EXPECT_EQ(std::u16string(whole), std::u16string(expected));

  // Missing strings and blocks give the empty text; a maximum of 1 room only for the NUL.
  struct Case {
    const char* name;
    HANDLE module;
    LONG id;
    int max;
  } empty[] = {
      {"unused id", module, 0xFFF0, 32},
      {"negative id", module, -1, 32},
      {"no module", nullptr, kLongStringId, 32},
      {"maximum 1", module, kLongStringId, 1},
  };
  for (const Case& test : empty) {
    SCOPED_TRACE(test.name);
    // The mark proves that the NUL found afterwards was written by this call.
    buffer[0] = u'#';
    EXPECT_EQ(LoadResourceString(test.module, test.id, buffer, test.max), 0);
    EXPECT_EQ(buffer[0], 0);
  }
  buffer[0] = u'#';
  // A maximum of 0 leaves no room even for the NUL, so unlike a maximum of 1 nothing is written.
  EXPECT_EQ(LoadResourceString(module, kLongStringId, buffer, 0), 0);
  EXPECT_EQ(buffer[0], u'#');
}

}  // namespace
