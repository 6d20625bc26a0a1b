// The journal writer's records as an application makes the recorder write them. On devices the
// recorder enabled for a hand-built kernel instance (the PCL core loaded from VelmarP, as the
// graphics DLL loads it), the bytes choose the calls GDI makes on a recording device in the order
// GDI makes them: the job's strings by escape, StartDoc, StartPage, the escape records of an open
// document, SendPage, EndDoc (plain or aborted), a reset to new settings, the spooler refusing or
// accepting the job's writes, and reads of the job's strings. The host's answers to the
// recorder's questions come from the bytes too. Every journal the recorder writes is read back by
// the tests' journal reader, and the target traps when the reader refuses it or when what it
// reads back differs from what was recorded: the pages and their count, each page's escape
// records with their data, the job's strings and settings in record 1, the settings a reset
// brought to the page recorded next, and the finishing record's tails as the host answered them.
// It also traps when a call fails with a healthy spooler and when the recorder's heap holds
// blocks after the devices are gone.
//
// The input (bytes past its end read as 0):
//   byte 0: bits 0-1 the model (modulo 3); bit 2 the finishing description that leaves the
//     cell order, the output order and the rotation to the host and allows manual duplex;
//   the job's settings: a count byte (modulo 9), then that many changes of the settings the job
//     starts from (zoom at 150 percent), each a byte choosing a field of kSettingFields (or with
//     bit 7 a word of the public DEVMODE by its index, dmSize and dmDriverExtra too) and an i16
//     value; the DEVMODE handed to the enable call is followed by zeros up to any size its
//     dmSize and dmDriverExtra may claim;
//   the host's answers (HostScript::Read): u16 answered-query bits, then the answers' values;
//   then steps, each an opcode byte (modulo the step count) and its arguments:
//     0 a job string: a byte (bits 0-1 the escape of kStringEscapes), a u16 size, and as many
//       of its bytes as the input holds (the rest 0); with bit 7 of the byte the string is 64 KB
//       longer and its bytes a pattern instead;
//     1 StartDoc;
//     2 StartPage;
//     3 an escape record, written through the journal channel as the recorded escapes of a
//       started document write it (before the document starts the step does nothing: the
//       pre-document escape block is not filled yet): a u16 escape number, a u16 size, and as
//       many of its bytes as the input holds (the rest a pattern); with bit 15 of the size the
//       record is 16 KB longer and its bytes the pattern alone;
//     4 SendPage;
//     5 EndDoc: a byte whose bit 0 aborts the document;
//     6 a reset to new settings: changes as for the job's settings;
//     7 the spooler refuses the job's writes from now on when bit 0 of a byte is set, else
//       accepts them;
//     8 a read of a job string: a byte choosing the escape, a u16 output size;
//     9 the job's settings changed by escape as the user-interface side changes them (read with
//       15000, changed, written back with 15001): changes as for the job's settings;
//     10 a bitmap drawn in an open document: a byte (bits 0-2 the format of kBitmapFormats
//       modulo 6, bit 3 top-down, bits 4-5 bit-block, copy or stretch modulo 3, bit 6 a mask for
//       a stretch), a u16 width (1 + modulo 640), a byte height (1 + modulo 24), a byte each for
//       the source point (modulo the width and height) and for the width and height read from
//       it (1 + modulo the bitmap's), then the pixels as far as the input holds them (the rest a
//       pattern) and the mask's pattern. The record's surfaces must read back as those pixels;
//     11 a figure stroked in an open document: a byte (bits 0-5 the point count - 1, bit 6 a
//       clip of two rectangles, bit 7 whole device units), then for each point two i16 (in 28.4,
//       or whole units with bit 7) and with the clip eight i16 for the rectangles. The path
//       record's PathData must read back as those points.
// At most 64 steps run; a document still open after them is aborted.
#include <windows.h>
#include <winddi.h>

#include <platform/engine.h>
#include <platform/engine-objects.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "recorder/testing/journal-reader.h"
#include "recorder/testing/recorder-fixture.h"
#include "shared/complete-devmode.h"
#include "shared/finishing-model.h"
#include "shared/journal-format.h"

namespace {

using journal_tests::Journal;
using recorder_tests::Enabled;
using recorder_tests::RecorderInstance;

void Check(bool holds) {
  if (!holds) __builtin_trap();
}

char Pattern(size_t i) { return char(i * 31 + 7); }

// `bytes` grown to `size` with the pattern at the bytes' own offsets. The pattern's period is
// 256: it is copied from one period, as the strings and records of 64 KB and more are filled
// at every step.
void AppendPattern(std::string* bytes, size_t size) {
  static const auto period = [] {
    std::array<char, 256> pattern;
    for (size_t i = 0; i < pattern.size(); ++i) pattern[i] = Pattern(i);
    return pattern;
  }();
  bytes->reserve(size);
  while (bytes->size() < size) {
    size_t phase = bytes->size() % period.size();
    bytes->append(period.data() + phase, std::min(period.size() - phase, size - bytes->size()));
  }
}

enum class Fill { kZero, kPattern };

// Bytes of a step: the input's as far as it holds them, the rest a fill. Kept as where they are
// in the input, not as a copy: the long strings and records are 16 to 128 KB.
struct FilledBytes {
  const char* given;
  size_t givenBytes;
  size_t size;
  Fill fill;

