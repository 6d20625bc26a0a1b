// A kernel instance for the recorder's tests: the hand-built instance of the PCL core's tests
// with VelmarP loaded from the driver directory as the graphics DLL loads it, the recorder's own
// table and the models' finishing description, and a host query that tests may answer.
#ifndef VELMAR_RECORDER_TESTING_RECORDER_FIXTURE_H
#define VELMAR_RECORDER_TESTING_RECORDER_FIXTURE_H

#include <windows.h>
#include <winddi.h>

#include <functional>

#include "pcl/testing/kernel-instance-fixture.h"
#include "recorder/recorder-private.h"

namespace recorder_tests {

inline HANDLE const kPrinter = reinterpret_cast<HANDLE>(0x1234);

// A host query: (query id, record) -> 1 when answered.
using HostQuery = std::function<LONG_PTR(int query, void* record)>;

// A device the recorder enabled, with the GDIINFO and DEVINFO of its enable call.
struct Enabled {
  CorePdev* device = nullptr;
  GDIINFO gdi{};
  DEVINFO info{};
  HSURF patterns[HS_DDI_MAX] = {};
  SURFOBJ surface{};  // what the document and escape calls pass
};

class RecorderInstance {
 public:
  explicit RecorderInstance(int modelIndex = 0);
  ~RecorderInstance();
  RecorderInstance(const RecorderInstance&) = delete;
  RecorderInstance& operator=(const RecorderInstance&) = delete;

  DriverInstance* instance() { return kernel_.instance(); }
  CompleteDevmode* CopyOfDefaults() { return kernel_.CopyOfDefaults(); }
  // The answers of host queries (slot 52) from now on; none answers by default.
  void AnswerHostQueries(HostQuery query);

  // jfEnablePDEV with `devmode` (the defaults when null); the device name "Office Printer" and
  // the logical address `logAddress`.
  Enabled Enable(DEVMODEW* devmode = nullptr, const char16_t* logAddress = u"TESTFILE:",
                 HANDLE printer = kPrinter);
  // A settings record whose private settings make the job finish (zoom at 150 percent).
  CompleteDevmode* FinishingSettings();

 private:
  KernelInstance kernel_;
  HANDLE pclImage_ = nullptr;
  HANDLE pclModule_ = nullptr;
};

}  // namespace recorder_tests

#endif
