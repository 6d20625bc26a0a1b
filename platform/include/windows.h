// The platform's master header: what a Windows program includes to reach the system services.
#ifndef VELMAR_WINDOWS_H
#define VELMAR_WINDOWS_H

#include <winnt.h>
#include <windef.h>
#include <winerror.h>
#include <winbase.h>
#include <winreg.h>
#include <winnls.h>
#include <wingdi.h>
#include <winuser.h>
#include <winver.h>

#endif
