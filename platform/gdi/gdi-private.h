// What GDI's parts share besides what it offers the platform's other components
// (gdi-internal.h): the region, pen and font objects behind HRGN, HPEN and HFONT; the device
// context behind HDC with its state (objects, coordinate spaces, clip region, path, colours and
// modes); the printer device context.
#ifndef VELMAR_PLATFORM_GDI_PRIVATE_H
#define VELMAR_PLATFORM_GDI_PRIVATE_H

#include <windows.h>
#include <winddi.h>
#include <winddiui.h>

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <platform/engine.h>
#include <platform/handle-table.h>

#include "gdi/gdi-internal.h"

namespace platform::gdi {

// A logical palette (HPALETTE): its entries as CreatePalette was given them.
class PaletteObject final : public GdiObject {
 public:
  static constexpr DWORD kObjectType = OBJ_PAL;
  static bool OfType(DWORD type) { return type == OBJ_PAL; }
  PaletteObject() : GdiObject(kObjectType) {}
  std::vector<PALETTEENTRY> entries;
};
// The stock DEFAULT_PALETTE: the 20 static colours.
std::shared_ptr<PaletteObject> MakeDefaultPalette();

class RegionObject final : public GdiObject {
 public:
  static constexpr DWORD kObjectType = OBJ_REGION;
  static bool OfType(DWORD type) { return type == OBJ_REGION; }
  RegionObject() : GdiObject(kObjectType) {}
  std::mutex lock;
  Region region;
};

// A logical pen: a cosmetic pen of CreatePen or ExtCreatePen, or a geometric pen with its
// brush, end cap, join and style entries.
class PenObject final : public GdiObject {
 public:
  static bool OfType(DWORD type) { return type == OBJ_PEN || type == OBJ_EXTPEN; }
  explicit PenObject(DWORD type) : GdiObject(type) {}
  DWORD style = PS_SOLID;  // the whole style word: type, style, cap and join
  DWORD width = 0;         // logical units; cosmetic pens are one pixel whatever this is
  LOGBRUSH brush{BS_SOLID, 0, 0};
  std::shared_ptr<BrushObject> brushObject;  // a geometric pen's pattern brush
  std::vector<DWORD> styleEntries;           // PS_USERSTYLE
  bool dcColor = false;                      // DC_PEN: the DC's pen colour
};

// A logical font: what CreateFontIndirectW was given. The font mapper turns it into a face of
// the DC's device or of the engine when text is drawn or measured (text-private.h).
class FontObject final : public GdiObject {
 public:
  static bool OfType(DWORD type) { return type == OBJ_FONT; }
  FontObject() : GdiObject(OBJ_FONT) {}
  LOGFONTW font{};
  bool deviceDefault = false;  // DEVICE_DEFAULT_FONT
};

// The text state of a DC: alignment, the extra space of every character and the justification
// of the break characters (SetTextJustification: `breakExtra` logical units spread over
// `breakCount` breaks).
struct TextState {
  UINT align = TA_LEFT | TA_TOP | TA_NOUPDATECP;
  int characterExtra = 0;
  int breakExtra = 0;
  int breakCount = 0;
};

// What a DC keeps of its fonts: its device's faces and the selected font's realisation.
struct DcFonts;

// A recording DC's metafile, and a playback in progress on a DC (metafile-private.h).
class MetafileRecorder;
struct MetafilePlayback;

// A world or page transform in double precision: x' = x*m11 + y*m21 + dx, y' = x*m12 + y*m22 + dy.
struct Transform {
  double m11 = 1, m12 = 0, m21 = 0, m22 = 1, dx = 0, dy = 0;
  // This transform, then `next`.
  Transform Then(const Transform& next) const;
  bool Invert(Transform* inverse) const;
  bool IsIdentity() const;
  void Apply(double x, double y, double* outX, double* outY) const;
  static Transform FromXform(const XFORM& xform);
  XFORM ToXform() const;
};

// Figures of lines and Bezier curves in device 28.4 with their PT_* types: a drawing call's
// shape, or a path.
struct Figures {
  std::vector<POINTFIX> points;
  std::vector<BYTE> types;
  void MoveTo(POINTFIX point);
  void LineTo(POINTFIX point);
  void BezierTo(POINTFIX first, POINTFIX second, POINTFIX end);
  void Close();
  // Adds other figures; a figure that starts where the last one ends continues it.
  void Append(const Figures& other);
};

// A path as GDI builds it between BeginPath and EndPath.
struct PathRecord {
  enum class State { None, Open, Closed };
  State state = State::None;
  Figures figures;
};

// What SaveDC saves and RestoreDC brings back.
struct DcState {
  std::shared_ptr<BrushObject> brush;
  std::shared_ptr<PenObject> pen;
  std::shared_ptr<FontObject> font;
  std::shared_ptr<BitmapObject> bitmap;    // a memory DC's bitmap
  std::shared_ptr<PaletteObject> palette;  // SelectPalette's; none: the default palette
  COLORREF dcBrushColor = RGB(255, 255, 255);
  COLORREF dcPenColor = RGB(0, 0, 0);
  COLORREF backgroundColor = RGB(255, 255, 255);
  COLORREF textColor = RGB(0, 0, 0);
  int backgroundMode = OPAQUE;
  int rop2 = R2_COPYPEN;
  int polyFillMode = ALTERNATE;
  int stretchBltMode = BLACKONWHITE;
  int arcDirection = AD_COUNTERCLOCKWISE;
  FLOAT miterLimit = 10.0f;
  COLORADJUSTMENT colorAdjustment{sizeof(COLORADJUSTMENT),
                                  0,
                                  ILLUMINANT_DEVICE_DEFAULT,
                                  10000,
                                  10000,
                                  10000,
                                  0,
                                  10000,
                                  0,
                                  0,
                                  0,
                                  0};
  POINT brushOrigin{0, 0};
  POINT currentPosition{0, 0};
  int mapMode = MM_TEXT;
  POINT windowOrigin{0, 0};
  SIZE windowExtent{1, 1};
  POINT viewportOrigin{0, 0};
  SIZE viewportExtent{1, 1};
  int graphicsMode = GM_COMPATIBLE;
  Transform world;
  // SetLayout's LAYOUT_* bits; with LAYOUT_RTL x is mirrored within the surface's width (the
  // selected bitmap's, else the width the surface had when the layout was set).
  DWORD layout = 0;
  LONG layoutWidth = 0;
  std::optional<Region> clip;  // device pixels; none: the whole surface
  // SetMetaRgn's region in device pixels, which the clip region is always drawn within; none:
  // the whole surface.
  std::optional<Region> metaRegion;
  PathRecord path;
  TextState text;
};

// A device context: a printer DC or information context with the printer handle it was opened
// with, the engine device of the printer's graphics DLL, the printer interface DLL that hears its
// document events and the document in progress; or a memory DC drawing on the bitmap selected
// into it. Every DC has its drawing state and the saved states of SaveDC.
class DeviceContext final : public GdiObject {
 public:
  static constexpr DWORD kObjectType = OBJ_DC;
  static bool OfType(DWORD type) {
    return type == OBJ_DC || type == OBJ_MEMDC || type == OBJ_ENHMETADC;
  }
  explicit DeviceContext(DWORD type = OBJ_DC);
  // Disables the device, closes the printer and lets the interface DLL go.
  ~DeviceContext() override;