  // Into `out`, whose storage is kept from one use to the next.
  void CopyTo(std::string* out) const {
    out->assign(given, givenBytes);
    if (fill == Fill::kPattern)
      AppendPattern(out, size);
    else
      out->append(size - givenBytes, '\0');
  }
  // Whether the `size` bytes at `bytes` are these.
  bool Matches(const char* bytes) const {
    if (memcmp(bytes, given, givenBytes) != 0) return false;
    for (size_t i = givenBytes; i < size; ++i)
      if (bytes[i] != (fill == Fill::kPattern ? Pattern(i) : '\0')) return false;
    return true;
  }
};

struct Reader {
  const uint8_t* at;
  const uint8_t* end;
  bool Empty() const { return at >= end; }
  uint8_t Byte() { return at < end ? *at++ : 0; }
  uint16_t Word() {
    uint16_t low = Byte();
    return uint16_t(low | Byte() << 8);
  }
  // `count` bytes: as many as the input holds (none when `fillOnly`), the rest zeros or the
  // pattern.
  FilledBytes Bytes(size_t count, Fill fill, bool fillOnly = false) {
    size_t given = fillOnly ? 0 : std::min<size_t>(count, size_t(end - at));
    FilledBytes bytes{reinterpret_cast<const char*>(at), given, count, fill};
    at += given;
    return bytes;
  }
};

// The settings a job's DEVMODE may change, public and private.
struct SettingField {
  size_t offset;
  size_t width;
};
#define SETTING(member) \
  { offsetof(CompleteDevmode, member), sizeof(static_cast<CompleteDevmode*>(nullptr)->member) }
constexpr SettingField kSettingFields[] = {
    SETTING(dm.dmOrientation),   SETTING(dm.dmPaperSize), SETTING(dm.dmCopies),
    SETTING(dm.dmCollate),       SETTING(dm.dmDuplex),    SETTING(dm.dmScale),
    SETTING(dm.dmDefaultSource), SETTING(fZoom),          SETTING(iScaleFactor),
    SETTING(iMultiImage),        SETTING(Duplex),         SETTING(fPrintOn),
    SETTING(FitToPrint),         SETTING(iBorderType),    SETTING(iPageLayout),
    SETTING(fPrintCards),        SETTING(iStaple),        SETTING(iScalePosition),
    SETTING(iMultiPaperInd),     SETTING(iPosterOverlap), SETTING(iRotationRule),
    SETTING(iSizeUnits),         SETTING(iPageChange),
};
#undef SETTING

// A change's selector with this bit names a word of the public DEVMODE by its index instead.
constexpr uint8_t kDevmodeWordChange = 0x80;

void ChangeSettings(Reader& input, CompleteDevmode* settings) {
  int changes = input.Byte() % 9;
  for (int change = 0; change < changes; ++change) {
    uint8_t selector = input.Byte();
    if (selector & kDevmodeWordChange) {
      size_t word = (selector & ~kDevmodeWordChange) % (sizeof(DEVMODEW) / sizeof(WORD));
      WORD value = input.Word();
      memcpy(reinterpret_cast<BYTE*>(&settings->dm) + word * sizeof value, &value, sizeof value);
      continue;
    }
    const SettingField& field = kSettingFields[selector % std::size(kSettingFields)];
    LONG value = int16_t(input.Word());
    auto* at = reinterpret_cast<BYTE*>(settings) + field.offset;
    if (field.width == sizeof(SHORT)) {
      SHORT narrow = SHORT(value);
      memcpy(at, &narrow, sizeof narrow);
    } else {
      memcpy(at, &value, sizeof value);
    }
  }
}

// A description whose custom cell order, output order asked at the end, manual duplex and
// kind-3 rotation rule make the recorder ask the host for every tail of the finishing record.
const FinishingModel* HostDecidedDescription() {
  static constexpr LONG kCellOrders[] = {4, 4, 4};
  static constexpr FinishingValueMap kCellOrderMap = {3, kCellOrders};
  static constexpr LONG kOutputOrders[] = {5, 5, 5, 5, 5, 5, 5, 5, 5, 5};
  static constexpr FinishingValueMap kOutputOrderMap = {10, kOutputOrders};
  static constexpr FinishingRotationRow kRotations[] = {{3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}};
  static constexpr FinishingTable<FinishingRotationRow> kRotationTable = {1, kRotations};
  static const FinishingModel model = [] {
    FinishingModel description = kFinishingModel;
    description.flags = 0;
    description.cellOrderMap = &kCellOrderMap;
    description.outputOrderMap = &kOutputOrderMap;
    description.rotationTable = &kRotationTable;
    return description;
  }();
  return &model;
}

// The host queries the recorder asks besides those it declares with their records: whether a
// reset may change the finishing settings (the first word of its record accepts it), and the
// flag {12, 24, value} that picks the booklet's sheet paper.
constexpr int kQueryResetChange = 6;
constexpr int kQueryFlag24 = 24;

// The host's answers to the recorder's questions (instance slot 52).
struct HostScript {
  enum Answered : uint16_t {
    kOutputOrder = 0x001,
    kCellCounts = 0x002,
    kCellMaps = 0x004,
    kResetChange = 0x008,
    kBooklet = 0x010,
    kMessageSize = 0x020,
    kMessageText = 0x040,
    kRotation = 0x080,
    kRepeatCount = 0x100,
    kFlag24 = 0x200,
    kFrontInsert = 0x400,
    kBackInsert = 0x800,
  };
  uint16_t answered = 0;
  uint8_t order = 0;
  uint16_t copies = 0;
  uint16_t gutter = 0, creep = 0, signature = 0;
  uint8_t bookletFlags = 0;
  uint8_t columns = 0, rows = 0;
  uint8_t messageBytes = 0;
  uint16_t messageId = 0;
  uint8_t rotation[kRotationRowBytes] = {};
  uint16_t repeat = 0;
  int8_t frontSource = 0, backSource = 0;
  uint8_t insertFlags = 0;  // bits 0-1 the front's blank back and keep, bits 2-3 the back's
  uint8_t acceptReset = 0;

