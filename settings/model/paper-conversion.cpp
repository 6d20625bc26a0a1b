// The paper machinery: the model's paper and source entries with their rules, the matching of
// a DEVMODE's paper against the paper table (by code, by form name, by nearest size, with the
// custom size as the last resort), the conversion of the paper fields in both directions and the
// source that must hold the resulting paper.
#include <climits>
#include <cstring>

#include "settings/model/model-data.h"
#include "settings/model/model-settings.h"

namespace {

// A size farther than this (tenths of a millimetre) from every listed paper in either
// dimension is a custom size.
constexpr LONG kPaperMatchTolerance = 20;

// The paper code that stands for any paper in the source/paper compatibility groups, and the
// end of their list.
constexpr LONG kAnyPaper = 0xFFFF;
constexpr LONG kListEnd = 0x8000;

constexpr DWORD kPaperDimensions = DM_PAPERLENGTH | DM_PAPERWIDTH;

const ModelDescriptor* DescriptorOf(const DriverInstance* instance) {
  return instance ? instance->descriptor : nullptr;
}

ULONG_PTR UnitsPerInch(const ModelDescriptor* descriptor) {
  return descriptor ? descriptor->paperUnits : 0;
}

bool Holds(DriverInstance* instance, const ModelRuleStream* rule, CompleteDevmode* settings,
           int direction) {
  return EvaluateSettingExpression(instance, rule, settings, nullptr, direction) != 0;
}

LONG ModelPaperCount(const ModelDescriptor* descriptor) {
  if (!descriptor || !descriptor->papers) return 0;
  return static_cast<LONG>(descriptor->paperCount);
}

// The number of papers: the model hook's answer when it gives one, else the model's count.
LONG PaperCount(DriverInstance* instance, CompleteDevmode* settings) {
  if (instance && instance->callModelHook) {
    PaperOptionCountQuery query = {DEVMODE_SETTING(iPaperSize), 0};
    if (instance->callModelHook(instance, instance, settings, kHookPaperOptionCount, &query, 0) ==
            1 &&
        query.count >= 0)
      return query.count;
  }
  return ModelPaperCount(DescriptorOf(instance));
}

bool IsCustom(const PaperRecord* paper) { return paper->code == kUserDefinedPaperCode; }

// An entry's portrait size in tenths of a millimetre; false for an entry without fixed size.
bool PortraitTenthsMm(const ModelDescriptor* descriptor, const PaperRecord* paper, LONG* width,
                      LONG* height) {
  if (!paper->portrait || paper->portrait->width < 0 || paper->portrait->height < 0) return false;
  *width = PaperUnitsToTenthsMm(paper->portrait->width, UnitsPerInch(descriptor));
  *height = PaperUnitsToTenthsMm(paper->portrait->height, UnitsPerInch(descriptor));
  return true;
}

bool NameEquals(const WCHAR* a, const WCHAR* b, int capacity) {
  for (int i = 0; i < capacity; ++i) {
    if (a[i] != b[i]) return false;
    if (!a[i]) return true;
  }
  return true;
}

// The index of the first paper whose display name equals `name` exactly (case included), or
// -1. An empty name, and a paper whose name cannot be loaded, match nothing.
LONG FindPaperByName(DriverInstance* instance, CompleteDevmode* settings, const WCHAR* name,
                     LONG count) {
  if (!name[0]) return -1;
  PaperRecord scratch;
  WCHAR paperName[kPaperNameCapacity];
  for (LONG index = 0; index < count; ++index) {
    const PaperRecord* paper = GetPaperEntry(instance, index, settings, &scratch);
    if (!paper || !LoadModelString(instance, paper->nameId, paperName, kPaperNameCapacity))
      continue;
    if (NameEquals(paperName, name, kPaperNameCapacity)) return index;
  }
  return -1;
}

// The index of the first paper with `code`, or -1.
LONG FindPaperIndex(DriverInstance* instance, CompleteDevmode* settings, LONG code, LONG count) {
  PaperRecord scratch;
  for (LONG index = 0; index < count; ++index) {
    const PaperRecord* paper = GetPaperEntry(instance, index, settings, &scratch);
    if (paper && paper->code == code) return index;
  }
  return -1;
}

LONG Distance(LONG a, LONG b) { return a > b ? a - b : b - a; }

LONG Clamp(LONG value, LONG low, LONG high, bool* clamped) {
  if (value < low) {
    *clamped = true;
    return low;
  }
  if (value > high) {
    *clamped = true;
    return high;
  }
  return value;
}

void WriteFormName(DriverInstance* instance, DEVMODEW& dm, const PaperRecord* paper) {
  memset(dm.dmFormName, 0, sizeof dm.dmFormName);
  LoadModelString(instance, paper->nameId, dm.dmFormName, kPaperNameCapacity);
}

// One candidate of the rule-checked choice: whether it names an entry whose rule holds, and the
// result it then gives. Directions 0 and 3 take an index, the others a code.
template <class EntryAt>
bool ChoiceHolds(EntryAt entryAt, LONG count, LONG candidate, int direction,
                 DriverInstance* instance, CompleteDevmode* settings, LONG* result) {
  LONG code;
  const ModelRuleStream* rule;
  if (direction == kPrivateToPublic || direction == kCheckingPrivate) {
    if (candidate < 0 || candidate >= count || !entryAt(candidate, &code, &rule) ||
        !Holds(instance, rule, settings, direction))
      return false;
    *result = direction == kPrivateToPublic ? code : candidate;
    return true;
  }
  for (LONG index = 0; index < count; ++index) {
    if (!entryAt(index, &code, &rule) || code != candidate ||
        !Holds(instance, rule, settings, direction))
      continue;
    *result = direction == kPublicToPrivate ? index : candidate;
    return true;
  }
  return false;
}

// Walks the papers of fixed size, giving `visit` each one's index and its distances from the
// requested width and length (tenths of a millimetre) until it returns false; returns the index
// of the first custom entry met, or -1.
template <class Visit>
LONG SearchPaperSizes(DriverInstance* instance, CompleteDevmode* settings, LONG count,
                      const PaperRequest& source, Visit visit) {
  LONG customIndex = -1;
  PaperRecord scratch;
  for (LONG i = 0; i < count; ++i) {
    const PaperRecord* paper = GetPaperEntry(instance, i, settings, &scratch);
    if (!paper) continue;
    if (IsCustom(paper)) {
      if (customIndex < 0) customIndex = i;
      continue;
    }
    LONG width, height;
    if (!PortraitTenthsMm(DescriptorOf(instance), paper, &width, &height)) continue;
    if (!visit(i, Distance(source.paperWidth, width), Distance(source.paperLength, height))) break;
  }
  return customIndex;
}

// The compatibility of a source with a paper (model field 23): one group per source, {source
// code, paper code (any paper for 0xFFFF), group end}, the list ended by 0x8000 where a group
// would begin. The current source is kept when its group lists the paper; else it takes the
// first source whose group does; when none does it stays.
void MakeSourceHoldPaper(const ModelDescriptor* descriptor, LONG paperCode, short* sourceField,
                         BOOL* flag) {
  if (!descriptor || !descriptor->sourceTriples || !sourceField) return;
  bool replacementKnown = false, currentExamined = false, accepted = false;
  LONG replacement = 0;
  for (const SourceCopyTriple* group = descriptor->sourceTriples; group->code != kListEnd;
       ++group) {
    bool listsPaper = group->first == paperCode || group->first == kAnyPaper;
    if (listsPaper && !replacementKnown) {
      replacement = group->code;
      replacementKnown = true;
    }
    if (group->code == *sourceField) {
      currentExamined = true;
      if (listsPaper) {
        accepted = true;
        *flag = FALSE;
      }
    }
    if (currentExamined && replacementKnown) break;
  }
  if (!accepted && replacementKnown) *sourceField = static_cast<short>(replacement);
}

// Fills the target's public paper from a request (the steps of MatchPaperSize).
void MatchRequestedPaper(DriverInstance* instance, CompleteDevmode* target,
                         const PaperRequest& source) {
  const ModelDescriptor* descriptor = DescriptorOf(instance);
  LONG count = PaperCount(instance, target);
  LONG index = source.paperIndex;
  bool sizeSearch = false, matched = false;

  if (source.fields & DM_PAPERSIZE) {
    LONG found = FindPaperIndex(instance, target, source.paperSize, count);
    if (found >= 0) {
      index = found;
      matched = true;
      sizeSearch = source.paperSize == kUserDefinedPaperCode;
    }
  }
  if (!matched && (source.fields & DM_FORMNAME)) {
    LONG found = FindPaperByName(instance, target, source.formName, count);
    if (found >= 0) {
      index = found;
      matched = true;
      sizeSearch = source.paperSize == kUserDefinedPaperCode;
    }
  }
  if (!matched) {
    if ((source.fields & kPaperDimensions) == kPaperDimensions) {
      sizeSearch = true;
    } else {
      index = 0;
    }
  }
  if (sizeSearch) {
    // Later papers that are no worse in both dimensions win.
    LONG bestWidth = INT_MAX, bestLength = INT_MAX;
    LONG customIndex =
        SearchPaperSizes(instance, target, count, source, [&](LONG i, LONG dw, LONG dl) {
          if (dw > bestWidth || dl > bestLength) return true;
          index = i;
          bestWidth = dw;
          bestLength = dl;
          return dw != 0 || dl != 0;
        });
    LONG worst = bestWidth > bestLength ? bestWidth : bestLength;
    if (customIndex >= 0 && worst > kPaperMatchTolerance) index = customIndex;
  }

  PaperRecord scratch;
  const PaperRecord* paper = GetPaperEntry(instance, index, target, &scratch);
  if (!paper) paper = GetPaperEntry(instance, 0, target, &scratch);
  if (!paper) return;
  DEVMODEW& dm = target->dm;
  WriteFormName(instance, dm, paper);
  dm.dmPaperSize = AsPublicValue(paper->code);
  dm.dmFields |= DM_PAPERSIZE | kPaperDimensions | DM_FORMNAME;
  LONG width, height;
  if (IsCustom(paper)) {
    if ((source.fields & kPaperDimensions) == kPaperDimensions) {
      dm.dmPaperWidth = AsPublicValue(source.paperWidth);
      dm.dmPaperLength = AsPublicValue(source.paperLength);
    } else {
      dm.dmPaperWidth =
          AsPublicValue(PaperUnitsToTenthsMm(source.privateWidth, UnitsPerInch(descriptor)));
      dm.dmPaperLength =
          AsPublicValue(PaperUnitsToTenthsMm(source.privateHeight, UnitsPerInch(descriptor)));
    }
  } else if (PortraitTenthsMm(descriptor, paper, &width, &height)) {
    dm.dmPaperWidth = AsPublicValue(width);
    dm.dmPaperLength = AsPublicValue(height);
  }
}

// The private paper of the target from a request's public paper (the steps of
// PublicPaperToPrivate): form name first, then code, then the nearest size.
int RequestToPrivatePaper(DriverInstance* instance, const PaperRequest& source,
                          CompleteDevmode* target) {
  const ModelDescriptor* descriptor = DescriptorOf(instance);
  LONG count = PaperCount(instance, target);
  LONG chosen = -1, customIndex = -1;
  bool custom = false, matched = false, sizeSearch = false;
  PaperRecord scratch;

  if (source.fields & DM_FORMNAME) {
    LONG found = FindPaperByName(instance, target, source.formName, count);
    if (found >= 0) {
      matched = true;
      const PaperRecord* paper = GetPaperEntry(instance, found, target, &scratch);
      if (paper && IsCustom(paper)) {
        custom = sizeSearch = true;
        customIndex = found;
      } else {
        chosen = found;
      }
    }
  }
  if (!matched && (source.fields & DM_PAPERSIZE)) {
    LONG found = FindPaperIndex(instance, target, source.paperSize, count);
    if (found >= 0) {
      matched = true;
      if (source.paperSize == kUserDefinedPaperCode) {
        custom = sizeSearch = true;
        customIndex = found;
      } else {
        chosen = found;
      }
    }
  }
  if (!matched) {
    if ((source.fields & kPaperDimensions) == kPaperDimensions)
      sizeSearch = true;
    else
      chosen = 0;
  }
  if (sizeSearch) {
    // The nearest paper by the larger of the two distances; the earlier one on ties.
    LONG best = INT_MAX, nearest = -1;
    LONG searchedCustom =
        SearchPaperSizes(instance, target, count, source, [&](LONG i, LONG dw, LONG dl) {
          LONG distance = dw > dl ? dw : dl;
          if (distance < best) {
            best = distance;
            nearest = i;
          }
          return true;
        });
    if (customIndex < 0) customIndex = searchedCustom;
    if (customIndex >= 0 && best > kPaperMatchTolerance) {
      chosen = customIndex;
      custom = true;
    } else if (!custom) {
      chosen = nearest;
    }
  }

  if (custom && customIndex >= 0) {
    // A custom size: the requested size, or the target's own when none is given, within the
    // model's smallest and largest paper.
    bool widthClamped = false, heightClamped = false;
    LONG width = target->iPaperWidth, height = target->iPaperHeight;
    if ((source.fields & kPaperDimensions) == kPaperDimensions) {
      width = TenthsMmToPaperUnits(source.paperWidth, UnitsPerInch(descriptor));
      height = TenthsMmToPaperUnits(source.paperLength, UnitsPerInch(descriptor));
    }
    if (descriptor) {
      height = Clamp(height, static_cast<LONG>(descriptor->smallestPaper.height),
                     static_cast<LONG>(descriptor->largestPaper.height), &heightClamped);
      width = Clamp(width, static_cast<LONG>(descriptor->smallestPaper.width),
                    static_cast<LONG>(descriptor->largestPaper.width), &widthClamped);
    }
    target->iPaperSize = customIndex;
    target->iPaperWidth = width;
    target->iPaperHeight = height;
    return widthClamped ? 1 : 0;
  }
  if (chosen < 0 || chosen >= count) chosen = 0;
  const PaperRecord* paper = GetPaperEntry(instance, chosen, target, &scratch);
  target->iPaperSize = chosen;
  if (paper && paper->portrait && paper->portrait->width >= 0) {
    target->iPaperWidth = paper->portrait->width;
    target->iPaperHeight = paper->portrait->height;
  }
  return 0;
}

// The public paper of the target from a request's private paper (the steps of
// PrivatePaperToPublic).
int RequestToPublicPaper(DriverInstance* instance, CompleteDevmode* target,
                         const PaperRequest& source) {
  const ModelDescriptor* descriptor = DescriptorOf(instance);
  PaperRecord scratch;
  const PaperRecord* paper = GetPaperEntry(instance, source.paperIndex, target, &scratch);
  if (!paper) paper = GetPaperEntry(instance, 0, target, &scratch);
  if (!paper) return 0;
  DEVMODEW& dm = target->dm;
  WriteFormName(instance, dm, paper);
  dm.dmPaperSize = AsPublicValue(paper->code);
  dm.dmFields |= DM_PAPERSIZE | DM_FORMNAME;
  LONG width, height;
  if (!IsCustom(paper)) {
    if (PortraitTenthsMm(descriptor, paper, &width, &height)) {
      dm.dmPaperWidth = AsPublicValue(width);
      dm.dmPaperLength = AsPublicValue(height);
    }
    return 0;
  }
  ULONG_PTR units = UnitsPerInch(descriptor);
  width = PaperUnitsToTenthsMm(source.privateWidth, units);
  height = PaperUnitsToTenthsMm(source.privateHeight, units);
  bool widthClamped = false, heightClamped = false;
  if (descriptor) {
    height = Clamp(height,
                   PaperUnitsToTenthsMm(static_cast<LONG>(descriptor->smallestPaper.height), units),
                   PaperUnitsToTenthsMm(static_cast<LONG>(descriptor->largestPaper.height), units),
                   &heightClamped);
    width = Clamp(width,
                  PaperUnitsToTenthsMm(static_cast<LONG>(descriptor->smallestPaper.width), units),
                  PaperUnitsToTenthsMm(static_cast<LONG>(descriptor->largestPaper.width), units),
                  &widthClamped);
  }
  dm.dmPaperWidth = AsPublicValue(width);
  dm.dmPaperLength = AsPublicValue(height);
  dm.dmFields |= kPaperDimensions;
  return widthClamped ? 1 : 0;
}

}  // namespace

