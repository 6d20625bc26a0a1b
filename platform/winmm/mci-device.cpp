// The Media Control Interface with its one device, "avivideo": devices opened by type or on a clip
// file, the clip's video window, the status items, and playing on the virtual clock. Nothing is
// heard or decoded beyond the clip's frames; every command goes into the request journal as a line
// of the exact transcript (platform/request-journal.h).
#include <windows.h>
#include <mmsystem.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <string>

#include <platform/request-journal.h>
#include <platform/text.h>
#include <platform/user.h>

#include "winmm/winmm-private.h"

namespace platform::winmm {
namespace {

// Runs MCI commands against a table of open devices and journals each one with its result.
// mciSendCommandW takes deviceLock and calls Send, which passes an open to Open and otherwise
// finds the device and its command's handler. They share one Line, striking off each flag they
// know as it is added to the text, so flagsLeft ends up holding the unknown ones. The finished
// line is journaled once the lock is released. Code outside reads a device's clip and position
// through DeviceFrame, under the same lock.
constexpr char16_t kDeviceType[] = u"avivideo";
constexpr DWORD kMaxClipFileBytes = 64u << 20;

// A device opened on a clip has both clip and window, one opened by type alone has neither, and
// the handlers refuse what needs them. The position is a frame number counted from 0, and only
// Play changes it.
struct Device {
  std::u16string name;  // the alias, else the element, else the type: what mciGetDeviceIDW finds
  std::u16string element;
  std::shared_ptr<const AviClip> clip;  // null for a device opened by type
  HWND window = nullptr;
  DWORD position = 0;
  bool playing = false;
};

std::recursive_mutex deviceLock;        // the video window paints on the thread that sends commands
std::map<MCIDEVICEID, Device> devices;  // guarded by deviceLock
// Never wound back, so a closed device's number is not given out again; starting at 1 leaves 0 to
// mean no device.
MCIDEVICEID nextDevice = 1;             // guarded by deviceLock

std::u16string Hex(DWORD value) {
  static const char16_t digits[] = u"0123456789ABCDEF";
  std::u16string text = u"0x";
  for (int shift = 28; shift >= 0; shift -= 4) text += digits[(value >> shift) & 0xF];
  return text;
}

std::u16string Number(DWORD value) { return Utf8ToUtf16(std::to_string(value)); }

std::u16string Quoted(LPCWSTR text) { return u"\"" + std::u16string(text ? text : u"") + u"\""; }

// Null marks an unknown command, which Send refuses and Line writes as a number. A command added
// here also needs its case in Send.
const char16_t* CommandName(UINT message) {
  switch (message) {
    case MCI_OPEN:
      return u"open";
    case MCI_CLOSE:
      return u"close";
    case MCI_PLAY:
      return u"play";
    case MCI_STOP:
      return u"stop";
    case MCI_STATUS:
      return u"status";
    case MCI_WINDOW:
      return u"window";
  }
  return nullptr;
}

// A transcript line being built: the command and device, then each flag the command knows by its
// name (with its value), the flags left over as a number, and after "->" the result.
struct Line {
  std::u16string text;
  DWORD flagsLeft;
  Line(UINT message, MCIDEVICEID device, DWORD flags) : flagsLeft(flags) {
    const char16_t* name = CommandName(message);
    text = name ? name : u"command " + Hex(message);
    text += u" " + Number(device);
  }
  // Tells whether the flag was sent and strikes it off, so that Finish won't list it as left over.
  // The order of the calls is the order of the words in the line.
  bool Flag(DWORD flag, const char16_t* name, const std::u16string& value = {}) {
    if (!(flagsLeft & flag)) return false;
    flagsLeft &= ~flag;
    text += u" ";
    text += name;
    if (!value.empty()) text += u" " + value;
    return true;
  }
  // A waited play on device 2 with flag 0x00100000 left over reads: play 2 wait flags 0x00100000
  // -> 274.
  std::u16string Finish(MCIERROR result, const std::u16string& detail) {
    if (flagsLeft) text += u" flags " + Hex(flagsLeft);
    text += u" -> " + Number(result);
    if (!detail.empty()) text += u" " + detail;
    return text;
  }
};

// Needs deviceLock held. Map nodes don't move, so the pointer stays good until this device's own
// entry is erased.
Device* FindDevice(MCIDEVICEID id) {
  auto found = devices.find(id);
  return found == devices.end() ? nullptr : &found->second;
}

// The clip file's bytes, or the MCI error that stops its opening.
MCIERROR ReadClipFile(LPCWSTR path, std::string* bytes) {
  HANDLE file =
      CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return MCIERR_FILE_NOT_FOUND;
  DWORD size = GetFileSize(file, nullptr);
  MCIERROR result = 0;
  if (size == INVALID_FILE_SIZE || size > kMaxClipFileBytes) {
    result = MCIERR_INVALID_FILE;
  } else {
    bytes->resize(size);
    DWORD read = 0;
    if (!ReadFile(file, bytes->data(), size, &read, nullptr) || read != size)
      result = MCIERR_INVALID_FILE;
  }
  CloseHandle(file);
  return result;
}

// The length is tested first, as the subtraction would wrap for a shorter text.
bool EndsWithNoCase(std::u16string_view text, std::u16string_view end) {
  return text.size() >= end.size() && EqualNoCase(text.substr(text.size() - end.size()), end);
}

// The flags go into the line before any check, so a refused open is still journaled with them. The
// table gets its entry only once the clip and its window exist.
MCIERROR Open(DWORD flags, MCI_DGV_OPEN_PARMSW* parms, Line* line, std::u16string* detail) {
  if (flags & MCI_OPEN_TYPE) line->Flag(MCI_OPEN_TYPE, u"type", Quoted(parms->lpstrDeviceType));
  if (flags & MCI_OPEN_ELEMENT)
    line->Flag(MCI_OPEN_ELEMENT, u"element", Quoted(parms->lpstrElementName));
  if (flags & MCI_OPEN_ALIAS) line->Flag(MCI_OPEN_ALIAS, u"alias", Quoted(parms->lpstrAlias));
  line->Flag(MCI_OPEN_SHAREABLE, u"shareable");
  // The style and parent are read only when their flags say the record is the long one.
  bool styled = (flags & MCI_DGV_OPEN_WS) &&
                line->Flag(MCI_DGV_OPEN_WS, u"style", Hex(parms->dwStyle));
  bool parented = line->Flag(MCI_DGV_OPEN_PARENT, u"parent");
  line->Flag(MCI_WAIT, u"wait");
  line->Flag(MCI_NOTIFY, u"notify");
  if (line->flagsLeft) return MCIERR_UNSUPPORTED_FUNCTION;

  bool byType = flags & MCI_OPEN_TYPE;
  bool onElement = flags & MCI_OPEN_ELEMENT;
  if (byType && (!parms->lpstrDeviceType || !EqualNoCase(parms->lpstrDeviceType, kDeviceType)))
    return MCIERR_INVALID_DEVICE_NAME;
  if (!byType && !onElement) return MCIERR_MISSING_PARAMETER;
  if (onElement && !parms->lpstrElementName) return MCIERR_MISSING_PARAMETER;
  // Without a type the element's extension chooses the device.
  if (!byType && !EndsWithNoCase(parms->lpstrElementName, u".avi"))
    return MCIERR_EXTENSION_NOT_FOUND;
  if ((flags & MCI_OPEN_ALIAS) && !parms->lpstrAlias) return MCIERR_MISSING_PARAMETER;

  Device device;
  // With a type and an element but no alias the name is the element, so the type won't find this
  // device.
  device.name = (flags & MCI_OPEN_ALIAS) ? parms->lpstrAlias
                : onElement              ? parms->lpstrElementName
                                         : kDeviceType;
  // Names stay unique without regard to case, as mciGetDeviceIDW returns its first match. A
  // duplicate is refused before the file is read.
  for (const auto& [id, open] : devices)
    if (EqualNoCase(open.name, device.name)) return MCIERR_DEVICE_OPEN;

  if (onElement) {
    std::string bytes;
    if (MCIERROR error = ReadClipFile(parms->lpstrElementName, &bytes)) return error;
    auto clip = std::make_shared<AviClip>();
    if (!ParseAviFile(bytes, clip.get())) return MCIERR_INVALID_FILE;
    device.element = parms->lpstrElementName;
    device.clip = std::move(clip);
  }
  // Taken only after the clip has parsed. If the window then can't be made, the number is used up
  // but no entry is left.
  MCIDEVICEID id = nextDevice++;
  if (device.clip) {
    DWORD style = styled ? parms->dwStyle : WS_OVERLAPPEDWINDOW;
    device.window = CreateVideoWindow(id, style, parented ? parms->hWndParent : nullptr,
                                      device.clip->format.biWidth, device.clip->format.biHeight);
    if (!device.window) return MCIERR_INTERNAL;
  }
  devices[id] = std::move(device);
  parms->wDeviceID = id;
  *detail = u"device " + Number(id);
  return 0;
}

// UpdateWindow sends WM_PAINT at once, so the position must be set before this call. The paint
// arrives while this thread holds deviceLock, which is why that lock has to be recursive.
void Repaint(const Device& device) {
  if (!device.window) return;
  InvalidateRect(device.window, nullptr, FALSE);
  UpdateWindow(device.window);
}

// Plays from the given start, or the current position, to the given end, or the clip's end (frame
// 0 when reversed). A waited play passes the whole range at once by moving the virtual clock.
MCIERROR Play(Device* device, DWORD flags, const MCI_PLAY_PARMS* parms, Line* line) {
  bool wait = line->Flag(MCI_WAIT, u"wait");
  line->Flag(MCI_NOTIFY, u"notify");
  // The value is worked out even when the flag is absent, hence the null test; a null block is
  // refused below only if from or to needs it.
  bool from = line->Flag(MCI_FROM, u"from", Number(parms ? parms->dwFrom : 0));
  bool to = line->Flag(MCI_TO, u"to", Number(parms ? parms->dwTo : 0));
  bool reverse = line->Flag(MCI_DGV_PLAY_REVERSE, u"reverse");
  if (line->flagsLeft) return MCIERR_UNSUPPORTED_FUNCTION;
  if ((from || to) && !parms) return MCIERR_NULL_PARAMETER_BLOCK;
  if (!device->clip) return MCIERR_UNSUPPORTED_FUNCTION;  // a device without a clip
  // At least 1, as ParseAviFile refuses a clip without frames; length - 1 below relies on it.
  auto length = static_cast<DWORD>(device->clip->frames.size());
  DWORD start = from ? parms->dwFrom : device->position;
  DWORD end = to ? parms->dwTo : (reverse ? 0 : length);
  // Both bounds may equal length: a 10-frame clip accepts 10 as its end but refuses 11.
  if (start > length || end > length) return MCIERR_OUTOFRANGE;
  // Reversed, the range is played from its higher end down; forwards it must not run backwards.
  if (reverse && start < end) std::swap(start, end);
  if (!reverse && start > end) return MCIERR_OUTOFRANGE;

  DWORD frames = start > end ? start - end : end - start;
  // In a 20-frame clip an end of 20 shows frame 19, while an end of 6 shows frame 6.
  DWORD last = std::min(end, length - 1);  // the frame shown at the end
  ShowWindow(device->window, SW_SHOW);
  if (!wait) {
    // Playing on without a wait: the clip runs until it is stopped, shown at its first frame.
    device->position = start;
    device->playing = true;
    Repaint(*device);
    return 0;
  }
  // Multiplied in 64 bits because microseconds can outgrow 32: 6 frames of 66667 make 400002,
  // which the division turns into 400 ms.
  user::AdvanceClock(
      static_cast<DWORD>(uint64_t(frames) * device->clip->microsecondsPerFrame / 1000));
  device->position = last;
  device->playing = false;
  Repaint(*device);
  return 0;
}

MCIERROR Status(Device* device, MCI_STATUS_PARMS* parms, Line* line, std::u16string* detail) {
  line->Flag(MCI_WAIT, u"wait");
  line->Flag(MCI_NOTIFY, u"notify");
  // The item flag is only tested here and struck off after the switch, because its text needs
  // dwItem from a non-null record.
  if (!(line->flagsLeft & MCI_STATUS_ITEM)) return MCIERR_MISSING_PARAMETER;
  if (!parms) return MCIERR_NULL_PARAMETER_BLOCK;
  const char16_t* item = nullptr;
  DWORD_PTR value = 0;
  DWORD length = device->clip ? static_cast<DWORD>(device->clip->frames.size()) : 0;
  switch (parms->dwItem) {
    case MCI_DGV_STATUS_HWND:
      item = u"hwnd", value = reinterpret_cast<DWORD_PTR>(device->window);
      break;
    case MCI_STATUS_LENGTH:
      item = u"length", value = length;
      break;
    case MCI_STATUS_POSITION:
      item = u"position", value = device->position;
      break;
    case MCI_STATUS_MODE:
      item = u"mode", value = device->playing ? MCI_MODE_PLAY : MCI_MODE_STOP;
      break;
    case MCI_STATUS_READY:
      item = u"ready", value = TRUE;
      break;
  }
  line->Flag(MCI_STATUS_ITEM, u"item", item ? item : Number(parms->dwItem));
  if (!item || line->flagsLeft) return MCIERR_UNSUPPORTED_FUNCTION;
  if (parms->dwItem == MCI_DGV_STATUS_HWND && !device->window) return MCIERR_UNSUPPORTED_FUNCTION;
  parms->dwReturn = value;
  // A window's handle differs from run to run; the transcript says only that there is one.
  *detail = parms->dwItem == MCI_DGV_STATUS_HWND ? u"return window" : u"return " + Number(value);
  return 0;
}

// The window is touched only after all checks, so a refused command leaves its state and title
// alone.
MCIERROR Window(Device* device, MCI_DGV_WINDOW_PARMSW* parms, Line* line) {
  line->Flag(MCI_WAIT, u"wait");
  line->Flag(MCI_NOTIFY, u"notify");
  bool state = line->Flag(MCI_DGV_WINDOW_STATE, u"state", Number(parms ? parms->nCmdShow : 0));
  bool text = line->Flag(MCI_DGV_WINDOW_TEXT, u"text", Quoted(parms ? parms->lpstrText : nullptr));
  if (line->flagsLeft) return MCIERR_UNSUPPORTED_FUNCTION;
  if (!parms) return MCIERR_NULL_PARAMETER_BLOCK;
  if (!device->window) return MCIERR_UNSUPPORTED_FUNCTION;
  if (state) ShowWindow(device->window, static_cast<int>(parms->nCmdShow));
  if (text) SetWindowTextW(device->window, parms->lpstrText ? parms->lpstrText : u"");
  return 0;
}

// Needs deviceLock held. An open goes first, as it has no device yet and ignores id. An unknown
// command is refused before the device lookup, so it gets its own error even with a bad id.
MCIERROR Send(MCIDEVICEID id, UINT message, DWORD flags, DWORD_PTR parms, Line* line,
              std::u16string* detail) {
  if (message == MCI_OPEN) {
    if (!parms) return MCIERR_NULL_PARAMETER_BLOCK;
    return Open(flags, reinterpret_cast<MCI_DGV_OPEN_PARMSW*>(parms), line, detail);
  }
  if (!CommandName(message)) return MCIERR_UNRECOGNIZED_COMMAND;
  Device* device = FindDevice(id);
  if (!device) return MCIERR_INVALID_DEVICE_ID;
  switch (message) {
    case MCI_CLOSE: {
      line->Flag(MCI_WAIT, u"wait");
      line->Flag(MCI_NOTIFY, u"notify");
      // Kept aside because the erase ends device. With the entry gone first, DeviceFrame finds
      // nothing for this id while the window is being destroyed.
      HWND window = device->window;
      devices.erase(id);
      if (window) DestroyWindow(window);
      return 0;
    }
    case MCI_STOP:
      line->Flag(MCI_WAIT, u"wait");
      line->Flag(MCI_NOTIFY, u"notify");
      // The position is left alone, so a later play without from starts there.
      device->playing = false;
      return 0;
    case MCI_PLAY:
      return Play(device, flags, reinterpret_cast<const MCI_PLAY_PARMS*>(parms), line);
    case MCI_STATUS:
      return Status(device, reinterpret_cast<MCI_STATUS_PARMS*>(parms), line, detail);
    case MCI_WINDOW:
      return Window(device, reinterpret_cast<MCI_DGV_WINDOW_PARMSW*>(parms), line);
  }
  return MCIERR_UNRECOGNIZED_COMMAND;
}

}  // namespace

// Empty for an unknown number or a device without a clip. May be called on a thread that is
// already inside a command, as the lock is recursive.
ShownFrame DeviceFrame(MCIDEVICEID id) {
  std::lock_guard<std::recursive_mutex> guard(deviceLock);
  Device* device = FindDevice(id);
  if (!device || !device->clip) return {};
  return {device->clip, device->position};
}

}  // namespace platform::winmm

