// The value store's operations over the two value blocks behind the sheet state, and UI slots
// 15-19.
#include <windows.h>

#include <cstring>

#include "uiengine/sheet/host-forwarders-internal.h"
#include "uiengine/sheet/sheet-state-internal.h"
#include "uiengine/sheet/value-store-internal.h"

namespace {

// An offset packs two fields: bits 14-15 name the region and bits 0-13 hold a byte offset of at
// most 16383. For example 0x4010 is byte 0x10 of the printer part and 0xC010 is byte 0x10 of the
// runtime part.
constexpr LONG_PTR kRegionShift = 14;
constexpr LONG_PTR kRegionPrinterPart = 1;
constexpr LONG_PTR kRegionRuntimePart = 3;
constexpr LONG_PTR kByteOffsetMask = 0x3FFF;
constexpr LONG kReferenceCopy = 1;

// `at` must already have passed DecodeValueOffset; nothing is checked here.
BYTE* At(CompleteDevmode* block, size_t at) { return reinterpret_cast<BYTE*>(block) + at; }

// The value is copied out with memcpy because a decoded offset need not be aligned for a LONG. A
// result of 0 can mean a stored 0 or a refused offset.
LONG ReadIn(UISheetState* state, CompleteDevmode* block, LONG_PTR offset) {
  size_t at;
  if (!state || !DecodeValueOffset(state, offset, sizeof(LONG), &at)) return 0;
  LONG value;
  memcpy(&value, At(block, at), sizeof value);
  return value;
}

// Reads the old value before overwriting it, so the caller can tell whether the write changed
// anything. A refused write also returns 0.
LONG WriteIn(UISheetState* state, CompleteDevmode* block, LONG_PTR offset, LONG value) {
  size_t at;
  if (!state || !DecodeValueOffset(state, offset, sizeof(LONG), &at)) return 0;
  LONG previous;
  memcpy(&previous, At(block, at), sizeof previous);
  memcpy(At(block, at), &value, sizeof value);
  return previous;
}

// Returns a pointer into the block itself, so text written through it changes that copy. With a
// 100-byte block, offset 99 gives null because a WCHAR needs two bytes.
WCHAR* StringIn(UISheetState* state, CompleteDevmode* block, LONG_PTR offset) {
  size_t at;
  if (!state || !DecodeValueOffset(state, offset, sizeof(WCHAR), &at)) return nullptr;
  return reinterpret_cast<WCHAR*>(At(block, at));
}

// Uses memmove because the source may lie in the same block, for instance a pointer that
// ValueString returned. A null source writes nothing.
void* CopyIn(UISheetState* state, CompleteDevmode* block, LONG_PTR offset, const void* source,
             size_t byteCount) {
  size_t at;
  if (!state || !source || !DecodeValueOffset(state, offset, byteCount, &at)) return nullptr;
  memmove(At(block, at), source, byteCount);
  return At(block, at);
}

// Only 1 selects the reference copy; every other number falls back to the working copy.
CompleteDevmode* CopyOf(UISheetState* state, LONG which) {
  return which == kReferenceCopy ? ReferenceValues(state) : WorkingValues(state);
}

}  // namespace

// `state` must not be null, so callers test it first. `*at` is written only on success.
bool DecodeValueOffset(UISheetState* state, LONG_PTR offset, size_t byteCount, size_t* at) {
  // Bits above 15 are dropped, so an offset of -1 is not refused as negative: it decodes as region
  // 3, byte 16383.
  LONG_PTR region = (offset >> kRegionShift) & 3;
  LONG_PTR base = region == kRegionPrinterPart   ? HostGetSheetDevmodeSizeAtStart(state)
                  : region == kRegionRuntimePart ? HostGetSheetRuntimeOffsetAtStart(state)
                                                 : 0;
  LONG_PTR decoded = base + (offset & kByteOffsetMask);
  // Compares against the room left instead of adding `byteCount` to the offset, which could
  // overflow. With a length of 100 and a decoded offset of 98, a 4-byte value fails because 4 > 2.
  // The earlier tests keep that subtraction above 0.
  if (decoded < 0 || decoded >= state->valueLength ||
      byteCount > static_cast<size_t>(state->valueLength - decoded))
    return false;
  *at = static_cast<size_t>(decoded);
  return true;
}

