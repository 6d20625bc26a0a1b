// The watermark page ("Timbri") and its edit and add dialogs: their definitions for the UI core,
// the dialog procedure with its handlers, the labels and scroll bars, and the preview control.
#ifndef VELMAR_WATERMARK_PAGE_PRIVATE_H
#define VELMAR_WATERMARK_PAGE_PRIVATE_H

#include <windows.h>

#include "shared/driver-instance.h"
#include "shared/ui-page.h"
#include "watermark/add-on-page-private.h"
#include "watermark/page-state-private.h"
#include "watermark/watermark-settings-private.h"

// Templates and controls.
enum : int {
  kWatermarkPageTemplate = 19000,
  kEditDialogTemplate = 19100,
  kAddDialogTemplate = 19200,
  kPreviewControl = 19001,
  kTextEdit = 19002,
  kFontButton = 19003,
  kSizeBar = 19004,
  kSizeLabel = 19005,
  kColorButton = 19006,
  kGreyCaption = 19007,
  kGreyBar = 19008,
  kGreyLabel = 19009,
  kAngleBar = 19010,
  kAngleLabel = 19011,
  kCentreButton = 19012,
  kWatermarkCombo = 19013,
  kAddButton = 19014,
  kDeleteButton = 19015,
  kUpdateButton = 19016,
  kXBar = 19017,
  kXLabel = 19018,
  kYBar = 19019,
  kYLabel = 19020,
  kOutlineBox = 19022,
  kFirstPageBox = 19023,
  kTransparentBox = 19024,
  kInchButton = 19033,
  kMillimetreButton = 19034,
  kHelpButton = 306,
  kFirstPageControl = 19001,
  kLastPageControl = 19034,
};

// The page list handed to the host (one entry, whose page number each sheet hook sets) and the
// two dialogs' definitions.
extern PageList watermarkPageList;
extern PageDescriptor watermarkPageDescriptor;
extern const PageDescriptor kEditDialogDefinition;
extern const PageDescriptor kAddDialogDefinition;
// The help tables.
extern const HelpPair* const kPageHelpTable;
extern const HelpPair* const kEditDialogHelpTable;
extern const HelpPair* const kAddDialogHelpTable;
// The page's event table.
extern const PageEventEntry kWatermarkPageEvents[];
constexpr size_t kWatermarkPageEventCount = 10;

// The dialog procedure of the page and both dialogs.
INT_PTR CALLBACK WatermarkPageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// What most handlers work with.
struct PageContext {
  WatermarkPageState* state = nullptr;
  DriverInstance* instance = nullptr;
  CompleteDevmode* settings = nullptr;
  WatermarkSettings* part = nullptr;
};
// The window's context; false without a state.
bool GetPageContext(HWND window, PageContext* context, WatermarkSettings* scratch);

void InitWatermarkControls(HWND window, WatermarkSettings* part, WatermarkPageState* state,
                           DriverInstance* instance, CompleteDevmode* settings);
// Disables every control 19001-19034 of the window.
void DisableWatermarkControls(HWND window);
// The x and y labels in millimetres (unit 1) or inches (0).
void ShowPositionLabels(HWND window, LONG unit, const WatermarkPageState* state);
void ShowAngleLabel(HWND window, int control, LONG angle);
void ShowNumberLabel(HWND window, int control, LONG value);
// `value` in units of 10^-decimals, with the user's decimal separator; `text` takes 32
// characters.
void FormatFixedDecimal(int decimals, LONG value, LPWSTR text);
// The scroll bars' handlers: code, scroll bar, thumb position.
void WatermarkHorizontalScroll(HWND window, int code, HWND bar, int position);
void WatermarkVerticalScroll(HWND window, int code, HWND bar, int position);
// Add and Update enabled as the changed flag and the selection say (page mode).
void UpdateEditButtons(HWND window, const WatermarkPageState* state);

// The list file's entries in the page.
// Entry n (0: the empty definition) into the state; clears the changed flag.
void LoadWatermarkIntoPage(LONG n, WatermarkPageState* state, DriverInstance* instance);
// The state's definition as entry n, then the file hidden and registered: FALSE when the entry
// could not be written (the file is as it was).
BOOL WriteWatermarkDefinition(LONG n, WatermarkPageState* state, DriverInstance* instance,
                              CompleteDevmode* settings);
// Asks whether to delete entry n and does: 1 when deleted, 0 when not asked to or when a write
// failed (no entry is then lost).
LONG_PTR ConfirmDeleteWatermark(LONG n, DriverInstance* instance, HWND owner,
                                CompleteDevmode* settings);
// Custom colour `index` (0-15) of the colour dialog; 0 when missing.
COLORREF ReadCustomColor(int index, const WatermarkPageState* state);
void WriteCustomColor(COLORREF color, int index, DriverInstance* instance,
                      CompleteDevmode* settings, const WatermarkPageState* state);

// The preview control 19001.
struct PreviewGeometry {
  SIZE paper{};     // the sheet in paper units
  POINT offsets{};  // its printable area's left and top
  SIZE extent{};    // a square of the model's largest paper side
  RECT page{};      // where the sheet lies in the control
};
void ComputePreviewPage(const WatermarkPageState* state, const RECT& client,
                        PreviewGeometry* geometry);
// The same from the instance and settings directly.
void ComputePreviewGeometry(DriverInstance* instance, const CompleteDevmode* settings,
                            const RECT& client, PreviewGeometry* geometry);
// The window property holding the preview static's own window procedure.
inline constexpr WCHAR kPreviewPreviousProcProperty[] = u"VelmarWatermarkPreviewProc";
LRESULT CALLBACK PreviewAreaProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void PaintWatermarkPreview(HDC dc, HWND window, WatermarkPageState* state);
// Paints the page's preview control at once.
void RedrawWatermarkPreview(HWND page, WatermarkPageState* state);
void MoveWatermarkToCursor(HDC dc, HWND window, const RECT& page, SIZE paper,
                           WatermarkPageState* state);

#endif
