// The instance services that keep a settings record whole: the merge of an incoming DEVMODE,
// the derivation of the private fields from the public ones and the validation that writes the
// public fields back from the private ones.
#include <algorithm>
#include <cstddef>
#include <cstring>

#include "settings/model/model-data.h"
#include "settings/model/model-settings.h"

namespace {

constexpr WORD kShortDevmodeSpecVersion = 0x30A;
constexpr WORD kShortDevmodeSize = 100;
constexpr WORD kShortDevmodeExtraGrowth = kPublicDevmodeSize - kShortDevmodeSize;
// The fields of a short DEVMODE: none from the collate flag on, nor the display fields.
constexpr DWORD kShortDevmodeFields = 0x7F1F;

constexpr DWORD kPaperDimensions = DM_PAPERLENGTH | DM_PAPERWIDTH;

// Each public field's flag and the DEVMODE size that holds the field; an incoming DEVMODE too
// short for a field does not carry it, whatever its flags say.
struct PublicField {
  DWORD flag;
  size_t end;
};

#define VELMAR_FIELD_END(field) (offsetof(DEVMODEW, field) + sizeof(DEVMODEW::field))
constexpr PublicField kPublicFields[] = {
    {DM_ORIENTATION, VELMAR_FIELD_END(dmOrientation)},
    {DM_PAPERSIZE, VELMAR_FIELD_END(dmPaperSize)},
    {DM_PAPERLENGTH, VELMAR_FIELD_END(dmPaperLength)},
    {DM_PAPERWIDTH, VELMAR_FIELD_END(dmPaperWidth)},
    {DM_COPIES, VELMAR_FIELD_END(dmCopies)},
    {DM_DEFAULTSOURCE, VELMAR_FIELD_END(dmDefaultSource)},
    {DM_PRINTQUALITY, VELMAR_FIELD_END(dmPrintQuality)},
    {DM_COLOR, VELMAR_FIELD_END(dmColor)},
    {DM_DUPLEX, VELMAR_FIELD_END(dmDuplex)},
    {DM_YRESOLUTION, VELMAR_FIELD_END(dmYResolution)},
    {DM_TTOPTION, VELMAR_FIELD_END(dmTTOption)},
    {DM_COLLATE, VELMAR_FIELD_END(dmCollate)},
    {DM_FORMNAME, VELMAR_FIELD_END(dmFormName)},
};
constexpr size_t kCollateEnd = VELMAR_FIELD_END(dmCollate);
constexpr size_t kHeaderEnd = VELMAR_FIELD_END(dmDriverExtra);
constexpr size_t kFieldsEnd = VELMAR_FIELD_END(dmFields);
#undef VELMAR_FIELD_END

constexpr size_t kPrivateIdentityEnd = offsetof(CompleteDevmode, iPrivateDevmodeSize) +
                                       sizeof(LONG);

LONG PrivateLong(const DEVMODEW* devmode, size_t offset) {
  LONG value;
  memcpy(&value, reinterpret_cast<const BYTE*>(devmode) + offset, sizeof value);
  return value;
}

// Whether the incoming DEVMODE's private header names the same layout as the defaults.
bool SamePrivateLayout(const DEVMODEW* incoming, const CompleteDevmode* defaults) {
  size_t size = size_t{incoming->dmSize} + incoming->dmDriverExtra;
  return size >= kPrivateIdentityEnd &&
         PrivateLong(incoming, offsetof(CompleteDevmode, iVersion)) == defaults->iVersion &&
         PrivateLong(incoming, offsetof(CompleteDevmode, iPrinterIndex)) ==
             defaults->iPrinterIndex &&
         PrivateLong(incoming, offsetof(CompleteDevmode, iPrivateDevmodeSize)) ==
             defaults->iPrivateDevmodeSize;
}

// Takes the private part of a DEVMODE of ours (or of our short layout, from its offset 100) and
// returns the flags that the incoming fields may still set.
DWORD TakePrivatePart(DriverInstance* instance, CompleteDevmode* target, const DEVMODEW* incoming,
                      const DEVMODEW& incomingPublic, DWORD fields) {
  const DEVMODEW& defaults = instance->defaultSettings->dm;
  bool ours = incoming->dmSpecVersion == defaults.dmSpecVersion &&
              incoming->dmDriverVersion == defaults.dmDriverVersion &&
              incoming->dmSize == defaults.dmSize &&
              incoming->dmDriverExtra == defaults.dmDriverExtra;
  bool shortLayout = !ours && incoming->dmSpecVersion == kShortDevmodeSpecVersion &&
                     incoming->dmDriverVersion == defaults.dmDriverVersion &&
                     incoming->dmSize == kShortDevmodeSize &&
                     incoming->dmDriverExtra == defaults.dmDriverExtra + kShortDevmodeExtraGrowth;
  if ((!ours && !shortLayout) || !SamePrivateLayout(incoming, instance->defaultSettings))
    return fields;
  size_t from = ours ? kPublicDevmodeSize : kShortDevmodeSize;
  if (from + incoming->dmDriverExtra > instance->devmodeSize) return fields;
  memcpy(reinterpret_cast<BYTE*>(target) + from, reinterpret_cast<const BYTE*>(incoming) + from,
         incoming->dmDriverExtra);
  if (shortLayout) fields &= kShortDevmodeFields;
  target->iPageCountCustomWidth = incomingPublic.dmPaperWidth;
  target->iPageCountCustomLength = incomingPublic.dmPaperLength;
  NormalizePublicFields(instance, target);
  return fields;
}

// Takes a public value when it is a key of the map; reports whether it did.
bool TakeKey(const ValueMapEntry* map, short value, short* target) {
  LONG mapped;
  if (!LookupValueMap(map, value, &mapped)) return false;
  *target = value;
  return true;
}

}  // namespace

