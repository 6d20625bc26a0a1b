// A core function table for the dispatcher tests whose slots record each call (the slot, the
// current device and its current surface at the time, the arguments as words) and answer 7, and
// hand-made devices that use it.
#ifndef VELMAR_KMDRIVER_TESTS_RECORDING_TABLE_H
#define VELMAR_KMDRIVER_TESTS_RECORDING_TABLE_H

#include <windows.h>
#include <winddi.h>

#include <type_traits>
#include <vector>

#include "kmdriver/kmdriver-private.h"

// What every recording slot answers (a pointer result holds this value).
constexpr ULONG kSlotAnswer = 7;

struct SlotCall {
  int slot;
  CorePdev* current;     // the current device during the call
  SURFOBJ* psoCurrent;   // that device's current surface during the call
  DHPDEV surfaceDevice;  // the device of the first argument, when it is a surface
  ULONG_PTR arguments[12];
};

std::vector<SlotCall>& SlotCalls();

template <class First, class... Rest>
DHPDEV FirstSurfaceDevice(First first, Rest...) {
  if constexpr (std::is_same_v<First, SURFOBJ*>)
    return first ? first->dhpdev : nullptr;
  else
    return nullptr;
}
inline DHPDEV FirstSurfaceDevice() { return nullptr; }

template <int Slot, class Function>
struct Recorder;
template <int Slot, class Result, class... Parameters>
struct Recorder<Slot, Result (*)(Parameters...)> {
  static Result Call(Parameters... arguments) {
    CorePdev* current = CurrentDevice();
    SlotCalls().push_back({Slot,
                           current,
                           current ? current->psoCurrent : nullptr,
                           FirstSurfaceDevice(arguments...),
                           {HookArgumentWord(arguments)...}});
    if constexpr (std::is_pointer_v<Result>)
      return reinterpret_cast<Result>(ULONG_PTR(kSlotAnswer));
    else if constexpr (!std::is_void_v<Result>)
      return Result(kSlotAnswer);
  }
};

// Every slot the dispatchers call but slot 0 (device creation), each recording.
CoreFunctionTable MakeRecordingTable();

// A device of a zeroed instance whose PCL core table is `table`, with a surface naming it.
struct TestDevice {
  CoreFunctionTable table = MakeRecordingTable();
  DriverInstance instance{};
  CorePdev device{};
  SURFOBJ surface{};

  TestDevice() {
    instance.pclCoreTable = &table;
    instance.useCount = 1;
    device.dwSignature = kCorePdevSignature;
    device.pInstance = &instance;
    device.pFuncTable = &table;
    surface.dhpdev = handle();
  }
  TestDevice(const TestDevice&) = delete;
  TestDevice& operator=(const TestDevice&) = delete;
  DHPDEV handle() { return reinterpret_cast<DHPDEV>(&device); }
};

#endif
