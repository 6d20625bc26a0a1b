// The UI core's function table. Slots 0-8 hold stand-ins that the host replaces with its own
// services while it builds its driver instance; the other slots are the UI core's services.
#include <windows.h>

#include <type_traits>

#include "shared/ui-func-table.h"
#include "shared/unbuilt-service.h"
#include "uiengine/control-type-private.h"
#include "uiengine/func-table-private.h"
#include "uiengine/list-edit-private.h"
#include "uiengine/multi-select-control-private.h"
#include "uiengine/page-builder-private.h"
#include "uiengine/page-procedure-private.h"
#include "uiengine/right-to-left-private.h"
#include "uiengine/sheet-messages-private.h"
#include "uiengine/text-control-private.h"
#include "uiengine/theme-api-private.h"
#include "uiengine/value-store-private.h"

namespace {

// A host service's stand-in: ignores its arguments and gives a constant (null for a pointer).
template <class Slot, LONG_PTR kAnswer>
struct HostStandIn;
template <class Result, class... Arguments, LONG_PTR kAnswer>
struct HostStandIn<Result (*)(Arguments...), kAnswer> {
  static Result Answer(Arguments...) {
    if constexpr (std::is_pointer_v<Result>) {
      static_assert(kAnswer == 0);
      return nullptr;
    } else {
      return static_cast<Result>(kAnswer);
    }
  }
};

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
    // placeholder: add-on pages and dialogs (needs the window system)
    .createAddOnPageState = kUnbuilt<decltype(UIFuncTable::createAddOnPageState)>,
    // placeholder: add-on pages and dialogs (needs the window system)
    .createAddOnDialogState = kUnbuilt<decltype(UIFuncTable::createAddOnDialogState)>,
    // placeholder: add-on pages and dialogs
    .destroyAddOnState = kUnbuilt<decltype(UIFuncTable::destroyAddOnState)>,
    // placeholder: add-on pages and dialogs
    .getAddOnHostContext = kUnbuilt<decltype(UIFuncTable::getAddOnHostContext)>,
    // placeholder: add-on pages and dialogs
    .isAddOnAttached = kUnbuilt<decltype(UIFuncTable::isAddOnAttached)>,
    // placeholder: add-on pages and dialogs
    .getAddOnSettings = kUnbuilt<decltype(UIFuncTable::getAddOnSettings)>,
    // placeholder: add-on pages and dialogs (needs the window system)
    .hideAddOnWindow = kUnbuilt<decltype(UIFuncTable::hideAddOnWindow)>,
    // placeholder: add-on pages and dialogs (needs the window system)
    .enableAddOnWindow = kUnbuilt<decltype(UIFuncTable::enableAddOnWindow)>,
    // placeholder: add-on pages and dialogs (needs the window system)
    .runAddOnDialog = kUnbuilt<decltype(UIFuncTable::runAddOnDialog)>,
    // placeholder: add-on pages and dialogs
    .getAddOnTemplate = kUnbuilt<decltype(UIFuncTable::getAddOnTemplate)>,
    .registerControlType = &RegisterControlType,
    .unregisterControlType = &UnregisterControlType,
    // placeholder: add-on pages and dialogs
    .getSavedValues = kUnbuilt<decltype(UIFuncTable::getSavedValues)>,
    // placeholder: add-on pages and dialogs
    .getWorkingValues = kUnbuilt<decltype(UIFuncTable::getWorkingValues)>,
    .allocMultiSelectBuffer = &AllocMultiSelectBuffer,
    .freeMultiSelectBuffer = &FreeMultiSelectBuffer,
    .isPageThemed = &IsPageThemed,
    .drawPageThemeBackground = &DrawPageThemeBackground,
    .sheetMessageBox = &SheetMessageBox,
    .isRightToLeft = &IsRightToLeft,
    .hasNativeMirroring = &HasNativeMirroring,
    // placeholder: the visual-style wrapper for add-on windows (needs the window system)
    .isAddOnThemed = kUnbuilt<decltype(UIFuncTable::isAddOnThemed)>,
    // placeholder: the visual-style wrapper for add-on windows (needs the window system)
    .drawAddOnThemeBackground = kUnbuilt<decltype(UIFuncTable::drawAddOnThemeBackground)>,
    // placeholder: add-on pages' right-to-left mirroring (needs the window system)
    .isAddOnRightToLeft = kUnbuilt<decltype(UIFuncTable::isAddOnRightToLeft)>,
    // placeholder: add-on pages' right-to-left mirroring (needs the window system)
    .addOnHasNativeMirroring = kUnbuilt<decltype(UIFuncTable::addOnHasNativeMirroring)>,
};

}  // namespace

UIFuncTable* WINAPI GetUIFuncTable() { return &uiFuncTable; }
