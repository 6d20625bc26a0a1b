// The process-wide binding of the optional job-ticket module: its module handle and its 15 entry
// points, bound at the first instance creation of the process. Nothing calls through them; the
// binding only keeps them at hand for the module's own users.
#ifndef VELMAR_SETTINGS_JOB_TICKET_PRIVATE_H
#define VELMAR_SETTINGS_JOB_TICKET_PRIVATE_H

#include <windows.h>

constexpr int kJobTicketEntryCount = 15;

struct JobTicketBinding {
  HMODULE module;
  FARPROC entries[kJobTicketEntryCount];  // in the order of kJobTicketEntryNames, null if absent
};

extern const char* const kJobTicketEntryNames[kJobTicketEntryCount];

// Run at every instance creation. Only at the first of the process the table is cleared and the
// file is loaded from the printer interface DLL's directory (a null or empty name loads nothing)
// and, when it loaded, its entry points are looked up; the module then stays loaded for the
// process. Every call counts one creation.
void BindJobTicketModule(LPCWSTR fileName);

// The table as bound, and the number of creations counted.
JobTicketBinding BoundJobTicketModule();
LONG JobTicketBindingCount();

#endif
