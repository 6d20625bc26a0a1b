// The finishing settings of a job, read through the model's finishing description: whether the
// job needs finishing at all, and the 80 bytes of FinishingSettings that travel in the journal's
// finishing record. Everything model-specific stays in the description; a setting, table or rule
// the description lacks gives the default stated with its reader.
#include <cstring>

#include "recorder/recorder-private.h"
#include "shared/finishing-model.h"
#include "shared/model-descriptor.h"
#include "shared/model-tables.h"

namespace {

// Setting ids for pdlSettingAddress. The first two are read as 32-bit values through ItemValue;
// the third is written by jfSetJobFinishType.
constexpr int kItemMultiImage = 1023;
constexpr int kItemMultiPaperInd = 1025;
constexpr int kItemJobFinishType = 3106;

// Query 22 is asked last in jfReadFinishingConfig, without a device, and a non-zero answer turns
// finishing off. Query 24 is asked by jfHostQuery24 with the device at hand.
constexpr int kHostQueryNoFinishing = 22;
constexpr int kHostQueryFlag = 24;

// This code passes through PageChangeCode unchanged whatever the booklet flag and mode: its low
// five bits are 1, its middle bits 0 and its high byte 1.
constexpr WORD kDefaultPageChange = 0x0101;

// The record a host-value query is asked with: its size, the query and the value the host fills.
struct HostValueQuery {
  ULONG size;
  ULONG query;
  ULONG value;
};

// The instance holds the record as an untyped pointer, so its kind and size must both match before
// any field is read. Callers have to cope with null.
const FinishingModel* FinishingModelOf(DriverInstance* instance) {
  auto* model = static_cast<const FinishingModel*>(instance->jobFinishingModelRecord);
  if (!model || model->kind != kFinishingModelKind || model->size != kFinishingModelSize)
    return nullptr;
  return model;
}

// The 32-bit setting a SettingOffset word names; 0 for an absent word or one outside the record.
LONG SettingValue(DriverInstance* instance, CompleteDevmode* settings, ULONG_PTR word) {
  ULONG byteOffset = 0;
  BOOL stored = FALSE;
  if (!word ||
      !DecodeSettingOffset(instance, static_cast<SettingOffset>(word), &byteOffset, &stored))
    return 0;
  // The sum is made in 64 bits so that a huge offset cannot wrap: 0xFFFFFFFE + 4 would be 2 in 32
  // bits and pass the test.
  if (ULONGLONG(byteOffset) + sizeof(LONG) > instance->completeSize) return 0;
  LONG value = 0;
  // Copied byte by byte because the offset need not be aligned for a LONG.
  memcpy(&value, reinterpret_cast<BYTE*>(settings) + byteOffset, sizeof value);
  return value;
}

// Unlike SettingValue this makes no check of its own; the address pdlSettingAddress gives must
// have four readable bytes.
LONG ItemValue(DriverInstance* instance, CompleteDevmode* settings, int itemId) {
  LONG value = 0;
  memcpy(&value, pdlSettingAddress(instance, settings, itemId), sizeof value);
  return value;
}

// The row of `table` for a setting's value counted from `first`; null when the table is absent
// or the value outside it.
template <class Row>
const Row* RowFor(const FinishingTable<Row>* table, LONG value, LONG first = 0) {
  // Values below `first` must go before the subtraction, or the unsigned index would become huge.
  // With `first` 1, value 1 picks row 0 and value 0 picks none.
  if (!table || !table->rows || value < first) return nullptr;
  ULONG_PTR index = ULONG_PTR(value - first);
  return index < table->count ? &table->rows[index] : nullptr;
}

// The map's value for the setting `word` names, or `fallback`.
LONG MappedValue(DriverInstance* instance, CompleteDevmode* settings, const FinishingValueMap* map,
                 ULONG_PTR word, LONG fallback) {
  // The fallback serves only when the map is absent or the value lies beyond its rows. An absent
  // setting word reads as 0, so with a map present it takes the map's row 0, not the fallback.
  const LONG* entry = RowFor(map, SettingValue(instance, settings, word));
  return entry ? *entry : fallback;
}

// A host-value query on the device (or on the instance alone while there is none): TRUE when the
// host answered with a non-zero value.
BOOL HostValueIsSet(DriverInstance* instance, CorePdev* device, CompleteDevmode* settings,
                    int query) {
  if (!instance->handleModelHostEvent) return FALSE;
  // The value starts at 0, so a host that answers without filling it counts as not set. The query
  // number goes both in the record and as an argument.
  HostValueQuery record = {sizeof(HostValueQuery), ULONG(query), 0};
  LONG_PTR answered = instance->handleModelHostEvent(
      instance, device, reinterpret_cast<LONG_PTR>(settings), nullptr, query,
      reinterpret_cast<const ExtendedJobRecord*>(&record));
  return answered == 1 && record.value != 0;
}

// Each accepted value is one of 16, 32 or 64 plus one of 1, 2 or 4, as 34 = 32 + 2. A value such
// as 19 = 16 + 3 is refused, and the caller then takes the default position.
BOOL IsScalePosition(LONG value) {
  static constexpr LONG kPositions[] = {17, 18, 20, 33, 34, 36, 65, 66, 68};
  for (LONG position : kPositions)
    if (value == position) return TRUE;
  return FALSE;
}

WORD BorderCode(const FinishingSettings& settings) {
  WORD code = 0;
  memcpy(&code, settings.abBorder, sizeof code);
  return code;
}

// The border's kind (low byte) and family (high byte) against the mode; a valid border's line
// style outside 1-6 becomes 2.
BOOL BorderValid(FinishingSettings* settings, WORD mode) {
  // The accepted pairs depend on the mode. For example 0x0401 (kind 1, family 4) holds for the
  // multiple-page modes while 0x0402 does not, and 0x1002 holds only for natural size on paper. A
  // zero code is valid in no mode.
  WORD code = BorderCode(*settings);
  BYTE kind = code & 0xFF;
  BYTE family = code >> 8;
  BOOL valid = FALSE;
  if (mode == kJFModeNaturalOnPaper) {
    valid = kind == 2 && (family == 0x01 || family == 0x02 || family == 0x10 || family == 0x20);
  } else if (mode == kJFModeMultiple || mode == kJFModeMultipleOnPaper) {
    valid = (kind >= 1 && kind <= 3 && (family == 0x01 || family == 0x02)) ||
            (kind == 1 && family == 0x04);
  }
  if (!valid) return FALSE;
  constexpr size_t kLineStyleAt = 8;  // +12 in the finishing settings
  WORD style = 0;
  memcpy(&style, settings->abBorder + kLineStyleAt, sizeof style);
  // This check also repairs: the corrected style is written back into the caller's settings, and
  // only for a border already found valid.
  if (style < 1 || style > 6) {
    style = 2;
    memcpy(settings->abBorder + kLineStyleAt, &style, sizeof style);
  }
  return TRUE;
}

// The model's page-change code with the parts that do not fit the job's booklet and mode reset.
WORD PageChangeCode(WORD code, BOOL booklet, WORD mode) {
  // The code has three parts: the low five bits, the next three bits and the high byte, each reset
  // on its own. For example 0x0422 stays as it is without a booklet, but with one its low part
  // becomes 1, its middle 0 and its high byte 1, giving 0x0101.
  WORD low = code & 0x1F;
  if (booklet ? low != 1 : (low != 1 && low != 2 && low != 5 && low != 6)) low = 1;
  WORD middle = code & 0xE0;
  if (middle != 0x20 || booklet) middle = 0;
  WORD high = code >> 8;
  // High byte 4 is kept only without a booklet, and 8 only for a booklet in natural mode, so the
  // booklet flag and the mode must be final before this is called.
  bool keep = high == 1 || high == 2 || (high == 4 && !booklet) ||
              (high == 8 && booklet && mode == kJFModeNatural);
  if (!keep) high = 1;
  return WORD(high << 8 | middle | low);
}

// The 19-byte block a kind-3 rule without a host row and every missing row give.
void DefaultRotationRule(RotationRule* rule) {
  memset(rule, 0, sizeof *rule);
  rule->wKind = 2;
  rule->wCellTurnRule = 2;
  rule->wPortraitAngle = 90;
  rule->wLandscapeAngle = 270;
}

void SetWord(BYTE* at, WORD value) { memcpy(at, &value, sizeof value); }

}  // namespace