LONG PaperUnitsToTenthsMm(LONG paperUnits, ULONG_PTR unitsPerInch) {
  if (!unitsPerInch) return 0;
  LONG64 units = static_cast<LONG64>(unitsPerInch);
  LONG64 tenths = (static_cast<LONG64>(paperUnits) * 254 + units / 2) / units;
  return static_cast<LONG>(tenths < SHRT_MIN ? SHRT_MIN : tenths > SHRT_MAX ? SHRT_MAX : tenths);
}

LONG TenthsMmToPaperUnits(LONG tenthsMm, ULONG_PTR unitsPerInch) {
  LONG64 units = (static_cast<LONG64>(tenthsMm) * static_cast<LONG64>(unitsPerInch) + 127) / 254;
  return static_cast<LONG>(units < INT_MIN ? INT_MIN : units > INT_MAX ? INT_MAX : units);
}

const PaperRecord* GetPaperEntry(DriverInstance* instance, LONG index, CompleteDevmode* settings,
                                 PaperRecord* scratch) {
  const ModelDescriptor* descriptor = DescriptorOf(instance);
  if (index < 0) return nullptr;
  if (index < ModelPaperCount(descriptor)) return &descriptor->papers[index];
  if (!instance || !instance->callModelHook || !scratch) return nullptr;
  memset(scratch, 0, sizeof *scratch);
  PaperEntryQuery query = {settings, index, scratch};
  if (instance->callModelHook(instance, instance, settings, kHookPaperEntry, &query, 0) != 1)
    return nullptr;
  return scratch;
}

