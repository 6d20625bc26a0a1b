// The UI core's own three-dimensional look, in force only in the own-look mode: dialogs and their
// standard controls subclassed by class, each keeping its previous procedure in the property
// "Dovra", and painted in the look's colours; dialogs the system makes while the UI core waits
// for them (message boxes, the common file dialogs) taken through a per-thread hook.
#ifndef VELMAR_UIENGINE_CORE_LOOK_INTERNAL_H
#define VELMAR_UIENGINE_CORE_LOOK_INTERNAL_H

#include <windows.h>

// The shared colours, brushes and check marks: the first use builds them, the last frees them.
void AcquireLookColours();
void ReleaseLookColours();
// A sheet's or the About box's WM_SYSCOLORCHANGE: the colour table read again, the brushes and
// the check marks rebuilt only when it changed.
void ReloadLookColours();
// How many times the brushes and the check marks were built (tests).
int LookColourBuildCount();

// One control by its class name ("edit", "button", "listbox", "static", "combobox"); other
// classes and windows with "Dovra" are left alone. False when it was not subclassed.
bool SubclassLookControl(HWND control);
// Only when the control's procedure is still the look's for its class.
void UnsubclassLookControl(HWND control);
// Every child subclassed; with the frame, the dialog itself too (top-level dialogs).
void SwitchLookOn(HWND dialog, bool withFrame);
// Every child and the dialog unsubclassed.
void SwitchLookOff(HWND dialog);

// The current thread's hook that switches the look on for the dialogs the system makes: installed
// by the first preparation, removed by the last release (a count per thread); false for a thread
// beyond the 16 the table holds.
bool PrepareLookThread();
void ReleaseLookThread();
// The current thread's hook, or null (tests).
HHOOK LookThreadHook();

// In the own-look mode, the current thread prepared for a dialog the system makes while it lives
// (and the shared colours used, with `colours`); nothing otherwise.
class LookScope {
 public:
  explicit LookScope(bool colours = false);
  ~LookScope();
  LookScope(const LookScope&) = delete;
  LookScope& operator=(const LookScope&) = delete;

 private:
  bool prepared_ = false;
  bool colours_ = false;
};

// Process detach: the shared set freed, the table emptied.
void ForgetLook();

#endif
