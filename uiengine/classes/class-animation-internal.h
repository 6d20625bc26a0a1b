// The animation window class (class prefix + "_Animation"): a clip's file name and segments in a
// hidden list box, opened through WINMM.DLL's MCI "avivideo" device with the video window as the
// control's child, played one segment or all of them with MCI_WAIT (the page's thread waits), the
// first request held until the control has been painted. The animation type (38) registers it
// and fills it; the messages are in shared/ui-picture-classes.h.
#ifndef VELMAR_UIENGINE_CLASSES_CLASS_ANIMATION_INTERNAL_H
#define VELMAR_UIENGINE_CLASSES_CLASS_ANIMATION_INTERNAL_H

#include <windows.h>
#include <mmsystem.h>

constexpr WCHAR kAnimationSuffix[] = u"_Animation";

// The clip id before any ANIM_SETCLIP: its low word 0xFFFF names no clip.
constexpr LPARAM kNoAnimationClip = 0xFFFFF;

struct AnimationState {
  HMODULE multimedia;  // WINMM.DLL from the system directory; null without it
  MCIERROR(WINAPI* sendCommand)(MCIDEVICEID, UINT, DWORD_PTR, DWORD_PTR);
  MCIDEVICEID(WINAPI* getDeviceId)(LPCWSTR);
  HWND window;
  HWND list;
  HWND video;      // MCI's video window; null until a clip is shown
  RECT videoRect;  // the video window's client area in the control's client coordinates
  bool pending;
  LONG pendingSegment;  // -1 all
  bool deviceOpen;
  bool fileOpen;
  MCIDEVICEID fileDevice;
  bool raised;
  bool sunken;
  bool ready;  // set by the first playback, cleared by ANIM_STOP
  LPARAM clipId;
  MCIERROR lastResult;
};

AnimationState* AnimationStateOf(HWND window);

LRESULT CALLBACK AnimationWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

LONG_PTR RegisterAnimationClass(HMODULE module, LPCWSTR classPrefix);
LONG_PTR UnregisterAnimationClass(HMODULE module, LPCWSTR classPrefix);

#endif
