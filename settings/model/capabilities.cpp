// The answer to every DeviceCapabilities index from the model's tables and rules, evaluated over
// the working record the question is asked about. An entry of a list is listed when its rule is
// null or holds for that record; a capability that needs a dmFields bit answers -1 when the
// record lacks it (DC_DUPLEX answers 0).
#include <cstring>

#include "settings/model/capabilities-private.h"
#include "shared/command-script.h"

namespace {

// Capability indexes, as DeviceCapabilitiesW numbers them.
enum Capability : WORD {
  kFields = DC_FIELDS,
  kPapers = DC_PAPERS,
  kPaperSize = DC_PAPERSIZE,
  kMinExtent = DC_MINEXTENT,
  kMaxExtent = DC_MAXEXTENT,
  kBins = DC_BINS,
  kDuplex = DC_DUPLEX,
  kSize = DC_SIZE,
  kExtra = DC_EXTRA,
  kVersion = DC_VERSION,
  kDriver = DC_DRIVER,
  kBinNames = DC_BINNAMES,
  kEnumResolutions = DC_ENUMRESOLUTIONS,
  kFileDependencies = DC_FILEDEPENDENCIES,
  kTrueType = DC_TRUETYPE,
  kPaperNames = DC_PAPERNAMES,
  kOrientation = DC_ORIENTATION,
  kCopies = DC_COPIES,
  kBinAdjust = DC_BINADJUST,
  kEmfCompliant = DC_EMF_COMPLIANT,
  kDatatypeProduced = DC_DATATYPE_PRODUCED,
  kCollate = DC_COLLATE,
  kManufacturer = DC_MANUFACTURER,
  kModel = DC_MODEL,
  kPersonality = DC_PERSONALITY,
  kPrintRate = DC_PRINTRATE,
  kPrintRateUnit = DC_PRINTRATEUNIT,
  kPrinterMemory = DC_PRINTERMEM,
  kMediaReady = DC_MEDIAREADY,
  kStaple = DC_STAPLE,
  kPrintRatePpm = DC_PRINTRATEPPM,
  kColorDevice = DC_COLORDEVICE,
  kNup = DC_NUP,
};

// The most papers the model hook service may add beyond the model's table.
constexpr LONG kMostHookPapers = 256;

// A paper-unit dimension in tenths of a millimetre, for the extents.
LONG ExtentTenths(LONG units, LONG unitsPerInch) {
  // Works in hundredths first, then rounds: 4960 units at 600 per inch give 209973, and (209973 +
  // 50) / 100 = 2100. The product is 32-bit and fits up to 169,093 units.
  if (units <= 0 || unitsPerInch <= 0) return 0;
  return static_cast<LONG>((ULONG(units) * 25400u / ULONG(unitsPerInch) + 50u) / 100u);
}

// DeviceCapabilities wants an extent as one number, width in the low word and height in the high
// word: 2100 by 2970 gives 2970 * 65536 + 2100 = 194,644,020. The masks keep a large width out of
// the height's half.
LONG PackExtent(const LONG extent[2], LONG unitsPerInch) {
  ULONG width = static_cast<ULONG>(ExtentTenths(extent[0], unitsPerInch)) & 0xFFFF;
  ULONG height = static_cast<ULONG>(ExtentTenths(extent[1], unitsPerInch)) & 0xFFFF;
  return static_cast<LONG>(height << 16 | width);
}

// Widens byte by byte without a code page. The cast to unsigned matters: byte 0xE9 becomes 0x00E9,
// where a signed char would give 0xFFE9. At most `chars` - 1 characters are copied, so the zero
// fill leaves a terminator.
void PutAnsiText(WCHAR* slot, int chars, const char* text) {
  memset(slot, 0, static_cast<size_t>(chars) * sizeof(WCHAR));
  for (int i = 0; text && i + 1 < chars && text[i]; ++i)
    slot[i] = static_cast<unsigned char>(text[i]);
}

// A value-or-rule gate that opens on a constant 1 or a rule that holds.
bool GateOpen(DriverInstance* instance, ValueOrRule gate, CompleteDevmode* settings) {
  // Values up to the largest constant are plain numbers, and of these only 1 opens; a larger value
  // is a rule, for which any nonzero result opens.
  if (gate.value <= kValueOrRuleLargestConstant) return gate.value == 1;
  return EvaluateValueOrRule(instance, gate, settings) != 0;
}

// The answer of a three-way gate: the answers for the constants 0, 1 and 2, or for a rule that
// yields 1 or 2 (anything else: not supported).
LONG ThreeWayGate(DriverInstance* instance, ValueOrRule gate, CompleteDevmode* settings,
                  LONG forZero, LONG forOne, LONG forTwo) {
  // A constant 0 and a rule that yields 0 look alike in `result`, so the gate's own value is
  // tested too: only the constant gets `forZero`, the rule falls through to "not supported".
  LONG result = EvaluateValueOrRule(instance, gate, settings);
  if (gate.value <= kValueOrRuleLargestConstant && result == 0) return forZero;
  if (result == 1) return forOne;
  if (result == 2) return forTwo;
  return kCapabilityNotSupported;
}

// The answer of a feature switch: 0 when its value is 0, else its rule's result.
LONG FeatureAnswer(DriverInstance* instance, const FeatureSwitch* feature,
                   CompleteDevmode* settings) {
  // A switch value of 0 wins over the rule, which is then not evaluated. With another value a null
  // rule yields 1, so the feature is reported as present.
  if (!feature || feature->value == 0) return 0;
  return EvaluateSettingExpression(instance, feature->rule, settings, nullptr, 0);
}

// Holds one question's context for the length of the call and owns none of it. The instance, its
// descriptor and the record must not be null, since the constructor already uses them. Most list
// methods work twice over: with a null output they return the count the caller needs to size its
// buffer, with a buffer they fill it too.
class Answering {
 public:
  Answering(DriverInstance* instance, CompleteDevmode* settings, void* output)
      : instance_(instance),
        descriptor_(instance->descriptor),
        settings_(settings),
        output_(output),
        unitsPerInch_(GetPaperUnitsPerInch(instance, settings)) {}

