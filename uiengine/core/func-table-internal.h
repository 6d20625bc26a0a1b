// The UI core's function table, as VelmarC exports it.
#ifndef VELMAR_UIENGINE_CORE_FUNC_TABLE_INTERNAL_H
#define VELMAR_UIENGINE_CORE_FUNC_TABLE_INTERNAL_H

#include <windows.h>

struct UIFuncTable;

// The table lives in VelmarC's writable data: the same address on every call.
UIFuncTable* WINAPI GetUIFuncTable();

#endif