void MergeDevmode(DriverInstance* instance, CompleteDevmode* settings, const DEVMODEW* incoming) {
  // A DEVMODE too short for its own header gives nothing.
  if (!instance || !instance->descriptor || !instance->defaultSettings || !settings || !incoming ||
      incoming->dmSize < kHeaderEnd)
    return;
  const ModelDescriptor* descriptor = instance->descriptor;
  const CompleteDevmode* defaults = instance->defaultSettings;
  DEVMODEW& dm = settings->dm;

  if (dm.dmSpecVersion != defaults->dm.dmSpecVersion) {
    LONG defaultSize = defaults->iPublicDevmodeSize;
    memcpy(settings, defaults,
           defaultSize > 0
               ? std::min<size_t>(static_cast<size_t>(defaultSize), instance->devmodeSize)
               : 0);
  }

  // The incoming public part, as far as the DEVMODE holds it.
  DEVMODEW in = {};
  size_t publicSize = std::min<size_t>(incoming->dmSize, sizeof in);
  memcpy(&in, incoming, publicSize);
  DWORD fields = publicSize >= kFieldsEnd ? in.dmFields : 0;
  for (const PublicField& field : kPublicFields)
    if (publicSize < field.end) fields &= ~field.flag;

  fields = TakePrivatePart(instance, settings, incoming, in, fields);
  DWORD result = dm.dmFields;

  if ((fields & DM_ORIENTATION) &&
      TakeKey(descriptor->orientationMap, in.dmOrientation, &dm.dmOrientation))
    result |= DM_ORIENTATION;

  if (fields & DM_DEFAULTSOURCE) {
    BOOL ownSource;
    dm.dmDefaultSource = AsPublicValue(ValidateSourceChoice(
        instance, settings, in.dmDefaultSource, kMergingPublic, dm.dmDefaultSource, &ownSource));
    if (!ownSource) result |= DM_DEFAULTSOURCE;
  }

  if ((fields & (DM_PAPERSIZE | DM_FORMNAME)) || (fields & kPaperDimensions) == kPaperDimensions) {
    PaperRequest request = PaperRequestOf(in, settings);
    request.fields = fields;
    BOOL flag = FALSE;
    dm.dmPaperSize = AsPublicValue(ConvertPaperRequest(instance, settings, request, kMergingPublic,
                                                       &dm.dmDefaultSource, dm.dmPaperSize, &flag));
    if (!flag) result |= dm.dmFields & (DM_PAPERSIZE | kPaperDimensions | DM_FORMNAME);
  }

  // A count past the limits is taken as the nearest one, and the record says it holds a count: a
  // record that held the limited count without its flag would lose it at the next merge (the
  // job's, at the start of the device), which falls back to the printer's own count.
  if (fields & DM_COPIES) {
    dm.dmCopies = AsPublicValue(LimitCopies(in.dmCopies, GetCopyLimit(instance, settings)));
    result |= DM_COPIES;
  }

  if ((fields & DM_COLOR) && TakeKey(descriptor->colorMap, in.dmColor, &dm.dmColor))
    result |= DM_COLOR;

  bool duplexAvailable = IsFeatureAvailable(instance, descriptor->duplexSwitch, settings);
  if ((fields & DM_DUPLEX) && duplexAvailable) {
    if (TakeKey(descriptor->duplexMap, in.dmDuplex, &dm.dmDuplex)) result |= DM_DUPLEX;
  } else if (!duplexAvailable) {
    result &= ~static_cast<DWORD>(DM_DUPLEX);
  }

  if ((fields & DM_TTOPTION) && TakeKey(descriptor->ttOptionMap, in.dmTTOption, &dm.dmTTOption))
    result |= DM_TTOPTION;
  if ((fields & DM_YRESOLUTION) &&
      TakeKey(descriptor->printQualityMap, in.dmYResolution, &dm.dmYResolution))
    result |= DM_YRESOLUTION;
  if ((fields & DM_PRINTQUALITY) &&
      TakeKey(descriptor->printQualityMap, in.dmPrintQuality, &dm.dmPrintQuality))
    result |= DM_PRINTQUALITY;

  // The collate value is taken whatever the flags say, when the DEVMODE holds it.
  if (IsFeatureAvailable(instance, descriptor->collateSwitch, settings)) {
    if (publicSize >= kCollateEnd && TakeKey(descriptor->collateMap, in.dmCollate, &dm.dmCollate))
      result |= DM_COLLATE;
  } else {
    result &= ~static_cast<DWORD>(DM_COLLATE);
  }

  dm.dmFields = result;
  RunFinalConsistencyRule(instance, settings, kMergingPublic);
}

