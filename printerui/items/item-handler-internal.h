// The model's item handlers: the handlers of the host events that the UI core sends for the
// controls and pages whose records carry an event id, one handler per event id, in a table that
// the dispatcher looks the event's id up in. ("Item" here is an event id of a page's control or
// of the page itself; the UI core's control records and the settings' item ids are other things.)
#ifndef VELMAR_PRINTERUI_ITEMS_ITEM_HANDLER_INTERNAL_H
#define VELMAR_PRINTERUI_ITEMS_ITEM_HANDLER_INTERNAL_H

#include <windows.h>

#include <initializer_list>
#include <span>

#include "settings/model/sheet-items.h"
#include "shared/complete-devmode.h"
#include "shared/driver-instance.h"
#include "shared/ui-page.h"

// A handler leaves 1 (taken), -1 (taken, refresh the page) or 0 (refused) in the event's result
// and returns nonzero when it took the event.
using ItemHandler = LONG_PTR (*)(UIHostEvent* event, DriverInstance* instance,
                                 CompleteDevmode* settings);

struct ItemHandlerRow {
  LONG_PTR eventId;
  ItemHandler handler;
};

// The model's table (item-handler-table.cpp): one row per event id, in ascending order of id.
std::span<const ItemHandlerRow> ItemHandlerTable();

// The handler of `eventId` in `rows` (ascending by id); null when no row lists the id.
ItemHandler FindItemHandler(std::span<const ItemHandlerRow> rows, LONG_PTR eventId);

// The model's switch from event id to item handler: the result of the handler of the event's id,
// 0 (without touching the settings) for an id the table does not list or no event.
LONG_PTR ModelUIDispatch(UIHostEvent* event, DriverInstance* instance, CompleteDevmode* settings);

// Whether a record is one of the control records of the model's page list or dialog list.
BOOL IsModelListControl(const DriverInstance* instance, const void* record);

// The default of a code a handler does not take: an event of a control on the model's pages goes
// to the UI core's default handling, so that the control stores its value as one without an
// event id does; a page's or dialog's event, whose record is a page definition, stays untaken.
LONG_PTR DefaultControlHandling(UIHostEvent* event, DriverInstance* instance);

// The printer's network key (job-control value 11) into the runtime part's `AuthNetkey`; a key
// that is missing leaves it as it is.
void LoadNetworkKey(const DriverInstance* instance, CompleteDevmode* settings);

// The entry number of a combo or list box's selection (the low 16 bits of its item data), -1 for
// none.
LONG SelectedEntry(HWND control);

// ---- The item messages ----
// Every item message has the caption of the item messages, is owned by the event's control
// window and gives the keyboard focus back to that control; each text is a language module
// string of at most 256 characters.

// The model layer's ShowItemTexts and ShowItemMessage (settings/model/sheet-items.h) are their
// common form.
// One text, task-modal, with the information icon.
void ShowBalloonMessage(UIHostEvent* event, DriverInstance* instance, UINT textId);
void ShowBalloonMessageAt(DriverInstance* instance, UIHostEvent* event, UINT textId);
// Two or three texts run together, or two with a blank line between them; information icon.
void ShowBalloonMessage2(UIHostEvent* event, DriverInstance* instance, UINT first, UINT second);
void ShowBalloonMessageGap(UIHostEvent* event, DriverInstance* instance, UINT first, UINT second);
void ShowBalloonMessage3(UIHostEvent* event, DriverInstance* instance, UINT first, UINT second,
                         UINT third);
// Ends an ANSI buffer at its start; the buffer.
LPSTR ClearText(LPSTR buffer);

// ---- The information buttons (information-buttons.cpp) ----
BOOL IsInformationButton(LONG_PTR eventId);
// Takes every event of an information button; on a change shows its texts (result 1). 0 for an
// id that is no information button's.
LONG_PTR HandleInformationButton(UIHostEvent* event, DriverInstance* instance);

// ---- The handlers ----
// The settings summary and the export file (settings-export.cpp).
LONG_PTR SummaryListItem(UIHostEvent* event, DriverInstance* instance, CompleteDevmode* settings);
LONG_PTR SaveSettingsItem(UIHostEvent* event, DriverInstance* instance, CompleteDevmode* settings);
LONG_PTR LoadSettingsItem(UIHostEvent* event, DriverInstance* instance, CompleteDevmode* settings);
// Job type, copies, finishing, quality, user code and authentication (job-items.cpp).
LONG_PTR JobTypeItem(UIHostEvent* event, DriverInstance* instance, CompleteDevmode* settings);
LONG_PTR DuplexItem(UIHostEvent* event, DriverInstance* instance, CompleteDevmode* settings);
LONG_PTR StapleItem(UIHostEvent* event, DriverInstance* instance, CompleteDevmode* settings);
LONG_PTR SetsPerCopyItem(UIHostEvent* event, DriverInstance* instance, CompleteDevmode* settings);
LONG_PTR SetupDefaultsItem(UIHostEvent* event, DriverInstance* instance, CompleteDevmode* settings);
LONG_PTR ResolutionItem(UIHostEvent* event, DriverInstance* instance, CompleteDevmode* settings);
LONG_PTR QualityDefaultsItem(UIHostEvent* event, DriverInstance* instance,
                             CompleteDevmode* settings);