LONG ValidatePaperChoice(DriverInstance* instance, CompleteDevmode* settings, LONG value,
                         int direction, LONG fallback, BOOL* invalid) {
  const ModelDescriptor* descriptor = DescriptorOf(instance);
  PaperRecord scratch;
  auto entryAt = [&](LONG index, LONG* code, const ModelRuleStream** rule) {
    const PaperRecord* paper = GetPaperEntry(instance, index, settings, &scratch);
    if (!paper) return false;
    *code = paper->code;
    *rule = paper->availability;
    return true;
  };
  LONG result = 0;
  *invalid = TRUE;
  // The fallback is tried over the model's own papers; in direction 0 the value takes its
  // place, so there the fallback plays no part.
  LONG candidate = direction == kPrivateToPublic ? value : fallback;
  ChoiceHolds(entryAt, ModelPaperCount(descriptor), candidate, direction, instance, settings,
              &result);
  if (ChoiceHolds(entryAt, PaperCount(instance, settings), value, direction, instance, settings,
                  &result))
    *invalid = FALSE;
  return result;
}

LONG ValidateSourceChoice(DriverInstance* instance, CompleteDevmode* settings, LONG value,
                          int direction, LONG fallback, BOOL* invalid) {
  const ModelDescriptor* descriptor = DescriptorOf(instance);
  LONG count =
      descriptor && descriptor->paperSources ? static_cast<LONG>(descriptor->paperSourceCount) : 0;
  auto entryAt = [&](LONG index, LONG* code, const ModelRuleStream** rule) {
    *code = descriptor->paperSources[index].code;
    *rule = descriptor->paperSources[index].rule;
    return true;
  };
  LONG result = 0;
  *invalid = TRUE;
  ChoiceHolds(entryAt, count, fallback, direction, instance, settings, &result);
  if (ChoiceHolds(entryAt, count, value, direction, instance, settings, &result)) *invalid = FALSE;
  return result;
}

