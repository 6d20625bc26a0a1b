// The selected watermark printed by the application's own device context at the end of every
// page: the job's settings read back from the driver, the entry found in the list file and its
// text written in a rotated TrueType font, centred at its offset from the centre of the physical
// page, bracketed by the drawing override that tells the driver how to render it. The DC comes
// back exactly as it was.
#include <windows.h>
#include <winddiui.h>

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "shared/complete-devmode.h"
#include "shared/model-descriptor.h"
#include "shared/private-escapes.h"
#include "watermark/add-on-record-private.h"
#include "watermark/list-file-private.h"
#include "watermark/model-data-private.h"
#include "watermark/render-private.h"

namespace {

constexpr LONG kDefaultPaperUnits = 300;
constexpr LONG kPlainRoadMode = 10;  // the override's mode for text drawn by this road

LONG PaperUnitsPerInch(const DriverInstance* instance) {
  return instance && instance->descriptor && instance->descriptor->paperUnits
             ? static_cast<LONG>(instance->descriptor->paperUnits)
             : kDefaultPaperUnits;
}

int SendOverride(HDC dc, const DrawOverrideWords& words) {
  return ExtEscape(dc, ESC_SET_DRAW_OVERRIDE, sizeof words.words,
                   reinterpret_cast<LPCSTR>(words.words), 0, nullptr);
}

}  // namespace

PageGeometry ReadPageGeometry(HDC dc) {
  PageGeometry geometry;
  Escape(dc, GETPRINTINGOFFSET, 0, nullptr, &geometry.offset);
  Escape(dc, GETPHYSPAGESIZE, 0, nullptr, &geometry.page);
  return geometry;
}

DrawOverrideWords PageOverrideWords(const WatermarkDefinition& definition,
                                    const WatermarkSettings& part) {
  LONG outlineWidth = std::max<LONG>(1, definition.size / 12);
  return DrawOverrideWords{{kPlainRoadMode, part.wmOutlineOnly ? outlineWidth : 0,
                            part.wmTransparent ? R2_MASKPEN : R2_COPYPEN}};
}

void DrawPageWatermark(DriverInstance* instance, HDC dc, const WatermarkDefinition& definition,
                       const WatermarkSettings& part, const PageGeometry& geometry) {
  auto* font = static_cast<LOGFONTW*>(LocalAlloc(LPTR, sizeof(LOGFONTW)));
  if (!font) return;
  LONG units = PaperUnitsPerInch(instance);
  int saved = SaveDC(dc);
  // GM_COMPATIBLE takes only an identity world transform.
  if (GetGraphicsMode(dc) == GM_ADVANCED) ModifyWorldTransform(dc, nullptr, MWT_IDENTITY);
  SetTextColor(dc, RGB(definition.red, definition.green, definition.blue));
  SetTextAlign(dc, TA_LEFT | TA_TOP);
  SetBkMode(dc, TRANSPARENT);
  SetGraphicsMode(dc, GM_COMPATIBLE);
  SetROP2(dc, R2_COPYPEN);

  // Drawing units are device pixels from the printable area's corner.
  const POINT& offset = geometry.offset;
  const POINT& page = geometry.page;
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowOrgEx(dc, 0, 0, nullptr);
  SetViewportOrgEx(dc, 0, 0, nullptr);
  SetWindowExtEx(dc, page.x - 2 * offset.x, page.y - 2 * offset.y, nullptr);
  SetViewportExtEx(dc, page.x - 2 * offset.x, page.y - 2 * offset.y, nullptr);

  lstrcpynW(font->lfFaceName, definition.face, kWatermarkFontFaceChars + 1);
  font->lfWeight = definition.weight;
  font->lfItalic = static_cast<BYTE>(definition.italic);
  font->lfCharSet = static_cast<BYTE>(definition.charset);
  font->lfHeight = -MulDiv(definition.size, GetDeviceCaps(dc, LOGPIXELSY), 72);
  font->lfOutPrecision = OUT_TT_PRECIS;
  LONG angle = definition.angle > 900 ? definition.angle - 3600 : definition.angle;
  font->lfEscapement = font->lfOrientation = angle;
  HFONT created = CreateFontIndirectW(font);
  SelectObject(dc, created);

  // The text box, and the offset of its reference corner once it is turned.
  int length = lstrlenW(definition.text);
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  SIZE extent{};
  GetTextExtentPoint32W(dc, definition.text, length, &extent);
  LONG halfWidth = extent.cx / 2;
  LONG halfHeight = extent.cy / 2 - metrics.tmExternalLeading;
  LONG degrees = angle / 10;
  LONG sine = SineTenths(10 * degrees), cosine = CosineTenths(10 * degrees);
  LONG offsetX = halfWidth - (halfWidth * cosine + halfHeight * sine) / 10000;
  LONG offsetY = halfHeight + (halfWidth * sine - halfHeight * cosine) / 10000;
  LONG x = MulDiv(definition.x, GetDeviceCaps(dc, LOGPIXELSX), units) / 100;
  LONG y = MulDiv(definition.y, GetDeviceCaps(dc, LOGPIXELSY), units) / 100;

  SendOverride(dc, PageOverrideWords(definition, part));
  if (-page.x / 2 <= x && x <= page.x / 2 && -page.y / 2 <= y && y <= page.y / 2) {
    LONG textX = x + page.x / 2 + offsetX - halfWidth - offset.x;
    LONG textY = y + page.y / 2 + offsetY - halfHeight - offset.y;
    RECT clip{};
    GetClipBox(dc, &clip);
    HRGN whole = CreateRectRgn(0, 0, page.x, page.y);
    SelectClipRgn(dc, whole);
    DeleteObject(whole);
    ExtTextOutW(dc, textX, textY, 0, nullptr, definition.text, static_cast<UINT>(length), nullptr);
    HRGN previous = CreateRectRgnIndirect(&clip);
    SelectClipRgn(dc, previous);
    DeleteObject(previous);
  }
  SendOverride(dc, DrawOverrideWords{});

  RestoreDC(dc, saved);
  DeleteObject(created);
  LocalFree(font);
}

