// The animation window class: its state, the list box messages passed on, the requests and their
// start after the first paint, opening, playing and closing the clip, and the frame about it.
#include "uiengine/classes/class-animation-internal.h"

#include <windows.h>

#include "shared/ui-picture-classes.h"
#include "uiengine/classes/class-registration-private.h"
#include "uiengine/core/core-heap-internal.h"
#include "uiengine/core/process-state-internal.h"
#include "uiengine/core/system-module-internal.h"
#include "uiengine/core/text-lookup-internal.h"

namespace {

// Plays a video clip in a child window through MCI. The sender fills a hidden list box, item 0
// being the file name and the later items its segments, then asks for playback. The request is
// noted in the state and either started at once or held until a paint posts ANIM_START. Starting
// opens the device and the file if they are not open yet, then plays while the thread waits. The
// state hangs on the window's extra bytes, and its open flags decide what has to be opened or
// closed.
constexpr WCHAR kMultimediaModule[] = u"WINMM.DLL";
constexpr WCHAR kDeviceType[] = u"avivideo";
constexpr LONG kAllSegments = -1;
constexpr int kFrameMargin = 2;

void CloseFile(AnimationState* state) {
  if (!state->fileOpen) {
    state->lastResult = MCIERR_DEVICE_NOT_READY;
    return;
  }
  // Closing the file's device takes MCI's video window with it.
  state->lastResult = state->sendCommand(state->fileDevice, MCI_CLOSE, 0, 0);
  state->fileOpen = false;
  state->fileDevice = 0;
  state->video = nullptr;
  SetRectEmpty(&state->videoRect);
}

void CloseDevice(AnimationState* state) {
  if (!state->deviceOpen) {
    state->lastResult = MCIERR_DEVICE_NOT_READY;
    return;
  }
  // OpenClip opens the device by its type name and does not keep the id, so the id is looked up by
  // the same name here.
  state->lastResult = state->sendCommand(state->getDeviceId(kDeviceType), MCI_CLOSE, 0, 0);
  state->deviceOpen = false;
}

// The file is closed before the device. lastResult ends with the answer for the device, since
// CloseDevice sets it on both of its paths; without WINMM.DLL nothing can be open and it stays as
// it was.
void CloseAll(AnimationState* state) {
  if (!state->sendCommand) return;
  CloseFile(state);
  CloseDevice(state);
}

// The clip's path: VelmarC's directory and the list's item 0; false when it does not fit (a cut
// path would name another file) or there is no item.
bool ClipPath(AnimationState* state, WCHAR (&path)[MAX_PATH]) {
  LRESULT nameLength = SendMessageW(state->list, LB_GETTEXTLEN, 0, 0);
  if (nameLength == LB_ERR || nameLength <= 0 || nameLength >= MAX_PATH) return false;
  WCHAR name[MAX_PATH];
  if (SendMessageW(state->list, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(name)) == LB_ERR)
    return false;
  WCHAR module[MAX_PATH];
  DWORD moduleLength = GetModuleFileNameW(uiCoreProcess.module, module, MAX_PATH);
  if (moduleLength == 0 || moduleLength >= MAX_PATH) return false;
  LPCWSTR cut = FindLastChar(module, u'\\');
  if (!cut) cut = FindLastChar(module, u'/');
  size_t directory = cut ? static_cast<size_t>(cut - module) + 1 : 0;
  // One place is kept for the terminator: a directory of 200 and a name of 59 characters pass and
  // fill the 260 with it, while 200 and 60 are refused.
  if (directory + static_cast<size_t>(nameLength) >= MAX_PATH) return false;
  memcpy(path, module, directory * sizeof(WCHAR));
  memcpy(path + directory, name, (static_cast<size_t>(nameLength) + 1) * sizeof(WCHAR));
  return true;
}

// Needs an open file. The answer to the show command is overwritten by that of the status query,
// which alone decides whether the video window is taken; on failure video stays null and videoRect
// empty, so Paint draws no frame.
void ShowVideo(AnimationState* state) {
  MCI_DGV_WINDOW_PARMSW window{};
  window.nCmdShow = SW_SHOW;
  state->lastResult = state->sendCommand(state->fileDevice, MCI_WINDOW, MCI_DGV_WINDOW_STATE,
                                         reinterpret_cast<DWORD_PTR>(&window));
  MCI_STATUS_PARMS status{};
  status.dwItem = MCI_DGV_STATUS_HWND;
  state->lastResult = state->sendCommand(state->fileDevice, MCI_STATUS, MCI_STATUS_ITEM,
                                         reinterpret_cast<DWORD_PTR>(&status));
  if (state->lastResult != 0) return;
  state->video = reinterpret_cast<HWND>(status.dwReturn);
  // MCI puts the video at the control's corner, where a frame two pixels outside it would fall
  // off the control: with a frame the video moves in by the frame's width.
  if (state->raised || state->sunken)
    SetWindowPos(state->video, nullptr, kFrameMargin, kFrameMargin, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  GetClientRect(state->video, &state->videoRect);
  MapWindowPoints(state->video, state->window, reinterpret_cast<POINT*>(&state->videoRect), 2);
}

// Opens the clip of item 0 on the device unless it is open; true when a clip is open to play.
bool OpenClip(AnimationState* state) {
  if (!state->sendCommand || !state->getDeviceId) return false;
  if (state->fileOpen) return true;
  WCHAR path[MAX_PATH];
  if (SendMessageW(state->list, LB_GETCOUNT, 0, 0) <= 0 || !ClipPath(state, path)) return false;
  if (!state->deviceOpen) {
    MCI_OPEN_PARMSW device{};
    device.lpstrDeviceType = kDeviceType;
    state->lastResult =
        state->sendCommand(0, MCI_OPEN, MCI_OPEN_TYPE, reinterpret_cast<DWORD_PTR>(&device));
    state->deviceOpen = state->lastResult == 0;
  }
  if (!state->deviceOpen) {
    state->lastResult = MCIERR_DEVICE_NOT_READY;
    return false;
  }
  MCI_DGV_OPEN_PARMSW file{};
  file.lpstrElementName = path;
  file.dwStyle = WS_CHILD;
  file.hWndParent = state->window;
  // No device type is passed, so MCI picks the device by the file name's extension.
  state->lastResult = state->sendCommand(0, MCI_OPEN,
                                         MCI_OPEN_ELEMENT | MCI_DGV_OPEN_WS | MCI_DGV_OPEN_PARENT,
                                         reinterpret_cast<DWORD_PTR>(&file));
  if (state->lastResult != 0) return false;
  state->fileOpen = true;
  state->fileDevice = file.wDeviceID;
  ShowVideo(state);
  return true;
}

// Returns when the range has been played, because of MCI_WAIT. A bound equal to kAnimationNoFrame
// gets no flag: MCI then starts at the current position or runs to the clip's end.
void Play(AnimationState* state, DWORD from, DWORD to) {
  DWORD flags = MCI_WAIT;
  if (from != kAnimationNoFrame) flags |= MCI_FROM;
  if (to != kAnimationNoFrame) flags |= MCI_TO;
  // The bounds are compared only when both are given. A segment 40:10 is sent as from 10, to 40
  // with MCI_DGV_PLAY_REVERSE; equal bounds stay as they are.
  if ((flags & MCI_FROM) && (flags & MCI_TO) && from > to) {
    DWORD swap = from;
    from = to;
    to = swap;
    flags |= MCI_DGV_PLAY_REVERSE;
  }
  MCI_PLAY_PARMS play{};
  play.dwFrom = from;
  play.dwTo = to;
  state->lastResult =
      state->sendCommand(state->fileDevice, MCI_PLAY, flags, reinterpret_cast<DWORD_PTR>(&play));
}

// Item `item` ("[from:to]", the brackets optional) played.
void PlayItem(AnimationState* state, LRESULT item) {
  LRESULT length = SendMessageW(state->list, LB_GETTEXTLEN, static_cast<WPARAM>(item), 0);
  if (length == LB_ERR || length < 0 || length > static_cast<LRESULT>(kLongestText)) return;
  WCHAR text[kLongestText + 1];
  if (SendMessageW(state->list, LB_GETTEXT, static_cast<WPARAM>(item),
                   reinterpret_cast<LPARAM>(text)) == LB_ERR)
    return;
  LPCWSTR cursor = text;
  auto from = static_cast<DWORD>(ParseNumber(&cursor, u':'));
  auto to = static_cast<DWORD>(ParseNumber(&cursor, u']'));
  Play(state, from, to);
}

// Segments count from 0, but their items start at 1, after the file name. In a list of 4 items
// segment 2 is item 3, and segment 3 is ignored, as 3 + 1 is not below 4. A list with just the
// file name opens the clip and plays nothing.
void PlaySegments(AnimationState* state, LONG segment) {
  if (!OpenClip(state)) return;
  LRESULT count = SendMessageW(state->list, LB_GETCOUNT, 0, 0);
  if (segment == kAllSegments) {
    for (LRESULT item = 1; item < count; ++item) PlayItem(state, item);
  } else if (segment >= 0 && segment + 1 < count) {
    PlayItem(state, segment + 1);
  }
}

// Several ANIM_START messages can be queued, since each paint posts one while a request is held;
// once pending is cleared the rest do nothing. ready is set even when the clip could not be
// opened, so later requests skip the wait for a paint until ANIM_STOP.
void Start(AnimationState* state) {
  if (!state->pending) return;
  PlaySegments(state, state->pendingSegment);
  state->pending = false;
  state->ready = true;
}

// There is room for one request, so a new one replaces a segment still waiting. When ready,
// playback runs inside this call and the sender waits through it; otherwise the invalidation
// brings the WM_PAINT whose handler posts ANIM_START.
void Request(HWND window, AnimationState* state, LONG segment) {
  state->pendingSegment = segment;
  state->pending = true;
  if (state->ready)
    Start(state);
  else
    InvalidateRect(window, nullptr, TRUE);
}

// Draws a one-pixel line about the video with a one-pixel gap. For a video at 2, 2, 162, 122 the
// line runs from 0, 0 to 163, 123: a rectangle's right and bottom lie one past its last pixel,
// hence + 1 there against - 2 at the left and top.
void DrawFrame(HDC dc, const AnimationState* state) {
  const RECT& video = state->videoRect;
  HPEN highlight = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
  HPEN shadow = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
  HPEN first = state->raised ? highlight : shadow;
  HPEN second = state->raised ? shadow : highlight;
  HGDIOBJ old = SelectObject(dc, first);
  MoveToEx(dc, video.left - 2, video.bottom + 1, nullptr);
  LineTo(dc, video.left - 2, video.top - 2);
  LineTo(dc, video.right + 1, video.top - 2);
  // Changing the pen keeps the current position, so the second pen goes on from the top right
  // corner. LineTo leaves out its end point, so the bottom left pixel keeps the first pen's
  // colour.
  SelectObject(dc, second);
  LineTo(dc, video.right + 1, video.bottom + 1);
  LineTo(dc, video.left - 2, video.bottom + 1);
  SelectObject(dc, old);
  DeleteObject(highlight);
  DeleteObject(shadow);
}

void Paint(HWND window, AnimationState* state) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window, &paint);
  if (state) {
    if (state->video) InvalidateRect(state->video, nullptr, FALSE);
    if (dc && (state->raised || state->sunken) && !IsRectEmpty(&state->videoRect))
      DrawFrame(dc, state);
  }
  EndPaint(window, &paint);
  // Posted rather than called, so that this paint is finished before playback blocks the thread.
  if (state && state->pending) PostMessageW(window, ANIM_START, 0, 0);
}

