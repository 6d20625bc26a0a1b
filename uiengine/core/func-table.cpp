// The UI core's function table. Slots 0-8 hold stand-ins that the host replaces with its own
// services while it builds its driver instance; the other slots are the UI core's services.
#include <windows.h>

#include <type_traits>

#include "shared/ui-func-table.h"
#include "uiengine/sheet/add-on-internal.h"
#include "uiengine/controls/control-type-internal.h"
#include "uiengine/core/func-table-internal.h"
#include "uiengine/sheet/list-edit-internal.h"
#include "uiengine/controls/control-multi-select-internal.h"
#include "uiengine/sheet/page-builder-internal.h"
#include "uiengine/sheet/page-procedure-internal.h"
#include "uiengine/sheet/right-to-left-internal.h"
#include "uiengine/sheet/sheet-messages-internal.h"
#include "uiengine/controls/control-text-internal.h"
#include "uiengine/sheet/theme-api-internal.h"
#include "uiengine/sheet/value-store-internal.h"

namespace {

// A host service's stand-in: ignores its arguments and gives a constant (null for a pointer).
template <class Slot, LONG_PTR kAnswer>
struct HostStandIn;
// The partial specialisation takes the slot's function pointer type apart, so that Answer gets
// exactly the slot's result and parameters and its address fits the slot without a cast. The
// general template is declared but has no body, so a slot type that does not match this pattern
// stops the build.
template <class Result, class... Arguments, LONG_PTR kAnswer>
struct HostStandIn<Result (*)(Arguments...), kAnswer> {
  // Static, so that its address is an ordinary function pointer with no object behind it.
  static Result Answer(Arguments...) {
    // The choice is made at compile time and the other branch is not instantiated; it has to be,
    // because a static_cast from LONG_PTR to a pointer type would not compile.
    if constexpr (std::is_pointer_v<Result>) {
      // A pointer slot given a non-zero answer fails to build instead of quietly answering null.
      static_assert(kAnswer == 0);
      return nullptr;
    } else {
      // The constant is held as LONG_PTR for every slot and converted to the slot's own result
      // type here.
      return static_cast<Result>(kAnswer);
    }
  }
};

// Not const, because the host writes its services over the first nine slots. Designated
// initialisers must keep the order in which the structure declares its members, and a slot left
// out here would be null, so a call through it would crash. Until replaced, each host service
// answers 0 or null, except setCopyCount, which answers 1.
UIFuncTable uiFuncTable = {
    .hostServices =
        {
            .loadPrinterSettings = &HostStandIn<LoadPrinterSettingsService, 0>::Answer,
            .evaluateSettingExpression = &HostStandIn<RuleEvaluatorService, 0>::Answer,
            .getDriverInfo = &HostStandIn<GetDriverInfoService, 0>::Answer,
            .setDuplexMode = &HostStandIn<SetDuplexModeService, 0>::Answer,
            .setCopyCount = &HostStandIn<SetCopyCountService, 1>::Answer,
            .getPaperSourceList = &HostStandIn<GetPaperSourceListService, 0>::Answer,
            .setPaperSource = &HostStandIn<SetPaperSourceService, 0>::Answer,
            .setOrientation = &HostStandIn<SetOrientationService, 0>::Answer,
            .commitSettings = &HostStandIn<CommitSettingsService, 0>::Answer,
        },
    .addPageDescriptors = &AddPageDescriptors,
    .createPropertyPages = &CreatePropertyPages,
    .getPageControls = &GetPageControls,
    .dialogNotify = &DialogNotify,
    .defaultControlEvent = &DefaultControlEvent,
    .fileDialogHookProc = &FileDialogHookProc,
    .getControlValue = &GetControlValue,
    .setControlValue = &SetControlValue,
    .getControlString = &GetControlString,
    .setControlData = &SetControlData,
    .getHostContext = &GetHostContext,
    .runDependentDialog = &RunDependentDialog,
    .isPopupSheet = &IsPopupSheet,
    .addStringOverride = &AddStringOverride,
    .setStringOverride = &SetStringOverride,
    .removeStringOverride = &RemoveStringOverride,
    .insertControlListEntry = &InsertControlListEntry,
    .replaceControlListEntry = &ReplaceControlListEntry,
    .deleteControlListEntry = &DeleteControlListEntry,
    .setControlHideCondition = &SetControlHideCondition,
    .setControlDisableCondition = &SetControlDisableCondition,
    .hideAndDisableControl = &HideAndDisableControl,
    .createAddOnPageState = &CreateAddOnPageState,
    .createAddOnDialogState = &CreateAddOnDialogState,
    .destroyAddOnState = &DestroyAddOnState,
    .getAddOnHostContext = &GetAddOnHostContext,
    .isAddOnAttached = &IsAddOnAttached,
    .getAddOnSettings = &GetAddOnSettings,
    .hideAddOnWindow = &HideAddOnWindow,
    .enableAddOnWindow = &EnableAddOnWindow,
    .runAddOnDialog = &RunAddOnDialog,
    .getAddOnTemplate = &GetAddOnTemplate,
    .registerControlType = &RegisterControlType,
    .unregisterControlType = &UnregisterControlType,
    .getSavedValues = &GetSavedValues,
    .getWorkingValues = &GetWorkingValues,
    .allocMultiSelectBuffer = &AllocMultiSelectBuffer,
    .freeMultiSelectBuffer = &FreeMultiSelectBuffer,
    .isPageThemed = &IsPageThemed,
    .drawPageThemeBackground = &DrawPageThemeBackground,
    .sheetMessageBox = &SheetMessageBox,
    .isRightToLeft = &IsRightToLeft,
    .hasNativeMirroring = &HasNativeMirroring,
    .isAddOnThemed = &IsAddOnThemed,
    .drawAddOnThemeBackground = &DrawAddOnThemeBackground,
    .isAddOnRightToLeft = &IsAddOnRightToLeft,
    .addOnHasNativeMirroring = &AddOnHasNativeMirroring,
};

}  // namespace

// Gives the address of the one table, not a copy, so a service the host stores through this
// pointer is what every later reader of the table calls. No lock is taken here.
UIFuncTable* WINAPI GetUIFuncTable() { return &uiFuncTable; }