  LONG Answer(WORD capability);

 private:
  // The element type depends on the capability, and no buffer length is passed in: the caller must
  // have room for the count that a call with a null output returned.
  template <class T>
  T* Slots() const {
    return static_cast<T*>(output_);
  }
  // The offset is in characters, not bytes: slot 3 of 64-character slots starts at character 192.
  WCHAR* NameSlot(int index, int chars) const { return Slots<WCHAR>() + index * chars; }

  // The papers beyond the model's table that the model hook service adds, or 0.
  LONG HookPaperCount();
  // Calls `each(index in the answer, paper record, paper index)` for every listed paper,
  // including those the hook service adds; the result is their number.
  template <class Each>
  LONG ForEachListedPaper(Each each);

  LONG Papers();
  LONG PaperSizes();
  LONG PaperNames();
  LONG Bins();
  LONG Resolutions();
  LONG FileDependencies();
  LONG DatatypesProduced();
  LONG Copies();
  LONG Personalities();
  // The member pointer picks which number of the record is answered, so three capabilities share
  // one gate check.
  LONG PrintRate(ULONG_PTR PrintRateRecord::*value);
  LONG PrinterMemory();
  LONG MediaReady();
  LONG Nup();

  DriverInstance* instance_;
  const ModelDescriptor* descriptor_;
  CompleteDevmode* settings_;
  void* output_;
  LONG unitsPerInch_;
};

LONG Answering::HookPaperCount() {
  if (!instance_->callModelHook) return 0;
  LONG count = 0;
  // The hook reports the total number of papers, not the additions, and returns 1 when it
  // answered. With 40 papers in the table a total of 43 means 3 added, a total of 40 or less means
  // none, and a total of 400 is cut from 360 to 256.
  if (instance_->callModelHook(instance_, instance_, settings_, kModelHookPaperCount, &count, 0) !=
      1)
    return 0;
  LONG modelCount = static_cast<LONG>(descriptor_->paperCount);
  if (count <= modelCount) return 0;
  return count - modelCount > kMostHookPapers ? kMostHookPapers : count - modelCount;
}

template <class Each>
LONG Answering::ForEachListedPaper(Each each) {
  // Receives indexes into the descriptor's paper table, not paper codes; the table's papers that
  // are not offered are already left out.
  int offered[kCapabilityListCapacity];
  int count = ListOfferedForAnswer(instance_, settings_, OfferedList::Papers, offered);
  for (int i = 0; i < count; ++i) each(i, descriptor_->papers[offered[i]], offered[i]);
  LONG extra = HookPaperCount();
  if (!extra) return count;
  // The hook describes the paper that iPaperSize selects: select each added paper in turn.
  LONG savedPaper = settings_->iPaperSize;
  // Added papers continue the numbering of the table's papers, so the answer has no gap between
  // the two groups.
  LONG listed = count;
  for (LONG k = 0; k < extra; ++k) {
    // Added papers are numbered from the table's end upwards; PaperNames relies on this to tell
    // them from the table's own papers.
    LONG paperIndex = static_cast<LONG>(descriptor_->paperCount) + k;
    settings_->iPaperSize = paperIndex;
    // A fresh zeroed record for every paper keeps fields the hook does not write from carrying
    // over. It lives for one pass, so `each` must not keep a reference to it.
    PaperRecord paper{};
    // A paper the hook does not describe is skipped without using up an answer index, so the
    // result can be smaller than `count` + `extra`.
    if (instance_->callModelHook(instance_, instance_, settings_, kModelHookPaperRecord, &paper,
                                 0) != 1)
      continue;
    each(listed++, paper, paperIndex);
  }
  // The record belongs to the caller, so its own paper selection is put back once the walk is
  // done; `each` must therefore return normally.
  settings_->iPaperSize = savedPaper;
  return listed;
}

LONG Answering::Papers() {
  return ForEachListedPaper([&](int i, const PaperRecord& paper, LONG) {
    if (output_) Slots<WORD>()[i] = static_cast<WORD>(paper.code);
  });
}

LONG Answering::PaperSizes() {
  bool landscape = settings_->dm.dmOrientation == DMORIENT_LANDSCAPE;
  return ForEachListedPaper([&](int i, const PaperRecord& paper, LONG) {
    if (!output_) return;
    POINT& size = Slots<POINT>()[i];
    // A user-defined paper has no geometry of its own: its size comes from the record, whose
    // DEVMODE fields are already in tenths of a millimetre and need no conversion.
    if (paper.code == kUserDefinedPaperCode) {
      size = {settings_->dm.dmPaperWidth, settings_->dm.dmPaperLength};
      return;
    }
    // Landscape geometry is reported with width and height exchanged.
    const PaperGeometry* geometry = landscape ? paper.landscape : paper.portrait;
    // A paper without geometry keeps its slot with a zero size. Dropping it would shift the later
    // entries against DC_PAPERS and DC_PAPERNAMES, which callers match by index.
    if (!geometry) {
      size = {0, 0};
      return;
    }
    // For example, a landscape geometry 6600 wide and 5100 high at 600 units per inch is answered
    // as 2159 by 2794, the sheet's upright size.
    LONG width = landscape ? geometry->height : geometry->width;
    LONG height = landscape ? geometry->width : geometry->height;
    size = {SizeTenths(width, unitsPerInch_), SizeTenths(height, unitsPerInch_)};
  });
}

LONG Answering::PaperNames() {
  return ForEachListedPaper([&](int i, const PaperRecord& paper, LONG paperIndex) {
    if (!output_) return;
    WCHAR* slot = NameSlot(i, kCapabilityNameChars);
    // Papers of the table have a string id in their record; the others have no table entry, so the
    // hook must be asked for the name.
    if (paperIndex < static_cast<LONG>(descriptor_->paperCount)) {
      LoadModelString(instance_, paper.nameId, slot, kCapabilityNameChars);
      return;
    }
    // The hook's return value is not looked at, so the zeroed buffer is what makes the name empty
    // when the hook writes nothing.
    WCHAR name[kCapabilityNameChars] = {};
    // This nests inside the walk of ForEachListedPaper: the value saved here is the walk's current
    // selection, not the caller's original, which the walk itself restores at its end.
    LONG savedPaper = settings_->iPaperSize;
    settings_->iPaperSize = paperIndex;
    instance_->callModelHook(instance_, instance_, settings_, kModelHookPaperName, name, 0);
    settings_->iPaperSize = savedPaper;
    PutText(slot, kCapabilityNameChars, name);
  });
}

LONG Answering::Bins() {
  int offered[kCapabilityListCapacity];
  int count = ListOfferedForAnswer(instance_, settings_, OfferedList::PaperSources, offered);
  // The null test sits in the loop condition, so without a buffer the filling is skipped and the
  // count is still returned.
  for (int i = 0; output_ && i < count; ++i)
    Slots<WORD>()[i] = static_cast<WORD>(descriptor_->paperSources[offered[i]].code);
  return count;
}

LONG Answering::Resolutions() {
  int offered[kCapabilityListCapacity];
  int count = ListOfferedForAnswer(instance_, settings_, OfferedList::Resolutions, offered);
  for (int i = 0; output_ && i < count; ++i) {
    const ResolutionEntry& resolution = descriptor_->resolutions[offered[i]];
    // Two LONGs per entry, x before y, so the buffer needs twice as many LONGs as the returned
    // count.
    Slots<LONG>()[2 * i] = resolution.xDpi;
    Slots<LONG>()[2 * i + 1] = resolution.yDpi;
  }
  return count ? count : kCapabilityNotSupported;
}

LONG Answering::FileDependencies() {
  const ModuleFileEntry* table = GetModuleFileTable(instance_);
  LONG rows = GetModuleFileCount(instance_);
  LONG count = 0;
  for (LONG row = 0; table && row < rows; ++row) {
    // Rows without a name take no slot, so `count` and `row` drift apart; slots are numbered by
    // `count`. A null table gives 0.
    if (!table[row].name || !table[row].name[0]) continue;
    if (output_)
      PutText(NameSlot(count, kCapabilityNameChars), kCapabilityNameChars, table[row].name);
    ++count;
  }
  return count;
}

LONG Answering::DatatypesProduced() {
  LONG count = 0;
  for (ULONG_PTR i = 0; descriptor_->dataTypes && i < descriptor_->dataTypeCount; ++i) {
    const DataTypeEntry& type = descriptor_->dataTypes[i];
    // Entries whose rule fails take no slot either, which is why the output is indexed by `count`
    // and not by `i`.
    if (!RuleHolds(instance_, type.rule, settings_)) continue;
    if (output_)
      PutAnsiText(NameSlot(count, kCapabilityNameChars), kCapabilityNameChars, type.name);
    ++count;
  }
  return count;
}

LONG Answering::Copies() {
  LONG copies = GetMaxCopies(instance_, settings_);
  // A source the map does not list sets no limit of its own.
  LONG sourceLimit = 0;
  // The source's limit can only lower the answer: with a maximum of 999, a limit of 99 gives 99,
  // while 0, a negative limit or 2000 leaves 999.
  if (LookupValueMap(descriptor_->sourceCopyLimits, settings_->dm.dmDefaultSource, &sourceLimit) &&
      sourceLimit > 0 && sourceLimit < copies)
    copies = sourceLimit;
  return copies;
}

LONG Answering::Personalities() {
  LONG count = 0;
  for (ULONG_PTR i = 0; descriptor_->personalities && i < descriptor_->personalityCount; ++i) {
    const PersonalityEntry& personality = descriptor_->personalities[i];
    // The constants work differently from GateOpen: 0 and 1 both offer the entry and only 2 hides
    // it. A rule is judged by nonzero, so a rule that yields 2 does offer it.
    bool offered = personality.gate.value <= kValueOrRuleLargestConstant
                       ? personality.gate.value != 2
                       : EvaluateValueOrRule(instance_, personality.gate, settings_) != 0;
    if (!offered) continue;
    if (output_)
      PutText(NameSlot(count, kCapabilityPersonalityChars), kCapabilityPersonalityChars,
              personality.name);
    ++count;
  }
  return count ? count : kCapabilityNotSupported;
}

LONG Answering::PrintRate(ULONG_PTR PrintRateRecord::*value) {
  const PrintRateRecord* rate = descriptor_->printRate;
  // A closed gate hides the rate, its unit and the rate per minute together, as all three
  // capabilities pass through here.
  if (!rate || !GateOpen(instance_, rate->gate, settings_)) return kCapabilityNotSupported;
  return static_cast<LONG>(rate->*value);
}

// Kilobytes as a 32-bit answer: a value above the largest one is answered as the largest.
LONG KilobytesAnswer(long long kilobytes) {
  // LONG is 32-bit; the host's LONG_MAX may not be.
  constexpr long long kLargest = 0x7FFFFFFF;
  // Callers multiply in 64 bits and clamp here instead of wrapping: 2,097,152 * 1024 =
  // 2,147,483,648 is answered as 2,147,483,647.
  return kilobytes > kLargest ? static_cast<LONG>(kLargest) : static_cast<LONG>(kilobytes);
}

// Entry `index` of a memory list {count, values}; false when the index is not below the count.
bool MemoryListEntry(const LONG* list, LONG index, LONG* entry) {
  // With the list {3, 8, 16, 32}, index 1 gives 16 and index 3 is refused. The index must not be
  // negative; PrinterMemory turns negative settings away before it gets here.
  if (index >= list[0]) return false;
  *entry = list[1 + index];
  return true;
}

LONG Answering::PrinterMemory() {
  // The constant is inverted compared with GateOpen: 0 lets the memory be computed and any other
  // constant refuses it. A rule lets it through with any nonzero result.
  ValueOrRule gate = descriptor_->memoryCapability;
  bool computed = gate.value <= kValueOrRuleLargestConstant
                      ? gate.value == 0
                      : EvaluateValueOrRule(instance_, gate, settings_) != 0;
  if (!computed) return kCapabilityNotSupported;
  LONG memory = PrinterPartOf(instance_, settings_)->iPrinterMemory;
  if (memory < 0) return 0;
  // The setting is the index of a memory list of the PCL model record, or without a list the
  // kilobytes themselves.
  const auto* pcl = static_cast<const PclModelRecord*>(descriptor_->pclModelRecord);
  LONG entry = 0;
  switch (descriptor_->printerClass) {
    case 1:
    case 2:
    case 3:
    case 6: {
      // Class 6 has a list of its own and classes 1 to 3 share the other; a missing PCL record is
      // handled like a missing list.
      const LONG* list = !pcl                             ? nullptr
                         : descriptor_->printerClass == 6 ? pcl->class6Memory
                                                          : pcl->classMemory;
      if (!list) return KilobytesAnswer(static_cast<long long>(memory) * 1024);
      // An index past the end of the list answers 0, not "not supported": the capability exists
      // but the amount is unknown.
      if (!MemoryListEntry(list, memory, &entry)) return 0;
      return KilobytesAnswer(static_cast<long long>(entry) * 1024);
    }
    // This class divides where the others multiply, and the division drops the remainder: an entry
    // of 2048 answers 2, an entry of 1023 answers 0.
    case 4:
      if (!pcl || !pcl->classMemory) return memory / 1024;
      return MemoryListEntry(pcl->classMemory, memory, &entry) ? entry / 1024 : 0;
    default:
      return 0;
  }
}

LONG Answering::MediaReady() {
  if (!GateOpen(instance_, descriptor_->mediaReadyCapability, settings_))
    return kCapabilityNotSupported;
  LONG count = 0;
  // Only the model's own table is walked, so papers added by the hook do not appear here, and the
  // list of offered papers is not consulted: the paper's `mediaReady` rule alone decides.
  for (ULONG_PTR i = 0; descriptor_->papers && i < descriptor_->paperCount; ++i) {
    const PaperRecord& paper = descriptor_->papers[i];
    // A null rule yields 1: the paper is listed.
    if (EvaluateSettingExpression(instance_, paper.mediaReady, settings_, nullptr, 0) != 1)
      continue;
    if (output_)
      LoadModelString(instance_, paper.nameId, NameSlot(count, kCapabilityNameChars),
                      kCapabilityNameChars);
    ++count;
  }
  return count;
}

LONG Answering::Nup() {
  int offered[kCapabilityListCapacity];
  int count = ListOfferedForAnswer(instance_, settings_, OfferedList::NupChoices, offered);
  // One DWORD per choice, holding the pages per sheet and not the index of the choice.
  for (int i = 0; output_ && i < count; ++i)
    Slots<DWORD>()[i] = static_cast<DWORD>(descriptor_->nupChoices[offered[i]].pagesPerSheet);
  return count ? count : kCapabilityNotSupported;
}

LONG Answering::Answer(WORD capability) {
  const DEVMODEW& dm = settings_->dm;
  LONG extent[2];
  LONG answer;
  // The order of the two checks matters: a missing dmFields bit decides before the provider is
  // asked, so a provider cannot offer a capability the record has no field for. `answer` is set
  // only when a check returns true.
  if (LacksNeededField(settings_, capability, &answer)) return answer;
  if (AnswerFromProvider(instance_, settings_, capability, output_, &answer)) return answer;
  switch (capability) {
    case kFields:
      return static_cast<LONG>(dm.dmFields);
    case kPapers:
      return Papers();
    case kPaperSize:
      return PaperSizes();
    case kMinExtent:
      // Fills width and height in paper units, the order PackExtent expects.
      QueryMinExtent(instance_, settings_, extent);
      return PackExtent(extent, unitsPerInch_);
    case kMaxExtent:
      QueryMaxExtent(instance_, settings_, extent);
      return PackExtent(extent, unitsPerInch_);
    case kBins:
      return Bins();
    case kDuplex:
      return FeatureAnswer(instance_, descriptor_->duplexSwitch, settings_);
    case kSize:
      return dm.dmSize;
    case kExtra:
      return dm.dmDriverExtra;
    case kVersion:
      return dm.dmSpecVersion;
    case kDriver:
      return dm.dmDriverVersion;
    case kBinNames:
      return QueryBinNames(instance_, Slots<WCHAR>(), settings_);
    case kEnumResolutions:
      return Resolutions();
    case kFileDependencies:
      return FileDependencies();
    case kTrueType: {
      // One descriptor number carries two answers: the low half the TrueType bits, the high half
      // the rotation for DC_ORIENTATION. 0x005A0007 gives 7 here and 90 there.
      LONG bits = static_cast<LONG>(descriptor_->trueTypeCapsAndRotation & 0xFFFF);
      return bits ? bits : kCapabilityNotSupported;
    }
    case kPaperNames:
      return PaperNames();
    case kOrientation:
      // A 0 is passed on as it is, since for DC_ORIENTATION it is a real answer: no landscape.
      return static_cast<LONG>(descriptor_->trueTypeCapsAndRotation >> 16 & 0xFFFF);
    case kCopies:
      return Copies();
    case kBinAdjust:
      return static_cast<LONG>(descriptor_->capabilityNumber & 0xFFFF);
    case kEmfCompliant:
      return static_cast<LONG>(descriptor_->emfCompliant);
    case kDatatypeProduced:
      return DatatypesProduced();
    case kCollate:
      return FeatureAnswer(instance_, descriptor_->collateSwitch, settings_);
    case kManufacturer:
    case kModel:
      return kCapabilityNotSupported;
    case kPersonality:
      return Personalities();
    case kPrintRate:
      return PrintRate(&PrintRateRecord::rate);
    case kPrintRateUnit:
      return PrintRate(&PrintRateRecord::unit);
    case kPrinterMemory:
      return PrinterMemory();
    case kMediaReady:
      return MediaReady();
    case kStaple:
      // Here 1 means stapling and 2 means none; the colour gate below runs the other way, with 1
      // answering 0 and 2 answering 1.
      return ThreeWayGate(instance_, descriptor_->stapleCapability, settings_,
                          kCapabilityNotSupported, 1, 0);
    case kPrintRatePpm:
      return PrintRate(&PrintRateRecord::ratePerMinute);
    case kColorDevice:
      return ThreeWayGate(instance_, descriptor_->colorCapability, settings_,
                          kCapabilityNotSupported, 0, 1);
    case kNup:
      return Nup();
    default:
      return kCapabilityNotSupported;
  }
}

}  // namespace