// A missing rule, core table or evaluator all count as "does not hold". Callers that negate a
// prohibiting rule therefore leave the feature allowed when the model has no such rule.
BOOL jfRuleHolds(DriverInstance* instance, const ModelRuleStream* rule, CompleteDevmode* settings) {
  if (!rule || !instance->pclCoreTable) return FALSE;
  auto evaluate = CoreSlotFunction<LONG (*)(DriverInstance*, const ModelRuleStream*,
                                            CompleteDevmode*, CompleteDevmode*, LONG)>(
      instance->pclCoreTable, kCoreEvaluateExpression);
  return evaluate && evaluate(instance, rule, settings, nullptr, 0) != 0;
}

// Row and rule are passed as bytes and copied through locals, so neither pointer needs alignment.
// The output block is written whole on every path.
void jfBuildRotationRule(const BYTE* rowBytes, BYTE* ruleBytes, BOOL defaultForKind3) {
  RotationRule rule;
  if (!rowBytes) {
    DefaultRotationRule(&rule);
    memcpy(ruleBytes, &rule, sizeof rule);
    return;
  }
  FinishingRotationRow row;
  memcpy(&row, rowBytes, sizeof row);
  memset(&rule, 0, sizeof rule);
  if (row.kind == 3) {
    if (defaultForKind3) {
      DefaultRotationRule(&rule);
    } else {
      // Only the kind is set here; every other field stays zero, so a reader must look at the kind
      // before using the angles.
      rule.wKind = 3;
    }
    memcpy(ruleBytes, &rule, sizeof rule);
    return;
  }
  BYTE angleBySide = row.h <= 1 ? BYTE(row.h) : 1;
  WORD cellTurnRule = row.e == 1 || row.e == 2 ? WORD(row.e) : 2;
  // A kind 2 row leaves the sheet, turn and reference fields zero. Any kind other than 1, 2 or 3
  // also ends as kind 2, but with those fields filled from the row.
  if (row.kind == 2) {
    rule.wKind = 2;
  } else {
    rule.wKind = row.kind == 1 ? 1 : 2;
    rule.wPortraitSheet = row.a == 1 || row.a == 2 ? WORD(row.a) : 1;
    rule.wLandscapeSheet = row.b == 1 || row.b == 2 ? WORD(row.b) : 2;
    rule.bPortraitTurn180 = row.c == 1;
    rule.bLandscapeTurn180 = row.d == 1;
    rule.wPortraitReference = row.f == 1 || row.f == 2 ? row.f : 1;
    rule.wLandscapeReference = row.g == 1 ? 1 : 2;
  }
  rule.bAngleBySide = angleBySide;
  rule.wCellTurnRule = cellTurnRule;
  // The two fallbacks differ: a first angle of 0 becomes 270, while a second angle of 0 becomes
  // 90. This is the reverse of the pair DefaultRotationRule gives for a missing row.
  rule.wPortraitAngle = row.firstAngle == 90 ? 90 : 270;
  rule.wLandscapeAngle = row.secondAngle == 90 || row.secondAngle == 270 ? WORD(row.secondAngle)
                                                                         : 90;
  memcpy(ruleBytes, &rule, sizeof rule);
}