  void Read(Reader& input) {
    answered = input.Word();
    order = input.Byte();
    copies = input.Word();
    gutter = input.Word();
    creep = input.Word();
    signature = input.Word();
    bookletFlags = input.Byte();
    columns = input.Byte();
    rows = input.Byte();
    messageBytes = input.Byte();
    messageId = input.Word();
    for (uint8_t& byte : rotation) byte = input.Byte();
    repeat = input.Word();
    frontSource = int8_t(input.Byte());
    backSource = int8_t(input.Byte());
    insertFlags = input.Byte();
    acceptReset = input.Byte();
  }
  bool Answers(uint16_t query) const { return answered & query; }

  static ULONG CellValue(int map, ULONG cell) { return cell * 2 + ULONG(map); }
  static char MessageByte(size_t i) { return char('A' + i % 26); }
  InsertEntry Insert(LONG position) const {
    bool front = position == kInsertFront;
    int shift = front ? 0 : 2;
    return {position, front ? frontSource : backSource, (insertFlags >> shift) & 1,
            (insertFlags >> (shift + 1)) & 1};
  }
  std::vector<InsertEntry> Inserts() const {
    std::vector<InsertEntry> inserts;
    if (Answers(kFrontInsert)) inserts.push_back(Insert(kInsertFront));
    if (Answers(kBackInsert)) inserts.push_back(Insert(kInsertBack));
    return inserts;
  }

