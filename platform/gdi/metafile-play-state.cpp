// Playback of a metafile's state records: mapping modes, window and viewport, world
// transforms, objects, colours and modes, saved states and clipping; and the DC's state set up
// for a playback and put back after it.
//
// The records' mapping state is kept in the playback, not on the DC: the DC's world transform
// is always the records' logical space mapped to the reference device's pixels, then to the
// DC's logical space at the start, then through the world transform it had at the start.
#include <windows.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "gdi/metafile-private.h"

namespace platform::gdi {
namespace {

// MODIFYWORLDTRANSFORM's mode that sets the transform outright (the metafile format's own).
constexpr DWORD kModifyWorldSet = 4;

// The reference device as the mapping modes see it: its size in millimetres and in pixels.
GDIINFO ReferenceDevice(const ENHMETAHEADER& header) {
  GDIINFO info{};
  info.ulHorzSize = static_cast<ULONG>(header.szlMillimeters.cx);
  info.ulVertSize = static_cast<ULONG>(header.szlMillimeters.cy);
  info.ulHorzRes = static_cast<ULONG>(header.szlDevice.cx);
  info.ulVertRes = static_cast<ULONG>(header.szlDevice.cy);
  return info;
}

bool ReferenceHasSize(const ENHMETAHEADER& header) {
  return header.szlMillimeters.cx > 0 && header.szlMillimeters.cy > 0 && header.szlDevice.cx > 0 &&
         header.szlDevice.cy > 0;
}

// The DC's world transform of a mapping state of the records; false when the DC refuses it.
bool ApplyMapping(MetafilePlayback& playback, const DcState& recorded) {
  Transform world =
      LogicalToDevice(recorded).Then(playback.referenceToStart).Then(playback.startWorld);
  XFORM xform = world.ToXform();
  return SetWorldTransform(playback.dc, &xform);
}

// Makes `next` the records' mapping state when the DC takes the transform it gives; a state
// that maps everything onto a line or out of range is refused and the current one kept.
bool SetRecordedMapping(MetafilePlayback& playback, const DcState& next) {
  if (!ApplyMapping(playback, next)) {
    ApplyMapping(playback, playback.recorded);
    return false;
  }
  playback.recorded = next;
  return true;
}

// A world transform of finite numbers that can be inverted.
bool UsableTransform(const Transform& transform) {
  for (double value :
       {transform.m11, transform.m12, transform.m21, transform.m22, transform.dx, transform.dy})
    if (!std::isfinite(value)) return false;
  Transform inverse;
  return transform.Invert(&inverse);
}

bool InRange(DWORD value, DWORD low, DWORD high) { return value >= low && value <= high; }

// Mapping modes, window and viewport.

bool PlaySetMapMode(MetafilePlayback& playback, const MetafileRecord& record) {
  EMRSETMAPMODE mapMode;
  if (!record.Read(&mapMode) || !InRange(mapMode.iMode, MM_MIN, MM_MAX)) return false;
  bool metric = mapMode.iMode != MM_TEXT && mapMode.iMode != MM_ANISOTROPIC;
  if (metric && !ReferenceHasSize(playback.header)) return false;
  DcState next = playback.recorded;
  SetMappingMode(ReferenceDevice(playback.header), next, static_cast<int>(mapMode.iMode));
  return SetRecordedMapping(playback, next);
}

bool SetRecordedExtent(MetafilePlayback& playback, SIZE DcState::*extent, int64_t x, int64_t y) {
  DcState next = playback.recorded;
  return SetMappingExtent(ReferenceDevice(playback.header), next, extent, x, y) &&
         SetRecordedMapping(playback, next);
}

template <SIZE DcState::*extent>
bool PlaySetExtent(MetafilePlayback& playback, const MetafileRecord& record) {
  EMRSETWINDOWEXTEX set;
  if (!record.Read(&set)) return false;
  return SetRecordedExtent(playback, extent, set.szlExtent.cx, set.szlExtent.cy);
}

template <SIZE DcState::*extent>
bool PlayScaleExtent(MetafilePlayback& playback, const MetafileRecord& record) {
  EMRSCALEWINDOWEXTEX scale;
  if (!record.Read(&scale) || !scale.xDenom || !scale.yDenom) return false;
  SIZE current = playback.recorded.*extent;
  return SetRecordedExtent(playback, extent, int64_t{current.cx} * scale.xNum / scale.xDenom,
                           int64_t{current.cy} * scale.yNum / scale.yDenom);
}

template <POINT DcState::*origin>
bool PlaySetOrigin(MetafilePlayback& playback, const MetafileRecord& record) {
  EMRSETWINDOWORGEX set;
  if (!record.Read(&set)) return false;
  DcState next = playback.recorded;
  next.*origin = POINT{set.ptlOrigin.x, set.ptlOrigin.y};
  return SetRecordedMapping(playback, next);
}

// World transforms.

bool SetRecordedWorld(MetafilePlayback& playback, const Transform& world) {
  if (!UsableTransform(world)) return false;
  DcState next = playback.recorded;
  next.world = world;
  return SetRecordedMapping(playback, next);
}

bool PlaySetWorldTransform(MetafilePlayback& playback, const MetafileRecord& record) {
  EMRSETWORLDTRANSFORM set;
  return record.Read(&set) && SetRecordedWorld(playback, Transform::FromXform(set.xform));
}

// MWT_LEFTMULTIPLY applies the record's transform before the current one, MWT_RIGHTMULTIPLY
// after it.
bool PlayModifyWorldTransform(MetafilePlayback& playback, const MetafileRecord& record) {
  EMRMODIFYWORLDTRANSFORM modify;
  if (!record.Read(&modify)) return false;
  Transform given = Transform::FromXform(modify.xform);
  if (modify.iMode != MWT_IDENTITY && !UsableTransform(given)) return false;
  const Transform& current = playback.recorded.world;
  switch (modify.iMode) {
    case MWT_IDENTITY:
      return SetRecordedWorld(playback, Transform{});
    case MWT_LEFTMULTIPLY:
      return SetRecordedWorld(playback, given.Then(current));
    case MWT_RIGHTMULTIPLY:
      return SetRecordedWorld(playback, current.Then(given));
    case kModifyWorldSet:
      return SetRecordedWorld(playback, given);
    default:
      return false;
  }
}

// Saved states: the DC's and the records' mapping together. The k-th save of the playback is
// the DC's level startSaveLevel + k, so a restore never reaches a state saved before the start.

bool PlaySaveDC(MetafilePlayback& playback, const MetafileRecord&) {
  if (!SaveDC(playback.dc)) return false;
  playback.recordedSaved.push_back(playback.recorded);
  return true;
}

// The record counts back from the last save (-1: the last one); it never names a save made
// before the playback began.
bool PlayRestoreDC(MetafilePlayback& playback, const MetafileRecord& record) {
  EMRRESTOREDC restore;
  if (!record.Read(&restore) || restore.iRelative >= 0) return false;
  size_t saved = playback.recordedSaved.size();
  int64_t back = -int64_t{restore.iRelative};
  if (back > static_cast<int64_t>(saved)) return false;
  size_t kept = saved - static_cast<size_t>(back);
  if (!RestoreDC(playback.dc, playback.startSaveLevel + static_cast<int>(kept) + 1)) return false;
  playback.recorded = playback.recordedSaved[kept];
  playback.recordedSaved.resize(kept);
  return ApplyMapping(playback, playback.recorded);
}

// Objects.

bool PlaySelectObject(MetafilePlayback& playback, const MetafileRecord& record) {
  EMRSELECTOBJECT select;
  if (!record.Read(&select)) return false;
  HGDIOBJ object = PlaybackObject(playback, select.ihObject);
  if (!object) return false;
  // Palettes change nothing on these devices' true-colour surfaces.
  if (GetObjectType(object) == OBJ_PAL) return true;
  HGDIOBJ previous = SelectObject(playback.dc, object);
  return previous && previous != HGDI_ERROR;
}

// Deleting a stock object does nothing, as DeleteObject does for one.
bool PlayDeleteObject(MetafilePlayback& playback, const MetafileRecord& record) {
  EMRDELETEOBJECT remove;
  if (!record.Read(&remove)) return false;
  if (remove.ihObject & ENHMETA_STOCK_OBJECT) return true;
  return SetPlaybackObject(playback, remove.ihObject, nullptr);
}

bool PlayCreatePen(MetafilePlayback& playback, const MetafileRecord& record) {
  EMRCREATEPEN create;
  if (!record.Read(&create)) return false;
  HPEN pen = CreatePenIndirect(&create.lopn);
  return pen && SetPlaybackObject(playback, create.ihPen, pen);
}

// A pen's brush: solid, hollow and hatched as they stand; a pattern from the record's bitmap
// (the handle or address a pattern brush carries elsewhere means nothing in a file). `packed`
// keeps the bitmap a pattern refers to.
bool PenBrush(const MetafileRecord& record, const EMREXTCREATEPEN& create, LOGBRUSH* brush,
              std::vector<DWORD>* packed) {
  const EXTLOGPEN32& pen = create.elp;
  switch (pen.elpBrushStyle) {
    case BS_SOLID:
    case BS_NULL:
    case BS_HATCHED:
      *brush = LOGBRUSH{pen.elpBrushStyle, pen.elpColor, pen.elpHatch};
      return true;
    case BS_PATTERN:
    case BS_PATTERN8X8:
    case BS_DIBPATTERN:
    case BS_DIBPATTERNPT:
    case BS_DIBPATTERN8X8: {
      bool dib = pen.elpBrushStyle != BS_PATTERN && pen.elpBrushStyle != BS_PATTERN8X8;
      UINT usage = dib ? pen.elpColor & 0xFFFF : DIB_RGB_COLORS;
      if (usage > DIB_PAL_COLORS) return false;
      RecordDib bitmap;
      if (!ReadRecordDib(record, create.offBmi, create.cbBmi, create.offBits, create.cbBits, usage,
                         &bitmap))
        return false;
      // A packed DIB: the BITMAPINFO as read, then the bits.
      size_t infoBytes = bitmap.info.size() * sizeof(DWORD);
      packed->assign((infoBytes + bitmap.bitsSize + sizeof(DWORD) - 1) / sizeof(DWORD), 0);
      auto* bytes = reinterpret_cast<BYTE*>(packed->data());
      std::memcpy(bytes, bitmap.info.data(), infoBytes);
      if (bitmap.bitsSize) std::memcpy(bytes + infoBytes, bitmap.bits, bitmap.bitsSize);
      *brush = LOGBRUSH{BS_DIBPATTERNPT, usage, reinterpret_cast<ULONG_PTR>(packed->data())};
      return true;
    }
    default:
      return false;
  }
}

bool PlayExtCreatePen(MetafilePlayback& playback, const MetafileRecord& record) {
  constexpr size_t kEntries = offsetof(EMREXTCREATEPEN, elp) + offsetof(EXTLOGPEN32, elpStyleEntry);
  EMREXTCREATEPEN create;
  if (!record.Read(&create, kEntries)) return false;
  const EXTLOGPEN32& pen = create.elp;
  bool userStyle = (pen.elpPenStyle & PS_STYLE_MASK) == PS_USERSTYLE;
  std::vector<DWORD> entries;
  if (userStyle && !record.ReadArray(kEntries, pen.elpNumEntries, &entries)) return false;
  LOGBRUSH brush;
  std::vector<DWORD> packed;
  if (!PenBrush(record, create, &brush, &packed)) return false;
  // A cosmetic pen is one pixel wide whatever width its record gives.
  bool cosmetic = (pen.elpPenStyle & PS_TYPE_MASK) == PS_COSMETIC;
  HPEN created = ExtCreatePen(pen.elpPenStyle, cosmetic ? 1 : pen.elpWidth, &brush,
                              static_cast<DWORD>(entries.size()),
                              entries.empty() ? nullptr : entries.data());
  return created && SetPlaybackObject(playback, create.ihPen, created);
}

// Only solid, hollow and hatched brushes are created from a logical brush in a file: the
// others' lbHatch would be a handle or an address of the program that wrote it.
bool PlayCreateBrushIndirect(MetafilePlayback& playback, const MetafileRecord& record) {
  EMRCREATEBRUSHINDIRECT create;
  if (!record.Read(&create)) return false;
  UINT style = create.lb.lbStyle;
  if (style != BS_SOLID && style != BS_NULL && style != BS_HATCHED) return false;
  LOGBRUSH logical{style, create.lb.lbColor, create.lb.lbHatch};
  HBRUSH brush = CreateBrushIndirect(&logical);
  return brush && SetPlaybackObject(playback, create.ihBrush, brush);
}

// Colours and modes.

template <COLORREF (*set)(HDC, COLORREF)>
bool PlaySetColor(MetafilePlayback& playback, const MetafileRecord& record) {
  EMRSETTEXTCOLOR color;
  return record.Read(&color) && set(playback.dc, color.crColor) != CLR_INVALID;
}

// A record of one mode within [low, high], given to the DC's call; `failed` is its answer on
// failure.
template <class Result, Result (*set)(HDC, int), DWORD low, DWORD high, Result failed>
bool PlaySetMode(MetafilePlayback& playback, const MetafileRecord& record) {
  EMRSETBKMODE mode;
  if (!record.Read(&mode) || !InRange(mode.iMode, low, high)) return false;
  return set(playback.dc, static_cast<int>(mode.iMode)) != failed;
}

bool PlaySetTextAlign(MetafilePlayback& playback, const MetafileRecord& record) {
  EMRSETTEXTALIGN align;
  return record.Read(&align) && SetTextAlign(playback.dc, align.iMode) != GDI_ERROR;
}

bool PlaySetMiterLimit(MetafilePlayback& playback, const MetafileRecord& record) {
  EMRSETMITERLIMIT limit;
  if (!record.Read(&limit)) return false;
  // The published format stores the limit as an unsigned integer, and producers such as
  // Inkscape write it so; recorders after the platform's structure write a float. A limit is
  // at least 1, which an integer's bits read as a float never are.
  FLOAT value = limit.eMiterLimit;
  if (!(std::isfinite(value) && value >= 1.0f)) {
    DWORD whole = 0;
    std::memcpy(&whole, &limit.eMiterLimit, sizeof whole);
    value = static_cast<FLOAT>(whole);
  }
  return SetMiterLimit(playback.dc, value, nullptr);
}

bool PlaySetColorAdjustment(MetafilePlayback& playback, const MetafileRecord& record) {
  EMRSETCOLORADJUSTMENT adjustment;
  return record.Read(&adjustment) && SetColorAdjustment(playback.dc, &adjustment.ColorAdjustment);
}

bool PlaySetBrushOrg(MetafilePlayback& playback, const MetafileRecord& record) {
  EMRSETBRUSHORGEX origin;
  return record.Read(&origin) &&
         SetBrushOrgEx(playback.dc, origin.ptlOrigin.x, origin.ptlOrigin.y, nullptr);
}

// Records that change nothing on these devices (font mapper flags, colour management, palettes
// of true-colour surfaces, a left-to-right layout) are read and have no effect, as on a device
// without those capabilities.
bool PlayNothing(MetafilePlayback&, const MetafileRecord&) { return true; }

// Clipping. Rectangles are the records' logical units; region data is the reference device's
// pixels.

template <int (*combine)(HDC, int, int, int, int)>
bool PlayClipRect(MetafilePlayback& playback, const MetafileRecord& record) {
  EMRINTERSECTCLIPRECT clip;
  if (!record.Read(&clip)) return false;
  const RECTL& box = clip.rclClip;
  return combine(playback.dc, box.left, box.top, box.right, box.bottom) != ERROR;
}

bool PlayOffsetClipRgn(MetafilePlayback& playback, const MetafileRecord& record) {
  EMROFFSETCLIPRGN offset;
  return record.Read(&offset) &&
         OffsetClipRgn(playback.dc, offset.ptlOffset.x, offset.ptlOffset.y) != ERROR;
}

// The reference device's pixels to the DC's device pixels: to the DC's logical space at the
// start, through its world transform then, and its page transform.
bool ReferenceToDevice(const MetafilePlayback& playback, Transform* transform) {
  std::shared_ptr<DeviceContext> dc = ResolveDC(playback.dc);
  if (!dc) return false;
  std::lock_guard<std::recursive_mutex> guard(dc->lock);
  *transform = playback.referenceToStart.Then(playback.startWorld).Then(PageTransform(dc->state));
  return true;
}

// RGN_COPY with no region data gives back the clip the records started with: the meta region.
bool PlayExtSelectClipRgn(MetafilePlayback& playback, const MetafileRecord& record) {
  constexpr size_t kData = offsetof(EMREXTSELECTCLIPRGN, RgnData);
  EMREXTSELECTCLIPRGN select;
  if (!record.Read(&select, kData) || !InRange(select.iMode, RGN_MIN, RGN_MAX)) return false;
  int mode = static_cast<int>(select.iMode);
  if (!select.cbRgnData)
    return mode == RGN_COPY && ExtSelectClipRgn(playback.dc, nullptr, mode) != ERROR;
  std::vector<DWORD> data;
  if (!record.Holds(kData, select.cbRgnData, 1)) return false;
  data.resize((size_t{select.cbRgnData} + sizeof(DWORD) - 1) / sizeof(DWORD));
  std::memcpy(data.data(), record.Bytes() + kData, select.cbRgnData);
  Transform toDevice;
  if (!ReferenceToDevice(playback, &toDevice)) return false;
  XFORM xform = toDevice.ToXform();
  HRGN region =
      ExtCreateRegion(&xform, select.cbRgnData, reinterpret_cast<const RGNDATA*>(data.data()));
  if (!region) return false;
  int kind = ExtSelectClipRgn(playback.dc, region, mode);
  DeleteObject(region);
  return kind != ERROR;
}

bool PlaySelectClipPath(MetafilePlayback& playback, const MetafileRecord& record) {
  EMRSELECTCLIPPATH select;
  return record.Read(&select) && InRange(select.iMode, RGN_MIN, RGN_MAX) &&
         SelectClipPath(playback.dc, static_cast<int>(select.iMode));
}

bool PlaySetMetaRgn(MetafilePlayback& playback, const MetafileRecord&) {
  return SetMetaRgn(playback.dc) != ERROR;
}

constexpr RecordPlayer kStatePlayers[] = {
    {EMR_SETMAPMODE, PlaySetMapMode},
    {EMR_SETWINDOWEXTEX, PlaySetExtent<&DcState::windowExtent>},
    {EMR_SETVIEWPORTEXTEX, PlaySetExtent<&DcState::viewportExtent>},
    {EMR_SCALEWINDOWEXTEX, PlayScaleExtent<&DcState::windowExtent>},
    {EMR_SCALEVIEWPORTEXTEX, PlayScaleExtent<&DcState::viewportExtent>},
    {EMR_SETWINDOWORGEX, PlaySetOrigin<&DcState::windowOrigin>},
    {EMR_SETVIEWPORTORGEX, PlaySetOrigin<&DcState::viewportOrigin>},
    {EMR_SETWORLDTRANSFORM, PlaySetWorldTransform},
    {EMR_MODIFYWORLDTRANSFORM, PlayModifyWorldTransform},
    {EMR_SAVEDC, PlaySaveDC},
    {EMR_RESTOREDC, PlayRestoreDC},
    {EMR_SELECTOBJECT, PlaySelectObject},
    {EMR_DELETEOBJECT, PlayDeleteObject},
    {EMR_CREATEPEN, PlayCreatePen},
    {EMR_EXTCREATEPEN, PlayExtCreatePen},
    {EMR_CREATEBRUSHINDIRECT, PlayCreateBrushIndirect},
    {EMR_SETTEXTCOLOR, PlaySetColor<SetTextColor>},
    {EMR_SETBKCOLOR, PlaySetColor<SetBkColor>},
    {EMR_SETBKMODE, PlaySetMode<int, SetBkMode, TRANSPARENT, OPAQUE, 0>},
    {EMR_SETROP2, PlaySetMode<int, SetROP2, R2_BLACK, R2_WHITE, 0>},
    {EMR_SETPOLYFILLMODE, PlaySetMode<int, SetPolyFillMode, ALTERNATE, WINDING, 0>},
    {EMR_SETSTRETCHBLTMODE, PlaySetMode<int, SetStretchBltMode, BLACKONWHITE, HALFTONE, 0>},
    {EMR_SETARCDIRECTION, PlaySetMode<int, SetArcDirection, AD_COUNTERCLOCKWISE, AD_CLOCKWISE, 0>},
    {EMR_SETTEXTALIGN, PlaySetTextAlign},
    {EMR_SETMITERLIMIT, PlaySetMiterLimit},
    {EMR_SETCOLORADJUSTMENT, PlaySetColorAdjustment},
    {EMR_SETBRUSHORGEX, PlaySetBrushOrg},
    {EMR_SETMAPPERFLAGS, PlayNothing},
    {EMR_SETICMMODE, PlayNothing},
    {EMR_SETLAYOUT, PlayNothing},
    {EMR_SELECTPALETTE, PlayNothing},
    {EMR_CREATEPALETTE, PlayNothing},
    {EMR_SETPALETTEENTRIES, PlayNothing},
    {EMR_RESIZEPALETTE, PlayNothing},
    {EMR_REALIZEPALETTE, PlayNothing},
    {EMR_COLORCORRECTPALETTE, PlayNothing},
    {EMR_CREATECOLORSPACE, PlayNothing},
    {EMR_CREATECOLORSPACEW, PlayNothing},
    {EMR_SETCOLORSPACE, PlayNothing},
    {EMR_DELETECOLORSPACE, PlayNothing},
    {EMR_SETICMPROFILEA, PlayNothing},
    {EMR_SETICMPROFILEW, PlayNothing},
    {EMR_COLORMATCHTOTARGETW, PlayNothing},
    {EMR_INTERSECTCLIPRECT, PlayClipRect<IntersectClipRect>},
    {EMR_EXCLUDECLIPRECT, PlayClipRect<ExcludeClipRect>},
    {EMR_OFFSETCLIPRGN, PlayOffsetClipRgn},
    {EMR_EXTSELECTCLIPRGN, PlayExtSelectClipRgn},
    {EMR_SELECTCLIPPATH, PlaySelectClipPath},
    {EMR_SETMETARGN, PlaySetMetaRgn},
};

}  // namespace

// The DC is saved; the clip it has becomes its meta region, which no record's clipping can
// leave; the records start from a new DC's objects, colours and modes, the DC's own mapping,
// and the advanced graphics mode that carries their world transforms.
bool StartPlaybackState(MetafilePlayback& playback) {
  HDC dc = playback.dc;
  XFORM startWorld;
  if (!GetWorldTransform(dc, &startWorld)) return false;
  playback.startWorld = Transform::FromXform(startWorld);
  playback.startSaveLevel = SaveDC(dc);
  if (!playback.startSaveLevel) return false;
  SetMetaRgn(dc);
  SelectObject(dc, GetStockObject(WHITE_BRUSH));
  SelectObject(dc, GetStockObject(BLACK_PEN));
  SelectObject(dc, GetStockObject(SYSTEM_FONT));
  const DcState fresh;
  SetDCBrushColor(dc, fresh.dcBrushColor);
  SetDCPenColor(dc, fresh.dcPenColor);
  SetBkColor(dc, fresh.backgroundColor);
  SetTextColor(dc, fresh.textColor);
  SetBkMode(dc, fresh.backgroundMode);
  SetROP2(dc, fresh.rop2);
  SetPolyFillMode(dc, fresh.polyFillMode);
  SetStretchBltMode(dc, fresh.stretchBltMode);
  SetArcDirection(dc, fresh.arcDirection);
  SetMiterLimit(dc, fresh.miterLimit, nullptr);
  SetColorAdjustment(dc, &fresh.colorAdjustment);
  SetBrushOrgEx(dc, fresh.brushOrigin.x, fresh.brushOrigin.y, nullptr);
  SetTextAlign(dc, fresh.text.align);
  SetTextCharacterExtra(dc, fresh.text.characterExtra);
  SetTextJustification(dc, fresh.text.breakExtra, fresh.text.breakCount);
  AbortPath(dc);
  SetGraphicsMode(dc, GM_ADVANCED);
  playback.recorded = DcState{};
  playback.recordedSaved.clear();
  if (!ApplyMapping(playback, playback.recorded)) {
    EndPlaybackState(playback);
    return false;
  }
  // The current position is the records' origin, in their logical space.
  MoveToEx(dc, 0, 0, nullptr);
  return true;
}

// Everything the records changed on the DC goes with the state saved at the start.
void EndPlaybackState(MetafilePlayback& playback) {
  if (playback.startSaveLevel) RestoreDC(playback.dc, playback.startSaveLevel);
  playback.startSaveLevel = 0;
  playback.recordedSaved.clear();
}

void ApplyPlaybackTransform(MetafilePlayback& playback) {
  ApplyMapping(playback, playback.recorded);
}

std::span<const RecordPlayer> StateRecordPlayers() { return kStatePlayers; }

}  // namespace platform::gdi
