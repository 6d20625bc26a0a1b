// The image list type: its record's groups become pictures of an image list window (a group
// whose condition fails loses them), each group's working value selects one of its pictures, and
// a click on a picture stores its value in its group's setting.
#include <windows.h>

#include "shared/ui-picture-classes.h"
#include "uiengine/controls/control-picture-private.h"
#include "uiengine/controls/control-record-internal.h"
#include "uiengine/core/text-lookup-internal.h"
#include "uiengine/sheet/page-procedure-internal.h"
#include "uiengine/sheet/sheet-state-internal.h"
#include "uiengine/sheet/value-store-internal.h"

namespace {

// Keeps an image list window in step with its record and the sheet's settings, in both directions.
// A refresh, or an Init that is not the first, applies the control's conditions, then Fill brings
// the window's pictures in line with the groups and Select marks those that fit the working
// values. A selection change runs the other way: Commit reads the window's selection, writes one
// differing value to the store and marks the sheet changed. Picture strings are parsed anew on
// each pass, so nothing read from them is kept here between calls.
constexpr LONG_PTR kNoOffset = -1;
// Leaves room for 256 pictures per group before the z-orders of neighbouring groups overlap:
// picture 3 of group 2 gets 256 * 2 + 3 = 515.
constexpr LONG_PTR kZOrderPerGroup = 256;
constexpr LONG_PTR kLargestStringId = 0xFFFE;

const ImageGroupRecord* GroupsOf(const UIControlRecord* record) {
  return static_cast<const ImageGroupRecord*>(record->pEntries);
}

// A picture description: "value,group,x,y,bitmap,frames" (the last one may be missing).
struct PictureText {
  LONG value = 0;
  LONG group = 0;
  LONG x = 0;
  LONG y = 0;
  LONG bitmap = 0;
  LONG threeFrames = 0;
};

PictureText ReadPicture(UISheetState* state, LONG_PTR stringId) {
  PictureText picture;
  LPCWSTR text = LoadSheetString(state, state->driverModule, static_cast<ULONG_PTR>(stringId), 0);
  // A string that cannot be loaded reads as value 0 of group 0 at (0, 0) with bitmap 0; callers
  // get no sign of the failure.
  if (!text) return picture;
  LONG* fields[] = {&picture.value, &picture.group, &picture.x, &picture.y, &picture.bitmap};
  // "2,1,40,16,305,1;" reads as value 2 of group 1 at (40, 16) with bitmap 305 and threeFrames 1.
  for (LONG* field : fields) *field = ParseNumber(&text, u',');
  picture.threeFrames = ParseNumber(&text, u';');
  return picture;
}

// A value at or past the group's value count is always enabled.
bool ValueEnabled(const ImageGroupRecord& group, LONG value, UISheetState* state) {
  // The value itself is the index into `values`: with three of them, value 2 goes by the condition
  // of values[2], while 3 or -1 has no condition to fail.
  if (value < 0 || value >= group.valueCount || !group.values) return true;
  return EvaluateCondition(group.values[value].condition, state);
}

bool OffsetsChanged(const LONG_PTR* offsets, UISheetState* state) {
  // The list must end with -1, or the loop reads past it; a null list counts as unchanged.
  for (; offsets && *offsets != kNoOffset; ++offsets)
    if (ReadValue(state, *offsets) != ReadReferenceValue(state, *offsets)) return true;
  return false;
}

// The {value, group} pairs of the window's pictures (or of its selected ones), in a local block
// of the core's memory so that a failed allocation is seen; null when there is no memory.
class Pairs {
 public:
  Pairs(HWND control, UINT message) {
    // The count is used as a number of INTs, two to a pair, both to size the block and as the
    // message's wParam.
    LRESULT count =
        SendMessageW(control, message == IMGM_GETPICTURES ? IMGM_GETCOUNT : IMGM_GETSELCOUNT, 0, 0);
    // Nothing to list is a valid empty result, unlike the failed allocation below, which leaves
    // valid_ false.
    if (count <= 0) {
      valid_ = true;
      return;
    }
    data_ = static_cast<INT*>(LocalAlloc(LPTR, static_cast<size_t>(count) * sizeof(INT)));
    if (!data_) return;
    valid_ = true;
    LRESULT written =
        SendMessageW(control, message, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(data_));
    size_ = written > 0 ? static_cast<size_t>(written) : 0;
  }
  ~Pairs() {
    if (data_) LocalFree(data_);
  }
  Pairs(const Pairs&) = delete;
  Pairs& operator=(const Pairs&) = delete;
  bool valid() const { return valid_; }
  size_t size() const { return size_; }
  INT& operator[](size_t at) { return data_[at]; }
  // Takes pair `at` out.
  void Strike(size_t at) {
    // Later pairs move down by two places: striking at 2 in {5,0, 6,0, 7,1} leaves {5,0, 7,1}.
    for (size_t from = at + 2; from < size_; ++from) data_[from - 2] = data_[from];
    size_ -= 2;
  }

