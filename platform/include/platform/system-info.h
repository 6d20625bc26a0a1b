// Choosing what a root's machine answers about itself: its version of the platform and its user
// locale. Each stores the root settings that belong together, so that the answers agree.
#ifndef VELMAR_PLATFORM_SYSTEM_INFO_H
#define VELMAR_PLATFORM_SYSTEM_INFO_H

#include <windows.h>

#ifndef RC_INVOKED
namespace platform {

// Makes the root answer as NT 4.0, 2000 (5.0) or XP (5.1), with that version's build number and
// last service pack; false for any other version.
bool SelectWindowsVersion(DWORD major, DWORD minor);

// Makes a locale the root's user locale, with its country code; false for a locale the platform
// has no data for.
bool SelectUserLocale(LCID locale);

}  // namespace platform
#endif  // RC_INVOKED

#endif
