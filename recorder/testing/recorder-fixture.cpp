/*
 * Builds the environment in which the recorder can be enabled: a kernel instance whose header
 * points at the PCL core's function table, the recorder's own table, the finishing model and a
 * host query handler. The constructor loads the core and fills the header, Enable then runs
 * jfEnablePDEV against it, and the destructor takes everything down again. Host queries go through
 * one variable shared by the process, so two live instances would share their answers.
 */
#include "recorder/testing/recorder-fixture.h"

#include <platform/root.h>

#include <string>

#include "shared/finishing-model.h"

namespace recorder_tests {

namespace {

// A plain function pointer goes into the instance header and cannot carry a capture, so the test's
// answer is kept here.
recorder_tests::HostQuery hostQuery;

LONG_PTR AnswerHostQuery(DriverInstance*, void*, LONG_PTR, void*, int query,
                         const ExtendedJobRecord* record) {
  if (!hostQuery) return 0;
  return hostQuery(query, const_cast<ExtendedJobRecord*>(record));
}

}  // namespace

RecorderInstance::RecorderInstance(int modelIndex) : kernel_(modelIndex) {
  hostQuery = nullptr;
  std::u16string path = std::u16string(platform::kPrinterDriverDirectory) + u"\\VelmarP.DLL";
  // The image handle finds GetFuncTable and the module handle is passed to it; each is released by
  // its own call.
  pclImage_ = EngLoadImage(const_cast<LPWSTR>(path.c_str()));
  pclModule_ = EngLoadModule(const_cast<LPWSTR>(path.c_str()));
  auto getFuncTable = reinterpret_cast<CoreGetFuncTableFunction>(reinterpret_cast<void (*)()>(
      EngFindImageProcAddress(pclImage_, const_cast<LPSTR>("GetFuncTable"))));
  DriverInstance* header = kernel_.instance();
  header->pclCoreTable = getFuncTable ? getFuncTable(pclModule_) : nullptr;
  header->jobFinishingTable = jfGetFuncTable();
  header->jobFinishingModelRecord = &kFinishingModel;
  header->handleModelHostEvent = AnswerHostQuery;
}

RecorderInstance::~RecorderInstance() {
  hostQuery = nullptr;
  // The core's disable function lies in the loaded image, so it must run before the unload.
  if (CoreFunctionTable* table = kernel_.instance()->pclCoreTable)
    CoreSlotFunction<CoreDisableDriverFunction>(table, kCoreDisableDriver)();
  if (pclImage_) EngUnloadImage(pclImage_);
  if (pclModule_) EngFreeModule(pclModule_);
  jfDisableDriver();
}

void RecorderInstance::AnswerHostQueries(HostQuery query) { hostQuery = std::move(query); }

Enabled RecorderInstance::Enable(DEVMODEW* devmode, const char16_t* logAddress, HANDLE printer) {
  Enabled enabled;
  enabled.device = jfEnablePDEV(instance(), devmode, const_cast<LPWSTR>(logAddress), HS_DDI_MAX,
                                enabled.patterns, sizeof(GDIINFO),
                                reinterpret_cast<ULONG*>(&enabled.gdi), sizeof(DEVINFO),
                                &enabled.info, nullptr, const_cast<LPWSTR>(u"Office Printer"),
                                printer);
  // The document and escape calls take a surface and find the device through dhpdev.
  enabled.surface.dhpdev = reinterpret_cast<DHPDEV>(enabled.device);
  return enabled;
}

CompleteDevmode* RecorderInstance::FinishingSettings() {
  CompleteDevmode* settings = CopyOfDefaults();
  settings->fZoom = 1;
  settings->iScaleFactor = 150;
  return settings;
}

}  // namespace recorder_tests