AnimationState* CreateState(HWND window, const CREATESTRUCTW* create) {
  auto* state = static_cast<AnimationState*>(CoreAlloc(sizeof(AnimationState)));
  if (!state) return nullptr;
  *state = {};
  state->window = window;
  state->raised = (create->style & ANIS_RAISED) != 0;
  state->sunken = !state->raised && (create->style & ANIS_SUNKEN) != 0;
  state->clipId = kNoAnimationClip;
  state->pendingSegment = kAllSegments;
  state->multimedia = LoadSystemModule(kMultimediaModule);
  if (state->multimedia) {
    state->sendCommand = reinterpret_cast<decltype(state->sendCommand)>(
        reinterpret_cast<void (*)()>(GetProcAddress(state->multimedia, "mciSendCommandW")));
    state->getDeviceId = reinterpret_cast<decltype(state->getDeviceId)>(
        reinterpret_cast<void (*)()>(GetProcAddress(state->multimedia, "mciGetDeviceIDW")));
    // Both entry points or neither, which lets CloseAll test sendCommand alone. Without them the
    // control still keeps its list, but OpenClip refuses.
    if (!state->sendCommand || !state->getDeviceId) {
      state->sendCommand = nullptr;
      state->getDeviceId = nullptr;
    }
  }
  state->list = CreateWindowExW(0, u"listbox", nullptr, WS_CHILD | LBS_HASSTRINGS | LBS_NOREDRAW, 0,
                                0, 0, 0, window, nullptr, create->hInstance, nullptr);
  SetWindowLongPtrW(window, 0, reinterpret_cast<LONG_PTR>(state));
  return state;
}

