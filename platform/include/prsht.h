// Property sheets: the page and header records, the sheet's messages and notifications.
#ifndef VELMAR_PRSHT_H
#define VELMAR_PRSHT_H

#include <windows.h>

#ifndef RC_INVOKED
typedef struct _PSP* HPROPSHEETPAGE;
#endif  // RC_INVOKED

// ---- Property sheets: constants ----

// ---- end of property sheets: constants ----

#ifndef RC_INVOKED
// ---- Property sheets: types and functions ----

// ---- end of property sheets: types and functions ----
#endif  // RC_INVOKED

#endif