  LONG_PTR Answer(int query, void* record) const {
    switch (query) {
      case kQueryOutputOrder: {
        if (!Answers(kOutputOrder)) return 0;
        auto* asked = static_cast<OutputOrderQuery*>(record);
        asked->order = order;
        asked->copies = copies;
        return 1;
      }
      case kQueryCellMaps: {
        auto* asked = static_cast<CellMapQuery*>(record);
        if (!asked->firstMap) {
          if (!Answers(kCellCounts)) return 0;
          asked->columns = columns;
          asked->rows = rows;
          return 1;
        }
        if (!Answers(kCellMaps)) return 0;
        for (ULONG cell = 0; cell < asked->columns * asked->rows; ++cell) {
          asked->firstMap[cell] = CellValue(0, cell);
          asked->secondMap[cell] = CellValue(1, cell);
        }
        return 1;
      }
      case kQueryResetChange: {
        if (!Answers(kResetChange)) return 0;
        ULONG accept = acceptReset & 1;
        memcpy(record, &accept, sizeof accept);
        return 1;
      }
      case kQueryBooklet: {
        if (!Answers(kBooklet)) return 0;
        auto* asked = static_cast<BookletQuery*>(record);
        asked->gutter = gutter;
        asked->creep = creep;
        asked->signature = signature;
        asked->flags = bookletFlags;
        return 1;
      }
      case kQueryMessage: {
        auto* asked = static_cast<MessageQuery*>(record);
        if (!asked->text) {
          if (!Answers(kMessageSize)) return 0;
          asked->bytes = messageBytes;
          asked->stringId = messageId;
          return 1;
        }
        if (!Answers(kMessageText)) return 0;
        for (ULONG i = 0; i < asked->bytes; ++i)
          static_cast<char*>(asked->text)[i] = MessageByte(i);
        return 1;
      }
      case kQueryRotation:
        if (!Answers(kRotation)) return 0;
        memcpy(record, rotation, sizeof rotation);
        return 1;
      case kQueryRepeatCount:
        if (!Answers(kRepeatCount)) return 0;
        static_cast<RepeatCountQuery*>(record)->value = repeat;
        return 1;
      case kQueryFlag24: {
        if (!Answers(kFlag24)) return 0;
        ULONG value = 1;
        memcpy(static_cast<BYTE*>(record) + 8, &value, sizeof value);
        return 1;
      }
      case kQueryInsert: {
        auto* entry = static_cast<InsertEntry*>(record);
        LONG position = entry->iPosition;
        if (!Answers(position == kInsertFront ? kFrontInsert : kBackInsert)) return 0;
        *entry = Insert(position);
        return 1;
      }
      default:
        return 0;
    }
  }
};

constexpr ULONG kStringEscapes[] = {15221, 15223, 15225, 15228};  // their reads are one less

// The settings escapes of every device of the driver.
constexpr ULONG kEscapeGetJobSettings = 15000;
constexpr ULONG kEscapeSetJobSettings = 15001;
constexpr ULONG kEscapeJobSettingsSize = 15002;

// The public DEVMODE as the journal carries it: with the replay marker.
DEVMODEW Marked(DEVMODEW dm) {
  dm.dmFields |= kReplayMarkerFields;
  dm.dmDisplayFlags = kReplayMarkerFlags;
  dm.dmDisplayFrequency = kReplayMarkerFrequency;
  return dm;
}

bool SamePublicDevmode(const std::vector<BYTE>& recorded, const DEVMODEW& expected) {
  DEVMODEW marked = Marked(expected);
  return recorded.size() >= sizeof marked && memcmp(recorded.data(), &marked, sizeof marked) == 0;
}

// A string of the journal's header as its reader gives it: the header keeps at most 0xFFFF
// bytes, the reader whole UTF-16 units.
std::u16string AsRecorded(const std::string& bytes) {
  size_t kept = std::min<size_t>(bytes.size(), 0xFFFF);
  std::u16string text(kept / 2, u'\0');
  memcpy(text.data(), bytes.data(), text.size() * 2);
  return text;
}

struct RecordedEscape {
  WORD escape;
  FilledBytes data;
};

// A bit-block record: its head's operation and what its surfaces must read back as, top line
// first with the bits after the last pixel cleared.
struct RecordedBitBlt {
  WORD rop4;
  BYTE flags;
  ULONG width;
  LONG height;
  WORD bitCount;
  std::vector<std::vector<BYTE>> rows;
  std::vector<std::vector<BYTE>> maskRows;
};

struct RecordedPage {
  std::vector<RecordedEscape> escapes;
  std::vector<RecordedBitBlt> bitBlts;
  std::vector<std::vector<POINTFIX>> paths;
  std::vector<BYTE> order;  // the record types in recording order
  bool hasDevmode = false;
  DEVMODEW devmode{};
  // The job's paper and orientation when the page ended.
  SHORT paper = 0;
  SHORT orientation = 0;
};

// What one document has recorded so far.
struct Document {
  bool inProgress = false;
  bool started = false;  // record 1 written
  // What record 1 was written from: the job's strings, the settings and their port name.
  std::string outputPort, documentName, deviceName;
  DEVMODEW devmode{};
  std::u16string portName;
  bool pageOpen = false;
  bool hasPending = false;
  DEVMODEW pending{};  // the settings of a reset, for the next page
  std::vector<RecordedPage> pages;
};

// The most a DEVMODE may claim to hold: dmSize and dmDriverExtra at their largest.
constexpr size_t kDevmodeBufferBytes = 2 * 0xFFFF;

// A model's kernel instance, made once for the whole process: the PCL core it loads stays
// loaded, as the fuzzer's coverage counters of that module need. With it the settings a job
// starts from: the model's defaults with a zoom that needs finishing.
struct ModelFixture {
  explicit ModelFixture(int model) : recorder(model) {
    recordBytes = std::max<size_t>(recorder.instance()->completeSize, sizeof(CompleteDevmode));
    size_t buffer = std::max<size_t>(recordBytes, kDevmodeBufferBytes);
    jobSettings.resize((buffer + sizeof(ULONG_PTR) - 1) / sizeof(ULONG_PTR));
    memcpy(jobSettings.data(), recorder.FinishingSettings(), recorder.instance()->completeSize);
    startSettings.assign(jobSettings.begin(), jobSettings.end());
    // A device that stays enabled, as in a process that keeps a printer's DC: what the PCL core
    // shares among its devices (the merged glyph sets) is built once, not at each input's first
    // device.
    keeper = recorder.Enable(&reinterpret_cast<CompleteDevmode*>(jobSettings.data())->dm);
  }
  // The job's settings as a run starts them. The changes of a run reach only the settings
  // record, so only the record is copied back; the zeros after it stay.
  std::vector<ULONG_PTR>& FreshJobSettings() {
    memcpy(jobSettings.data(), startSettings.data(), recordBytes);
    return jobSettings;
  }
  RecorderInstance recorder;
  size_t recordBytes = 0;  // the settings record a run may change
  // Pointer-sized words, as the settings record is aligned; at least kDevmodeBufferBytes: the
  // settings a run changes, and those it starts from.
  std::vector<ULONG_PTR> jobSettings;
  std::vector<ULONG_PTR> startSettings;
  Enabled keeper;
};

// The strings a run keeps, made once for the process so that their storage is reused: a run's
// strings of 64 KB and more, and its journal, are not allocated afresh at each input.
struct RunBuffers {
  // The job's strings as sent: journal path, output port, document name, device name.
  std::string strings[4];
  std::string scratch;  // bytes of one step
  std::string spooled;  // the journal the spooler took
  void Clear() {
    for (std::string& text : strings) text.clear();
    spooled.clear();
  }
};

RunBuffers& Buffers() {
  static RunBuffers* buffers = new RunBuffers;
  buffers->Clear();
  return *buffers;
}

ModelFixture& FixtureOf(int model) {
  static ModelFixture* fixtures[3] = {};
  if (!fixtures[model]) fixtures[model] = new ModelFixture(model);
  return *fixtures[model];
}

class Run {
 public:
  Run(int model, bool hostDecided)
      : recorder_(FixtureOf(model).recorder),
        settings_(FixtureOf(model).FreshJobSettings()),
        buffers_(Buffers()),
        strings_(buffers_.strings),
        spooled_(buffers_.spooled) {
    recorder_.instance()->jobFinishingModelRecord = hostDecided ? HostDecidedDescription()
                                                                : &kFinishingModel;
    recorder_.AnswerHostQueries(
        [this](int query, void* record) { return host_.Answer(query, record); });
    platform::engine::SetPrinterWriteHook(
        [this](HANDLE, const void* data, DWORD size, DWORD* written) {
          if (refusing_) {
            ++refusedWrites_;
            EngSetLastError(ERROR_WRITE_FAULT);
            return FALSE;
          }
          spooled_.append(static_cast<const char*>(data), size);
          *written = size;
          return TRUE;
        });
    heapBlocksAtStart_ = pdlHeapBlocksInUse();
  }
  ~Run() {
    if (device_.device) jfDisablePDEV(device_.device);
    Check(pdlHeapBlocksInUse() == heapBlocksAtStart_);
    platform::engine::SetPrinterWriteHook({});
    recorder_.AnswerHostQueries(nullptr);
  }
  Run(const Run&) = delete;
  Run& operator=(const Run&) = delete;

  // The job's first device; false when its settings need no finishing.
  bool Begin(Reader& input) {
    ChangeSettings(input, settings());
    host_.Read(input);
    device_ = recorder_.Enable(&settings()->dm);
    JobFinishingState* state = jfStateOf(device_.device);
    if (!state) return false;
    strings_[3].assign(reinterpret_cast<const char*>(state->deviceName), state->deviceNameBytes);
    recordLayout_ = device_.device->pSettings->dm;
    return true;
  }

  void Step(Reader& input) {
    switch (input.Byte() % 12) {
      case 0:
        SendString(input);
        break;
      case 1:
        StartDoc();
        break;
      case 2:
        StartPage();
        break;
      case 3:
        WriteEscape(input);
        break;
      case 4:
        SendPage();
        break;
      case 5:
        EndDoc(input.Byte() & 1);
        break;
      case 6:
        Reset(input);
        break;
      case 7:
        refusing_ = input.Byte() & 1;
        break;
      case 8:
        ReadString(input);
        break;
      case 9:
        RewriteSettings(input);
        break;
      case 10:
        DrawBitmap(input);
        break;
      case 11:
        StrokeFigure(input);
        break;
    }
  }

