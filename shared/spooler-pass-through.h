// What the spooler-side module (VelmarS) and the printer interface DLL (VelmarU) share for a job
// that VelmarS sends through VelmarU: the table of the spooler's functions that VelmarS hands to
// SPLStartDoc, and the signatures of VelmarU's pass-through exports, which VelmarS binds by name.
#ifndef VELMAR_SHARED_SPOOLER_PASS_THROUGH_H
#define VELMAR_SHARED_SPOOLER_PASS_THROUGH_H

#include <windows.h>
#include <winspool.h>

#include <cstddef>

// The spooler's entry points in their fixed order. An in-memory record: `size` holds its size in
// this build, each entry is one pointer-sized slot.
struct SplFunctionTable {
  DWORD size;
  decltype(&AbortPrinter) abortPrinter;
  decltype(&AddFormW) addForm;
  decltype(&AddJobW) addJob;
  decltype(&ClosePrinter) closePrinter;
  decltype(&DeleteFormW) deleteForm;
  decltype(&DeletePrinter) deletePrinter;
  decltype(&DeletePrinterDataW) deletePrinterData;
  decltype(&EndDocPrinter) endDocPrinter;
  decltype(&EndPagePrinter) endPagePrinter;
  decltype(&EnumFormsW) enumForms;
  decltype(&EnumJobsW) enumJobs;
  decltype(&EnumPrinterDataW) enumPrinterData;
  decltype(&GetFormW) getForm;
  decltype(&GetJobW) getJob;
  decltype(&GetPrinterW) getPrinter;
  decltype(&GetPrinterDataW) getPrinterData;
  decltype(&GetPrinterDriverW) getPrinterDriver;
  decltype(&ReadPrinter) readPrinter;
  decltype(&ResetPrinterW) resetPrinter;
  decltype(&ScheduleJob) scheduleJob;
  decltype(&SetFormW) setForm;
  decltype(&SetJobW) setJob;
  decltype(&SetPrinterDataW) setPrinterData;
  decltype(&StartDocPrinterW) startDocPrinter;
  decltype(&StartPagePrinter) startPagePrinter;
  decltype(&WaitForPrinterChange) waitForPrinterChange;
  decltype(&WritePrinter) writePrinter;
};

// The spooler's entry points after the size word.
constexpr size_t kSplFunctionCount = 27;
static_assert(sizeof(SplFunctionTable) ==
              offsetof(SplFunctionTable, abortPrinter) + kSplFunctionCount * sizeof(void*));

// VelmarU's pass-through exports. A job block is the handle SPLStartDoc gives.
typedef HANDLE(WINAPI* PFN_SPLStartDoc)(HANDLE printer, DWORD jobId,
                                        const SplFunctionTable* spooler);
typedef BOOL(WINAPI* PFN_SPLWritePrinter)(HANDLE jobBlock, LPVOID data, DWORD size,
                                          LPDWORD written);
typedef HANDLE(WINAPI* PFN_SPLGetPrinter)(HANDLE jobBlock);
typedef BOOL(WINAPI* PFN_SPLEndDoc)(HANDLE jobBlock);
typedef BOOL(WINAPI* PFN_SPLAbortDoc)(HANDLE jobBlock);
// Page calls: VelmarS binds them when a UI DLL exports them (VelmarU does not).
typedef BOOL(WINAPI* PFN_SPLStartPage)(HANDLE jobBlock);
typedef BOOL(WINAPI* PFN_SPLEndPage)(HANDLE jobBlock);

#endif
