/*
 * Exercises the common file dialogs, GetSaveFileNameW and GetOpenFileNameW, with scripted input on
 * files made under C:\Work. MakeFolder prepares the files and the current directory, SaveRecord
 * supplies a filled OPENFILENAMEW with its buffers, and Script queues the input before the modal
 * call. The tests then compare the record, the extended error, the message boxes and the lists of
 * shown and unanswered windows. Hook procedures and an owner window note in globals what they are
 * told while a dialog is open. Two smaller groups load the module by name and play dialog steps
 * against a plain message box.
 */
#include <gtest/gtest.h>
#include <windows.h>
#include <cderr.h>
#include <commdlg.h>

#include <cstring>
#include <string>
#include <vector>

#include <platform/testing-png.h>
#include <platform/testing.h>
#include <platform/user.h>

#include "comdlg/comdlg-private.h"

namespace {

using platform::testing::Narrow;
using platform::user::RecordedMessageBoxes;

// The folder the dialogs open in, with a file of each kind the cases need.
constexpr char16_t kFolder[] = u"C:\\Work";

// Leaves an empty file, since the cases depend on names and attributes and not on contents. The
// ASSERT ends this helper only, not the test that called it.
void MakeFile(const char16_t* path, DWORD attributes = FILE_ATTRIBUTE_NORMAL) {
  HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, attributes, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE) << Narrow(path);
  CloseHandle(file);
}

// The results of CreateDirectoryW go unchecked because a folder that already exists also makes it
// fail; if C:\Work itself is missing, MakeFile reports it. The current directory is set last, as
// the folder has to exist by then, and the bare names in the scripts are resolved from it.
void MakeFolder() {
  CreateDirectoryW(kFolder, nullptr);
  CreateDirectoryW(u"C:\\Work\\Sub", nullptr);
  MakeFile(u"C:\\Work\\old.prn");
  MakeFile(u"C:\\Work\\locked.prn", FILE_ATTRIBUTE_READONLY);
  MakeFile(u"C:\\Work\\notes.txt");
  MakeFile(u"C:\\Work\\mine.sav");
  ASSERT_TRUE(SetCurrentDirectoryW(kFolder));
}

// The buffer starts zeroed, so a failing call yields an empty string.
std::u16string CurrentDirectory() {
  char16_t current[MAX_PATH] = {};
  GetCurrentDirectoryW(MAX_PATH, current);
  return current;
}

// Has to run before the call that opens the dialog, because that call does not come back until the
// dialog is closed.
void Script(const std::string& text) {
  std::string error;
  ASSERT_TRUE(platform::user::LoadScript(text, &error)) << error;
}

// A record as the driver's Print to File asks for it: the NT 4.0 form, a 256-character buffer.
struct SaveRecord {
  // The record points at these two arrays of the same object, so a SaveRecord must stay alive
  // during the call, and a copy would still write to the first one's buffers.
  char16_t file[256] = u"";
  char16_t title[256] = u"";
  OPENFILENAMEW record{};
  SaveRecord() {
    record.lStructSize = sizeof(OPENFILENAMEW);
    // Label and pattern alternate, each ended by a zero, and the literal's own terminator supplies
    // the second zero that ends the list. nFilterIndex counts pairs from 1, so 1 means *.prn.
    record.lpstrFilter = u"Prn Files\0*.prn\0All Files\0*.*\0";
    record.nFilterIndex = 1;
    record.lpstrFile = file;
    record.nMaxFile = 256;
    record.lpstrFileTitle = title;
    record.nMaxFileTitle = 256;
    record.lpstrDefExt = u"prn";
    record.Flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST |
                   OFN_NOREADONLYRETURN | OFN_EXPLORER | OFN_LONGNAMES;
  }
};

// Takes in every box recorded so far, not just those of the last dialog; a caller that runs
// several dialogs has to cut off the earlier ones itself.
std::vector<std::u16string> BoxTexts() {
  std::vector<std::u16string> texts;
  for (const auto& box : RecordedMessageBoxes()) texts.push_back(box.text);
  return texts;
}

