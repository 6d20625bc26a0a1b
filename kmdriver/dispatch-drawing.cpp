// The eight drawing dispatchers and the hooks around them: a hook the model supplies sees the
// call before the core (and may decide its result, skip the core or change its arguments) and
// again after it (and may decide the result).
#include <tuple>
#include <utility>

#include "kmdriver/kmdriver-private.h"

namespace {

// The eight Drv drawing entries hand their core slot, a pair of hook ids and their arguments to
// CallDrawingSlot, which admits the surface's device and picks one id by the device's mode. If
// afDrawingHooks marks that id, one DrawingHookBlock serves the call before the core and the call
// after it, carrying the arguments as words and the hook's wishes as flags. QueryDrawingHooks must
// have filled afDrawingHooks beforehand; EnablePdevOnInstance runs it for each new device. The
// core function is looked up only after the first hook call, because that call can replace the
// target surface.
struct DrawingHookPair {
  DrawingHookId journal;  // for a device that records a journal
  DrawingHookId other;
};

// The fold writes argument i to word i, so the target surface is word 0. DrvPaint, for example,
// fills words 0 to 4, with the mix in word 4, and the other words keep the zeros of the block's
// initializer.
template <class Tuple, size_t... Index>
void StoreArguments(const Tuple& arguments, DrawingHookBlock* block,
                    std::index_sequence<Index...>) {
  ((block->arguments[Index] = HookArgumentWord(std::get<Index>(arguments))), ...);
}

// Converts each word back to the type of its tuple element, in the order StoreArguments used. The
// whole list is taken, so a hook that changes one argument must leave the words of the others
// intact.
template <class Tuple, size_t... Index>
void TakeArguments(Tuple& arguments, const DrawingHookBlock& block, std::index_sequence<Index...>) {
  ((std::get<Index>(arguments) =
        HookArgumentFromWord<std::tuple_element_t<Index, Tuple>>(block.arguments[Index])),
   ...);
}

// Reads the result from a flag bit, not from block.result, which CallDrawingSlot uses when the
// first hook call answers without kHookGivesResult.
BOOL HookResult(const DrawingHookBlock& block) {
  return (block.flags & kHookResultTrue) ? TRUE : FALSE;
}

// The drawing dispatcher: the target surface is the first argument.
template <class Function, class... Arguments>
BOOL CallDrawingSlot(CoreSlot slot, DrawingHookPair hooks, SURFOBJ* target, Arguments... rest) {
  // A refused device ends the call before any hook runs; AdmitDevice has already set the last
  // error.
  CorePdev* device = AdmitDevice(DeviceOfSurface(target), CancelCheck::Applies);
  if (!device) return FALSE;
  int hookId = device->iPdevMode == kCorePdevRecording ? hooks.journal : hooks.other;
  // Hook ids count from kDrawingHookFirst, so the difference is the array index, the same mapping
  // QueryDrawingHooks uses to fill the flags.
  bool hooked = device->afDrawingHooks[hookId - kDrawingHookFirst] != 0;

  // The tuple holds copies, so replacing an argument changes what the core receives and not the
  // caller's variables. Pointers are copied, but what they point to is shared.
  std::tuple<SURFOBJ*, Arguments...> arguments(target, rest...);
  constexpr size_t kCount = std::tuple_size_v<decltype(arguments)>;
  // Stops the build if a dispatcher has more arguments than the block has words. DrvBitBlt and
  // DrvStretchBlt need the most, 11 each.
  static_assert(kCount <= kDrawingHookArgumentCount);
  DrawingHookBlock block = {kHookBlockInitialFlags, 1, {}};
  if (hooked) {
    StoreArguments(arguments, &block, std::make_index_sequence<kCount>());
    if (CallDrawingHook(device, hookId, &block)) {
      // This result counts only if the hook also skips the core. Otherwise it is dropped at the
      // end of the block and the core's own result is used.
      BOOL result = (block.flags & kHookGivesResult) ? HookResult(block) : BOOL(block.result);
      if (block.flags & kHookReplacesArguments)
        TakeArguments(arguments, block, std::make_index_sequence<kCount>());
      // Leaving here also omits the second hook call.
      if (block.flags & kHookSkipsCore) return result;
    }
  }

  // A hook may have put another surface in front: its device's table serves the call.
  BOOL result = FALSE;
  CorePdev* targetDevice = DeviceOfSurface(std::get<0>(arguments));
  // The signature is tested again because this surface may not be the one AdmitDevice saw. The
  // current device remains the admitted one.
  if (!targetDevice || targetDevice->dwSignature != kCorePdevSignature) {
    EngSetLastError(ERROR_INVALID_PARAMETER);
  } else if (auto function = SlotOf<Function>(targetDevice->pFuncTable, slot)) {
    result = std::apply(function, arguments);
  }

  if (hooked) {
    // Only the pre-call bit is cleared; the other flags and the argument words stay as the first
    // call left them. This second call is made even when the core failed or its slot was empty, so
    // the hook can still decide the result.
    block.flags &= ~ULONG(kHookPreCall);
    if (CallDrawingHook(device, hookId, &block) && (block.flags & kHookGivesResult))
      return HookResult(block);
  }
  return result;
}

}  // namespace

