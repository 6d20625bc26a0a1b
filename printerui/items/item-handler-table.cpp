// The model's item handlers by event id.
//
// An item event reaches this table by one road: the UI core sends it through the driver callback
// table's session callback (slot 56, CallSessionHook in printerui/sheet-session.cpp) to the
// driver instance's item-event service (slot 35, DispatchItemEvent in
// settings/instance-services.cpp), which offers it to the macro page first (MacroPageDispatch)
// and then to the model's entry (PrinterUIServices::modelUIEventHook, ModelUIEventHook in
// item-dispatch.cpp); that entry calls ModelUIDispatch, the one call that looks an id up here.
// An id without a row is an information button's (information-buttons.cpp) or not taken.
//
// A handler is added as one row of its event id, kept in ascending order of id.
#include <windows.h>

#include <initializer_list>

#include "printerui/items/item-handler-internal.h"
#include "printerui/printerui-private.h"
#include "settings/instance.h"

LONG_PTR DefaultControlHandling(UIHostEvent* event, DriverInstance* instance) {
  return IsModelListControl(instance, event->controlRecord) ? ForwardItemEvent(event, instance) : 0;
}

namespace {

constexpr std::initializer_list<ItemHandlerRow> kItemHandlers = {
    {100, &SetupPageLimitItem},
    {101, &SummaryListItem},
    {102, &SaveSettingsItem},
    {103, &LoadSettingsItem},
    {104, &JobTypeItem},
    {105, &DuplexItem},
    {106, &StapleItem},
    {109, &AboutListItem},
    {136, &SetsPerCopyItem},
    {199, &SetupDefaultsItem},
    {200, &PaperPageItem},
    {201, &PaperModeItem},
    {202, &PaperDefaultsItem},
    {203, &TabPositionItem},
    {204, &PaperChoiceItem},
    {205, &PaperChoiceItem},
    {206, &PaperChoiceItem},
    {208, &PaperChoiceItem},
    {209, &CoverSourceItem},
    {210, &PaperChoiceItem},
    {211, &PaperChoiceItem},
    {212, &PaperChoiceItem},
    {214, &UserDefListUI},
    {215, &ApplyUserDefPages},
    {216, &ClearUserDefTray},
    {217, &ClearAllUserDefTrays},
    {218, &SelectUserDefTray},
    {220, &UserDefMediaTypeUI},
    {231, &ChapterListUI},
    {232, &DeleteChapterPage},
    {233, &ClearChapterPages},
    {234, &AddChapterPage},
    {235, &ModifyChapterPage},
    {301, &ResolutionItem},
    {303, &QualityDefaultsItem},
    {400, &AccessoriesPageLimitItem},
    {406, &TrayOptionItem},
    {407, &TrayOptionItem},
    {408, &TrayOptionItem},
    {409, &TwoTrayInterposerItem},
    {450, &AutoConfigureItem},
    {451, &AccessoriesDefaultsItem},
    {500, &UserCodePageItem},
    {501, &UserCodeItem},
    {600, &AdvancedPageLimitItem},
    {800, &JobDetailsDialogItem},
    {801, &CustomPaperDialogItem},
    {802, &AuthenticationDialogItem},
    {804, &LimitationButtonItem},
    {805, &LimitationDialogItem},
    {901, &AuthenticationBoxItem},
    {902, &EncryptionItem},
    {903, &NetworkKeyDialogItem},
    {910, &InputTraySelectorItem},
    {911, &DefinedTraysItem},
    {912, &UpdateTrayPapersItem},
    {913, &ResetTrayPapersItem},
    {999, &AdvancedDefaultsItem},
    {8002, &PaperPictureItem},
    {9156, &UpdateTrayPapersNowItem},
};

constexpr bool IdsAscend(std::initializer_list<ItemHandlerRow> rows) {
  const ItemHandlerRow* previous = nullptr;
  for (const ItemHandlerRow& row : rows) {
    if (previous && previous->eventId >= row.eventId) return false;
    previous = &row;
  }
  return true;
}
static_assert(IdsAscend(kItemHandlers), "one row per event id, in ascending order of id");

}  // namespace

std::span<const ItemHandlerRow> ItemHandlerTable() {
  return {kItemHandlers.begin(), kItemHandlers.size()};
}