// Runs after the caller's DEVMODE was merged and before the question is answered, so a
// user-defined paper in DC_PAPERSIZE shows the limited size.
void LimitCustomPaperSize(DriverInstance* instance, CompleteDevmode* settings,
                          const DEVMODEW* devmode) {
  // The order of the tests is needed: the size check comes before dmFields is read, so a DEVMODE
  // too short for the public part is left alone. Without either paper dimension flagged there is
  // nothing to limit.
  if (!instance || !settings || !devmode ||
      ULONG{devmode->dmSize} + devmode->dmDriverExtra < kPublicDevmodeSize ||
      !(devmode->dmFields & (DM_PAPERWIDTH | DM_PAPERLENGTH)))
    return;
  LONG unitsPerInch = GetPaperUnitsPerInch(instance, settings);
  LONG smallest[2], largest[2];
  QueryMinExtent(instance, settings, smallest);
  QueryMaxExtent(instance, settings, largest);
  // Compares in tenths of a millimetre, the unit of the DEVMODE fields, after converting the
  // extents. With limits of 762 and 3556, a request of 100 becomes 762, 5000 becomes 3556 and 2100
  // stays.
  auto limit = [&](short asked, int dimension) {
    LONG low = ExtentTenths(smallest[dimension], unitsPerInch);
    LONG high = ExtentTenths(largest[dimension], unitsPerInch);
    LONG value = asked < low ? low : asked > high ? high : asked;
    return static_cast<short>(value);
  };
  // Each dimension is written only when the caller flagged it; the other keeps the value loaded
  // into the record.
  if (devmode->dmFields & DM_PAPERWIDTH)
    settings->dm.dmPaperWidth = limit(devmode->dmPaperWidth, 0);
  if (devmode->dmFields & DM_PAPERLENGTH)
    settings->dm.dmPaperLength = limit(devmode->dmPaperLength, 1);
}

LONG AnswerDeviceCapability(DriverInstance* instance, CompleteDevmode* settings, WORD capability,
                            void* output) {
  // Answering reads the descriptor and the paper units in its constructor, so these nulls have to
  // be caught before it is built.
  if (!instance || !instance->descriptor || !settings) return kCapabilityNotSupported;
  return Answering(instance, settings, output).Answer(capability);
}
