// A device of the drawing fixture driver (EngineDispatchKX) with its surface enabled, for the
// engine's tests: the settings go to the driver in the DEVMODE's private part.
#ifndef VELMAR_ENGINE_TESTS_DISPATCH_DEVICE_H
#define VELMAR_ENGINE_TESTS_DISPATCH_DEVICE_H

#include <windows.h>

#include <cstring>
#include <memory>
#include <vector>

#include <platform/engine.h>
#include <platform/testing-dispatch-fixture.h>

inline std::unique_ptr<platform::engine::Device> EnableDispatchDevice(
    const DispatchFixtureSettings& settings) {
  std::vector<BYTE> buffer(sizeof(DEVMODEW) + sizeof settings, 0);
  auto* devMode = reinterpret_cast<DEVMODEW*>(buffer.data());
  devMode->dmSize = sizeof(DEVMODEW);
  devMode->dmDriverExtra = sizeof settings;
  memcpy(buffer.data() + sizeof(DEVMODEW), &settings, sizeof settings);
  platform::engine::Device::Request request;
  request.driverPath = u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\EngineDispatchKX.DLL";
  request.devMode = devMode;
  request.deviceName = u"Drawing Printer";
  auto device = platform::engine::Device::Enable(request);
  if (!device || !device->EnableSurface()) return nullptr;
  return device;
}

#endif
