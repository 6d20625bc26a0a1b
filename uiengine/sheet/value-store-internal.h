// The value store: the sheet's reference and working copies of the settings record, addressed by
// SettingOffset. Every operation checks that what it reads or writes lies inside the value block;
// an offset outside it (or no state) reads 0 or null and writes nothing.
#ifndef VELMAR_UIENGINE_SHEET_VALUE_STORE_INTERNAL_H
#define VELMAR_UIENGINE_SHEET_VALUE_STORE_INTERNAL_H

#include <windows.h>

#include "shared/ui-page.h"

// Region bits 01 add the start of the printer part, 11 the start of the runtime part, 00 and 10
// nothing; the byte offset into a value block, false when `byteCount` bytes from there do not
// lie inside it.
bool DecodeValueOffset(UISheetState* state, LONG_PTR offset, size_t byteCount, size_t* at);

LONG ReadValue(UISheetState* state, LONG_PTR offset);
LONG WriteValue(UISheetState* state, LONG_PTR offset, LONG value);  // the previous value
LONG ReadReferenceValue(UISheetState* state, LONG_PTR offset);
LONG WriteReferenceValue(UISheetState* state, LONG_PTR offset, LONG value);
WCHAR* ValueString(UISheetState* state, LONG_PTR offset);
WCHAR* ReferenceString(UISheetState* state, LONG_PTR offset);
// Copies `byteCount` bytes to the offset; the destination, or null when they do not fit.
void* CopyValueData(UISheetState* state, LONG_PTR offset, const void* source, size_t byteCount);
void* CopyReferenceData(UISheetState* state, LONG_PTR offset, const void* source, size_t byteCount);
// `byteCount` bytes at the offset of a block (the working, reference or a defaults copy); null
// when they do not lie inside it.
BYTE* ValueBytes(UISheetState* state, CompleteDevmode* block, LONG_PTR offset, size_t byteCount);
LONG ReadSessionValue(UISheetState* state, LONG_PTR offset);
void CommitValues(UISheetState* state);  // working copy over the reference copy
void RevertValues(UISheetState* state);  // reference copy over the working copy

// A value-bearing record's value: its decoded offset, its place in `source` (the session's
// default settings when null) and in the working copy; false when it has none or it is outside.
struct RecordValuePointers {
  size_t at;
  BYTE* source;
  BYTE* working;
};
bool GetRecordValuePointers(UISheetState* state, const UIControlRecord* record,
                            CompleteDevmode* source, RecordValuePointers* pointers);
// Copies a value-bearing record's 32-bit value from `source` into the working copy; 1 when it
// differed.
int CopyRecordDefault(UISheetState* state, const UIControlRecord* record, CompleteDevmode* source);

// UI slots 15-19: the state found from any window of the sheet, locked for the call.
LONG GetControlValue(HWND window, LONG offset, LONG which);
LONG SetControlValue(HWND window, LONG offset, LONG value, LONG which);
void* GetControlString(HWND window, LONG offset, LONG which);
void* SetControlData(HWND window, LONG offset, const void* source, LONG byteCount, LONG which);
SheetSession* GetHostContext(HWND window);

#endif
