// The model's page actions: the lists run when a page is opened and when it ends. An action list
// is a sequence of {type, data} entries; a branch continues in one of two lists by a model rule
// and a return entry comes back to the entry after the branch.
#include "recorder/recorder-private.h"
#include "shared/add-on.h"
#include "shared/finishing-model.h"

namespace {

// The deepest nesting of branches followed; a deeper branch is not taken.
constexpr int kMaxBranchDepth = 16;

}  // namespace

void jfCallAddOnPageHook(CorePdev* device, LONG moduleId) {
  DriverInstance* instance = device->pInstance;
  CoreModuleRecord* records = CoreModuleRecords(instance);
  for (ULONG_PTR i = 0; i < instance->coreModuleCount; ++i) {
    const AddOnFuncTable* addOn = records[i].addOn;
    if (!addOn || addOn->idAddOn != ULONG_PTR(moduleId)) continue;
    if (!addOn->reserved16) return;
    auto hook = reinterpret_cast<AddOnScriptEventHook>(addOn->reserved16);
    BYTE* settings = reinterpret_cast<BYTE*>(device->pSettings);
    hook(instance, device, device->pSettings, 0, ULONG_PTR(moduleId), 0, device->pageCounter,
         settings + records[i].documentPartOffset, settings + records[i].printerPartOffset);
    return;
  }
}

void jfRunPageActions(CorePdev* device, PageActionList list) {
  if (!device || !device->pInstance) return;
  DriverInstance* instance = device->pInstance;
  const PageAction* returns[kMaxBranchDepth];
  int depth = 0;
  const PageAction* entry = jfPageActionList(instance, list);
  while (entry) {
    switch (entry->type) {
      case kPageActionEnd:
        return;
      case kPageActionReturn:
        if (depth == 0) return;
        entry = returns[--depth];
        continue;
      case kPageActionBranch: {
        auto* branch = static_cast<const PageActionBranch*>(entry->data);
        if (!branch || depth == kMaxBranchDepth) break;
        const PageAction* next = jfRuleHolds(instance, branch->rule, device->pSettings)
                                     ? branch->whenHolds
                                     : branch->otherwise;
        if (!next) break;
        returns[depth++] = entry + 1;
        entry = next;
        continue;
      }
      case kPageActionAddOnHook:
        jfCallAddOnPageHook(device, LONG(reinterpret_cast<LONG_PTR>(entry->data)));
        break;
      case kPageActionHostEvent: {
        auto* event = static_cast<const PageActionEvent*>(entry->data);
        if (event && instance->sendCancelJobMarker)
          instance->sendCancelJobMarker(instance, device, device->pSettings, int(event->eventId),
                                        event->data, device->pageCounter);
        break;
      }
      default:
        break;
    }
    ++entry;
  }
}