PaperRequest PaperRequestOf(const DEVMODEW& publicPart, const CompleteDevmode* privatePart) {
  PaperRequest request = {};
  request.fields = publicPart.dmFields;
  request.paperSize = publicPart.dmPaperSize;
  request.paperWidth = publicPart.dmPaperWidth;
  request.paperLength = publicPart.dmPaperLength;
  memcpy(request.formName, publicPart.dmFormName, sizeof request.formName);
  request.formName[CCHFORMNAME - 1] = 0;
  if (privatePart) {
    request.paperIndex = privatePart->iPaperSize;
    request.privateWidth = privatePart->iPaperWidth;
    request.privateHeight = privatePart->iPaperHeight;
  }
  return request;
}

void MatchPaperSize(DriverInstance* instance, CompleteDevmode* target,
                    const CompleteDevmode* source) {
  MatchRequestedPaper(instance, target, PaperRequestOf(source->dm, source));
}

int PrivatePaperToPublic(DriverInstance* instance, CompleteDevmode* target,
                         const CompleteDevmode* source) {
  return RequestToPublicPaper(instance, target, PaperRequestOf(source->dm, source));
}

int PublicPaperToPrivate(DriverInstance* instance, const CompleteDevmode* source,
                         CompleteDevmode* target) {
  return RequestToPrivatePaper(instance, PaperRequestOf(source->dm, source), target);
}