  void End() {
    if (document_.inProgress) EndDoc(true);
  }

 private:
  SURFOBJ* surface() { return &device_.surface; }
  CompleteDevmode* settings() { return reinterpret_cast<CompleteDevmode*>(settings_.data()); }
  JobFinishingState* state() { return jfStateOf(device_.device); }
  bool Healthy() const { return refusedWrites_ == 0; }

  void SendString(Reader& input) {
    uint8_t choice = input.Byte();
    bool longer = choice & 0x80;
    size_t size = input.Word() + (longer ? 0x10000 : 0);
    std::string& bytes = buffers_.scratch;
    input.Bytes(size, longer ? Fill::kPattern : Fill::kZero, longer).CopyTo(&bytes);
    ULONG answer =
        jfEscape(surface(), kStringEscapes[choice & 3], ULONG(size), bytes.data(), 0, nullptr);
    Check(answer == size);
    std::swap(strings_[choice & 3], bytes);
  }

  void ReadString(Reader& input) {
    int which = input.Byte() & 3;
    ULONG outSize = input.Word();
    std::string& out = buffers_.scratch;
    out.assign(outSize, '\0');
    ULONG answer = jfEscape(surface(), kStringEscapes[which] - 1, 0, nullptr, outSize,
                            outSize ? out.data() : nullptr);
    const std::string& stored = strings_[which];
    size_t copied = std::min<size_t>(outSize, stored.size());
    if (!outSize || !copied) {
      Check(answer == stored.size());
      return;
    }
    Check(answer == copied && out.compare(0, copied, stored, 0, copied) == 0);
  }

  void StartDoc() {
    if (document_.inProgress) return;
    refusedWrites_ = 0;
    spooled_.clear();
    BOOL ok = jfStartDoc(surface(), const_cast<LPWSTR>(u"Fuzzed document"), 1);
    Check(bool(ok) == !strings_[0].empty());
    document_ = Document();
    document_.inProgress = ok;
  }

  // After a call that may have written record 1: what it was written from.
  void NoteDocumentStart() {
    if (document_.started || !(state()->documentFlags & kJournalDocumentStarted)) return;
    document_.started = true;
    document_.outputPort = strings_[1];
    document_.documentName = strings_[2];
    document_.deviceName = strings_[3];
    document_.devmode = device_.device->pSettings->dm;
    const WCHAR* port = device_.device->pSettings->szPortName;
    size_t length = 0;
    while (length < std::size(device_.device->pSettings->szPortName) && port[length]) ++length;
    document_.portName.assign(port, length);
  }

  void OpenPage() {
    if (document_.pageOpen) return;
    document_.pageOpen = true;
    RecordedPage page;
    page.hasDevmode = document_.hasPending;
    page.devmode = document_.pending;
    document_.hasPending = false;
    document_.pages.push_back(page);
  }

  void StartPage() {
    if (!document_.inProgress) return;
    BOOL ok = jfStartPage(surface());
    Check(ok || !Healthy());
    NoteDocumentStart();
  }

  void SendPage() {
    if (!document_.inProgress) return;
    BOOL ok = jfSendPage(surface());
    Check(ok || !Healthy());
    NoteDocumentStart();
    if (!document_.started) return;
    OpenPage();
    ClosePage();
  }

  void ClosePage() {
    if (!document_.pageOpen) return;
    document_.pageOpen = false;
    const DEVMODEW& dm = device_.device->pSettings->dm;
    document_.pages.back().paper = dm.dmPaperSize;
    document_.pages.back().orientation = dm.dmOrientation;
  }

  // An escape record as the escapes of a started document write it.
  void WriteEscape(Reader& input) {
    WORD escape = input.Word();
    WORD sizeWord = input.Word();
    bool longer = sizeWord & 0x8000;
    ULONG size = (sizeWord & 0x7FFF) + (longer ? kJournalBufferBytes : 0);
    FilledBytes data = input.Bytes(size, Fill::kPattern, longer);
    if (!document_.inProgress || !document_.started) return;
    std::string& bytes = buffers_.scratch;
    data.CopyTo(&bytes);
    CorePdev* device = device_.device;
    EscapeRecordHead head = {escape, size};
    LONG error = jfWriteRecordType(device, JR_ESCAPE);
    if (!error) error = jfWriteBytes(device, &head, sizeof head);
    if (!error) error = jfWriteBytes(device, bytes.data(), size);
    Check(!error || !Healthy());
    OpenPage();
    document_.pages.back().escapes.push_back({escape, data});
    document_.pages.back().order.push_back(JR_ESCAPE);
  }

