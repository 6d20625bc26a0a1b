// The property sheets' page list and dialog list (model fields 17 and 22), written at build time
// by velmar-page-tables from the page tables (pages/*.page); user-mode model library only.
#ifndef VELMAR_SETTINGS_MODEL_SHEET_LISTS_PRIVATE_H
#define VELMAR_SETTINGS_MODEL_SHEET_LISTS_PRIVATE_H

#include "shared/driver-instance.h"
#include "shared/ui-page.h"

extern const PageList kSheetPageList;
extern const DialogList kSheetDialogList;

#endif
