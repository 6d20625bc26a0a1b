// What the model's capability answers and a settings provider's share.
#ifndef VELMAR_SETTINGS_MODEL_CAPABILITIES_PRIVATE_H
#define VELMAR_SETTINGS_MODEL_CAPABILITIES_PRIVATE_H

#include <cstring>

#include "settings/model/capabilities.h"

// A paper-unit dimension in tenths of a millimetre, for the paper sizes.
inline LONG SizeTenths(LONG units, LONG unitsPerInch) {
  if (units <= 0 || unitsPerInch <= 0) return 0;
  return static_cast<LONG>((ULONG(units) * 254u + ULONG(unitsPerInch) / 2u) / ULONG(unitsPerInch));
}

// Copies text into one slot of `chars` characters, zero-filled and always terminated.
inline void PutText(WCHAR* slot, int chars, const WCHAR* text) {
  memset(slot, 0, static_cast<size_t>(chars) * sizeof(WCHAR));
  for (int i = 0; text && i + 1 < chars && text[i]; ++i) slot[i] = text[i];
}

// The dmFields bits a capability needs in the working record, and its answer without them.
struct CapabilityNeed {
  WORD capability;
  DWORD fields;  // any one of them will do
  LONG without;
};

inline constexpr CapabilityNeed kCapabilityNeeds[] = {
    {DC_PAPERS, DM_PAPERSIZE, kCapabilityNotSupported},
    {DC_PAPERSIZE, DM_PAPERSIZE, kCapabilityNotSupported},
    {DC_PAPERNAMES, DM_PAPERSIZE, kCapabilityNotSupported},
    {DC_BINS, DM_DEFAULTSOURCE, kCapabilityNotSupported},
    {DC_BINNAMES, DM_DEFAULTSOURCE, kCapabilityNotSupported},
    {DC_DUPLEX, DM_DUPLEX, 0},
    {DC_ENUMRESOLUTIONS, DM_PRINTQUALITY | DM_YRESOLUTION, kCapabilityNotSupported},
    {DC_TRUETYPE, DM_TTOPTION, kCapabilityNotSupported},
    {DC_COPIES, DM_COPIES, kCapabilityNotSupported},
    {DC_COLLATE, DM_COLLATE, kCapabilityNotSupported},
    {DC_COLORDEVICE, DM_COLOR, kCapabilityNotSupported},
};

// Whether the working record lacks the fields `capability` needs; then `answer` is the answer.
inline bool LacksNeededField(const CompleteDevmode* settings, WORD capability, LONG* answer) {
  for (const CapabilityNeed& need : kCapabilityNeeds) {
    if (need.capability != capability) continue;
    if (settings->dm.dmFields & need.fields) return false;
    *answer = need.without;
    return true;
  }
  return false;
}

// The answer of the instance's settings provider to a capability it covers (the lists walk the
// provider's allowed options of the capability's item); false when the instance has no provider
// or the capability is answered from the record and the model.
bool AnswerFromProvider(DriverInstance* instance, CompleteDevmode* settings, WORD capability,
                        void* output, LONG* answer);

#endif