// The scripted answers of the save dialog and what they leave in the record.
TEST(FileDialog, ScriptedSaveCases) {
  MakeFolder();
  struct Case {
    const char* name;
    const char* script;
    DWORD flags;  // added to the record's
    BOOL answer;
    DWORD error;
    const char16_t* file;  // the chosen path, when the answer is TRUE
    std::vector<std::u16string> boxes;
  };
  const Case cases[] = {
      {"default extension", "answer-file report\n", 0, TRUE, 0, u"C:\\Work\\report.prn", {}},
      {"own extension", "answer-file report.txt\n", 0, TRUE, 0, u"C:\\Work\\report.txt", {}},
      {"overwrite yes",
       "answer-file old\nanswer Yes\n",
       0,
       TRUE,
       0,
       u"C:\\Work\\old.prn",
       {u"old.prn already exists.\nDo you want to replace it?"}},
      {"overwrite no",
       "answer-file old\nanswer No\nanswer-cancel\n",
       0,
       FALSE,
       0,
       nullptr,
       {u"old.prn already exists.\nDo you want to replace it?"}},
      {"missing path",
       "answer-file C:\\Nowhere\\x.prn\nanswer OK\nanswer-cancel\n",
       0,
       FALSE,
       0,
       nullptr,
       {u"x.prn\nPath does not exist.\nCheck the path and try again."}},
      {"read-only refused",
       "answer-file locked.prn\nanswer OK\nanswer-cancel\n",
       0,
       FALSE,
       0,
       nullptr,
       {u"locked.prn\nThis file is set to read-only.\nTry again with a different file name."}},
      {"device name",
       "answer-file PRN\nanswer OK\nanswer-file lpt1.prn\nanswer OK\nanswer-cancel\n",
       0,
       FALSE,
       0,
       nullptr,
       {u"PRN\nThis file name is reserved for the device PRN.\nChoose another name.",
        u"lpt1.prn\nThis file name is reserved for the device LPT1.\nChoose another name."}},
      {"invalid characters",
       "answer-file \"a|b\"\nanswer OK\nanswer-cancel\n",
       0,
       FALSE,
       0,
       nullptr,
       {u"a|b\nThe file name is not valid."}},
      {"network path",
       "answer-file \\\\server\\share\\x.prn\nanswer OK\nanswer-cancel\n",
       0,
       FALSE,
       0,
       nullptr,
       {u"\\\\server\\share\\x.prn\nThe file name is not valid."}},
      {"a folder opened, then a name in it",
       "answer-file Sub\nanswer-file deep\n",
       0,
       TRUE,
       0,
       u"C:\\Work\\Sub\\deep.prn",
       {}},
      {"up and out of the drive's top stays on the drive",
       "answer-file ..\\..\\..\\top\n",
       0,
       TRUE,
       0,
       u"C:\\top.prn",
       {}},
      {"cancel", "answer-cancel\n", 0, FALSE, 0, nullptr, {}},
      {"error", "answer-error 0x3002\n", 0, FALSE, FNERR_INVALIDFILENAME, nullptr, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::user::ClearScriptRecords();
    // Boxes may still be recorded from earlier rows, so their number is taken here and that many
    // are dropped from the front later: with 2 before and 3 after, the one left belongs to this
    // row.
    size_t boxesBefore = RecordedMessageBoxes().size();
    SaveRecord save;
    save.record.Flags |= c.flags;
    Script(c.script);
    EXPECT_EQ(GetSaveFileNameW(&save.record), c.answer);
    EXPECT_EQ(CommDlgExtendedError(), c.error);
    // A dialog that closed sooner than the script expects would leave steps waiting, and they
    // could then reach the next row.
    EXPECT_EQ(platform::user::PendingScriptSteps(), 0u);
    EXPECT_TRUE(platform::user::ScriptProblems().empty());
    EXPECT_TRUE(platform::user::UnscriptedAnswers().empty());
    if (c.file) {
      EXPECT_EQ(Narrow(save.file), Narrow(c.file));
    } else {
      EXPECT_EQ(Narrow(save.file), "");  // the caller's buffer is left as it was
    }
    std::vector<std::u16string> boxes = BoxTexts();
    boxes.erase(boxes.begin(), boxes.begin() + static_cast<long>(boxesBefore));
    // A mismatch has to end the test here, because the loop below uses one index for both lists.
    ASSERT_EQ(boxes.size(), c.boxes.size());
    for (size_t i = 0; i < boxes.size(); ++i) EXPECT_EQ(Narrow(boxes[i]), Narrow(c.boxes[i]));
  }
  EXPECT_EQ(Narrow(CurrentDirectory()), "C:\\Work");  // OFN_NOCHANGEDIR throughout
}

TEST(FileDialog, ChosenFileOutputs) {
  MakeFolder();
  SaveRecord save;
  // The constructor sets OFN_NOCHANGEDIR; without clearing it the check of the current directory
  // below could not hold.
  save.record.Flags &= ~DWORD(OFN_NOCHANGEDIR);
  // The select step counts items from 0 and nFilterIndex counts from 1, so item 1 comes back as 2,
  // the All Files entry.
  Script("select 1136 1\nanswer-file Sub\\out.log\n");
  ASSERT_TRUE(GetSaveFileNameW(&save.record));
  EXPECT_EQ(Narrow(save.file), "C:\\Work\\Sub\\out.log");
  // "C:\Work\Sub\" takes 3 + 5 + 4 = 12 characters, so the name starts at 12; "out." takes four
  // more, which puts the extension at 16.
  EXPECT_EQ(save.record.nFileOffset, 12);
  EXPECT_EQ(save.record.nFileExtension, 16);
  EXPECT_EQ(Narrow(save.title), "out.log");
  EXPECT_EQ(save.record.nFilterIndex, 2u);
  // The chosen extension is log and the default is prn, hence the flag.
  EXPECT_TRUE(save.record.Flags & OFN_EXTENSIONDIFFERENT);
  // Without OFN_NOCHANGEDIR the current directory follows the chosen folder.
  EXPECT_EQ(Narrow(CurrentDirectory()), "C:\\Work\\Sub");

  // A name without an extension and without a default one: the offset of the terminator.
  SaveRecord plain;
  plain.record.lpstrDefExt = nullptr;
  Script("answer-file plain\n");
  ASSERT_TRUE(GetSaveFileNameW(&plain.record));
  // The bare name lands in Sub because the dialog before it moved the current directory there.
  // Twelve characters of folder and five of name put the terminator at 17.
  EXPECT_EQ(Narrow(plain.file), "C:\\Work\\Sub\\plain");
  EXPECT_EQ(plain.record.nFileExtension, 17);
  EXPECT_FALSE(plain.record.Flags & OFN_EXTENSIONDIFFERENT);
}

TEST(FileDialog, BufferTooSmallGivesTheSizeNeeded) {
  MakeFolder();
  SaveRecord save;
  // The array still has 256 elements; only the size told to the dialog shrinks, to less than the
  // path it has to return.
  save.record.nMaxFile = 10;
  Script("answer-file report\n");
  EXPECT_FALSE(GetSaveFileNameW(&save.record));
  EXPECT_EQ(CommDlgExtendedError(), DWORD(FNERR_BUFFERTOOSMALL));
  // On this error the start of the file buffer holds the size needed instead of a path: 18
  // characters for C:\Work\report.prn and one for the terminator, 19.
  EXPECT_EQ(WORD(save.file[0]), std::u16string_view(u"C:\\Work\\report.prn").size() + 1);
}

TEST(FileDialog, RecordSizes) {
  MakeFolder();
  // The NT 4.0 form, followed by bytes that must stay as they were.
  struct ShortForm {
    BYTE bytes[OPENFILENAME_SIZE_VERSION_400W];
    BYTE beyond[32];
  } form;
  // The pattern covers both parts, then the copy below replaces the first; a write past the short
  // form would show as a changed byte in beyond.
  std::memset(&form, 0xA5, sizeof(form));
  SaveRecord save;
  save.record.lStructSize = OPENFILENAME_SIZE_VERSION_400W;
  // Only the short form's bytes are copied, but the pointers among them still lead to save's
  // buffers. The path is therefore read from save.file, while changed fields such as the flags
  // come back in form.
  std::memcpy(form.bytes, &save.record, OPENFILENAME_SIZE_VERSION_400W);
  auto* record = reinterpret_cast<OPENFILENAMEW*>(form.bytes);
  Script("answer-file short\n");
  ASSERT_TRUE(GetSaveFileNameW(record));
  EXPECT_EQ(Narrow(save.file), "C:\\Work\\short.prn");
  for (BYTE b : form.beyond) ASSERT_EQ(b, 0xA5);
  // The figure of 76 bytes holds for 4-byte pointers only, as the structure grows with the pointer
  // size.
  if (sizeof(void*) == 4) {
    EXPECT_EQ(OPENFILENAME_SIZE_VERSION_400W, 76u);
  }

  // Any other size is refused before a dialog shows.
  for (DWORD size :
       {DWORD(0), DWORD(OPENFILENAME_SIZE_VERSION_400W - 4), DWORD(sizeof(OPENFILENAMEW) + 4)}) {
    SaveRecord bad;
    bad.record.lStructSize = size;
    EXPECT_FALSE(GetSaveFileNameW(&bad.record)) << size;
    EXPECT_EQ(CommDlgExtendedError(), DWORD(CDERR_STRUCTSIZE)) << size;
  }
  // The one window is the accepted short form's dialog; the three refused calls added none.
  EXPECT_TRUE(platform::user::ShownModalWindows().size() == 1);
}

TEST(FileDialog, InitialNames) {
  MakeFolder();
  // A bad initial name: no dialog.
  SaveRecord bad;
  // Three characters and a terminator at 2 bytes each make 8 bytes; the two patterns copied
  // further on are 6 characters long and take 12.
  std::memcpy(bad.file, u"a<b", 8);
  EXPECT_FALSE(GetSaveFileNameW(&bad.record));
  EXPECT_EQ(CommDlgExtendedError(), DWORD(FNERR_INVALIDFILENAME));
  EXPECT_TRUE(platform::user::ShownModalWindows().empty());

  // A pattern lists the folder through it; a filter entry without a pattern lists every file
  // and the default extension still applies.
  SaveRecord settings;
  // The zero after the label is followed at once by the literal's own, so the list ends where a
  // pattern would stand.
  settings.record.lpstrFilter = u"Settings Files\0";
  settings.record.lpstrDefExt = u"sav";
  settings.record.lpstrTitle = u"Save Settings";
  std::memcpy(settings.file, u"*.sav", 12);
  HWND dialog = nullptr;
  std::vector<std::u16string> listed;
  // A lambda that serves as a plain function pointer cannot capture, so lCustData carries these
  // addresses to the hook. The locals they point to outlive the modal call.
  struct Look {
    HWND* dialog;
    std::vector<std::u16string>* listed;
  } look{&dialog, &listed};
  // With OFN_EXPLORER the hook would receive a child dialog; without it the window passed is the
  // dialog itself, so lst1 can be addressed through it.
  settings.record.Flags &= ~DWORD(OFN_EXPLORER);
  settings.record.Flags |= OFN_ENABLEHOOK;
  settings.record.lCustData = reinterpret_cast<LPARAM>(&look);
  settings.record.lpfnHook = [](HWND window, UINT message, WPARAM, LPARAM lParam) -> UINT_PTR {
    if (message != WM_INITDIALOG) return 0;
    auto* shown = reinterpret_cast<Look*>(reinterpret_cast<OPENFILENAMEW*>(lParam)->lCustData);
    *shown->dialog = window;
    // The list is filled by the time the hook runs, so the count already reflects *.sav: of the
    // four files in the folder only mine.sav is expected.
    LRESULT count = SendDlgItemMessageW(window, lst1, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
      // LB_GETTEXT is not told the buffer's size, so the buffer has to be large enough for a whole
      // file name.
      char16_t text[MAX_PATH] = {};
      SendDlgItemMessageW(window, lst1, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
      shown->listed->push_back(text);
    }
    return 0;
  };
  // "mine" becomes mine.sav through lpstrDefExt. That file exists and OFN_OVERWRITEPROMPT is still
  // set from the constructor, so a box asks and needs the second step.
  Script("answer-file mine\nanswer Yes\n");
  ASSERT_TRUE(GetSaveFileNameW(&settings.record));
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(Narrow(listed[0]), "mine.sav");
  EXPECT_EQ(Narrow(settings.file), "C:\\Work\\mine.sav");
  EXPECT_EQ(settings.record.nFilterIndex, 1u);
  auto shown = platform::user::ShownModalWindows();
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(Narrow(shown.back().caption), "Save Settings");
}

// Hooks: the old style's gets WM_INITDIALOG with the record, then the dialog's messages first;
// the Explorer style's is a child dialog's procedure told with CDN_ notifications.
struct HookLog {
  std::vector<std::string> events;
  HWND dialog = nullptr;
};
// Global because the hooks log to it directly; Hooks empties it before each dialog whose events it
// compares.
HookLog hookLog;

// Returns 0 throughout, so it watches the messages and leaves them to the dialog.
UINT_PTR CALLBACK OldStyleHook(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    hookLog.dialog = window;
    hookLog.events.push_back(reinterpret_cast<OPENFILENAMEW*>(lParam)->lCustData == 42
                                 ? "init with the record"
                                 : "init");
  } else if (message == WM_COMMAND && LOWORD(wParam) == cmb1 && HIWORD(wParam) == CBN_SELCHANGE) {
    hookLog.events.push_back("cmb1 selchange");
  }
  return 0;
}

UINT_PTR CALLBACK ExplorerHook(HWND window, UINT message, WPARAM, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    // The hook's window is the child, so the dialog is its parent. It is kept to tell whether
    // later notifications name that dialog as their sender.
    hookLog.dialog = GetParent(window);
    hookLog.events.push_back(
        std::string("child init") +
        ((GetWindowLongPtrW(window, GWL_STYLE) & WS_CHILD) ? " of the dialog" : "") +
        (reinterpret_cast<OPENFILENAMEW*>(lParam)->lCustData == 42 ? " with the record" : ""));
  } else if (message == WM_NOTIFY) {
    auto* notify = reinterpret_cast<OFNOTIFYW*>(lParam);
    const char* name = notify->hdr.code == CDN_INITDONE       ? "initdone"
                       : notify->hdr.code == CDN_TYPECHANGE   ? "typechange"
                       : notify->hdr.code == CDN_FOLDERCHANGE ? "folderchange"
                       : notify->hdr.code == CDN_SELCHANGE    ? "selchange"
                       : notify->hdr.code == CDN_FILEOK       ? "fileok"
                       : notify->hdr.code == CDN_HELP         ? "help"
                                                              : "other";
    hookLog.events.push_back(std::string(name) +
                             (notify->hdr.hwndFrom == hookLog.dialog ? "" : " from elsewhere"));
    // pszFile is tested first because a string_view cannot be built from a null pointer.
    if (notify->hdr.code == CDN_FILEOK && notify->pszFile &&
        std::u16string_view(notify->pszFile).find(u"refused") != std::u16string_view::npos) {
      // A dialog procedure passes on the result of a notification through DWLP_MSGRESULT and
      // returns TRUE to say that it did. The nonzero result turns the name down and keeps the
      // dialog open.
      SetWindowLongPtrW(window, DWLP_MSGRESULT, 1);
      return TRUE;
    }
  }
  return 0;
}