  // Calls of one DC are serialised; the interface DLL may call back into the DC from an event.
  std::recursive_mutex lock;
  HDC Handle() const { return reinterpret_cast<HDC>(handle); }
  bool informationOnly = false;
  HANDLE printer = nullptr;
  std::u16string printerName;
  std::u16string portName;
  std::u16string driverPath;  // the graphics DLL
  std::string devMode;        // the DEVMODE the device was enabled with; empty for none
  std::unique_ptr<engine::Device> device;
  HMODULE interfaceModule = nullptr;
  PFN_DrvDocumentEvent documentEvent = nullptr;
  ABORTPROC abortProc = nullptr;
  DWORD jobId = 0;  // non-zero while a document is open
  bool pageOpen = false;

  DcState state;
  std::vector<DcState> savedStates;
  // A memory DC's device: the capabilities of the DC it is compatible with.
  GDIINFO memoryCapabilities{};
  std::shared_ptr<DcFonts> fonts;  // made at the first font use
  // A recording DC's metafile (OBJ_ENHMETADC); the playback of a metafile on this DC, if any.
  std::shared_ptr<MetafileRecorder> recorder;
  MetafilePlayback* playback = nullptr;

  bool IsMemory() const { return ObjectType() == OBJ_MEMDC; }
  // A display DC (a window's, the desktop's): it draws on a part of a 32-bit bitmap, which it
  // holds as its bitmap, with device (0, 0) at the part's top left, limited to its visible region.
  bool display = false;
  std::optional<Region> visible;  // device pixels; none: the whole part
  // Whether what it draws on is a bitmap of its own state (a memory or a display DC).
  bool DrawsOnBitmap() const { return IsMemory() || display; }
  // The capabilities of the device the DC draws for.
  const GDIINFO& Capabilities() const;
  // The surface drawing goes to: the printer's enabled surface, or a memory DC's bitmap.
  SURFOBJ* Surface() const;
  // The engine palette of the surface's pixels.
  HPALETTE SurfacePalette() const;
  // The size of what the DC draws on in pixels: a bitmap, or the printer's page.
  SIZEL SurfaceSize() const;

