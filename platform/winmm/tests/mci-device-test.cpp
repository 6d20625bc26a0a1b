// The "avivideo" device through mciSendCommandW and mciGetDeviceIDW, as an animation control
// drives it: exact transcripts on fixture clips, the video window and its last frame, the virtual
// clock, and the errors.
#include <gtest/gtest.h>
#include <windows.h>
#include <mmsystem.h>

#include <string>
#include <vector>

#include <platform/request-journal.h>
#include <platform/testing-avi.h>
#include <platform/testing-png.h>
#include <platform/testing.h>
#include <platform/text.h>
#include <platform/user.h>

namespace {

// Drives the device through its two entry points and checks the answers, the windows, the clock
// and the journal. Small wrappers pack the parameter records, and each command they send adds a
// line to the transcript that the tests compare. The device numbers 1 and 2 in those lines hold
// only if the process has opened no device before, because numbers count up and are not reused.
// WriteClip makes the clips, whose default size of 16 by 12 pixels ShownColor relies on.
constexpr char16_t kClip[] = u"C:\\WINDOWS\\Temp\\clip.avi";

// Writes a fixture clip of `frames` frames to a Windows path of the root.
void WriteClip(const char16_t* path, int frames, DWORD microsecondsPerFrame = 66667) {
  platform::testing::AviClip clip = platform::testing::AviClipOfFrames(frames);
  clip.microsecondsPerFrame = microsecondsPerFrame;
  // A failed ASSERT ends only this function, so the test that called it still runs on.
  ASSERT_TRUE(platform::testing::WriteAviFile(platform::testing::HostPathOf(path), clip));
}

// The journal's multimedia lines in order, those of refused commands included.
std::vector<std::string> Transcript() {
  std::vector<std::string> lines;
  for (const platform::RecordedRequest& request :
       platform::RecordedRequests(platform::RequestKind::Multimedia))
    lines.push_back(platform::Utf16ToUtf8(request.texts.at(0)));
  return lines;
}

// The short record is enough, as the device reads style and parent only when their flags are set.
// After a refused open the id is 0.
MCIERROR OpenByType(MCIDEVICEID* id, const char16_t* type = u"avivideo") {
  MCI_OPEN_PARMSW open{};
  open.lpstrDeviceType = type;
  MCIERROR result = mciSendCommandW(0, MCI_OPEN, MCI_OPEN_TYPE, reinterpret_cast<DWORD_PTR>(&open));
  *id = open.wDeviceID;
  return result;
}

// The style is always filled in but its flag is sent only with a parent; without one the device
// uses its own default style. The MCI_ANIM flags have the same values as the MCI_DGV ones that the
// device tests.
MCIERROR OpenClip(const char16_t* path, HWND parent, MCIDEVICEID* id) {
  MCI_DGV_OPEN_PARMSW open{};
  open.lpstrElementName = const_cast<LPWSTR>(path);
  open.dwStyle = WS_CHILD;
  open.hWndParent = parent;
  DWORD flags = MCI_OPEN_ELEMENT | (parent ? MCI_ANIM_OPEN_WS | MCI_ANIM_OPEN_PARENT : 0);
  MCIERROR result = mciSendCommandW(0, MCI_OPEN, flags, reinterpret_cast<DWORD_PTR>(&open));
  *id = open.wDeviceID;
  return result;
}

// The two numbers count only when MCI_FROM and MCI_TO are among the flags.
MCIERROR Play(MCIDEVICEID id, DWORD flags, DWORD from = 0, DWORD to = 0) {
  MCI_PLAY_PARMS play{0, from, to};
  return mciSendCommandW(id, MCI_PLAY, flags, reinterpret_cast<DWORD_PTR>(&play));
}

// Expects the query to succeed, so refused queries are tested with mciSendCommandW directly.
DWORD_PTR Status(MCIDEVICEID id, DWORD item) {
  MCI_STATUS_PARMS status{};
  status.dwItem = item;
  EXPECT_EQ(mciSendCommandW(id, MCI_STATUS, MCI_STATUS_ITEM, reinterpret_cast<DWORD_PTR>(&status)),
            0u);
  return status.dwReturn;
}

MCIERROR Close(MCIDEVICEID id) { return mciSendCommandW(id, MCI_CLOSE, 0, 0); }

// The colour the video window shows, from its screenshot.
COLORREF ShownColor(HWND video) {
  std::string path = platform::testing::HostPathOf(u"C:\\WINDOWS\\Temp\\video.png");
  EXPECT_TRUE(platform::user::SavePng(video, path));
  platform::testing::PngImage image;
  EXPECT_TRUE(platform::testing::ReadPng(path, &image));
  // All 192 pixels must match the top left one, as a fixture frame has a single colour; a partly
  // painted frame would fail here.
  EXPECT_EQ(image.Count(RECT{0, 0, 16, 12}, image.At(0, 0)), 16 * 12);
  return image.At(8, 6);
}

TEST(MciDevice, TheAnimationControlsSequence) {
  WriteClip(kClip, 20);
  // The control has to be visible itself, since IsWindowVisible on the video window below also
  // looks at its parents.
  HWND control = CreateWindowExW(0, u"STATIC", u"", WS_POPUP | WS_VISIBLE, 0, 0, 100, 80, nullptr,
                                 nullptr, nullptr, nullptr);
  MCIDEVICEID device = 0, clip = 0;
  ASSERT_EQ(OpenByType(&device), 0u);
  ASSERT_EQ(OpenClip(kClip, control, &clip), 0u);
  EXPECT_NE(device, clip);

  MCI_DGV_WINDOW_PARMSW window{};
  window.nCmdShow = SW_SHOW;
  EXPECT_EQ(mciSendCommandW(clip, MCI_WINDOW, MCI_DGV_WINDOW_STATE,
                            reinterpret_cast<DWORD_PTR>(&window)),
            0u);
  auto video = reinterpret_cast<HWND>(Status(clip, MCI_DGV_STATUS_HWND));
  ASSERT_TRUE(IsWindow(video));
  EXPECT_EQ(GetParent(video), control);
  EXPECT_TRUE(IsWindowVisible(video));
  RECT client;
  GetClientRect(video, &client);
  EXPECT_EQ(client.right, 16);
  EXPECT_EQ(client.bottom, 12);
  EXPECT_EQ(Status(clip, MCI_STATUS_LENGTH), 20u);

  // A segment waited for: the clock moves by its frames, the last one stays shown.
  DWORD before = platform::user::ClockNow();
  EXPECT_EQ(Play(clip, MCI_WAIT | MCI_FROM | MCI_TO, 0, 6), 0u);
  EXPECT_EQ(platform::user::ClockNow() - before, 400u);  // 6 frames of 66.667 ms
  EXPECT_EQ(Status(clip, MCI_STATUS_POSITION), 6u);
  EXPECT_EQ(ShownColor(video), platform::testing::AviFrameColor(6));
  // Reversed (the range given low to high, as the control swaps it): from 12 down to 3.
  EXPECT_EQ(Play(clip, MCI_WAIT | MCI_FROM | MCI_TO | MCI_DGV_PLAY_REVERSE, 3, 12), 0u);
  EXPECT_EQ(ShownColor(video), platform::testing::AviFrameColor(3));
  // From the start to the end, and on from where it stands.
  EXPECT_EQ(Play(clip, MCI_WAIT | MCI_FROM, 0), 0u);
  // Without MCI_TO the end is 20, one past the last frame, so frame 19 stays shown.
  EXPECT_EQ(ShownColor(video), platform::testing::AviFrameColor(19));
  // Goes on from position 19 to the end at 20, a single frame.
  EXPECT_EQ(Play(clip, MCI_WAIT), 0u);

  EXPECT_EQ(mciGetDeviceIDW(u"avivideo"), device);
  EXPECT_EQ(mciGetDeviceIDW(u"AVIVIDEO"), device);
  // Opened without an alias, the clip goes by its path, matched without case.
  EXPECT_EQ(mciGetDeviceIDW(u"c:\\windows\\temp\\CLIP.avi"), clip);
  EXPECT_EQ(mciGetDeviceIDW(u"cdaudio"), 0u);
  EXPECT_EQ(Close(clip), 0u);
  EXPECT_FALSE(IsWindow(video));
  EXPECT_EQ(Close(mciGetDeviceIDW(u"avivideo")), 0u);
  EXPECT_EQ(mciGetDeviceIDW(u"avivideo"), 0u);

  // The mciGetDeviceIDW calls leave no line. State 5 is SW_SHOW and style 0x40000000 is WS_CHILD.
  // The opens start with 0, the number the wrappers pass, and show the new device after the
  // result.
  const std::vector<std::string> expected = {
      "open 0 type \"avivideo\" -> 0 device 1",
      "open 0 element \"C:\\WINDOWS\\Temp\\clip.avi\" style 0x40000000 parent -> 0 device 2",
      "window 2 state 5 -> 0",
      "status 2 item hwnd -> 0 return window",
      "status 2 item length -> 0 return 20",
      "play 2 wait from 0 to 6 -> 0",
      "status 2 item position -> 0 return 6",
      "play 2 wait from 3 to 12 reverse -> 0",
      "play 2 wait from 0 -> 0",
      "play 2 wait -> 0",
      "close 2 -> 0",
      "close 1 -> 0",
  };
  EXPECT_EQ(Transcript(), expected);
  // The second request is the clip's open, for which the journal keeps the parent as its window.
  EXPECT_EQ(platform::RecordedRequests().at(1).window, control);
  DestroyWindow(control);
}

TEST(MciDevice, PlayingWithoutAWaitRunsUntilStopped) {
  WriteClip(kClip, 10);
  MCIDEVICEID clip = 0;
  ASSERT_EQ(OpenClip(kClip, nullptr, &clip), 0u);  // no parent: a window of its own
  DWORD before = platform::user::ClockNow();
  EXPECT_EQ(Play(clip, MCI_FROM, 4), 0u);
  // Without MCI_WAIT no time passes, and the position stays at the start.
  EXPECT_EQ(platform::user::ClockNow(), before);
  EXPECT_EQ(Status(clip, MCI_STATUS_MODE), static_cast<DWORD_PTR>(MCI_MODE_PLAY));
  EXPECT_EQ(Status(clip, MCI_STATUS_POSITION), 4u);
  EXPECT_EQ(mciSendCommandW(clip, MCI_STOP, MCI_WAIT, 0), 0u);
  EXPECT_EQ(Status(clip, MCI_STATUS_MODE), static_cast<DWORD_PTR>(MCI_MODE_STOP));
  EXPECT_EQ(Close(clip), 0u);
}

// One open to try. A null type or element leaves that field of the record null, and what names the
// case when it fails.
struct OpenErrorCase {
  const char* what;
  DWORD flags;
  const char16_t* type;
  const char16_t* element;
  MCIERROR result;
};

TEST(MciDevice, OpeningErrors) {
  WriteClip(kClip, 3);
  // Named .avi so that it passes the extension test and reaches the parser, which refuses its 10
  // bytes as shorter than the 12-byte header.
  HANDLE text = CreateFileW(u"C:\\WINDOWS\\Temp\\text.avi", GENERIC_WRITE, 0, nullptr,
                            CREATE_ALWAYS, 0, nullptr);
  DWORD written;
  WriteFile(text, "not a clip", 10, &written, nullptr);
  // The file was opened without sharing; left open, it could not be read by the device, which
  // would answer MCIERR_FILE_NOT_FOUND instead.
  CloseHandle(text);
  // clip.wav need not exist, as the extension is refused before any file is opened.
  const OpenErrorCase cases[] = {
      {"no clip there", MCI_OPEN_ELEMENT, nullptr, u"C:\\WINDOWS\\Temp\\none.avi",
       MCIERR_FILE_NOT_FOUND},
      {"no clip in the file", MCI_OPEN_ELEMENT, nullptr, u"C:\\WINDOWS\\Temp\\text.avi",
       MCIERR_INVALID_FILE},
      {"another device type", MCI_OPEN_TYPE, u"cdaudio", nullptr, MCIERR_INVALID_DEVICE_NAME},
      {"an element of no known type", MCI_OPEN_ELEMENT, nullptr, u"C:\\WINDOWS\\Temp\\clip.wav",
       MCIERR_EXTENSION_NOT_FOUND},
      {"neither type nor element", 0, nullptr, nullptr, MCIERR_MISSING_PARAMETER},
      {"the type and an element", MCI_OPEN_TYPE | MCI_OPEN_ELEMENT, u"avivideo", kClip, 0},
  };
  for (const OpenErrorCase& test : cases) {
    MCI_DGV_OPEN_PARMSW open{};
    open.lpstrDeviceType = const_cast<LPWSTR>(test.type);
    open.lpstrElementName = const_cast<LPWSTR>(test.element);
    EXPECT_EQ(mciSendCommandW(0, MCI_OPEN, test.flags, reinterpret_cast<DWORD_PTR>(&open)),
              test.result)
        << test.what;
    if (test.result == 0) Close(open.wDeviceID);
  }
  EXPECT_EQ(mciSendCommandW(0, MCI_OPEN, MCI_OPEN_TYPE, 0), MCIERR_NULL_PARAMETER_BLOCK);
  // One device of a name at a time.
  MCIDEVICEID first = 0, second = 0;
  ASSERT_EQ(OpenByType(&first), 0u);
  // Both would be named avivideo, and Open refuses a name in use before giving out a number.
  EXPECT_EQ(OpenByType(&second), MCIERR_DEVICE_OPEN);
  Close(first);
}

struct CommandErrorCase {
  const char* what;
  UINT message;
  DWORD flags;
  DWORD from, to;
  MCIERROR result;
};

TEST(MciDevice, CommandErrors) {
  WriteClip(kClip, 10);
  MCIDEVICEID device = 0, clip = 0;
  ASSERT_EQ(OpenByType(&device), 0u);
  ASSERT_EQ(OpenClip(kClip, nullptr, &clip), 0u);
  const CommandErrorCase cases[] = {
      {"from beyond the end", MCI_PLAY, MCI_WAIT | MCI_FROM, 11, 0, MCIERR_OUTOFRANGE},
      {"to beyond the end", MCI_PLAY, MCI_WAIT | MCI_FROM | MCI_TO, 0, 99, MCIERR_OUTOFRANGE},
      {"backwards without reverse", MCI_PLAY, MCI_WAIT | MCI_FROM | MCI_TO, 8, 2,
       MCIERR_OUTOFRANGE},
      {"to the very end", MCI_PLAY, MCI_WAIT | MCI_FROM | MCI_TO, 0, 10, 0},
      {"an unknown flag", MCI_PLAY, MCI_WAIT | 0x00100000, 0, 0, MCIERR_UNSUPPORTED_FUNCTION},
      {"a command the device lacks", 0x0809, 0, 0, 0, MCIERR_UNRECOGNIZED_COMMAND},
  };
  for (const CommandErrorCase& test : cases) {
    MCI_PLAY_PARMS play{0, test.from, test.to};
    EXPECT_EQ(mciSendCommandW(clip, test.message, test.flags, reinterpret_cast<DWORD_PTR>(&play)),
              test.result)
        << test.what;
  }
  // A device without a clip has neither frames nor window; a closed one is no device.
  EXPECT_EQ(Play(device, MCI_WAIT), MCIERR_UNSUPPORTED_FUNCTION);
  MCI_STATUS_PARMS status{0, 0, static_cast<DWORD>(MCI_DGV_STATUS_HWND), 0};
  EXPECT_EQ(mciSendCommandW(device, MCI_STATUS, MCI_STATUS_ITEM,
                            reinterpret_cast<DWORD_PTR>(&status)),
            MCIERR_UNSUPPORTED_FUNCTION);
  EXPECT_EQ(mciSendCommandW(clip, MCI_STATUS, 0, reinterpret_cast<DWORD_PTR>(&status)),
            MCIERR_MISSING_PARAMETER);
  EXPECT_EQ(Close(clip), 0u);
  // The number is not reused, so a second close finds no device.
  EXPECT_EQ(Close(clip), MCIERR_INVALID_DEVICE_ID);
  EXPECT_EQ(Play(clip, MCI_WAIT), MCIERR_INVALID_DEVICE_ID);
  EXPECT_EQ(Close(device), 0u);

  std::vector<std::string> lines = Transcript();
  ASSERT_GE(lines.size(), 8u);
  // 282 is MCIERR_OUTOFRANGE, 274 MCIERR_UNSUPPORTED_FUNCTION and 261 MCIERR_UNRECOGNIZED_COMMAND.
  EXPECT_EQ(lines[2], "play 2 wait from 11 -> 282");
  EXPECT_EQ(lines[6], "play 2 wait flags 0x00100000 -> 274");
  EXPECT_EQ(lines[7], "command 0x00000809 2 -> 261");
}

// Programs that look the functions up at run time need them exported under these plain names.
TEST(MciDevice, TheModuleOfTheEntryPoints) {
  HMODULE winmm = LoadLibraryW(u"WINMM.DLL");
  ASSERT_NE(winmm, nullptr);
  EXPECT_NE(GetProcAddress(winmm, "mciSendCommandW"), nullptr);
  EXPECT_NE(GetProcAddress(winmm, "mciGetDeviceIDW"), nullptr);
  FreeLibrary(winmm);
}

}  // namespace