TEST(FileDialog, Hooks) {
  MakeFolder();
  hookLog = {};
  SaveRecord old;
  // Replaces the constructor's flags entirely, so OFN_EXPLORER is gone and the old-style hook
  // applies.
  old.record.Flags = OFN_ENABLEHOOK;
  old.record.lpfnHook = OldStyleHook;
  old.record.lCustData = 42;
  Script("select 1136 1\nanswer-cancel\n");
  EXPECT_FALSE(GetSaveFileNameW(&old.record));
  EXPECT_EQ(hookLog.events, (std::vector<std::string>{"init with the record", "cmb1 selchange"}));

  hookLog = {};
  SaveRecord explorer;
  explorer.record.Flags = OFN_ENABLEHOOK | OFN_EXPLORER;
  explorer.record.lpfnHook = ExplorerHook;
  explorer.record.lCustData = 42;
  // The events follow the steps: select gives typechange; "refused" gives a fileok that the hook
  // turns down; Sub only opens the folder, so it gives folderchange and no fileok; "taken" gives
  // the last fileok and closes the dialog.
  Script("select 1136 1\nanswer-file refused\nanswer-file Sub\nanswer-file taken\n");
  EXPECT_TRUE(GetSaveFileNameW(&explorer.record));
  EXPECT_EQ(Narrow(explorer.file), "C:\\Work\\Sub\\taken.prn");
  EXPECT_EQ(hookLog.events,
            (std::vector<std::string>{"child init of the dialog with the record", "initdone",
                                      "typechange", "fileok", "folderchange", "fileok"}));

  // lpfnHook is null from the record's zero initialisation, while the flag still asks for a hook.
  SaveRecord noHook;
  noHook.record.Flags = OFN_ENABLEHOOK;
  EXPECT_FALSE(GetSaveFileNameW(&noHook.record));
  EXPECT_EQ(CommDlgExtendedError(), DWORD(CDERR_NOHOOK));
}