  // A bitmap drawn by bit-block, copy or stretch.
  void StrokeFigure(Reader& input) {
    uint8_t choice = input.Byte();
    size_t count = 1 + (choice & 0x3F);
    bool clipped = choice & 0x40;
    LONG scale = (choice & 0x80) ? 16 : 1;
    std::vector<POINTFIX> points;
    std::vector<BYTE> types;
    for (size_t i = 0; i < count; ++i) {
      LONG x = SHORT(input.Word()) * scale;
      LONG y = SHORT(input.Word()) * scale;
      points.push_back({x, y});
      types.push_back(i == 0 ? PT_MOVETO : PT_LINETO);
    }
    std::vector<RECTL> rectangles;
    for (int i = 0; clipped && i < 2; ++i) {
      LONG left = SHORT(input.Word()), top = SHORT(input.Word());
      LONG right = SHORT(input.Word()), bottom = SHORT(input.Word());
      rectangles.push_back({std::min(left, right), std::min(top, bottom), std::max(left, right),
                            std::max(top, bottom)});
    }
    if (!document_.inProgress) return;
    platform::engine::PathObject path(points, types);
    platform::engine::ClipObject clip({-40000, -40000, 40000, 40000}, rectangles);
    BRUSHOBJ black{};
    LINEATTRS line{};
    line.elWidth.l = 1;
    BOOL ok = jfStrokePath(surface(), path.Get(), clipped ? clip.Get() : nullptr, nullptr, &black,
                           nullptr, &line, 0x0D0D);
    Check(ok || !Healthy());
    NoteDocumentStart();
    if (!document_.started) return;
    OpenPage();
    RecordedPage& page = document_.pages.back();
    page.order.push_back(JR_PEN);
    CLIPOBJ* given = clip.Get();
    const PageGeometry& geometry = device_.device->pageGeometry;
    bool wholeDevice = given->iDComplexity == DC_RECTANGLE && given->rclBounds.left == 0 &&
                       given->rclBounds.top == 0 &&
                       given->rclBounds.right == geometry.printableWidth &&
                       given->rclBounds.bottom == geometry.printableHeight;
    if (clipped && given->iDComplexity != DC_TRIVIAL && !wholeDevice) page.order.push_back(JR_CLIP);
    page.order.push_back(JR_PATH);
    page.paths.push_back(points);
  }

  void DrawBitmap(Reader& input) {
    uint8_t choice = input.Byte();
    static constexpr ULONG kBitmapFormats[] = {BMF_1BPP,  BMF_4BPP,  BMF_8BPP,
                                               BMF_16BPP, BMF_24BPP, BMF_32BPP};
    static constexpr WORD kBitCounts[] = {1, 4, 8, 16, 24, 32};
    int format = (choice & 7) % 6;
    bool topDown = choice & 8;
    int operation = ((choice >> 4) & 3) % 3;
    bool masked = operation == 2 && (choice & 0x40);
    LONG width = 1 + input.Word() % 640;
    LONG height = 1 + input.Byte() % 24;
    LONG x = input.Byte() % width;
    LONG y = input.Byte() % height;
    LONG readWidth = 1 + input.Byte() % width;
    LONG readHeight = 1 + input.Byte() % height;
    WORD bits = kBitCounts[format];
    Bitmap source(kBitmapFormats[format], width, height, topDown);
    Bitmap mask(BMF_1BPP, width, height, false);
    if (!source.surface || !mask.surface) return;
    size_t rowBytes = (size_t(width) * bits + 7) / 8;
    for (LONG line = 0; line < height; ++line) {
      std::string& pixels = buffers_.scratch;
      input.Bytes(rowBytes, Fill::kPattern).CopyTo(&pixels);
      memcpy(source.Line(line), pixels.data(), rowBytes);
      for (size_t i = 0; i < (size_t(width) + 7) / 8; ++i)
        mask.Line(line)[i] = BYTE(Pattern(i + size_t(line) * 5));
    }
    if (!document_.inProgress) return;

    RECTL target = {10, 20, 10 + readWidth, 20 + readHeight};
    RECTL read = {x, y, x + readWidth, y + readHeight};
    POINTL from = {x, y};
    RecordedBitBlt expected{};
    BOOL ok;
    if (operation == 0) {
      ok = jfBitBlt(surface(), source.surface, nullptr, nullptr, nullptr, &target, &from, nullptr,
                    nullptr, nullptr, kRop4Copy);
      expected.rop4 = kRop4Copy;
      expected.flags = kBitBltBlock | kBitBltSource;
    } else if (operation == 1) {
      ok = jfCopyBits(surface(), source.surface, nullptr, nullptr, &target, &from);
      expected.rop4 = kRop4Copy;
      expected.flags = kBitBltCopy | kBitBltSource;
    } else {
      POINTL maskPoint = {0, 0};
      ok = jfStretchBlt(surface(), source.surface, masked ? mask.surface : nullptr, nullptr,
                        nullptr, nullptr, nullptr, &target, &read, masked ? &maskPoint : nullptr,
                        COLORONCOLOR);
      expected.rop4 = masked ? kRop4CopyMasked : kRop4Copy;
      expected.flags = BYTE(kBitBltStretch | kBitBltSource | (masked ? kBitBltMask : 0) |
                            (COLORONCOLOR << kBitBltStretchModeShift));
    }
    Check(ok || !Healthy());
    NoteDocumentStart();
    if (!document_.started) return;
    // The source as it is read: clamped to the bitmap, its left edge aligned to whole bytes.
    LONG left = bits == 1 ? x & ~7 : bits == 4 ? x & ~1 : x;
    LONG right = std::min(x + readWidth, width);
    LONG bottom = std::min(y + readHeight, height);
    expected.width = ULONG(right - left);
    expected.height = (topDown ? -1 : 1) * (bottom - y);
    if (expected.height == -1) expected.height = 1;
    expected.bitCount = bits;
    for (LONG line = y; line < bottom; ++line)
      expected.rows.push_back(source.Row(line, left, right - left, bits));
    if (masked)
      for (LONG line = 0; line < height; ++line)
        expected.maskRows.push_back(mask.Row(line, 0, width, 1));
    OpenPage();
    document_.pages.back().bitBlts.push_back(expected);
    document_.pages.back().order.push_back(JR_BITBLT);
  }

