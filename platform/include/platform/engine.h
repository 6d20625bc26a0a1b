// Platform-only interface of the graphics engine: the driver host through which GDI drives a
// printer's graphics DLL, the state of engine surfaces and palettes that the engine's own parts
// read, the pool-tag accounting of EngAllocMem that tests use to find leaks, and a hook that
// lets tests see and fail each EngWritePrinter call.
#ifndef VELMAR_PLATFORM_ENGINE_H
#define VELMAR_PLATFORM_ENGINE_H

#include <windows.h>
#include <winddi.h>

#ifndef RC_INVOKED
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform::engine {

// The number of slots of the engine's function table of a driver: indices at or above it are
// not driver functions the engine calls.
inline constexpr ULONG kDriverFunctionSlots = 128;

class DriverImage;

// One device (PDEV) of a printer's graphics DLL, as GDI holds it for a printer DC or IC. The DLL
// is loaded and its entry called when its first device is enabled; when its last device is
// disabled the engine calls DrvDisableDriver once and unloads it, which is also right for a
// driver that tore itself down at its last DrvDisablePDEV.
class Device {
 public:
  // What DrvEnablePDEV is given: the graphics DLL (a Windows path), the DEVMODE (null for none;
  // the driver gets the engine's own copy), the printer's name, its port and the printer handle
  // the driver writes job data through.
  struct Request {
    std::u16string driverPath;
    const DEVMODEW* devMode = nullptr;
    std::u16string deviceName;
    std::u16string logicalAddress;
    HANDLE printer = nullptr;
  };

  // Loads the driver if needed, then DrvEnablePDEV and DrvCompletePDEV. Null with the last error
  // set when the driver cannot be loaded, refuses its entry or refuses the device.
  static std::unique_ptr<Device> Enable(const Request& request);
  // DrvDisableSurface when a surface is enabled, DrvDisablePDEV, and the driver's release.
  ~Device();
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;

  HDEV Handle() const { return handle_; }
  DHPDEV DriverDevice() const { return driverDevice_; }
  const GDIINFO& Capabilities() const { return capabilities_; }
  const DEVINFO& Information() const { return information_; }
  // Whether the driver published the function of an INDEX_Drv* value.
  bool Publishes(ULONG index) const;

  // DrvEnableSurface, once; false with the last error set when the driver gives no surface.
  bool EnableSurface();
  // The enabled surface, locked for the device's calls; null before EnableSurface.
  SURFOBJ* Surface() const { return surface_; }

  // The document calls, with the device's surface; TRUE for a driver without the function.
  BOOL StartDoc(LPWSTR documentName, DWORD jobId);
  BOOL StartPage();
  BOOL SendPage();
  BOOL EndDoc(FLONG flags);
  // DrvEscape on the device's surface (a stand-in surface naming the device when none is
  // enabled); `answered` false, and 0, when the driver publishes no DrvEscape.
  ULONG Escape(ULONG escape, ULONG inSize, PVOID in, ULONG outSize, PVOID out, bool* answered);
  // DrvFontManagement on the device's surface (or the stand-in) with a realised font of the
  // device (null for QUERYESCSUPPORT); `answered` false, and 0, when the driver publishes none.
  ULONG FontManagement(FONTOBJ* font, ULONG mode, ULONG inSize, PVOID in, ULONG outSize, PVOID out,
                       bool* answered);
  // DrvResetPDEV (old, this): the driver moves its state from the device this one replaces.
  // TRUE for a driver without the function.
  BOOL TakeStateFrom(const Device& old);

 private:
  Device() = default;
  // The surface a driver call gets when none is enabled.
  SURFOBJ StandInSurface() const;

  std::shared_ptr<DriverImage> driver_;
  HDEV handle_ = nullptr;
  DHPDEV driverDevice_ = nullptr;
  std::vector<BYTE> devMode_;  // the driver's copy, alive as long as the device
  HSURF patterns_[HS_DDI_MAX] = {};
  GDIINFO capabilities_{};
  DEVINFO information_{};
  HSURF surfaceHandle_ = nullptr;
  SURFOBJ* surface_ = nullptr;
};

// What the engine knows of a surface beyond its SURFOBJ.
struct SurfaceState {
  HDEV device = nullptr;  // the device it is associated with
  FLONG hooks = 0;        // HOOK_* flags given with the association
  bool banding = false;   // marked as a banding surface
};
// False when the handle is no surface.
bool QuerySurfaceState(HSURF surface, SurfaceState* state);

// A palette's mode, colours (PAL_INDEXED) and masks (PAL_BITFIELDS).
struct PaletteDescription {
  ULONG mode = 0;
  std::vector<ULONG> colors;
  FLONG red = 0, green = 0, blue = 0;
};
// False when the handle is no palette.
bool DescribePalette(HPALETTE palette, PaletteDescription* description);

// Test hook: while set, every EngWritePrinter call goes to `hook` instead of the printer's job,
// one call each, and gives the hook's result with the last error the hook leaves. An empty hook
// sends the writes to the job again.
using PrinterWriteHook =
    std::function<BOOL(HANDLE printer, const void* data, DWORD size, DWORD* written)>;
void SetPrinterWriteHook(PrinterWriteHook hook);

// The EngAllocMem blocks not yet freed, per pool tag.
struct PoolTagUsage {
  ULONG tag;
  size_t blocks;
  size_t bytes;
};
std::vector<PoolTagUsage> LivePoolAllocations();
size_t LivePoolBlocks(ULONG tag);
// A tag as the four characters it holds in memory ("Dmin" for 'nimD'), and back.
std::string PoolTagText(ULONG tag);
constexpr ULONG PoolTag(const char (&text)[5]) {
  return ULONG(BYTE(text[0])) | ULONG(BYTE(text[1])) << 8 | ULONG(BYTE(text[2])) << 16 |
         ULONG(BYTE(text[3])) << 24;
}

}  // namespace platform::engine
#endif  // RC_INVOKED

#endif
