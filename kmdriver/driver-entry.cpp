// The driver entry: the engine version check, the list of published graphics functions (those
// whose slot the PCL core fills) and the start of the driver-wide state; DrvDisableDriver is the
// teardown.
#include <cstring>

#include "kmdriver/kmdriver-private.h"
#include "settings/model/model-data.h"

namespace {

template <class Function>
PFN Handler(Function* function) {
  return reinterpret_cast<PFN>(reinterpret_cast<void (*)()>(function));
}

// The PCL core's GetFuncTable, found in its image.
constexpr char kGetFuncTableName[] = "GetFuncTable";

// The PCL core loaded for a moment: its image, its module and its table.
struct LoadedPclCore {
  HANDLE image = nullptr;
  HANDLE module = nullptr;
  CoreFunctionTable* table = nullptr;

  LoadedPclCore() {
    LPCWSTR name = ModuleFileName(kModelTable[0].descriptor, kPclCoreRow);
    image = LoadSiblingImage(name);
    if (!image) {
      EngSetLastError(ERROR_MOD_NOT_FOUND);
      return;
    }
    module = LoadKernelSiblingModule(name);
    auto getFuncTable = reinterpret_cast<CoreGetFuncTableFunction>(
        EngFindImageProcAddress(image, const_cast<LPSTR>(kGetFuncTableName)));
    if (!getFuncTable) {
      EngSetLastError(ERROR_PROC_NOT_FOUND);
      return;
    }
    table = getFuncTable(module);
  }
  ~LoadedPclCore() {
    if (image) EngUnloadImage(image);
    if (module) EngFreeModule(module);
  }
  LoadedPclCore(const LoadedPclCore&) = delete;
  LoadedPclCore& operator=(const LoadedPclCore&) = delete;
};

}  // namespace

const CoreDdiMapEntry kCoreDdiMap[kCoreDdiMapSize] = {
    {kCoreEnablePdev, INDEX_DrvEnablePDEV, Handler(&DrvEnablePDEV)},
    {kCoreResetPdev, INDEX_DrvResetPDEV, Handler(&DrvResetPDEV)},
    {kCoreCompletePdev, INDEX_DrvCompletePDEV, Handler(&DrvCompletePDEV)},
    {kCoreDisablePdev, INDEX_DrvDisablePDEV, Handler(&DrvDisablePDEV)},
    {kCoreEnableSurface, INDEX_DrvEnableSurface, Handler(&DrvEnableSurface)},
    {kCoreDisableSurface, INDEX_DrvDisableSurface, Handler(&DrvDisableSurface)},
    {kCoreTextOut, INDEX_DrvTextOut, Handler(&DrvTextOut)},
    {kCoreQueryFont, INDEX_DrvQueryFont, Handler(&DrvQueryFont)},
    {kCoreQueryFontTree, INDEX_DrvQueryFontTree, Handler(&DrvQueryFontTree)},
    {kCoreQueryFontData, INDEX_DrvQueryFontData, Handler(&DrvQueryFontData)},
    {kCoreGetGlyphMode, INDEX_DrvGetGlyphMode, Handler(&DrvGetGlyphMode)},
    {kCoreQueryAdvanceWidths, INDEX_DrvQueryAdvanceWidths, Handler(&DrvQueryAdvanceWidths)},
    {kCoreStartPage, INDEX_DrvStartPage, Handler(&DrvStartPage)},
    {kCoreStartDoc, INDEX_DrvStartDoc, Handler(&DrvStartDoc)},
    {kCoreEndDoc, INDEX_DrvEndDoc, Handler(&DrvEndDoc)},
    {kCoreSendPage, INDEX_DrvSendPage, Handler(&DrvSendPage)},
    {kCoreStartBanding, INDEX_DrvStartBanding, Handler(&DrvStartBanding)},
    {kCoreNextBand, INDEX_DrvNextBand, Handler(&DrvNextBand)},
    {kCoreRealizeBrush, INDEX_DrvRealizeBrush, Handler(&DrvRealizeBrush)},
    {kCoreDitherColor, INDEX_DrvDitherColor, Handler(&DrvDitherColor)},
    {kCoreEscape, INDEX_DrvEscape, Handler(&DrvEscape)},
    {kCoreDrawEscape, INDEX_DrvDrawEscape, Handler(&DrvDrawEscape)},
    {kCoreBitBlt, INDEX_DrvBitBlt, Handler(&DrvBitBlt)},
    {kCoreStretchBlt, INDEX_DrvStretchBlt, Handler(&DrvStretchBlt)},
    {kCoreCopyBits, INDEX_DrvCopyBits, Handler(&DrvCopyBits)},
    {kCorePaint, INDEX_DrvPaint, Handler(&DrvPaint)},
    {kCoreStrokePath, INDEX_DrvStrokePath, Handler(&DrvStrokePath)},
    {kCoreFillPath, INDEX_DrvFillPath, Handler(&DrvFillPath)},
    {kCoreStrokeAndFillPath, INDEX_DrvStrokeAndFillPath, Handler(&DrvStrokeAndFillPath)},
    {kCoreFontManagement, INDEX_DrvFontManagement, Handler(&DrvFontManagement)},
    {kCoreQuerySpoolType, INDEX_DrvQuerySpoolType, Handler(&DrvQuerySpoolType)},
    {kCoreDisableDriver, INDEX_DrvDisableDriver, Handler(&DrvDisableDriver)},
};

ULONG BuildDrvFnList(DRVFN* functions) {
  LoadedPclCore core;
  if (!core.table) return 0;
  ULONG count = 0;
  for (const CoreDdiMapEntry& entry : kCoreDdiMap) {
    if (!core.table->slots[entry.coreSlot]) continue;
    functions[count].iFunc = entry.functionIndex;
    functions[count].pfn = entry.handler;
    ++count;
  }
  // The table's first call set up the core's heap and semaphores; nothing uses them yet.
  if (auto disable = SlotOf<CoreDisableDriverFunction>(core.table, kCoreDisableDriver)) disable();
  return count;
}

BOOL APIENTRY DrvEnableDriver(ULONG engineVersion, ULONG size, DRVENABLEDATA* functions) {
  if (engineVersion < kLowestEngineVersion) {
    EngSetLastError(ERROR_BAD_DRIVER_LEVEL);
    return FALSE;
  }
  // The list is written in place: the caller's buffer must hold every entry of the map.
  if (!functions || size < kCoreDdiMapSize * sizeof(DRVFN)) {
    EngSetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  auto* list = reinterpret_cast<DRVFN*>(functions);
  ULONG count = BuildDrvFnList(list);
  if (count == 0) return FALSE;  // the PCL core is missing: its error stands
  if (!StartKernelDriver(engineVersion)) {
    memset(static_cast<void*>(list), 0, count * sizeof(DRVFN));
    return FALSE;
  }
  return TRUE;
}

VOID APIENTRY DrvDisableDriver() { RunDriverTeardown(); }