BOOL jfReadFinishingConfig(DriverInstance* instance, CompleteDevmode* settings,
                           FinishingSettings* out, BOOL* embedFonts) {
  // Both outputs are reset before the first return. After a later FALSE the settings may be partly
  // filled, so the return value decides whether they apply.
  memset(out, 0, sizeof *out);
  *embedFonts = FALSE;
  const FinishingModel* model = FinishingModelOf(instance);
  if (!model || !settings) return FALSE;
  FinishingSettings& f = *out;

  // The mode, and several pages per sheet only with a choice of cells.
  LONG mode = MappedValue(instance, settings, model->modeMap, model->modeSetting, 1) & 0xFFFF;
  LONG multiImage = ItemValue(instance, settings, kItemMultiImage);
  if ((mode == kJFModeMultiple || mode == kJFModeMultipleOnPaper) &&
      (multiImage == 0 || !model->cellsTable))
    mode = kJFModeNatural;
  // The percentage must be 100 before the scale test below: a scaled or poster mode without a
  // scale setting keeps it and so falls back to natural size.
  f.wScalePercent = 100;
  LONG layout = MappedValue(instance, settings, model->cellOrderMap, model->cellOrderSetting, 1);
  f.wPageLayout = layout >= 1 && layout <= 4 ? WORD(layout) : kPageLayoutAcrossThenDown;

  if (mode < 1 || mode > 9) mode = kJFModeNatural;
  if (mode == kJFModeScaled || mode == kJFModePoster) {
    if (model->scaleFactorSetting)
      f.wScalePercent = WORD(SettingValue(instance, settings, model->scaleFactorSetting));
    if (f.wScalePercent == 100) mode = kJFModeNatural;
  }
  // Without a paper setting the on-paper modes lose only that part: natural on paper becomes
  // natural, multiple on paper becomes multiple and keeps its cells.
  if (mode == kJFModeNaturalOnPaper && !model->multiPaperSetting) mode = kJFModeNatural;
  if (mode == kJFModeMultipleOnPaper && !model->multiPaperSetting) mode = kJFModeMultiple;
  f.wColumns = 1;
  f.wRows = 1;
  if (mode == kJFModeMultiple || mode == kJFModeMultipleOnPaper) {
    const FinishingCellsRow* cells = RowFor(model->cellsTable, multiImage, 1);
    // The column test also guards the division below. A row with 6 cells and 2 columns gives 3
    // rows. A custom layout, or no usable row, stays at 1 by 1, yet the multiple-pages flag is
    // still set.
    if (f.wPageLayout != kPageLayoutCustom && cells && cells->columns != 0 && cells->cells != 0) {
      f.wColumns = WORD(cells->columns);
      f.wRows = WORD(cells->cells / cells->columns);
    }
    f.wFlags |= kFinishingMultiplePages;
  }
  // The mode is final from here on; the booklet, border, page-change and duplex steps below rely
  // on it.
  f.wJFMode = WORD(mode);
  if (mode != kJFModeNatural && mode != kJFModeNaturalOnPaper) f.wFlags |= kFinishingFitted;
  if (mode == kJFModePoster)
    f.wPosterOverlap = WORD(SettingValue(instance, settings, model->posterOverlapSetting));

  // The booklet flag stays only with the natural-size and booklet modes.
  f.fBooklet =
      MappedValue(instance, settings, model->bookletMap, model->bookletSetting, 0) == 1 ? 1 : 0;
  if (f.fBooklet && mode != kJFModeNatural && mode != kJFModeBooklet) f.fBooklet = 0;

  // The border, for the modes that draw one.
  if (mode == kJFModeMultiple || mode == kJFModeNaturalOnPaper || mode == kJFModeMultipleOnPaper) {
    const FinishingBorderRow* border =
        RowFor(model->borderTable, SettingValue(instance, settings, model->borderSetting));
    if (border) {
      memcpy(f.abBorder, border->border, sizeof f.abBorder);
      if (border->extra) {
        memcpy(f.abBorderExtra, border->extra, sizeof f.abBorderExtra);
        f.wFlags |= kFinishingCellSpacing;
      }
    }
    // This also runs when no row was found: the border block is then still zero and is refused.
    if (BorderValid(&f, f.wJFMode)) f.wFlags |= kFinishingBorder;
  }
  // Clears only the leading kind and family word; the rest of a refused border's bytes may remain,
  // so the flag or this word tells whether there is a border.
  if (!(f.wFlags & kFinishingBorder)) SetWord(f.abBorder, 0);
  if ((f.wFlags & kFinishingBorder) && jfRuleHolds(instance, model->borderScalesRule, settings))
    f.wFlags |= kFinishingBorderScales;

  LONG position =
      MappedValue(instance, settings, model->scalePositionMap, model->scalePositionSetting, 0);
  f.wScalePosition = IsScalePosition(position) ? WORD(position) : kDefaultScalePosition;
  // The setting is tested as well as the map, because MappedValue would read an absent setting as
  // 0 and return the map's first entry instead of the default.
  WORD pageChange = kDefaultPageChange;
  if (model->pageChangeSetting && model->pageChangeMap)
    pageChange = WORD(MappedValue(instance, settings, model->pageChangeMap,
                                  model->pageChangeSetting, kDefaultPageChange));
  f.wPageChange = PageChangeCode(pageChange, f.fBooklet, f.wJFMode);
  f.wSizeUnits = WORD(SettingValue(instance, settings, model->sizeUnitsSetting));
  LONG order = MappedValue(instance, settings, model->outputOrderMap, model->stapleSetting, 1);
  f.wOutputOrder = order >= 1 && order <= 5 ? WORD(order) : kOutputOrderAsPlanned;
  LONG card = MappedValue(instance, settings, model->cardMap, model->cardSetting, 1);
  // Card repeat needs the multiple-pages flag, which must already be settled; any other value
  // falls back to 1.
  f.wCardMode = card == 1 || (card == kCardModeRepeat && (f.wFlags & kFinishingMultiplePages))
                    ? WORD(card)
                    : 1;

  // Posters print one side per sheet.
  if (mode == kJFModePoster && settings->dm.dmDuplex != DMDUP_SIMPLEX)
    settings->dm.dmDuplex = DMDUP_SIMPLEX;

  bool manualDuplex = !(model->flags & kFinishingNoManualDuplex) &&
                      !jfRuleHolds(instance, model->noManualDuplexRule, settings);
  // This must follow the poster step, which has already made the caller's own devmode simplex, so
  // a poster never gets the manual duplex flags.
  if (manualDuplex && settings->dm.dmDuplex != DMDUP_SIMPLEX) {
    f.wFlags |= kFinishingManualDuplex;
    if (jfRuleHolds(instance, model->reverseSecondPassRule, settings))
      f.wFlags |= kFinishingManualDuplexReverse;
  }
  bool collation = !(model->flags & kFinishingNoCollation) &&
                   !jfRuleHolds(instance, model->noCollationRule, settings);
  // A single copy needs no collating, so the flag, which alone is enough to demand finishing, is
  // set only for two copies or more.
  if (collation && settings->dm.dmCollate == DMCOLLATE_TRUE && settings->dm.dmCopies > 1)
    f.wFlags |= kFinishingCollate;
  if ((f.fBooklet || (f.wFlags & kFinishingMultiplePages)) &&
      jfRuleHolds(instance, model->rightToLeftRule, settings))
    f.wFlags |= kFinishingRightToLeft;

  // A null row is a normal result and gives the default rule. The setting is tested first because
  // an absent one would read as 0 and pick row 0.
  const FinishingRotationRow* rotation = nullptr;
  if (model->rotationSetting)
    rotation =
        RowFor(model->rotationTable, SettingValue(instance, settings, model->rotationSetting));
  jfBuildRotationRule(reinterpret_cast<const BYTE*>(rotation), reinterpret_cast<BYTE*>(&f.rotation),
                      FALSE);

  // The decision.
  bool needed =
      (f.wFlags & (kFinishingCollate | kFinishingManualDuplex | kFinishingMultiplePages)) ||
      f.wJFMode != kJFModeNatural || f.fBooklet || f.wOutputOrder != 1;
  // The forcing rule can turn finishing on for a job whose settings ask for none, but the core's
  // check and the host's answer below can still turn it off.
  bool forced = jfRuleHolds(instance, model->forcedOnRule, settings);
  if (!needed && !forced) return FALSE;
  auto plainJob =
      CoreSlotFunction<CoreIsPlainPrintJobFunction>(instance->pclCoreTable, kCoreIsPlainPrintJob);
  // A zero return from the core ends finishing only if it also set `special`; a core without this
  // slot changes nothing.
  if (plainJob) {
    int special = 0;
    if (!plainJob(instance, settings, &f, &special) && (special || (!needed && !forced)))
      return FALSE;
  }
  // The host is asked only once finishing would otherwise go ahead, and its refusal overrides even
  // the forcing rule.
  if (HostValueIsSet(instance, nullptr, settings, kHostQueryNoFinishing)) return FALSE;

  *embedFonts = jfRuleHolds(instance, model->embedTrueTypeRule, settings);
  if (jfRuleHolds(instance, model->dropBlankSideRule, settings))
    f.wFlags |= kFinishingDropBlankBack;
  return TRUE;
}