int WatermarkDocumentEventHook(DriverInstance* instance, HANDLE printer, HDC dc, ULONG eventCode,
                               ULONG inputSize, void* input, ULONG outputSize, void* output) {
  ULONG event = eventCode & 0xFFFF;
  if (event == DOCUMENTEVENT_CREATEDCPRE) return DOCUMENTEVENT_SUCCESS;
  if (event != DOCUMENTEVENT_STARTPAGE && event != DOCUMENTEVENT_ENDPAGE)
    return DOCUMENTEVENT_UNSUPPORTED;
  int size = ExtEscape(dc, ESC_GET_JOB_SETTINGS_SIZE, 0, nullptr, 0, nullptr);
  if (size <= 0) return DOCUMENTEVENT_SUCCESS;
  auto* settings = static_cast<BYTE*>(LocalAlloc(LPTR, static_cast<SIZE_T>(size)));
  if (!settings) return DOCUMENTEVENT_SUCCESS;
  const CoreModuleRecord* module = FindWatermarkModuleRecord(instance);
  bool read =
      ExtEscape(dc, ESC_GET_JOB_SETTINGS, 0, nullptr, size, reinterpret_cast<LPSTR>(settings)) > 0;
  if (event == DOCUMENTEVENT_ENDPAGE && module && read &&
      static_cast<size_t>(size) >= sizeof(CompleteDevmode)) {
    // The runtime part's page number and the watermark part must lie inside what was read.
    LONG runtimeOffset = reinterpret_cast<const CompleteDevmode*>(settings)->iOffsetSS;
    constexpr size_t kPageField = offsetof(RuntimeSettings, iPhysicalPageNumber);
    const WatermarkSettings* part = WatermarkSettingsOf(*module, settings, size);
    if (runtimeOffset >= 0 && part &&
        static_cast<size_t>(runtimeOffset) + kPageField + sizeof(LONG) <=
            static_cast<size_t>(size)) {
      LONG page;
      memcpy(&page, settings + runtimeOffset + kPageField, sizeof page);
      bool drawn = part->wmSelectedItem > 0 &&
                   (page == 1 || (page > 1 && part->wmFirstPageOnly == 0));
      if (drawn) {
        // An entry the list does not hold, or one that is no watermark, draws nothing, and the
        // driver is not switched to the watermark's drawing for it.
        WatermarkDefinition definition;
        if (ReadWatermarkDefinition(part->wmSelectedItem, &definition, instance))
          DrawPageWatermark(instance, dc, definition, *part, ReadPageGeometry(dc));
      }
    }
  }
  LocalFree(settings);
  return DOCUMENTEVENT_SUCCESS;
}
