// The duplex lock's steps that other item handlers take: the per-mode marks that duplex is
// disabled, and the steps of a job type change and of the settings page's restored defaults.
#ifndef VELMAR_PRINTERUI_DUPLEX_LOCK_PRIVATE_H
#define VELMAR_PRINTERUI_DUPLEX_LOCK_PRIVATE_H

#include <windows.h>

#include "shared/complete-devmode.h"
#include "shared/driver-instance.h"

// The mark that duplex is disabled for paper mode `mode` (0-3, 5-9); null for separator sheets
// (mode 4), which have none, and for any other value.
LONG* DuplexDisabledFlag(CompleteDevmode* settings, LONG mode);

// After `JobType` changed: the Filebay suspends the lock; another job type brings a suspended
// lock back when the current paper mode's duplex is not disabled (not for the editor's user).
void JobTypeDuplexLockStep(DriverInstance* instance, CompleteDevmode* settings);
// After the settings page's defaults were restored: duplex, finishing and copies brought in line
// with the restored paper choice, and a suspended lock back where the mode allows it.
void RestoredDefaultsDuplexLockStep(DriverInstance* instance, CompleteDevmode* settings);

#endif