LONG_PTR UserCodePageItem(UIHostEvent* event, DriverInstance* instance, CompleteDevmode* settings);
LONG_PTR UserCodeItem(UIHostEvent* event, DriverInstance* instance, CompleteDevmode* settings);
LONG_PTR JobDetailsDialogItem(UIHostEvent* event, DriverInstance* instance,
                              CompleteDevmode* settings);
LONG_PTR CustomPaperDialogItem(UIHostEvent* event, DriverInstance* instance,
                               CompleteDevmode* settings);
LONG_PTR AuthenticationDialogItem(UIHostEvent* event, DriverInstance* instance,
                                  CompleteDevmode* settings);
LONG_PTR EncryptionItem(UIHostEvent* event, DriverInstance* instance, CompleteDevmode* settings);
LONG_PTR NetworkKeyDialogItem(UIHostEvent* event, DriverInstance* instance,
                              CompleteDevmode* settings);
// The tab position box of the paper page.
LONG_PTR TabPositionItem(UIHostEvent* event, DriverInstance* instance, CompleteDevmode* settings);
// The administrator's limitations and locks (printerui/limitations.cpp): the page events of the
// settings, accessories and advanced pages, the limitation button and dialog, the user
// authentication box, the advanced and accessories pages' defaults and the tray options.
LONG_PTR SetupPageLimitItem(UIHostEvent* event, DriverInstance* instance,
                            CompleteDevmode* settings);
LONG_PTR AccessoriesPageLimitItem(UIHostEvent* event, DriverInstance* instance,
                                  CompleteDevmode* settings);
LONG_PTR AdvancedPageLimitItem(UIHostEvent* event, DriverInstance* instance,
                               CompleteDevmode* settings);
LONG_PTR LimitationButtonItem(UIHostEvent* event, DriverInstance* instance,
                              CompleteDevmode* settings);
LONG_PTR LimitationDialogItem(UIHostEvent* event, DriverInstance* instance,
                              CompleteDevmode* settings);
LONG_PTR AuthenticationBoxItem(UIHostEvent* event, DriverInstance* instance,
                               CompleteDevmode* settings);
LONG_PTR AdvancedDefaultsItem(UIHostEvent* event, DriverInstance* instance,
                              CompleteDevmode* settings);
LONG_PTR TrayOptionItem(UIHostEvent* event, DriverInstance* instance, CompleteDevmode* settings);
LONG_PTR AccessoriesDefaultsItem(UIHostEvent* event, DriverInstance* instance,
                                 CompleteDevmode* settings);
// The duplex lock of the paper choices (printerui/duplex-lock.cpp): the paper page's sources and
// media, its cover source, its paper picture, its paper mode and its defaults button.
LONG_PTR PaperChoiceItem(UIHostEvent* event, DriverInstance* instance, CompleteDevmode* settings);
LONG_PTR CoverSourceItem(UIHostEvent* event, DriverInstance* instance, CompleteDevmode* settings);
LONG_PTR PaperPictureItem(UIHostEvent* event, DriverInstance* instance, CompleteDevmode* settings);
LONG_PTR PaperModeItem(UIHostEvent* event, DriverInstance* instance, CompleteDevmode* settings);
LONG_PTR PaperDefaultsItem(UIHostEvent* event, DriverInstance* instance, CompleteDevmode* settings);
// The accessories page and the tray paper page (printerui/trays.cpp): the two-tray interposer
// option (409), the automatic configuration button (450), the input tray selector (910), the
// defined trays list (911), the update and reset-all buttons (912, 913) and the update-now
// button (9156).
LONG_PTR TwoTrayInterposerItem(UIHostEvent* event, DriverInstance* instance,
                               CompleteDevmode* settings);
LONG_PTR AutoConfigureItem(UIHostEvent* event, DriverInstance* instance, CompleteDevmode* settings);
LONG_PTR InputTraySelectorItem(UIHostEvent* event, DriverInstance* instance,
                               CompleteDevmode* settings);
LONG_PTR DefinedTraysItem(UIHostEvent* event, DriverInstance* instance, CompleteDevmode* settings);
LONG_PTR UpdateTrayPapersItem(UIHostEvent* event, DriverInstance* instance,
                              CompleteDevmode* settings);
LONG_PTR ResetTrayPapersItem(UIHostEvent* event, DriverInstance* instance,
                             CompleteDevmode* settings);
LONG_PTR UpdateTrayPapersNowItem(UIHostEvent* event, DriverInstance* instance,
                                 CompleteDevmode* settings);
// The paper page's own events and the About list (page-items.cpp).
LONG_PTR PaperPageItem(UIHostEvent* event, DriverInstance* instance, CompleteDevmode* settings);
LONG_PTR AboutListItem(UIHostEvent* event, DriverInstance* instance, CompleteDevmode* settings);

#endif
