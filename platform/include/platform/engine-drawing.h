// Platform-only interface of the graphics engine: the drawing dispatch through which GDI draws
// on any surface (an engine bitmap, a driver's device surface, a banding surface), one entry
// point per drawing operation of the driver interface, with that operation's arguments.
//
// Where a call goes: when the surface hooks the operation (the HOOK_* flags of
// EngAssociateSurface) and its driver publishes the function, the driver's function is called;
// a driver that declines (FALSE without setting a last error) gets the engine's own function
// (EngBitBlt, EngStrokePath...), as does an operation the surface does not hook or a bitmap of no
// device. A driver's FALSE with a last error fails the call. Rectangles reach the driver as GDI
// gave them: a mirrored StretchBlt keeps its unnormalised target rectangle.
//
// Banding: between StartPage and SendPage of a device whose surface is a banding surface
// (EngMarkBandingSurface), a call is recorded with copies of its objects instead of drawn. At
// the end of the page the record is played once per band between DrvStartBanding and
// DrvNextBand: each call is clipped to the band and given targets relative to the band's origin,
// while brush and halftone origins stay relative to the page (the engine's own drawing takes
// them relative to the band, since it draws on the band's bitmap).
#ifndef VELMAR_PLATFORM_ENGINE_DRAWING_H
#define VELMAR_PLATFORM_ENGINE_DRAWING_H

#include <windows.h>
#include <winddi.h>

#ifndef RC_INVOKED

namespace platform::engine {

BOOL DrawBitBlt(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip,
                XLATEOBJ* translation, RECTL* targetRectangle, POINTL* sourcePoint,
                POINTL* maskPoint, BRUSHOBJ* brush, POINTL* brushOrigin, ROP4 rop4);
BOOL DrawCopyBits(SURFOBJ* target, SURFOBJ* source, CLIPOBJ* clip, XLATEOBJ* translation,
                  RECTL* targetRectangle, POINTL* sourcePoint);
BOOL DrawStretchBlt(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip,
                    XLATEOBJ* translation, COLORADJUSTMENT* colorAdjustment, POINTL* halftoneOrigin,
                    RECTL* targetRectangle, RECTL* sourceRectangle, POINTL* maskPoint, ULONG mode);
BOOL DrawPaint(SURFOBJ* target, CLIPOBJ* clip, BRUSHOBJ* brush, POINTL* brushOrigin, MIX mix);
BOOL DrawStrokePath(SURFOBJ* target, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* transform,
                    BRUSHOBJ* brush, POINTL* brushOrigin, LINEATTRS* line, MIX mix);
BOOL DrawFillPath(SURFOBJ* target, PATHOBJ* path, CLIPOBJ* clip, BRUSHOBJ* brush,
                  POINTL* brushOrigin, MIX mix, FLONG options);
BOOL DrawStrokeAndFillPath(SURFOBJ* target, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* transform,
                           BRUSHOBJ* strokeBrush, LINEATTRS* line, BRUSHOBJ* fillBrush,
                           POINTL* brushOrigin, MIX mix, FLONG options);
// A string: DrvTextOut when the surface hooks HOOK_TEXTOUT, else (or when the driver declines)
// EngTextOut, which draws only the engine's fonts and refuses a device font's string. The
// extra rectangles end at the first all-zero one; an opaque rectangle needs an opaque brush.
BOOL DrawTextOut(SURFOBJ* target, STROBJ* string, FONTOBJ* font, CLIPOBJ* clip,
                 RECTL* extraRectangles, RECTL* opaqueRectangle, BRUSHOBJ* foreground,
                 BRUSHOBJ* opaque, POINTL* brushOrigin, MIX mix);

// The page hooks of a device's surface. Device::StartPage calls BeginPageDrawing after
// DrvStartPage; Device::SendPage calls EndPageDrawing, which on a banding surface plays the
// page band by band (the driver's last DrvNextBand ends the page, so DrvSendPage is not called)
// and otherwise calls DrvSendPage. GDI's page calls need no more than the Device's.
void BeginPageDrawing(SURFOBJ* surface);
BOOL EndPageDrawing(SURFOBJ* surface);
// Drops a page's record unplayed (an aborted document, a disabled surface).
void DiscardPageDrawing(SURFOBJ* surface);

}  // namespace platform::engine

#endif  // RC_INVOKED

#endif
