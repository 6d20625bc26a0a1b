// The public DEVMODE fields and their private counterparts: the value-map translation in its
// four directions, the copy limit, the normalisation of a DEVMODE's public fields and the
// instance services that derive one private field each.
#include "settings/model/model-data.h"
#include "settings/model/model-settings.h"

namespace {

// A null instance gives a null descriptor, so callers cover a missing instance and an instance
// without a descriptor with one test.
const ModelDescriptor* DescriptorOf(const DriverInstance* instance) {
  return instance ? instance->descriptor : nullptr;
}

// The instance and its defaultSettings must not be null. The reference points into the stored
// defaults, so nothing is copied.
const DEVMODEW& DefaultDevmode(const DriverInstance* instance) {
  return instance->defaultSettings->dm;
}

// The key of the first pair whose value is `value`; false when none has it.
bool FindValueMapKey(const ValueMapEntry* map, LONG value, LONG* key) {
  // A null map counts as empty. The entry whose key is kValueMapEnd only closes the list, and its
  // value is never compared.
  for (; map && map->key != kValueMapEnd; ++map) {
    if (map->value != value) continue;
    *key = map->key;
    return true;
  }
  return false;
}

}  // namespace

// Keys are public values and map values are private ones. With a pair of key 2 and value 1,
// private 1 translates to public 2 and public 2 to private 1. `*invalid` stays TRUE unless the map
// lists `value`, so a caller can tell a fallback from a real match. `fallback` is passed as a
// public value in every direction.
LONG TranslateValueMap(const ValueMapEntry* map, LONG value, int direction, LONG fallback,
                       BOOL* invalid) {
  *invalid = TRUE;
  LONG found;
  switch (direction) {
    case kPrivateToPublic:
      if (FindValueMapKey(map, value, &found)) {
        *invalid = FALSE;
        return found;
      }
      return fallback;
    case kPublicToPrivate:
      // The result here is private, so the public fallback is translated before it can be
      // returned.
      LookupValueMap(map, fallback, &fallback);
      if (LookupValueMap(map, value, &found)) {
        *invalid = FALSE;
        return found;
      }
      return fallback;
    // Checks a private value without converting it: it is searched among the map's values and
    // returned as it came, while the fallback still has to become private.
    case kCheckingPrivate:
      LookupValueMap(map, fallback, &fallback);
      if (FindValueMapKey(map, value, &found)) {
        *invalid = FALSE;
        return value;
      }
      return fallback;
    // Any other direction checks a public value against the keys and returns it unconverted, so
    // the fallback needs no translation either.
    default:
      if (LookupValueMap(map, value, &found)) {
        *invalid = FALSE;
        return value;
      }
      return fallback;
  }
}

// Checks without translating: the mapped value is dropped. `replacement` is not itself looked up
// in the map.
LONG KeepIfKey(const ValueMapEntry* map, LONG value, LONG replacement) {
  LONG mapped;
  return LookupValueMap(map, value, &mapped) ? value : replacement;
}

// The default DEVMODE's option wins when the model's map lists it; otherwise the low 16 bits of
// the descriptor's field are used, so 0x00020003 would give 3.
LONG DefaultTrueTypeOption(DriverInstance* instance) {
  const ModelDescriptor* descriptor = DescriptorOf(instance);
  LONG modelDefault = descriptor ? static_cast<LONG>(descriptor->trueTypeCapsAndRotation & 0xFFFF)
                                 : 0;
  // Must return before DefaultDevmode, which dereferences the instance, as the instance may be
  // null here.
  if (!descriptor) return modelDefault;
  return KeepIfKey(descriptor->ttOptionMap, DefaultDevmode(instance).dmTTOption, modelDefault);
}

// The rule's result is ignored: it acts through the stores it makes into `settings`. `direction`
// goes in as the caller's value, which the rule can push and test.
void RunFinalConsistencyRule(DriverInstance* instance, CompleteDevmode* settings, int direction) {
  const ModelDescriptor* descriptor = DescriptorOf(instance);
  if (descriptor && descriptor->finalConsistencyRule)
    EvaluateSettingExpression(instance, descriptor->finalConsistencyRule, settings, nullptr,
                              direction);
}

// With a limit of 99, 0 gives 1, 5 stays 5 and 150 gives 99. The limit must be at least 1, which
// GetCopyLimit ensures.
LONG LimitCopies(LONG copies, LONG limit) {
  if (copies < 1) return 1;
  return copies > limit ? limit : copies;
}

// The smaller of the rules' limit and the source's limit, but at least 1: 99 from the rules and 20
// for the source give 20.
LONG GetCopyLimit(DriverInstance* instance, CompleteDevmode* settings) {
  const ModelDescriptor* descriptor = DescriptorOf(instance);
  if (!descriptor) return 1;
  LONG limit = HighestCopyCount(instance, descriptor->copiesRules, settings);
  if (limit < 1) limit = 1;
  // A source the map does not list adds no limit of its own.
  LONG sourceLimit;
  // `sourceLimit` has no initial value, so the lookup must succeed before the comparison reads it.
  if (LookupValueMap(descriptor->sourceCopyLimits, settings->dm.dmDefaultSource, &sourceLimit) &&
      sourceLimit < limit)
    limit = sourceLimit;
  // The source's limit comes straight from the map and may have replaced the raised one, so the
  // floor of 1 is applied again.
  return limit < 1 ? 1 : limit;
}

