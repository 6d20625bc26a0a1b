// The page-list operations that the consistency rules call when tray options are not installed:
// the user-defined page list of a tray and the chapter entries that use a tray.
#ifndef VELMAR_SETTINGS_MODEL_PAGE_LISTS_H
#define VELMAR_SETTINGS_MODEL_PAGE_LISTS_H

#include <windows.h>

#include "shared/complete-devmode.h"
#include "shared/driver-instance.h"

// Empties the page list of a row of the user-defined tray table (rows 1-7 are trays 1-7) and
// marks the tray's in-use field 999; 1 when a non-empty list was emptied.
BOOL ClearUserDefTrayList(DriverInstance* instance, CompleteDevmode* settings, int trayRow);

// Deletes every chapter entry that uses a row of the chapter tray table (rows 0-6 are trays
// 1-7, rows 7 and 8 the interposer's upper and lower trays), rebuilding the slots, and marks
// the tray's chapter in-use field 999 for rows 0-6; 1 when entries were removed.
BOOL RemoveChapterTrayEntries(DriverInstance* instance, CompleteDevmode* settings, int trayIndex);

#endif