// CloseAll calls into WINMM.DLL and so must run before FreeLibrary. The window's slot is cleared
// before the memory is freed, so messages after WM_DESTROY find null and not a dangling pointer.
void DestroyState(HWND window, AnimationState* state) {
  CloseAll(state);
  if (state->list) DestroyWindow(state->list);
  if (state->multimedia) FreeLibrary(state->multimedia);
  SetWindowLongPtrW(window, 0, 0);
  CoreFree(state);
}

bool IsListMessage(UINT message) {
  switch (message) {
    case LB_ADDSTRING:
    case LB_INSERTSTRING:
    case LB_DELETESTRING:
    case LB_RESETCONTENT:
    case LB_SETCURSEL:
    case LB_GETCURSEL:
    case LB_GETTEXT:
    case LB_GETTEXTLEN:
    case LB_GETCOUNT:
    case LB_GETITEMDATA:
    case LB_SETITEMDATA:
      return true;
    default:
      return false;
  }
}

}  // namespace

AnimationState* AnimationStateOf(HWND window) {
  return reinterpret_cast<AnimationState*>(GetWindowLongPtrW(window, 0));
}

LRESULT CALLBACK AnimationWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  AnimationState* state = AnimationStateOf(window);
  if (IsListMessage(message))
    return state && state->list ? SendMessageW(state->list, message, wParam, lParam) : 0;
  switch (message) {
    case WM_CREATE:
      CreateState(window, reinterpret_cast<const CREATESTRUCTW*>(lParam));
      return 0;
    case WM_DESTROY:
      if (state) DestroyState(window, state);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      Paint(window, state);
      return 0;
    case ANIM_PLAYALL:
      if (state) Request(window, state, kAllSegments);
      return 0;
    case ANIM_PLAY:
      if (state) Request(window, state, static_cast<LONG>(wParam));
      return 0;
    case ANIM_SETCLIP:
      if (!state) return 0;
      // Only the low words are compared: going from 0x10005 to 0x20005 keeps the clip open, going
      // to 0x10006 closes it. The list is left alone, so the sender has to put the new file name
      // in item 0.
      if (LOWORD(lParam) != LOWORD(state->clipId)) CloseAll(state);
      state->clipId = lParam;
      return 0;
    case ANIM_GETCLIP:
      return state ? state->clipId : 0;
    case ANIM_START:
      if (state) Start(state);
      return 0;
    case ANIM_STOP:
      if (!state) return 0;
      CloseAll(state);
      if (state->list) SendMessageW(state->list, LB_RESETCONTENT, 0, 0);
      state->ready = false;
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

LONG_PTR RegisterAnimationClass(HMODULE module, LPCWSTR classPrefix) {
  return RegisterCoreWindowClass(module, classPrefix, kAnimationSuffix, &AnimationWndProc);
}

LONG_PTR UnregisterAnimationClass(HMODULE module, LPCWSTR classPrefix) {
  return UnregisterCoreWindowClass(module, classPrefix, kAnimationSuffix);
}
