// The default paper's locale test of the kernel-mode drivers: they read no locale, so a model
// that gives no paper size prints on Letter.
#include "settings/settings.h"

BOOL IsA4Locale() { return FALSE; }
