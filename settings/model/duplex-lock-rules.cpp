// The duplex lock of the paper choices: the administrator's duplex lock suspended while a paper
// choice cannot be printed on both sides, and the media of the user-defined trays that cannot.
#include <windows.h>

#include <initializer_list>

#include "settings/model/sheet-items.h"

namespace {

bool OneOf(LONG value, std::initializer_list<LONG> values) {
  for (LONG candidate : values)
    if (value == candidate) return true;
  return false;
}

}  // namespace

void SuspendDuplexLock(CompleteDevmode* settings, BOOL editor) {
  if (settings->DummyLockDuplex != 1) return;
  settings->DummyLockDuplex = 0;
  // The editor's user switches duplex off; a user's lock is remembered to come back.
  if (editor)
    settings->Duplex = 0;
  else
    settings->LockDuplexFlag = 1;
}

void RestoreDuplexLock(CompleteDevmode* settings) {
  if (settings->LockDuplexFlag != 1) return;
  settings->DummyLockDuplex = 1;
  settings->LockDuplexFlag = 0;
}

BOOL UserDefMediumBlocksDuplex(LONG medium) { return OneOf(medium, {4, 5, 10, 14}); }

BOOL UserDefTraysBlockDuplex(const CompleteDevmode* settings) {
  // Tray 1 is not among them.
  return OneOf(settings->UDefTray2InUse, {4, 5}) || OneOf(settings->UDefTray3InUse, {4, 5}) ||
                 OneOf(settings->UDefTray4InUse, {4, 5, 14}) ||
                 OneOf(settings->UDefTray5InUse, {4, 5, 10, 14}) ||
                 OneOf(settings->UDefTray6InUse, {4, 5}) ||
                 OneOf(settings->UDefTray7InUse, {4, 5, 14})
             ? TRUE
             : FALSE;
}
