/*
 * Builds a core function table out of generated stubs, so that a test can call a dispatcher and
 * then see which slot it reached and with what. Each stub appends one SlotCall to the list that
 * SlotCalls() returns and then answers kSlotAnswer. The list is shared by every table made here
 * and nothing in this code empties it, so calls from several devices, or from an earlier test,
 * stay in one sequence until a caller clears it.
 */
#include "kmdriver/tests/recording-table.h"

namespace {

// The cast to PFN drops the signature, so Function must be the type the slot is later called
// through; the compiler can't notice a mismatch once the pointer is in the table.
template <int Slot, class Function>
PFN Recording() {
  return reinterpret_cast<PFN>(reinterpret_cast<void (*)()>(&Recorder<Slot, Function>::Call));
}

}  // namespace

std::vector<SlotCall>& SlotCalls() {
  // Built on the first call and kept for the whole process. A reference to the vector stays good,
  // but one to an element may dangle after the next recorded call.
  static std::vector<SlotCall> calls;
  return calls;
}

CoreFunctionTable MakeRecordingTable() {
  // The braces zero the table, so a slot without an assignment below stays null instead of holding
  // a stray pointer.
  CoreFunctionTable table{};
  PFN* slots = table.slots;
  slots[kCoreResetPdev] = Recording<kCoreResetPdev, CoreResetPdevFunction>();
  slots[kCoreCompletePdev] = Recording<kCoreCompletePdev, CoreCompletePdevFunction>();
  slots[kCoreDisablePdev] = Recording<kCoreDisablePdev, CoreDisablePdevFunction>();
  slots[kCoreEnableSurface] = Recording<kCoreEnableSurface, CoreEnableSurfaceFunction>();
  slots[kCoreDisableSurface] = Recording<kCoreDisableSurface, CoreDisableSurfaceFunction>();
  slots[kCoreTextOut] = Recording<kCoreTextOut, CoreTextOutFunction>();
  slots[kCoreQueryFont] = Recording<kCoreQueryFont, CoreQueryFontFunction>();
  slots[kCoreQueryFontTree] = Recording<kCoreQueryFontTree, CoreQueryFontTreeFunction>();
  slots[kCoreQueryFontData] = Recording<kCoreQueryFontData, CoreQueryFontDataFunction>();
  slots[kCoreGetGlyphMode] = Recording<kCoreGetGlyphMode, CoreGetGlyphModeFunction>();
  slots[kCoreQueryAdvanceWidths] =
      Recording<kCoreQueryAdvanceWidths, CoreQueryAdvanceWidthsFunction>();
  slots[kCoreStartDoc] = Recording<kCoreStartDoc, CoreStartDocFunction>();
  // Slots may share a function type, as this one and the next do; the slot number in the template
  // arguments still gives each its own stub and its own mark in the list.
  slots[kCoreStartPage] = Recording<kCoreStartPage, CorePageFunction>();
  slots[kCoreSendPage] = Recording<kCoreSendPage, CorePageFunction>();
  slots[kCoreEndDoc] = Recording<kCoreEndDoc, CoreEndDocFunction>();
  slots[kCoreStartBanding] = Recording<kCoreStartBanding, CoreBandFunction>();
  slots[kCoreNextBand] = Recording<kCoreNextBand, CoreBandFunction>();
  slots[kCoreEscape] = Recording<kCoreEscape, CoreEscapeFunction>();
  slots[kCoreDrawEscape] = Recording<kCoreDrawEscape, CoreDrawEscapeFunction>();
  slots[kCoreRealizeBrush] = Recording<kCoreRealizeBrush, CoreRealizeBrushFunction>();
  slots[kCoreDitherColor] = Recording<kCoreDitherColor, CoreDitherColorFunction>();
  slots[kCoreBitBlt] = Recording<kCoreBitBlt, CoreBitBltFunction>();
  slots[kCoreStretchBlt] = Recording<kCoreStretchBlt, CoreStretchBltFunction>();
  slots[kCoreCopyBits] = Recording<kCoreCopyBits, CoreCopyBitsFunction>();
  slots[kCorePaint] = Recording<kCorePaint, CorePaintFunction>();
  slots[kCoreStrokePath] = Recording<kCoreStrokePath, CoreStrokePathFunction>();
  slots[kCoreFillPath] = Recording<kCoreFillPath, CoreFillPathFunction>();
  slots[kCoreStrokeAndFillPath] =
      Recording<kCoreStrokeAndFillPath, CoreStrokeAndFillPathFunction>();
  slots[kCoreFontManagement] = Recording<kCoreFontManagement, CoreFontManagementFunction>();
  slots[kCoreQuerySpoolType] = Recording<kCoreQuerySpoolType, CoreQuerySpoolTypeFunction>();
  return table;
}
