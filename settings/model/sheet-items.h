// The model layer's share of the property sheets' item events, in the user-mode layer only: the
// test for the administrator's lock editor, the item message boxes, and the handlers of the
// user-defined page lists and the chapter pages of the paper page.
#ifndef VELMAR_SETTINGS_MODEL_SHEET_ITEMS_H
#define VELMAR_SETTINGS_MODEL_SHEET_ITEMS_H

#include <windows.h>

#include <initializer_list>

#include "shared/complete-devmode.h"
#include "shared/driver-instance.h"
#include "shared/ui-page.h"

// The named mutex by which the administrator's lock editor announces that it runs. It is only
// ever opened, to learn whether it exists, and closed at once; this system never creates it.
inline constexpr char16_t kLockEditorMutexName[] = u"QDrvLockFlag";

// Whether the lock editor is running for the printer of the record's `hPrinter`: the mutex
// exists and the user may administer that printer (the printer opens by name with administer
// access). Anyone can create the mutex, so without the administer right it is the user's mode.
BOOL IsLockEditorRunning(const DriverInstance* instance, const CompleteDevmode* settings);

// ---- The duplex lock of the paper choices ----
// A paper choice that cannot be printed on both sides suspends the administrator's duplex lock
// (`DummyLockDuplex`) for the document: for the editor's user duplex is switched off, for others
// the lock is remembered in `LockDuplexFlag` and comes back when the choice goes away.
void SuspendDuplexLock(CompleteDevmode* settings, BOOL editor);
// Without the editor only: a remembered lock comes back.
void RestoreDuplexLock(CompleteDevmode* settings);
// The media of the user-defined pages that cannot be printed on both sides: on the main tray
// (`MediaType5B`), and on trays 2-7 by their in-use fields (each tray its own media).
BOOL UserDefMediumBlocksDuplex(LONG medium);
BOOL UserDefTraysBlockDuplex(const CompleteDevmode* settings);

// ---- The item messages ----
// Every item message has the caption of the item messages (string 7879), is owned by the event's
// control window and gives the keyboard focus back to that control; each text is a language
// module string of at most 256 characters.

// The texts run together with `separator` (none for null) between them, in a box of `style`;
// the button pressed.
int ShowItemTexts(const DriverInstance* instance, const UIHostEvent* event,
                  std::initializer_list<UINT> textIds, LPCWSTR separator, UINT style);
// One text in a box of the caller's type (MessageBoxW's); the button pressed.
int ShowItemMessage(const DriverInstance* instance, const UIHostEvent* event, UINT textId,
                    UINT type);

// ---- The page-list and chapter controls of the paper page ----

// The message of a page-list result (information icon), or for a code without one the internal
// error box (task-modal, no owner).
void ShowUserDefWarningMsg(const DriverInstance* instance, const UIHostEvent* event, int code);
// The same for a chapter result.
void ShowChapterWarningMsg(const DriverInstance* instance, const UIHostEvent* event, int code);
// Whether the control's entry at `index` has no condition or its condition holds; an index
// outside the entries shows the internal error box and gives FALSE.
BOOL EvaluateItemDep(DriverInstance* instance, CompleteDevmode* settings,
                     const UIControlRecord* record, LONG_PTR index);

// The item handlers (events 214, 215, 216, 217, 218, 220, 231, 232, 233, 234, 235). The controls
// beside the page-list box L are its reset button L + 1, its reset-all button L + 2, its tray box
// L + 6, its medium box L + 9, its page text L + 13 and its set button L + 15; beside the chapter
// box C its tray box C + 6, its page box C + 10 and its four print-mode buttons from C + 13.
// Each passes the events it does not take to the UI core's default handling.
LONG_PTR UserDefListUI(UIHostEvent* event, DriverInstance* instance, CompleteDevmode* settings);
LONG_PTR ApplyUserDefPages(UIHostEvent* event, DriverInstance* instance, CompleteDevmode* settings);
LONG_PTR ClearUserDefTray(UIHostEvent* event, DriverInstance* instance, CompleteDevmode* settings);
LONG_PTR ClearAllUserDefTrays(UIHostEvent* event, DriverInstance* instance,
                              CompleteDevmode* settings);
LONG_PTR SelectUserDefTray(UIHostEvent* event, DriverInstance* instance, CompleteDevmode* settings);
LONG_PTR UserDefMediaTypeUI(UIHostEvent* event, DriverInstance* instance,
                            CompleteDevmode* settings);
LONG_PTR ChapterListUI(UIHostEvent* event, DriverInstance* instance, CompleteDevmode* settings);
LONG_PTR DeleteChapterPage(UIHostEvent* event, DriverInstance* instance, CompleteDevmode* settings);
LONG_PTR ClearChapterPages(UIHostEvent* event, DriverInstance* instance, CompleteDevmode* settings);
LONG_PTR AddChapterPage(UIHostEvent* event, DriverInstance* instance, CompleteDevmode* settings);
LONG_PTR ModifyChapterPage(UIHostEvent* event, DriverInstance* instance, CompleteDevmode* settings);

#endif
