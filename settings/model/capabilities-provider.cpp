// Device capabilities from a settings provider instead of the model's tables: a list capability
// walks the allowed options of its item and asks the provider about each; a scalar capability
// asks the provider directly. Capabilities of the record itself (its fields, sizes and versions),
// the extents and the copy limit keep their own answers, which consult the provider themselves.
#include "settings/model/capabilities-private.h"

namespace {

// The items whose options the lists walk.
constexpr int kPaperSizeItem = 1002;
constexpr int kPaperSourceItem = 1006;
constexpr int kColourItem = 1007;
constexpr int kDuplexItem = 1008;
constexpr int kTrueTypeItem = 1009;
constexpr int kCollateItem = 1010;
constexpr int kResolutionItem = 1015;

// Per-option queries.
constexpr LONG kPaperCodeQuery = 1;
constexpr LONG kPaperNameQuery = 2;
constexpr LONG kPaperWidthQuery = 3;
constexpr LONG kPaperHeightQuery = 4;
constexpr LONG kBinCodeQuery = 16;
constexpr LONG kBinNameQuery = 17;
constexpr LONG kResolutionXQuery = 19;
constexpr LONG kResolutionYQuery = 20;
constexpr LONG kTrueTypeQuery = 24;
constexpr LONG kDuplexQuery = 46;
constexpr LONG kColourQuery = 47;
constexpr LONG kCollateQuery = 48;
constexpr LONG kMediaReadyQuery = 64;

// Capability queries asked directly.
struct DirectQuery {
  WORD capability;
  LONG query;
  // When true the provider gets the caller's buffer to fill, which may be null; otherwise it gets
  // null and can only answer with its return value.
  bool takesOutput;
};

// A capability found neither here nor in the switch of `Answer` makes it return false, and the
// model's tables then answer.
constexpr DirectQuery kDirectQueries[] = {
    {DC_ORIENTATION, 15, false},  {DC_BINADJUST, 18, false},     {DC_PRINTRATE, 58, false},
    {DC_PRINTRATEPPM, 59, false}, {DC_PRINTRATEUNIT, 60, false}, {DC_STAPLE, 61, false},
    {DC_PRINTERMEM, 65, false},   {DC_PERSONALITY, 66, true},    {DC_NUP, 67, true},
};
// Asked once before the DC_MEDIAREADY walk; a result of 0 makes the whole answer "not supported".
constexpr LONG kMediaReadyGateQuery = 63;

// Serves one question with borrowed pointers. The instance must have a provider, which
// AnswerFromProvider checks before constructing this. A null output is allowed: the walks then
// only count.
class ProviderAnswering {
 public:
  ProviderAnswering(DriverInstance* instance, CompleteDevmode* settings, void* output)
      : instance_(instance), settings_(settings), output_(output) {}

  // Calls `each(index in the answer, options)` for every allowed option of `itemId`; the result
  // is their number, or -1 when the item cannot be walked.
  template <class Each>
  LONG ForEachAllowed(int itemId, Each each) {
    OptionIterator options;
    if (!OptionIteratorInit(&options, instance_, settings_, itemId)) return -1;
    LONG listed = 0;
    // `listed` rises for allowed options only, so refused ones neither leave gaps in the answer
    // nor use up its capacity.
    while (OptionIteratorNext(&options) && listed < kCapabilityListCapacity)
      if (OptionIteratorIsAllowed(&options)) each(listed++, options);
    // Each successful init is paired with one restore, and a failed init with none; a return from
    // inside the loop would break the pairing.
    OptionIteratorRestore(&options);
    return listed;
  }

  // A name the provider writes for the current option, into one slot of the answer.
  void PutName(OptionIterator& options, LONG query, int index, int chars) {
    // The provider gets a pointer but no length, so it writes into a full-size local buffer
    // instead of a slot that may have another length. The forced terminator bounds the text before
    // PutText cuts it to the slot.
    WCHAR name[kCapabilityNameChars] = {};
    OptionIteratorQuery(&options, query, name);
    name[kCapabilityNameChars - 1] = 0;
    PutText(static_cast<WCHAR*>(output_) + index * chars, chars, name);
  }

  LONG Number(OptionIterator& options, LONG query) {
    return static_cast<LONG>(OptionIteratorQuery(&options, query, nullptr));
  }

  // Whether any allowed option of `itemId` answers `query` with a value that `gives` accepts.
  template <class Gives>
  LONG AnyOption(int itemId, LONG query, Gives gives) {
    // The walk does not stop at the first match. An item that cannot be walked leaves 0 here,
    // because the -1 of ForEachAllowed is dropped.
    LONG found = 0;
    ForEachAllowed(itemId, [&](int, OptionIterator& options) {
      if (gives(Number(options, query))) found = 1;
    });
    return found;
  }

  // False leaves `answer` untouched; every path that returns true has set it.
  bool Answer(WORD capability, LONG* answer);

