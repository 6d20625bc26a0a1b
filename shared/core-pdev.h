// The front of every graphics device record of the PCL core: the fields that the kernel-mode
// graphics DLL, the PCL core and the job-finishing core all read and write, so one contract for
// the three modules. The core that owns the device puts its own working state behind these fields
// and ends its header with the signature again (the end guard); the job's settings copy and a
// second copy of the same size follow the header.
#ifndef VELMAR_SHARED_CORE_PDEV_H
#define VELMAR_SHARED_CORE_PDEV_H

#include <windows.h>
#include <winddi.h>

#include <cstddef>

struct CompleteDevmode;
struct CoreFunctionTable;
struct CorePdev;
struct DriverInstance;

// "XVQ" followed by NUL, in memory order.
constexpr DWORD kCorePdevSignature = 0x00515658;

// Who prints the device's output.
enum CorePdevMode : ULONG {
  kCorePdevDirect = 0,     // printed directly by the PCL core
  kCorePdevRecording = 1,  // recorded into a journal by the job-finishing core
  kCorePdevReplay = 2,     // replay of a journal
};

// The page in device pixels.
struct PageGeometry {
  LONG physicalWidth;
  LONG physicalHeight;
  LONG printableWidth;
  LONG printableHeight;
  LONG leftMargin;
  LONG topMargin;
};

// The device writer: enters a language mode, then writes `length` bytes; mode 7 flushes.
// Non-zero on success.
using CoreDeviceWriter = ULONG(APIENTRY*)(CorePdev* device, ULONG mode, const void* data,
                                          ULONG length);

// The number of drawing hooks (graphics functions 7 to 22) whose presence the device records.
constexpr int kDrawingHookCount = 16;
// The largest document name kept, terminator included.
constexpr size_t kDocumentNameBytes = 159;

struct CorePdev {
  DWORD dwSignature;              // kCorePdevSignature; every entry point checks it
  DWORD reserved1[2];             // zero
  DriverInstance* pInstance;      // the model's driver instance
  CoreFunctionTable* pFuncTable;  // the table in force; the graphics DLL dispatches through it
  DWORD cbSettingsOffset;         // offset of the job's settings copy from the record's start
  DWORD cbPrinterPartOffset;      // offset of the job copy's printer part
  DWORD cbSettings;               // size of one settings copy (the complete settings size)
  DWORD cbSecondCopyOffset;       // cbSettingsOffset + cbSettings
  DWORD reserved2;                // zero
  PageGeometry pageGeometry;      // model data for the job's paper and resolution
  CoreDeviceWriter pfnWriteDev;   // the PCL core's writer, or the job-finishing core's own
  LONG languageMode;              // the output's current LanguageMode
  LONG pageCounter;               // pages sent in this document
  DWORD fAbortJob;                // set by the abort escape: every call but the exempt fails
  char documentName[kDocumentNameBytes];  // narrow copy of the document name of DrvStartDoc
  HANDLE hDriver;              // printer handle of DrvEnablePDEV (output and printer data)
  DWORD reserved3;             // zero
  void* jobFinishingState;     // the job-finishing core's; null in a device of the PCL core
  ULONG iPdevMode;             // CorePdevMode, written by the graphics DLL or job finishing
  CompleteDevmode* pSettings;  // the job's settings copy
  SURFOBJ* psoCurrent;         // surface of the document, page or band call in progress
  DWORD fPageStarted;          // set by DrvStartPage and the page-start escape
  DWORD afDrawingHooks[kDrawingHookCount];  // presence of drawing hooks 7 to 22
};

#endif