void SetPublicPaperByCode(DriverInstance* instance, CompleteDevmode* record, LONG code) {
  LONG index = FindPaperIndex(instance, record, code, PaperCount(instance, record));
  PaperRecord scratch;
  const PaperRecord* paper = GetPaperEntry(instance, index, record, &scratch);
  if (!paper) return;
  DEVMODEW& dm = record->dm;
  dm.dmPaperSize = AsPublicValue(paper->code);
  LONG width, height;
  // The custom size has no dimensions of its own: the record keeps its size.
  if (PortraitTenthsMm(DescriptorOf(instance), paper, &width, &height)) {
    dm.dmPaperWidth = AsPublicValue(width);
    dm.dmPaperLength = AsPublicValue(height);
  }
  dm.dmFields |= kPaperDimensions;
  WriteFormName(instance, dm, paper);
}

void SetPrivatePaperByCode(DriverInstance* instance, CompleteDevmode* record, LONG code) {
  LONG index = FindPaperIndex(instance, record, code, PaperCount(instance, record));
  PaperRecord scratch;
  const PaperRecord* paper = GetPaperEntry(instance, index, record, &scratch);
  if (!paper) return;
  record->iPaperSize = index;
  if (!IsCustom(paper) && paper->portrait && paper->portrait->width >= 0) {
    record->iPaperWidth = paper->portrait->width;
    record->iPaperHeight = paper->portrait->height;
  }
}