// Only an answer of exactly 1 counts as handled. A missing device, instance or model hook reads as
// not handled, and the caller goes on with the core.
BOOL CallDrawingHook(CorePdev* device, int hookId, DrawingHookBlock* block) {
  DriverInstance* instance = device ? device->pInstance : nullptr;
  if (!instance || !instance->callModelHook) return FALSE;
  return instance->callModelHook(instance, device, nullptr, hookId, block, 0) == 1;
}

void QueryDrawingHooks(CorePdev* device) {
  DriverInstance* instance = device->pInstance;
  for (int index = 0; index < kDrawingHookCount; ++index) {
    // The question is asked under hook id 0, with the id in question passed by address as the
    // data. An answer of 1 sets the flag; without an instance or model hook the flags become 0.
    ULONG hookId = ULONG(kDrawingHookFirst + index);
    device->afDrawingHooks[index] =
        instance && instance->callModelHook &&
        instance->callModelHook(instance, device, nullptr, 0, &hookId, 0) == 1;
  }
}

BOOL APIENTRY DrvBitBlt(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip,
                        XLATEOBJ* translation, RECTL* targetRect, POINTL* sourcePoint,
                        POINTL* maskPoint, BRUSHOBJ* brush, POINTL* brushOrigin, ROP4 rop4) {
  return CallDrawingSlot<CoreBitBltFunction>(kCoreBitBlt, {kHookBitBltJournal, kHookBitBlt}, target,
                                             source, mask, clip, translation, targetRect,
                                             sourcePoint, maskPoint, brush, brushOrigin, rop4);
}

BOOL APIENTRY DrvCopyBits(SURFOBJ* target, SURFOBJ* source, CLIPOBJ* clip, XLATEOBJ* translation,
                          RECTL* targetRect, POINTL* sourcePoint) {
  return CallDrawingSlot<CoreCopyBitsFunction>(kCoreCopyBits, {kHookCopyBitsJournal, kHookCopyBits},
                                               target, source, clip, translation, targetRect,
                                               sourcePoint);
}

BOOL APIENTRY DrvFillPath(SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, BRUSHOBJ* brush,
                          POINTL* brushOrigin, MIX mix, FLONG options) {
  return CallDrawingSlot<CoreFillPathFunction>(kCoreFillPath, {kHookFillPathJournal, kHookFillPath},
                                               surface, path, clip, brush, brushOrigin, mix,
                                               options);
}

BOOL APIENTRY DrvPaint(SURFOBJ* surface, CLIPOBJ* clip, BRUSHOBJ* brush, POINTL* brushOrigin,
                       MIX mix) {
  return CallDrawingSlot<CorePaintFunction>(kCorePaint, {kHookPaintJournal, kHookPaint}, surface,
                                            clip, brush, brushOrigin, mix);
}

BOOL APIENTRY DrvStretchBlt(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip,
                            XLATEOBJ* translation, COLORADJUSTMENT* colorAdjustment,
                            POINTL* halftoneOrigin, RECTL* targetRect, RECTL* sourceRect,
                            POINTL* maskPoint, ULONG mode) {
  return CallDrawingSlot<CoreStretchBltFunction>(
      kCoreStretchBlt, {kHookStretchBltJournal, kHookStretchBlt}, target, source, mask, clip,
      translation, colorAdjustment, halftoneOrigin, targetRect, sourceRect, maskPoint, mode);
}

BOOL APIENTRY DrvStrokePath(SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* transform,
                            BRUSHOBJ* brush, POINTL* brushOrigin, LINEATTRS* lineAttributes,
                            MIX mix) {
  return CallDrawingSlot<CoreStrokePathFunction>(kCoreStrokePath,
                                                 {kHookStrokePathJournal, kHookStrokePath}, surface,
                                                 path, clip, transform, brush, brushOrigin,
                                                 lineAttributes, mix);
}

// The order of the arguments fixes the hook's word numbers: the stroke brush travels in word 4 and
// the fill brush in word 6.
BOOL APIENTRY DrvStrokeAndFillPath(SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip,
                                   XFORMOBJ* transform, BRUSHOBJ* stroke, LINEATTRS* lineAttributes,
                                   BRUSHOBJ* fill, POINTL* brushOrigin, MIX fillMix,
                                   FLONG options) {
  return CallDrawingSlot<CoreStrokeAndFillPathFunction>(
      kCoreStrokeAndFillPath, {kHookStrokeAndFillPathJournal, kHookStrokeAndFillPath}, surface,
      path, clip, transform, stroke, lineAttributes, fill, brushOrigin, fillMix, options);
}

BOOL APIENTRY DrvTextOut(SURFOBJ* surface, STROBJ* text, FONTOBJ* font, CLIPOBJ* clip, RECTL* extra,
                         RECTL* opaque, BRUSHOBJ* foreground, BRUSHOBJ* opaqueBrush, POINTL* origin,
                         MIX mix) {
  return CallDrawingSlot<CoreTextOutFunction>(kCoreTextOut, {kHookTextOutJournal, kHookTextOut},
                                              surface, text, font, clip, extra, opaque, foreground,
                                              opaqueBrush, origin, mix);
}