LONG InitModelSettings(DriverInstance* instance, CompleteDevmode* settings) {
  if (!instance || !instance->descriptor || !instance->defaultSettings || !settings) return 0;
  const ModelDescriptor* descriptor = instance->descriptor;
  const DEVMODEW& defaults = instance->defaultSettings->dm;
  DEVMODEW& dm = settings->dm;

  // The public paper is converted only when the orientation was one of the model's.
  BOOL flag;
  settings->iOrientation = TranslateValueMap(descriptor->orientationMap, dm.dmOrientation,
                                             kPublicToPrivate, defaults.dmOrientation, &flag);
  settings->iPageCountDocSize = settings->iPaperSize;
  settings->iPaperSize = ConvertPaperSettings(instance, settings, settings, kPublicToPrivate,
                                              &dm.dmDefaultSource, dm.dmPaperSize, &flag);

  BOOL invalid;
  if (settings->iPaperMode == 0)
    settings->iPaperSource = ValidateSourceChoice(instance, settings, dm.dmDefaultSource,
                                                  kPublicToPrivate, defaults.dmDefaultSource,
                                                  &invalid);
  settings->iCopies = LimitCopies(dm.dmCopies, GetCopyLimit(instance, settings));
  settings->iColour = TranslateValueMap(descriptor->colorMap, dm.dmColor, kPublicToPrivate,
                                        defaults.dmColor, &invalid);

  const FeatureSwitch* duplex = descriptor->duplexSwitch;
  if (IsFeatureAvailable(instance, duplex, settings)) {
    settings->iDuplex = TranslateValueMap(descriptor->duplexMap, dm.dmDuplex, kPublicToPrivate,
                                          duplex->value, &invalid);
    dm.dmFields |= DM_DUPLEX;
    // The user's duplex choice follows; a booklet stays unless duplex is off.
    if (settings->Duplex == 3) {
      if (settings->iDuplex == 0) settings->Duplex = 0;
    } else if (settings->iDuplex >= 0 && settings->iDuplex <= 2) {
      settings->Duplex = settings->iDuplex;
    }
  } else {
    dm.dmFields &= ~static_cast<DWORD>(DM_DUPLEX);
  }

  settings->iResolution = TranslateValueMap(descriptor->printQualityMap, dm.dmPrintQuality,
                                            kPublicToPrivate, defaults.dmPrintQuality, &invalid);

  const FeatureSwitch* collate = descriptor->collateSwitch;
  if (IsFeatureAvailable(instance, collate, settings)) {
    if (!settings->IgnoreAppCollate)
      settings->iCollate = TranslateValueMap(descriptor->collateMap, dm.dmCollate, kPublicToPrivate,
                                             collate->value, &invalid);
    dm.dmFields |= DM_COLLATE;
  } else {
    dm.dmFields &= ~static_cast<DWORD>(DM_COLLATE);
  }

  ApplyInitConsistencyRules(instance, settings);

  if (settings == instance->defaultSettings) {
    bool letter = dm.dmPaperSize == DMPAPER_LETTER;
    settings->PrintSize = letter ? 3 : 7;
    RuntimePartOf(instance, settings)->iPaperUnits = letter ? 1 : 0;
  }
  RunFinalConsistencyRule(instance, settings, kPublicToPrivate);
  return ComputeJobFinishingOption(instance, settings);
}