  // DrvDocumentEvent of the interface DLL; DOCUMENTEVENT_UNSUPPORTED when it has none.
  int DocumentEvent(HDC dc, int event, ULONG inSize, PVOID in, ULONG outSize, PVOID out);
  // Enables a device for `devMode` (null: none) on this DC's printer, with its surface unless
  // this is an information context.
  std::unique_ptr<engine::Device> EnableDevice(const DEVMODEW* devMode);
  // Ends the open document as aborted: the driver's DrvEndDoc with ED_ABORTDOC, and the job
  // stopped so that nothing more reaches the port.
  void AbortDocument();
};

// The entries DIB_PAL_COLORS indices of a DC go through: its selected palette's, else the
// default palette's.
const std::vector<PALETTEENTRY>* SelectedPaletteEntries(const DcState& state);

// The DC behind a handle, or null with ERROR_INVALID_HANDLE.
std::shared_ptr<DeviceContext> ResolveDC(HDC handle);

// Runs `call` on a DC under its lock; `failed` for a handle that is no DC.
template <class Result, class Call>
Result WithDC(HDC handle, Result failed, Call call) {
  std::shared_ptr<DeviceContext> dc = ResolveDC(handle);
  if (!dc) return failed;
  std::lock_guard<std::recursive_mutex> guard(dc->lock);
  return call(*dc);
}

// Objects: a brush of a logical brush (a DIB pattern's packed DIB given or at lbHatch), null
// with the last error set; the colours of monochrome and default device bitmaps; a bitmap in the
// format a DC draws in.
std::shared_ptr<BrushObject> MakeBrush(const LOGBRUSH& logical, const void* packedDib);
std::vector<RGBQUAD> MonochromeColors();
std::vector<RGBQUAD> DefaultColors(ULONG bitCount);
std::shared_ptr<BitmapObject> CompatibleBitmap(const DeviceContext& dc, LONG width, LONG height);
// The pixels that rectangles cover through a transform: each rectangle's corners taken through
// it, rounded to pixels (a turned rectangle fills its turned outline); none when the outlines
// cannot be filled.
std::optional<Region> TransformedRegion(const std::vector<RECTL>& rectangles,
                                        const Transform& transform);
// Keeps a bitmap's mark of the DC it is selected into in step with the DC's states.
void MarkBitmapSelection(DeviceContext& dc, const std::shared_ptr<BitmapObject>& bitmap);

// The DIB's pixels for a drawing call that only reads them before it returns: an uncompressed
// DIB's own bits seen in place (no copy of a page-sized image), an RLE DIB decoded.
std::shared_ptr<BitmapObject> ViewDib(const DibFormat& format, const void* bits);

// The context the desktop's bitmap is drawn through: what GetDC(NULL) and
// CreateDCW(u"DISPLAY", ...) give.
HDC CreateDesktopContext();

// The stock object of a GetStockObject index (null for none), and the default objects of a new DC.
std::shared_ptr<GdiObject> StockObject(int index);
std::shared_ptr<BitmapObject> DefaultBitmap();
void ResetState(DeviceContext& dc);
// The device a DC made without a reference DC stands for: a 96-dpi 32-bit display.
GDIINFO DisplayCapabilities();

// The mapping of a state for a device of `info` (its size and resolution): a mapping mode with
// its extents; a window or viewport extent, which only MM_ISOTROPIC and MM_ANISOTROPIC take (a
// fixed mode keeps its own and answers true; a zero extent is refused, ERROR_INVALID_PARAMETER).
void SetMappingMode(const GDIINFO& info, DcState& state, int mode);
bool SetMappingExtent(const GDIINFO& info, DcState& state, SIZE DcState::*extent, int64_t x,
                      int64_t y);
// The page transform of a DC's state (window to viewport) and the whole logical-to-device one,
// which a right-to-left layout ends with the mirror x' = width - 1 - x. Fonts are realised
// through the transform before the mirror, so that mirrored text still reads from left to right.
Transform PageTransform(const DcState& state);
Transform LogicalToDevice(const DcState& state);
Transform LogicalToUnmirrored(const DcState& state);
bool Mirrored(const DcState& state);
// The largest magnitude a device coordinate (in pixels or in 28.4) is held to; a 28.4 one there
// stands for a point mapped beyond the device's range.
constexpr LONG kDeviceCoordinateLimit = 0x7FFFFFF;
// A coordinate rounded to the nearest whole (halves upwards), held within
// +-kDeviceCoordinateLimit.
LONG RoundToPixel(double value);
// Logical points to device pixels, rounded to the nearest pixel (halves upwards), and to 28.4.
POINTL ToDevice(const DcState& state, POINT logical);
POINTFIX ToDeviceFix(const DcState& state, POINT logical);
// A logical rectangle's corners in device pixels, ordered so that left <= right, top <= bottom;
// mirrored, the pixels it covers are the mirror images of those it names.
RECTL ToDeviceRect(const DcState& state, const RECT& logical);

// The clip region drawing on the DC is limited to: its clip region within its meta region and
// the surface.
Region EffectiveClip(const DeviceContext& dc);
// Combines the clip region with a device region by an RGN_* mode; the new clip's kind.
int CombineClipRegion(DeviceContext& dc, const Region& region, int mode);

}  // namespace platform::gdi

#endif