// The owner that the Help button tells.
std::vector<std::string> ownerEvents;
LRESULT CALLBACK OwnerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // The number of a registered message is handed out at run time, so it is fetched by name once
  // and kept in a static.
  static const UINT help = RegisterWindowMessageW(u"commdlg_help");
  if (message == help) {
    auto* record = reinterpret_cast<OPENFILENAMEW*>(lParam);
    // The message brings the dialog's handle in wParam and its record in lParam; the caption and
    // lCustData show that both are the right ones.
    ownerEvents.push_back(std::string("help from ") +
                          Narrow(platform::comdlg::WindowText(reinterpret_cast<HWND>(wParam))) +
                          (record && record->lCustData == 7 ? " with the record" : ""));
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

TEST(FileDialog, HelpButtonTellsTheOwner) {
  MakeFolder();
  WNDCLASSW owner{};
  owner.lpfnWndProc = OwnerProc;
  owner.lpszClassName = u"HelpOwner";
  RegisterClassW(&owner);
  HWND window = CreateWindowExW(0, u"HelpOwner", u"Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                400, 300, nullptr, nullptr, nullptr, nullptr);
  SaveRecord save;
  save.record.hwndOwner = window;
  save.record.lCustData = 7;
  save.record.lpstrTitle = u"Print to File";
  save.record.Flags |= OFN_SHOWHELP;
  // The click sends the help message and leaves the dialog open, so it still has to be cancelled.
  Script("click 1038\nanswer-cancel\n");
  EXPECT_FALSE(GetSaveFileNameW(&save.record));
  EXPECT_EQ(ownerEvents, (std::vector<std::string>{"help from Print to File with the record"}));
  EXPECT_TRUE(platform::user::ScriptProblems().empty());
  // The owner is destroyed only after the modal call has returned, since the dialog refers to it
  // until then.
  DestroyWindow(window);
}

TEST(FileDialog, OpenChecksTheFile) {
  MakeFolder();
  SaveRecord open;
  open.record.Flags = OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
  open.record.lpstrDefExt = u"txt";
  // "missing" becomes missing.txt, which OFN_FILEMUSTEXIST refuses with a box; OK leads back to
  // the dialog, where "notes" becomes notes.txt and is found.
  Script("answer-file missing\nanswer OK\nanswer-file notes\n");
  ASSERT_TRUE(GetOpenFileNameW(&open.record));
  EXPECT_EQ(Narrow(open.file), "C:\\Work\\notes.txt");
  EXPECT_EQ(BoxTexts(), (std::vector<std::u16string>{
                            u"missing.txt\nFile not found.\nCheck the file name and try again."}));
  auto shown = platform::user::ShownModalWindows();
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(Narrow(shown.front().caption), "Open");

  SaveRecord create;
  create.record.Flags = OFN_CREATEPROMPT;
  // No to the create prompt returns to the dialog, so the name has to be given again before Yes
  // can accept it. The prn in the result is the constructor's default extension.
  Script("answer-file fresh\nanswer No\nanswer-file fresh\nanswer Yes\n");
  ASSERT_TRUE(GetOpenFileNameW(&create.record));
  EXPECT_EQ(Narrow(create.file), "C:\\Work\\fresh.prn");
  EXPECT_FALSE(create.record.Flags & OFN_READONLY);

  // The read-only box shows without OFN_HIDEREADONLY and is handed back.
  SaveRecord readOnly;
  readOnly.record.Flags = OFN_READONLY;
  Script("answer-file notes.txt\n");
  ASSERT_TRUE(GetOpenFileNameW(&readOnly.record));
  EXPECT_TRUE(readOnly.record.Flags & OFN_READONLY);
}

TEST(FileDialog, UnscriptedDialogIsCancelledAndRecorded) {
  MakeFolder();
  SaveRecord save;
  save.record.lpstrTitle = u"Print to File";
  // Without a script the dialog is closed as if by Escape, which counts as a plain cancel: FALSE
  // with error 0, plus a record of its kind, caption and key.
  EXPECT_FALSE(GetSaveFileNameW(&save.record));
  EXPECT_EQ(CommDlgExtendedError(), 0u);
  auto unscripted = platform::user::UnscriptedAnswers();
  ASSERT_EQ(unscripted.size(), 1u);
  EXPECT_EQ(Narrow(unscripted[0].kind), "dialog");
  EXPECT_EQ(Narrow(unscripted[0].caption), "Print to File");
  EXPECT_EQ(Narrow(unscripted[0].key), "Escape");
}

TEST(FileDialog, Screenshot) {
  MakeFolder();
  std::string png = platform::testing::HostPathOf(u"C:\\save-as.png");
  SaveRecord save;
  save.record.Flags |= OFN_SHOWHELP;
  std::memcpy(save.file, u"*.prn", 12);
  Script("png " + png + "\nanswer-cancel\n");
  EXPECT_FALSE(GetSaveFileNameW(&save.record));
  platform::testing::PngImage image;
  ASSERT_TRUE(platform::testing::ReadPng(png, &image));
  // A coarse bound: it shows that a picture of plausible width was written, not what is in it.
  EXPECT_GT(image.width, 300);
}

}  // namespace

namespace {

// A program that looks the functions up at run time must reach the same ones as a program linked
// to them, so the addresses are compared. The name is given in capitals, as module names are
// matched without regard to case.
TEST(CommonDialogModule, LoadsByNameWithItsExports) {
  HMODULE module = LoadLibraryW(u"COMDLG32.DLL");
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(module, "GetSaveFileNameW")),
            reinterpret_cast<void*>(&GetSaveFileNameW));
  EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(module, "CommDlgExtendedError")),
            reinterpret_cast<void*>(&CommDlgExtendedError));
  FreeLibrary(module);
}

}  // namespace

namespace {

// A shortcut with no dialog of its kind open is a problem of the script, and the window it met
// goes on as though the step were not there.
TEST(CommonDialogShortcuts, WithoutTheirDialogAreReported) {
  // The first two steps need a common dialog and are passed over when the message box is met, so
  // the third step is the one that answers it with OK. The line numbers in the reports count from
  // 1.
  Script("answer-error 0x3002\nanswer-file x.prn\nanswer OK\n");
  EXPECT_EQ(MessageBoxW(nullptr, u"Continue?", u"Question", MB_OK), IDOK);
  EXPECT_EQ(platform::user::ScriptProblems(),
            (std::vector<std::string>{
                "line 1: no common dialog open (the active window is \"Question\")",
                "line 2: no file dialog open (the active window is \"Question\")"}));
}

}  // namespace
