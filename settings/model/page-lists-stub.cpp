// placeholder: page-list operations
// Stands in for the page-list operations until they exist: it touches no page list and only
// marks the tray's in-use field as unused, as the operations do, when the page-list part exists.
#include "settings/model/model-settings.h"
#include "settings/model/page-lists.h"

namespace {

constexpr LONG kTrayNotInUse = 999;

constexpr LONG CompleteDevmode::*kUserDefTrayInUse[] = {
    &CompleteDevmode::UDefTray1InUse, &CompleteDevmode::UDefTray2InUse,
    &CompleteDevmode::UDefTray3InUse, &CompleteDevmode::UDefTray4InUse,
    &CompleteDevmode::UDefTray5InUse, &CompleteDevmode::UDefTray6InUse,
    &CompleteDevmode::UDefTray7InUse};
constexpr LONG CompleteDevmode::*kChapterTrayInUse[] = {
    &CompleteDevmode::ChapterTray1InUse, &CompleteDevmode::ChapterTray2InUse,
    &CompleteDevmode::ChapterTray3InUse, &CompleteDevmode::ChapterTray4InUse,
    &CompleteDevmode::ChapterTray5InUse, &CompleteDevmode::ChapterTray6InUse,
    &CompleteDevmode::ChapterTray7InUse};

}  // namespace

BOOL ClearUserDefTrayList(DriverInstance* instance, CompleteDevmode* settings, int trayRow) {
  if (!GetModelDocPart(instance, settings) || trayRow < 1 || trayRow > 7) return FALSE;
  settings->*kUserDefTrayInUse[trayRow - 1] = kTrayNotInUse;
  return FALSE;
}

BOOL RemoveChapterTrayEntries(DriverInstance* instance, CompleteDevmode* settings,
                              int trayIndex) {
  if (!GetModelDocPart(instance, settings) || trayIndex < 0 || trayIndex > 6) return FALSE;
  settings->*kChapterTrayInUse[trayIndex] = kTrayNotInUse;
  return FALSE;
}