 private:
  INT* data_ = nullptr;
  size_t size_ = 0;
  bool valid_ = false;
};

void Fill(HWND control, const UIControlRecord* record, UISheetState* state) {
  ImagePictureDesc background{};
  background.fallbackModule = state->driverModule;
  background.primaryModule = state->languageModule;
  // The background's bitmap id is the number written in the control's own text; text that is no
  // number gives 0.
  background.bitmap = GetDlgItemInt(GetParent(control), GetDlgCtrlID(control), nullptr, FALSE);
  SendMessageW(control, IMGM_ADDPICTURES, static_cast<WPARAM>(-1),
               reinterpret_cast<LPARAM>(&background));
  // Taken before the groups' pictures are added, so that pairs left unmatched at the end are ones
  // to remove. If the list cannot be had, the pictures are all sent as new and none is removed.
  Pairs existing(control, IMGM_GETPICTURES);
  bool known = existing.valid();
  const ImageGroupRecord* groups = GroupsOf(record);
  for (LONG_PTR g = 0; groups && g < record->nEntries; ++g) {
    const ImageGroupRecord& group = groups[g];
    if (!EvaluateCondition(group.condition, state)) continue;
    for (LONG_PTR i = 0; group.pictures && i < group.pictureCount; ++i) {
      PictureText picture = ReadPicture(state, group.pictures[i].stringId);
      ImagePictureDesc desc{};
      desc.x = picture.x;
      desc.y = picture.y;
      desc.value = picture.value;
      desc.group = picture.group;
      desc.fallbackModule = state->driverModule;
      desc.primaryModule = state->languageModule;
      desc.threeFrames = picture.threeFrames != 0;
      desc.bitmap = static_cast<ULONG>(picture.bitmap);
      desc.enabled = ValueEnabled(group, picture.value, state) ? 1 : 0;
      desc.zOrder = kZOrderPerGroup * g + i;
      bool had = false;
      for (size_t at = 0; known && at + 1 < existing.size(); at += 2) {
        if (existing[at] != picture.value || existing[at + 1] != picture.group) continue;
        // A matched pair is struck at once, so it escapes the removal below and cannot match a
        // second picture with the same value and group.
        existing.Strike(at);
        had = true;
        break;
      }
      SendMessageW(control, had ? IMGM_SETENABLED : IMGM_ADDPICTURES, had ? 0 : 1,
                   reinterpret_cast<LPARAM>(&desc));
    }
  }
  // Pictures of groups no longer shown.
  for (size_t at = 0; known && at + 1 < existing.size(); at += 2)
    SendMessageW(control, IMGM_REMOVEPICTURE, static_cast<WPARAM>(existing[at]), existing[at + 1]);
}

void Select(HWND control, const UIControlRecord* record, UISheetState* state) {
  const ImageGroupRecord* groups = GroupsOf(record);
  for (LONG_PTR g = 0; groups && g < record->nEntries; ++g) {
    const ImageGroupRecord& group = groups[g];
    if (!EvaluateCondition(group.condition, state) || !group.pictures) continue;
    bool bound = group.valueOffset != kNoOffset;
    LONG working = bound ? ReadValue(state, group.valueOffset) : 0;
    bool selected = false;
    LONG firstGroup = 0;
    for (LONG_PTR i = 0; i < group.pictureCount; ++i) {
      PictureText picture = ReadPicture(state, group.pictures[i].stringId);
      if (i == 0) firstGroup = picture.group;
      // A bound group picks the enabled picture carrying the working value; an unbound one goes by
      // each picture's own condition, so more than one may be sent as selected.
      bool chosen = bound ? ValueEnabled(group, picture.value, state) && picture.value == working
                          : EvaluateCondition(group.pictures[i].condition, state);
      if (!chosen) continue;
      SendMessageW(control, IMGM_SELECTPICTURE, static_cast<WPARAM>(picture.value), picture.group);
      selected = true;
    }
    // Reached when the working value belongs to no picture or to a disabled one; without this the
    // window would keep its earlier selection for the group.
    if (!selected && group.pictureCount > 0)
      SendMessageW(control, IMGM_CLEARGROUP, static_cast<WPARAM>(firstGroup), 0);
  }
}

// The click reaches the first group whose selected picture differs from its working value. A
// group bound to no setting, or without a selected picture, has nothing to compare and is passed
// over, so that it cannot take a click meant for a later group.
LONG_PTR Commit(HWND control, const UIControlRecord* record, UISheetState* state) {
  HideTooltip(state);
  Pairs selection(control, IMGM_GETSELECTION);
  // Without memory for the selection nothing is stored, yet the notification is still answered
  // with 1.
  if (!selection.valid()) return 1;
  const ImageGroupRecord* groups = GroupsOf(record);
  for (LONG_PTR g = 0; groups && g < record->nEntries; ++g) {
    if (groups[g].valueOffset == kNoOffset) continue;
    bool found = false;
    LONG value = 0;
    // The group number in a picture's string has to equal the group's index in the record, or its
    // click is not stored here. If a group has several selected pairs, the last one counts.
    for (size_t at = 0; at + 1 < selection.size(); at += 2)
      if (selection[at + 1] == g) {
        value = selection[at];
        found = true;
      }
    if (!found || ReadValue(state, groups[g].valueOffset) == value) continue;
    WriteValue(state, groups[g].valueOffset, value);
    state->flags |= kSheetChanged;
    // One notification stores at most one setting, even if a later group differs as well.
    break;
  }
  return 1;
}

}  // namespace