LONG ConvertPaperRequest(DriverInstance* instance, CompleteDevmode* target,
                         const PaperRequest& source, int direction, short* sourceField,
                         LONG previousCode, BOOL* flag) {
  BOOL invalid = TRUE;
  LONG choice = 0;
  switch (direction) {
    case kPrivateToPublic:
      if (!*flag && RequestToPublicPaper(instance, target, source)) *flag = TRUE;
      choice = ValidatePaperChoice(instance, target, target->dm.dmPaperSize, kMergingPublic,
                                   previousCode, &invalid);
      break;
    case kPublicToPrivate:
      if (!*flag && RequestToPrivatePaper(instance, source, target)) *flag = TRUE;
      choice = ValidatePaperChoice(instance, target, target->iPaperSize, kPrivateToPublic,
                                   previousCode, &invalid);
      break;
    case kCheckingPrivate:
      target->iPaperSize = source.paperIndex;
      target->iPaperWidth = source.privateWidth;
      target->iPaperHeight = source.privateHeight;
      choice = ValidatePaperChoice(instance, target, target->iPaperSize, kPrivateToPublic,
                                   previousCode, &invalid);
      break;
    default:
      MatchRequestedPaper(instance, target, source);
      choice = ValidatePaperChoice(instance, target, target->dm.dmPaperSize, direction,
                                   previousCode, &invalid);
      break;
  }
  *flag = invalid;
  bool privateResult = direction == kPublicToPrivate || direction == kCheckingPrivate;
  if (*flag) {
    if (privateResult)
      SetPrivatePaperByCode(instance, target, choice);
    else
      SetPublicPaperByCode(instance, target, choice);
  }
  LONG paperCode = privateResult ? GetPaperCode(instance, target) : target->dm.dmPaperSize;
  MakeSourceHoldPaper(DescriptorOf(instance), paperCode, sourceField, flag);
  return privateResult ? target->iPaperSize : target->dm.dmPaperSize;
}

LONG ConvertPaperSettings(DriverInstance* instance, CompleteDevmode* target,
                          const CompleteDevmode* source, int direction, short* sourceField,
                          LONG previousCode, BOOL* flag) {
  return ConvertPaperRequest(instance, target, PaperRequestOf(source->dm, source), direction,
                             sourceField, previousCode, flag);
}

LONG GetPaperCode(DriverInstance* instance, const CompleteDevmode* settings) {
  const ModelDescriptor* descriptor = DescriptorOf(instance);
  LONG index = settings->iPaperSize;
  if (index < 0 || index >= ModelPaperCount(descriptor)) return kUserDefinedPaperCode;
  return descriptor->papers[index].code;
}
