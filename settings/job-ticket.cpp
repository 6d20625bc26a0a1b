// The job-ticket module's process-wide binding.
#include "settings/job-ticket-private.h"

#include <mutex>

#include "settings/instance.h"

// The first instance creation resolves these names into one static table under a mutex, later
// creations only raise a counter, and both readers take the same mutex and return copies.
const char* const kJobTicketEntryNames[kJobTicketEntryCount] = {
    "_LoadJobTicketFileW@64",
    "_SaveJobTicketFileW@8",
    "_GetOverrideCount@4",
    "_GetOverrideDataAtIndexW@12",
    "_DeleteOverrideDataAtIndex@8",
    "_AddOverrideDataW@8",
    "_GetPageOverrideDataAtPageNumberW@12",
    "_GetSheetInsertOverrideDataAfterPageNumberW@12",
    "_GetDefaultSettingsW@8",
    "_SetDefaultSettingsW@8",
    "_GetJobTicketValueW@20",
    "_SetJobTicketValueW@16",
    "_DeleteJobTicketEntryW@12",
    "_ClearAllJobTickets@4",
    "_FreeJobTicket@4",
};

namespace {

// Instances may be created on several threads at once; the first binds under the lock.
std::mutex bindingLock;
JobTicketBinding binding;
LONG creationCount = 0;

}  // namespace

void BindJobTicketModule(LPCWSTR fileName) {
  std::lock_guard<std::mutex> hold(bindingLock);
  // The counter doubles as the done flag: it rises even when the load failed, so a missing module
  // is not looked for again.
  if (creationCount == 0) {
    binding = {};
    binding.module = LoadSiblingModule(fileName);
    if (binding.module)
      for (int i = 0; i < kJobTicketEntryCount; ++i)
        binding.entries[i] = GetProcAddress(binding.module, kJobTicketEntryNames[i]);
  }
  ++creationCount;
}

JobTicketBinding BoundJobTicketModule() {
  std::lock_guard<std::mutex> hold(bindingLock);
  // The copy is made under the lock, is all null before the first creation and holds no module
  // reference of its own.
  return binding;
}

LONG JobTicketBindingCount() {
  std::lock_guard<std::mutex> hold(bindingLock);
  return creationCount;
}