// Changes the caller's settings in place, at the address pdlSettingAddress gives for the item.
void jfSetJobFinishType(DriverInstance* instance, CompleteDevmode* settings, LONG value) {
  memcpy(pdlSettingAddress(instance, settings, kItemJobFinishType), &value, sizeof value);
}

SHORT jfSheetPaperForMode(DriverInstance* instance, CompleteDevmode* settings, USHORT mode) {
  const FinishingModel* model = FinishingModelOf(instance);
  // Index 0, the first paper, serves when the model has no paper setting and the mode is not fit.
  LONG index = 0;
  if (model && model->multiPaperSetting)
    index = SettingValue(instance, settings, model->multiPaperSetting);
  else if (mode == kJFModeFit)
    index = ItemValue(instance, settings, kItemMultiPaperInd);
  const PaperRecord* papers = instance->descriptor ? instance->descriptor->papers : nullptr;
  ULONG_PTR count = instance->descriptor ? instance->descriptor->paperCount : 0;
  if (!papers || count == 0) return 0;
  // An index outside the table falls back to the first paper, which exists because an empty table
  // has already returned 0.
  if (index < 0 || ULONG_PTR(index) >= count) index = 0;
  return SHORT(papers[index].code);
}

BOOL jfMapBookletPaper(DriverInstance* instance, SHORT* paper, SHORT* orientation, BOOL swap) {
  const FinishingModel* model = FinishingModelOf(instance);
  // The map has no count; its last row must carry the end marker or the loop would run past it.
  // Paper and orientation must both match, and the first match wins.
  if (model && model->bookletPaperMap) {
    for (const FinishingBookletPaperRow* row = model->bookletPaperMap;
         row->paper != kFinishingBookletPaperEnd; ++row) {
      if (row->paper == *paper && row->orientation == *orientation) {
        *paper = row->sheetPaper;
        *orientation = row->sheetOrientation;
        return TRUE;
      }
    }
  }
  // Without a match and without `swap` both values stay untouched. With `swap` only the
  // orientation turns, and the result is TRUE even if it was neither portrait nor landscape.
  if (!swap) return FALSE;
  if (*orientation == DMORIENT_PORTRAIT) {
    *orientation = DMORIENT_LANDSCAPE;
  } else if (*orientation == DMORIENT_LANDSCAPE) {
    *orientation = DMORIENT_PORTRAIT;
  }
  return TRUE;
}