// The state is tested here as well as in ReadIn because WorkingValues(state) is evaluated as an
// argument, before ReadIn can look at it. The wrappers below do the same.
LONG ReadValue(UISheetState* state, LONG_PTR offset) {
  return state ? ReadIn(state, WorkingValues(state), offset) : 0;
}
LONG WriteValue(UISheetState* state, LONG_PTR offset, LONG value) {
  return state ? WriteIn(state, WorkingValues(state), offset, value) : 0;
}
LONG ReadReferenceValue(UISheetState* state, LONG_PTR offset) {
  return state ? ReadIn(state, ReferenceValues(state), offset) : 0;
}
LONG WriteReferenceValue(UISheetState* state, LONG_PTR offset, LONG value) {
  return state ? WriteIn(state, ReferenceValues(state), offset, value) : 0;
}
WCHAR* ValueString(UISheetState* state, LONG_PTR offset) {
  return state ? StringIn(state, WorkingValues(state), offset) : nullptr;
}
WCHAR* ReferenceString(UISheetState* state, LONG_PTR offset) {
  return state ? StringIn(state, ReferenceValues(state), offset) : nullptr;
}
void* CopyValueData(UISheetState* state, LONG_PTR offset, const void* source, size_t byteCount) {
  return state ? CopyIn(state, WorkingValues(state), offset, source, byteCount) : nullptr;
}
void* CopyReferenceData(UISheetState* state, LONG_PTR offset, const void* source,
                        size_t byteCount) {
  return state ? CopyIn(state, ReferenceValues(state), offset, source, byteCount) : nullptr;
}

// The range check uses the state's value length, so whatever block is passed must be at least that
// long.
BYTE* ValueBytes(UISheetState* state, CompleteDevmode* block, LONG_PTR offset, size_t byteCount) {
  size_t at;
  if (!state || !block || !DecodeValueOffset(state, offset, byteCount, &at)) return nullptr;
  return At(block, at);
}

// Reads the session's own settings record, which neither CommitValues nor RevertValues touches. It
// is decoded with the same region starts and length as the two copies.
LONG ReadSessionValue(UISheetState* state, LONG_PTR offset) {
  CompleteDevmode* session = state ? HostGetSheetSettings(state) : nullptr;
  return session ? ReadIn(state, session, offset) : 0;
}

// Copies the whole block, including bytes that no record describes. The state must not be null
// and, for memcpy, the two copies must not overlap.
void CommitValues(UISheetState* state) {
  memcpy(ReferenceValues(state), WorkingValues(state), static_cast<size_t>(state->valueLength));
}

// Drops every change made to the working copy since the two last matched; the preconditions are
// those of CommitValues.
void RevertValues(UISheetState* state) {
  memcpy(WorkingValues(state), ReferenceValues(state), static_cast<size_t>(state->valueLength));
}

bool GetRecordValuePointers(UISheetState* state, const UIControlRecord* record,
                            CompleteDevmode* source, RecordValuePointers* pointers) {
  // -1 has to be caught before decoding, since its low 16 bits would otherwise pass for a
  // runtime-part offset.
  if (!state || !record || record->iValueOffset == -1) return false;
  if (!source) source = HostGetSheetDefaultSettings(state);
  size_t at;
  if (!source || !DecodeValueOffset(state, record->iValueOffset, sizeof(LONG), &at)) return false;
  *pointers = {at, At(source, at), At(WorkingValues(state), at)};
  return true;
}

// Copies one LONG whatever the record's iLength says. A result of 0 covers equal values as well as
// a record without a usable value.
int CopyRecordDefault(UISheetState* state, const UIControlRecord* record, CompleteDevmode* source) {
  RecordValuePointers pointers;
  if (!record || !record->fHasValue || !GetRecordValuePointers(state, record, source, &pointers))
    return 0;
  if (memcmp(pointers.source, pointers.working, sizeof(LONG)) == 0) return 0;
  memcpy(pointers.working, pointers.source, sizeof(LONG));
  return 1;
}

// The sheet stays locked until the value has been read, since `sheet` is destroyed only after the
// return expression is evaluated.
LONG GetControlValue(HWND window, LONG offset, LONG which) {
  LockedSheet sheet(window);
  return sheet.get() ? ReadIn(sheet.get(), CopyOf(sheet.get(), which), offset) : 0;
}

// Returns the previous value of the chosen copy, or 0 when the window has no sheet or the offset
// is refused.
LONG SetControlValue(HWND window, LONG offset, LONG value, LONG which) {
  LockedSheet sheet(window);
  return sheet.get() ? WriteIn(sheet.get(), CopyOf(sheet.get(), which), offset, value) : 0;
}

void* GetControlString(HWND window, LONG offset, LONG which) {
  LockedSheet sheet(window);
  return sheet.get() ? StringIn(sheet.get(), CopyOf(sheet.get(), which), offset) : nullptr;
}

void* SetControlData(HWND window, LONG offset, const void* source, LONG byteCount, LONG which) {
  LockedSheet sheet(window);
  // Negative counts are refused before the cast, which would turn -1 into the largest size_t.
  if (!sheet.get() || byteCount < 0) return nullptr;
  return CopyIn(sheet.get(), CopyOf(sheet.get(), which), offset, source,
                static_cast<size_t>(byteCount));
}

SheetSession* GetHostContext(HWND window) {
  LockedSheet sheet(window);
  return sheet.get() ? sheet.get()->session : nullptr;
}