  // An engine bitmap for the bit-block step.
  struct Bitmap {
    Bitmap(ULONG format, LONG width, LONG height, bool topDown) {
      handle = reinterpret_cast<HSURF>(
          EngCreateBitmap(SIZEL{width, height}, 0, format, topDown ? BMF_TOPDOWN : 0, nullptr));
      surface = handle ? EngLockSurface(handle) : nullptr;
    }
    ~Bitmap() {
      if (surface) EngUnlockSurface(surface);
      if (handle) EngDeleteSurface(handle);
    }
    BYTE* Line(LONG y) {
      return static_cast<BYTE*>(surface->pvScan0) + LONG_PTR(y) * surface->lDelta;
    }
    // The pixels of line `y` from `left` as a surface row holds them; 24-bit pixels with their
    // blue and red bytes exchanged, as a source drawn without a translation is stored.
    std::vector<BYTE> Row(LONG y, LONG left, LONG pixels, WORD bits) {
      const BYTE* start = Line(y) + size_t(left) * bits / 8;
      std::vector<BYTE> row(start, start + (size_t(pixels) * bits + 7) / 8);
      if (bits == 24)
        for (size_t i = 0; i + 2 < row.size(); i += 3) std::swap(row[i], row[i + 2]);
      return ClearedTail(row, ULONG(pixels), bits);
    }
    HSURF handle = nullptr;
    SURFOBJ* surface = nullptr;
  };

  static std::vector<BYTE> ClearedTail(std::vector<BYTE> row, ULONG pixels, ULONG bits) {
    ULONG used = (pixels * bits) % 8;
    if (used && !row.empty()) row.back() &= BYTE(0xFF << (8 - used));
    return row;
  }

  // A bit-block record of the journal against what was drawn.
  void CheckBitBlt(const Journal& journal, const journal_tests::JournalRecord& record,
                   const RecordedBitBlt& expected) {
    const journal_tests::JournalBitBlt* blt = nullptr;
    for (const auto& candidate : journal.bitBlts)
      if (candidate.offset == record.offset) blt = &candidate;
    Check(blt != nullptr);
    Check(blt->head.wRop4 == expected.rop4 && blt->head.bFlags == expected.flags);
    Check(blt->source >= 0);
    const journal_tests::JournalSurface& source = journal.surfaces[size_t(blt->source)];
    Check(source.header.cxWidth == expected.width && source.header.cyHeight == expected.height &&
          source.header.wBitCount == expected.bitCount);
    Check(source.rows.size() == expected.rows.size());
    for (size_t line = 0; line < expected.rows.size(); ++line)
      Check(ClearedTail(source.rows[line], expected.width, expected.bitCount) ==
            expected.rows[line]);
    Check((blt->mask >= 0) == !expected.maskRows.empty());
    if (blt->mask < 0) return;
    const journal_tests::JournalSurface& mask = journal.surfaces[size_t(blt->mask)];
    Check(mask.rows.size() == expected.maskRows.size());
    for (size_t line = 0; line < expected.maskRows.size(); ++line)
      Check(ClearedTail(mask.rows[line], mask.header.cxWidth, 1) == expected.maskRows[line]);
  }

  // The job's settings as the user-interface side changes them: their size (15002), the
  // settings (15000), and the changed copy sent back (15001).
  void RewriteSettings(Reader& input) {
    ULONG size = jfEscape(surface(), kEscapeJobSettingsSize, 0, nullptr, 0, nullptr);
    std::vector<ULONG_PTR> copy((size + sizeof(ULONG_PTR) - 1) / sizeof(ULONG_PTR) + 1);
    auto* job = reinterpret_cast<CompleteDevmode*>(copy.data());
    Check(size >= sizeof(CompleteDevmode) &&
          jfEscape(surface(), kEscapeGetJobSettings, 0, nullptr, size, job) == 1);
    ChangeSettings(input, job);
    Check(jfEscape(surface(), kEscapeSetJobSettings, size, job, 0, nullptr) == 1);
  }

  void Reset(Reader& input) {
    ChangeSettings(input, settings());
    Enabled fresh = recorder_.Enable(&settings()->dm);
    if (!fresh.device) return;
    bool started = state()->documentFlags & kJournalDocumentStarted;
    if (!jfResetPDEV(device_.device, fresh.device)) {
      jfDisablePDEV(fresh.device);
      return;
    }
    jfDisablePDEV(device_.device);
    device_ = fresh;
    device_.surface.dhpdev = reinterpret_cast<DHPDEV>(device_.device);
    if (started) {
      document_.hasPending = true;
      document_.pending = device_.device->pSettings->dm;
    }
  }

  void EndDoc(bool abort) {
    if (!document_.inProgress) return;
    ClosePage();  // the end of the document ends an open page
    BOOL ok = jfEndDoc(surface(), abort ? ED_ABORTDOC : 0);
    if (Healthy()) {
      Check(ok);
      CheckJournal();
    } else {
      Check(!ok);
    }
    document_ = Document();
    spooled_.clear();
  }

  void CheckJournal() {
    if (!document_.started) {
      Check(spooled_.empty());
      return;
    }
    Journal journal;
    Check(journal_tests::ReadJournal(spooled_, &journal));
    Check(journal.hasTrailer == !document_.pages.empty());
    Check(journal.outputPort == AsRecorded(document_.outputPort));
    Check(journal.documentName == AsRecorded(document_.documentName));
    Check(journal.deviceName == AsRecorded(document_.deviceName));
    Check(journal.portName == document_.portName);
    Check(SamePublicDevmode(journal.devmode, document_.devmode));
    Check(HasRecordLayout(journal.devmode));
    if (!journal.hasTrailer) {
      Check(journal.records.empty());
      return;
    }
    Check(journal.pages.size() == document_.pages.size());
    for (size_t index = 0; index < journal.pages.size(); ++index)
      CheckPage(journal, journal.pages[index], document_.pages[index], journal.finishing);
    CheckFinishing(journal);
  }

  // A DEVMODE of the journal is the settings record as the driver lays it out, whatever the
  // application changed.
  bool HasRecordLayout(const std::vector<BYTE>& devmode) const {
    DEVMODEW dm;
    if (devmode.size() < sizeof dm) return false;
    memcpy(&dm, devmode.data(), sizeof dm);
    return dm.dmSize == recordLayout_.dmSize && dm.dmDriverExtra == recordLayout_.dmDriverExtra;
  }