LONG_PTR ImageListInit(HWND page, const UIControlRecord* record, UISheetState* state,
                       LONG_PTR first) {
  if (first == 1) return 0;
  ApplyControlConditions(page, record, state);
  HWND control = GetDlgItem(page, static_cast<int>(record->iCtrlId));
  if (!control) return 0;
  // The pictures have to be in the window before Select can name them.
  Fill(control, record, state);
  Select(control, record, state);
  return 0;
}

LONG_PTR ImageListRefresh(HWND page, const UIControlRecord* record, UISheetState* state) {
  return ImageListInit(page, record, state, 0);
}

LONG_PTR ImageListNotify(HWND page, const UIControlRecord* record, UISheetState* state,
                         NMHDR* header) {
  HWND control = GetDlgItem(page, static_cast<int>(record->iCtrlId));
  if (!header || !control || header->hwndFrom != control || header->code != IMGN_SELCHANGE)
    return 0;
  return Commit(control, record, state);
}

LONG_PTR ImageListIsChanged(const UIControlRecord* record, UISheetState* state) {
  if (DependentsChanged(record, state)) return 1;
  const ImageGroupRecord* groups = GroupsOf(record);
  // Group conditions are not looked at, so a changed offset counts even for a group that is not
  // shown.
  for (LONG_PTR g = 0; groups && g < record->nEntries; ++g)
    if (OffsetsChanged(groups[g].dependentOffsets, state) ||
        OffsetsChanged(groups[g].secondOffsets, state))
      return 1;
  return 0;
}

LONG_PTR ImageListGetHelpText(HWND page, const UIControlRecord* record, UISheetState* state,
                              LONG_PTR controlId, POINT* point) {
  HWND control = GetDlgItem(page, static_cast<int>(controlId));
  ImageHelpNotify help{};
  help.header.hwndFrom = control;
  help.header.idFrom = static_cast<UINT_PTR>(controlId);
  help.header.code = IMGN_GETHELP;
  // 0xFFFF in both fields stands for no picture, and stays when the point is missing or hits none.
  help.value = help.group = 0xFFFF;
  if (control && point) {
    POINT at = *point;
    LRESULT hit = SendMessageW(control, IMGM_HITTEST, 0, reinterpret_cast<LPARAM>(&at));
    if (hit != -1) {
      // The hit packs the value into the low word and the group into the high one: 0x00010003 is
      // value 3 of group 1.
      help.value = LOWORD(hit);
      help.group = HIWORD(hit);
    }
  }
  // The send returns only after the page has handled it, so `help` can live on the stack and its
  // result is read straight afterwards.
  SendMessageW(page, WM_NOTIFY, static_cast<WPARAM>(controlId), reinterpret_cast<LPARAM>(&help));
  LONG_PTR answer = help.result;
  // A pointer is the text itself; the tooltip takes any answer above 0xFFFF as one.
  if (answer > 0xFFFF) return answer;
  // An answer of 0, 0xFFFF or below zero gives way to the record's help string; if that id is out
  // of range too, the result is 0.
  if (answer < 1 || answer > kLargestStringId) answer = record->iHelpStringId;
  if (answer < 1 || answer > kLargestStringId) return 0;
  return answer;
}