LONG ValidateModelSettings(DriverInstance* instance, CompleteDevmode* settings) {
  if (!instance || !instance->descriptor || !instance->defaultSettings || !settings) return 0;
  const ModelDescriptor* descriptor = instance->descriptor;
  const DEVMODEW& defaults = instance->defaultSettings->dm;
  DEVMODEW& dm = settings->dm;

  ApplyFinishingConsistencyRules(instance, settings);

  BOOL flag;
  dm.dmOrientation =
      AsPublicValue(TranslateValueMap(descriptor->orientationMap, settings->iOrientation,
                                      kPrivateToPublic, defaults.dmOrientation, &flag));

  // The default's source as the index of its entry in the source table.
  LONG defaultSourceIndex = -1;
  for (ULONG_PTR i = 0; descriptor->paperSources && i < descriptor->paperSourceCount; ++i)
    if (descriptor->paperSources[i].code == defaults.dmDefaultSource) {
      defaultSourceIndex = static_cast<LONG>(i);
      break;
    }
  // The private paper reaches the public fields only when the private source passed its rule.
  dm.dmDefaultSource = AsPublicValue(ValidateSourceChoice(
      instance, settings, settings->iPaperSource, kPrivateToPublic, defaultSourceIndex, &flag));
  dm.dmPaperSize = AsPublicValue(ConvertPaperSettings(
      instance, settings, settings, kPrivateToPublic, &dm.dmDefaultSource, dm.dmPaperSize, &flag));

  dm.dmCopies = AsPublicValue(LimitCopies(settings->iCopies, GetCopyLimit(instance, settings)));
  dm.dmColor = AsPublicValue(TranslateValueMap(descriptor->colorMap, settings->iColour,
                                               kPrivateToPublic, defaults.dmColor, &flag));

  const FeatureSwitch* duplex = descriptor->duplexSwitch;
  if (IsFeatureAvailable(instance, duplex, settings)) {
    dm.dmDuplex = AsPublicValue(TranslateValueMap(descriptor->duplexMap, settings->iDuplex,
                                                  kPrivateToPublic, duplex->value, &flag));
    dm.dmFields |= DM_DUPLEX;
  } else {
    dm.dmFields &= ~static_cast<DWORD>(DM_DUPLEX);
    dm.dmDuplex = DMDUP_SIMPLEX;
  }

  dm.dmTTOption =
      AsPublicValue(TranslateValueMap(descriptor->ttOptionMap, settings->iTTOption,
                                      kPrivateToPublic, DefaultTrueTypeOption(instance), &flag));
  dm.dmPrintQuality = dm.dmYResolution =
      AsPublicValue(TranslateValueMap(descriptor->printQualityMap, settings->iResolution,
                                      kPrivateToPublic, defaults.dmPrintQuality, &flag));

  const FeatureSwitch* collate = descriptor->collateSwitch;
  if (IsFeatureAvailable(instance, collate, settings)) {
    dm.dmFields |= DM_COLLATE;
    dm.dmCollate = AsPublicValue(TranslateValueMap(descriptor->collateMap, settings->iCollate,
                                                   kPrivateToPublic, collate->value, &flag));
  } else {
    dm.dmFields &= ~static_cast<DWORD>(DM_COLLATE);
    dm.dmCollate = DMCOLLATE_FALSE;
  }

  RunFinalConsistencyRule(instance, settings, kPrivateToPublic);
  return ComputeJobFinishingOption(instance, settings);
}