  // The page's records, the settings it took effect with, and its paper: the job's own except
  // where the finishing mode names the sheet's (booklets, and the modes fitted to or placed on
  // the paper of iMultiPaperInd).
  void CheckPage(const Journal& journal, const journal_tests::JournalPage& page,
                 const RecordedPage& recorded, const FinishingSettings& finishing) {
    if (!finishing.fBooklet) {
      Check(page.entry.sOrientation == recorded.orientation);
      WORD mode = finishing.wJFMode;
      if (mode != kJFModeFit && mode != kJFModeNaturalOnPaper && mode != kJFModeMultipleOnPaper &&
          mode != kJFModeFitPlaced)
        Check(page.entry.sPaperSize == recorded.paper);
    }
    Check(page.records.size() == recorded.order.size() + 1);
    size_t escapes = 0, bitBlts = 0, paths = 0;
    for (size_t index = 0; index < recorded.order.size(); ++index) {
      const journal_tests::JournalRecord& record = page.records[index];
      Check(record.type == recorded.order[index]);
      if (record.type == JR_PEN || record.type == JR_CLIP) continue;
      if (record.type == JR_PATH) {
        std::vector<POINTFIX> decoded;
        for (const journal_tests::PathChunk& chunk : journal_tests::PathOf(spooled_, record))
          decoded.insert(decoded.end(), chunk.points.begin(), chunk.points.end());
        const std::vector<POINTFIX>& drawn = recorded.paths[paths++];
        Check(decoded.size() == drawn.size());
        for (size_t i = 0; i < decoded.size() && i < drawn.size(); ++i)
          Check(decoded[i].x == drawn[i].x && decoded[i].y == drawn[i].y);
        continue;
      }
      if (record.type == JR_BITBLT) {
        CheckBitBlt(journal, record, recorded.bitBlts[bitBlts++]);
        continue;
      }
      const RecordedEscape& escape = recorded.escapes[escapes++];
      Check(record.size == 1 + sizeof(EscapeRecordHead) + escape.data.size);
      EscapeRecordHead head;
      memcpy(&head, spooled_.data() + record.offset + 1, sizeof head);
      Check(head.wEscape == escape.escape && head.cbData == escape.data.size);
      Check(escape.data.Matches(spooled_.data() + record.offset + 1 + sizeof head));
    }
    Check(page.records.back().type == JR_ENDPAGE);
    Check(page.devmode.empty() == !recorded.hasDevmode);
    if (recorded.hasDevmode)
      Check(SamePublicDevmode(page.devmode, recorded.devmode) && HasRecordLayout(page.devmode));
  }

  // The tails stand as the host answered the questions that ask for them.
  void CheckFinishing(const Journal& journal) {
    const FinishingSettings& finishing = journal.finishing;
    WORD flags = finishing.wFlags;
    Check(finishing.wOutputOrder >= kOutputOrderAsPlanned &&
          finishing.wOutputOrder <= kOutputOrderAskAtPlay);
    if (flags & kFinishingCopyCount)
      Check(host_.Answers(HostScript::kOutputOrder) && journal.copies == host_.copies &&
            host_.copies != 1);
    if ((flags & kFinishingMultiplePages) && finishing.wPageLayout == kPageLayoutCustom) {
      Check(host_.Answers(HostScript::kCellMaps) && finishing.wColumns == host_.columns &&
            finishing.wRows == host_.rows);
      for (int map = 0; map < 2; ++map) {
        Check(journal.cellMaps[map].size() == size_t(host_.columns) * host_.rows);
        for (ULONG cell = 0; cell < journal.cellMaps[map].size(); ++cell)
          Check(journal.cellMaps[map][cell] == HostScript::CellValue(map, cell));
      }
    }
    if (flags & kFinishingMessageId) {
      Check(host_.Answers(HostScript::kMessageSize) && host_.messageBytes == 0 &&
            journal.messageId == host_.messageId);
    } else if (flags & kFinishingMessageText) {
      Check(host_.Answers(HostScript::kMessageText));
      Check(journal.messageText.size() == host_.messageBytes / 2u);
      for (size_t i = 0; i < journal.messageText.size(); ++i) {
        char16_t unit = char16_t(uint8_t(HostScript::MessageByte(2 * i)) |
                                 uint8_t(HostScript::MessageByte(2 * i + 1)) << 8);
        Check(journal.messageText[i] == unit);
      }
    }
    if (flags & kFinishingRepeatCount)
      Check(host_.Answers(HostScript::kRepeatCount) && host_.repeat > 1 &&
            journal.repeatCount == host_.repeat);
    std::vector<InsertEntry> inserts = host_.Inserts();
    Check(journal.inserts.size() == inserts.size());
    for (size_t i = 0; i < inserts.size(); ++i)
      Check(memcmp(&journal.inserts[i], &inserts[i], sizeof(InsertEntry)) == 0);
  }

  RecorderInstance& recorder_;
  HostScript host_;
  std::vector<ULONG_PTR>& settings_;  // the application's DEVMODE, changed at each reset
  DEVMODEW recordLayout_{};           // the first device's settings: their DEVMODE sizes
  Enabled device_;
  RunBuffers& buffers_;
  // The job's strings as sent: journal path, output port, document name, device name.
  std::string (&strings_)[4];
  Document document_;
  std::string& spooled_;
  bool refusing_ = false;
  size_t refusedWrites_ = 0;  // in the document in progress
  LONG heapBlocksAtStart_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  Reader input{data + 1, data + size};
  Run run((data[0] & 3) % 3, data[0] & 4);
  if (!run.Begin(input)) return 0;
  for (int steps = 0; steps < 64 && !input.Empty(); ++steps) run.Step(input);
  run.End();
  return 0;
}