// Replaces public values that the model does not accept and returns the job finishing option.
// Without a descriptor nothing is changed and the stored iJFOption is returned.
LONG NormalizePublicFields(DriverInstance* instance, CompleteDevmode* settings) {
  const ModelDescriptor* descriptor = DescriptorOf(instance);
  if (!descriptor) return settings->iJFOption;
  const DEVMODEW& defaults = DefaultDevmode(instance);
  DEVMODEW& dm = settings->dm;

  dm.dmOrientation = AsPublicValue(
      KeepIfKey(descriptor->orientationMap, dm.dmOrientation, defaults.dmOrientation));

  BOOL sourceRejected;
  // The source is settled first because the paper conversion and the copy limit below both use
  // dmDefaultSource.
  dm.dmDefaultSource =
      AsPublicValue(ValidateSourceChoice(instance, settings, dm.dmDefaultSource, kMergingPublic,
                                         defaults.dmDefaultSource, &sourceRejected));
  BOOL flag = sourceRejected;
  dm.dmPaperSize = AsPublicValue(ConvertPaperSettings(instance, settings, settings, kMergingPublic,
                                                      &dm.dmDefaultSource, dm.dmPaperSize, &flag));

  dm.dmCopies = AsPublicValue(LimitCopies(dm.dmCopies, GetCopyLimit(instance, settings)));
  dm.dmColor = AsPublicValue(KeepIfKey(descriptor->colorMap, dm.dmColor, defaults.dmColor));

  const FeatureSwitch* duplex = descriptor->duplexSwitch;
  if (IsFeatureAvailable(instance, duplex, settings)) {
    // The fallback is the switch's own value, not the default DEVMODE's. When the feature is
    // unavailable only the DM_DUPLEX bit is cleared and dmDuplex keeps its value; collation below
    // works the same way.
    dm.dmDuplex = AsPublicValue(KeepIfKey(descriptor->duplexMap, dm.dmDuplex, duplex->value));
    dm.dmFields |= DM_DUPLEX;
  } else {
    dm.dmFields &= ~static_cast<DWORD>(DM_DUPLEX);
  }

  dm.dmTTOption = AsPublicValue(
      KeepIfKey(descriptor->ttOptionMap, dm.dmTTOption, DefaultTrueTypeOption(instance)));
  dm.dmYResolution = AsPublicValue(
      KeepIfKey(descriptor->printQualityMap, dm.dmYResolution, defaults.dmPrintQuality));
  // With DM_YRESOLUTION set, dmPrintQuality holds the horizontal resolution in dots per inch.
  // Without it the field may hold a negative DMRES_ constant, so it is left alone.
  if (dm.dmFields & DM_YRESOLUTION)
    dm.dmPrintQuality = AsPublicValue(
        KeepIfKey(descriptor->printQualityMap, dm.dmPrintQuality, defaults.dmPrintQuality));

  const FeatureSwitch* collate = descriptor->collateSwitch;
  if (IsFeatureAvailable(instance, collate, settings)) {
    dm.dmCollate = AsPublicValue(KeepIfKey(descriptor->collateMap, dm.dmCollate, collate->value));
    dm.dmFields |= DM_COLLATE;
  } else {
    dm.dmFields &= ~static_cast<DWORD>(DM_COLLATE);
  }

  // Runs after the field checks so that the rule sees accepted values, and before the job
  // finishing option is computed from the same settings.
  RunFinalConsistencyRule(instance, settings, kMergingPublic);
  return ComputeJobFinishingOption(instance, settings);
}

// Needs an instance with a descriptor. `invalid` can be ignored because the translated default has
// already taken the place of an unlisted value.
LONG OrientationFromDevmode(DriverInstance* instance, CompleteDevmode* settings) {
  BOOL invalid;
  settings->iOrientation = TranslateValueMap(instance->descriptor->orientationMap,
                                             settings->dm.dmOrientation, kPublicToPrivate,
                                             DefaultDevmode(instance).dmOrientation, &invalid);
  return settings->iOrientation;
}

// No source check comes before the conversion here, so the flag starts as FALSE, unlike in
// NormalizePublicFields.
LONG PaperSizeFromDevmode(DriverInstance* instance, CompleteDevmode* settings) {
  BOOL flag = FALSE;
  settings->iPaperSize = ConvertPaperSettings(instance, settings, settings, kPublicToPrivate,
                                              &settings->dm.dmDefaultSource,
                                              settings->dm.dmPaperSize, &flag);
  return settings->iPaperSize;
}

LONG PaperSourceFromDevmode(DriverInstance* instance, CompleteDevmode* settings) {
  BOOL invalid;
  settings->iPaperSource = ValidateSourceChoice(instance, settings, settings->dm.dmDefaultSource,
                                                kPublicToPrivate,
                                                DefaultDevmode(instance).dmDefaultSource, &invalid);
  return settings->iPaperSource;
}

// The source's limit is looked up by the public dmDefaultSource, so that lookup does not depend on
// iPaperSource having been derived.
LONG CopiesFromDevmode(DriverInstance* instance, CompleteDevmode* settings) {
  settings->iCopies = LimitCopies(settings->dm.dmCopies, GetCopyLimit(instance, settings));
  return settings->iCopies;
}

// The fallback is a public DMDUP_ value that the map then translates; a model without a duplex
// switch falls back to simplex.
LONG DuplexFromDevmode(DriverInstance* instance, CompleteDevmode* settings) {
  const FeatureSwitch* duplex = instance->descriptor->duplexSwitch;
  BOOL invalid;
  settings->iDuplex = TranslateValueMap(instance->descriptor->duplexMap, settings->dm.dmDuplex,
                                        kPublicToPrivate, duplex ? duplex->value : DMDUP_SIMPLEX,
                                        &invalid);
  return settings->iDuplex;
}