BOOL jfPlayerWindowHidden(DriverInstance* instance, CompleteDevmode* settings) {
  const FinishingModel* model = FinishingModelOf(instance);
  return model && jfRuleHolds(instance, model->hiddenPlayerRule, settings);
}

BOOL jfHostQuery24(CorePdev* device) {
  if (!device || !device->pInstance) return FALSE;
  return HostValueIsSet(device->pInstance, device, device->pSettings, kHostQueryFlag);
}

// The record belongs to the caller and must have the layout the query expects. Only the host's
// answer of 1 counts here; a value placed in the record is left for the caller to read.
BOOL jfHostQuery(CorePdev* device, int queryId, void* record) {
  DriverInstance* instance = device ? device->pInstance : nullptr;
  if (!instance || !instance->handleModelHostEvent) return FALSE;
  return instance->handleModelHostEvent(instance, device,
                                        reinterpret_cast<LONG_PTR>(device->pSettings), nullptr,
                                        queryId,
                                        static_cast<const ExtendedJobRecord*>(record)) == 1;
}

// The list returned lies in the model's own record and is not a copy; it is null without a valid
// model. Any list other than the start-page one gives the end-page actions.
const PageAction* jfPageActionList(DriverInstance* instance, PageActionList list) {
  const FinishingModel* model = FinishingModelOf(instance);
  if (!model) return nullptr;
  return list == kStartPageActions ? model->startPageActions : model->endPageActions;
}