 private:
  DriverInstance* instance_;
  CompleteDevmode* settings_;
  void* output_;
};

bool ProviderAnswering::Answer(WORD capability, LONG* answer) {
  LONG unitsPerInch = GetPaperUnitsPerInch(instance_, settings_);
  switch (capability) {
    case DC_PAPERS:
      *answer = ForEachAllowed(kPaperSizeItem, [&](int i, OptionIterator& options) {
        if (output_)
          static_cast<WORD*>(output_)[i] = static_cast<WORD>(Number(options, kPaperCodeQuery));
      });
      return true;
    case DC_PAPERSIZE:
      *answer = ForEachAllowed(kPaperSizeItem, [&](int i, OptionIterator& options) {
        // Each side is rounded to the nearest tenth of a millimetre: 4960 units at 600 per inch
        // give (4960 * 254 + 300) / 600 = 2100.
        if (output_)
          static_cast<POINT*>(
              output_)[i] = {SizeTenths(Number(options, kPaperWidthQuery), unitsPerInch),
                             SizeTenths(Number(options, kPaperHeightQuery), unitsPerInch)};
      });
      return true;
    case DC_PAPERNAMES:
      *answer = ForEachAllowed(kPaperSizeItem, [&](int i, OptionIterator& options) {
        if (output_) PutName(options, kPaperNameQuery, i, kCapabilityNameChars);
      });
      return true;
    case DC_MEDIAREADY: {
      if (!instance_->settingsProvider(instance_, settings_, kMediaReadyGateQuery, nullptr)) {
        *answer = kCapabilityNotSupported;
        return true;
      }
      OptionIterator options;
      // This walk is written out because an allowed paper may still not be ready: the index must
      // rise only for papers that answer 1. If the first and third of three allowed papers are
      // ready, they take slots 0 and 1. An item that cannot be walked answers 0 here, not -1.
      LONG listed = 0;
      if (OptionIteratorInit(&options, instance_, settings_, kPaperSizeItem)) {
        while (OptionIteratorNext(&options) && listed < kCapabilityListCapacity) {
          if (!OptionIteratorIsAllowed(&options) || Number(options, kMediaReadyQuery) != 1)
            continue;
          if (output_) PutName(options, kPaperNameQuery, listed, kCapabilityNameChars);
          ++listed;
        }
        OptionIteratorRestore(&options);
      }
      *answer = listed;
      return true;
    }
    case DC_BINS:
      *answer = ForEachAllowed(kPaperSourceItem, [&](int i, OptionIterator& options) {
        if (output_)
          static_cast<WORD*>(output_)[i] = static_cast<WORD>(Number(options, kBinCodeQuery));
      });
      return true;
    case DC_BINNAMES:
      *answer = ForEachAllowed(kPaperSourceItem, [&](int i, OptionIterator& options) {
        if (output_) PutName(options, kBinNameQuery, i, kCapabilityBinNameChars);
      });
      return true;
    case DC_ENUMRESOLUTIONS: {
      // An empty walk (0) and a failed one (-1) both end as "not supported" below.
      LONG count = ForEachAllowed(kResolutionItem, [&](int i, OptionIterator& options) {
        if (!output_) return;
        // Each resolution takes two LONGs, x then y: option 1 fills elements 2 and 3.
        static_cast<LONG*>(output_)[2 * i] = Number(options, kResolutionXQuery);
        static_cast<LONG*>(output_)[2 * i + 1] = Number(options, kResolutionYQuery);
      });
      *answer = count > 0 ? count : kCapabilityNotSupported;
      return true;
    }
    case DC_TRUETYPE: {
      // The answers of all allowed options are merged into one bit mask; no bits at all, also
      // after a failed walk, count as "not supported".
      LONG bits = 0;
      ForEachAllowed(kTrueTypeItem, [&](int, OptionIterator& options) {
        bits |= Number(options, kTrueTypeQuery);
      });
      *answer = bits ? bits : kCapabilityNotSupported;
      return true;
    }
    // One allowed option that answers anything but 1 is enough for a result of 1.
    case DC_DUPLEX:
      *answer = AnyOption(kDuplexItem, kDuplexQuery, [](LONG value) { return value != 1; });
      return true;
    case DC_COLORDEVICE:
      *answer = AnyOption(kColourItem, kColourQuery, [](LONG value) { return value == 2; });
      return true;
    case DC_COLLATE:
      *answer = AnyOption(kCollateItem, kCollateQuery, [](LONG value) { return value == 1; });
      return true;
    default:
      break;
  }
  // Reached only for capabilities without a case above; the provider's return value is passed on
  // as the answer, a failure value included.
  for (const DirectQuery& direct : kDirectQueries) {
    if (direct.capability != capability) continue;
    *answer = static_cast<LONG>(instance_->settingsProvider(
        instance_, settings_, direct.query, direct.takesOutput ? output_ : nullptr));
    return true;
  }
  return false;
}

}  // namespace

bool AnswerFromProvider(DriverInstance* instance, CompleteDevmode* settings, WORD capability,
                        void* output, LONG* answer) {
  // The provider pointer is called without another check further on, so an instance without one
  // must be turned away here.
  if (!instance || !instance->settingsProvider || !settings) return false;
  return ProviderAnswering(instance, settings, output).Answer(capability, answer);
}