extern "C" MCIERROR WINAPI mciSendCommandW(MCIDEVICEID mciId, UINT uMsg, DWORD_PTR dwParam1,
                                           DWORD_PTR dwParam2) {
  using namespace platform::winmm;
  auto flags = static_cast<DWORD>(dwParam1);
  Line line(uMsg, mciId, flags);
  std::u16string detail;
  MCIERROR result;
  {
    std::lock_guard<std::recursive_mutex> guard(deviceLock);
    result = Send(mciId, uMsg, flags, dwParam2, &line, &detail);
  }
  platform::RecordedRequest request;
  request.kind = platform::RequestKind::Multimedia;
  // Only the long record has a parent, so its flag is tested before the field is read.
  if (uMsg == MCI_OPEN && dwParam2 && (flags & MCI_DGV_OPEN_PARENT))
    request.window = reinterpret_cast<const MCI_DGV_OPEN_PARMSW*>(dwParam2)->hWndParent;
  request.texts = {line.Finish(result, result == 0 ? detail : std::u16string())};
  request.command = uMsg;
  request.data = flags;
  request.answer = static_cast<LONG_PTR>(result);
  platform::RecordRequest(std::move(request));
  return result;
}

// Answers from the table alone and leaves no line in the journal; 0 means no such device.
extern "C" MCIDEVICEID WINAPI mciGetDeviceIDW(LPCWSTR pszDevice) {
  using namespace platform::winmm;
  if (!pszDevice) return 0;
  std::lock_guard<std::recursive_mutex> guard(deviceLock);
  for (const auto& [id, device] : devices)
    if (platform::EqualNoCase(device.name, pszDevice)) return id;
  return 0;
}
