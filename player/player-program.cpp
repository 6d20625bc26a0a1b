// The player program: its command line, the language module, the window class and window, the
// worker thread that plays the journal, the abort procedure and the teardown.
#include <atomic>
#include <cstring>

#include "player/player-private.h"

namespace player {

namespace {

PlayerContext* g_context = nullptr;
// A close request from outside while the worker plays: the worker stops at its next record and
// the teardown waits for the worker's own close.
std::atomic<bool> g_closeRequested{false};
std::atomic<bool> g_workerPlaying{false};
std::atomic<int> g_abort{0};

template <class Char>
bool IsBlank(Char c) {
  return c == Char(' ') || c == Char('\t');
}

// The program name, quoted or plain, as WinMain's argument leaves it out.
template <class Char>
Char* SkipProgramName(Char* line) {
  bool quoted = false;
  for (; *line && (quoted || !IsBlank(*line)); ++line)
    if (*line == Char('"')) quoted = !quoted;
  return line;
}

// An option's value: written directly behind its letter, plain up to the next blank, or quoted
// up to the closing quote; the character after it becomes the terminator.
template <class Char>
Char* TakeValue(Char** at) {
  Char* value = *at;
  Char* end;
  if (*value == Char('"')) {
    ++value;
    end = value;
    while (*end && *end != Char('"')) ++end;
  } else {
    end = value;
    while (*end && !IsBlank(*end)) ++end;
  }
  if (*end) {
    *end = 0;
    ++end;
  }
  *at = end;
  return value;
}

template <class Char>
bool ParseOptions(Char* line, Char** journalPath, Char** languageModule, bool* deleteJournal) {
  *journalPath = nullptr;
  *languageModule = nullptr;
  if (deleteJournal) *deleteJournal = false;
  Char* at = SkipProgramName(line);
  for (;;) {
    while (IsBlank(*at)) ++at;
    if (*at != Char('-')) break;
    Char letter = at[1];
    if (letter >= Char('A') && letter <= Char('Z')) letter = Char(letter - Char('A') + Char('a'));
    at += 2;
    if (letter == Char('j')) {
      *journalPath = TakeValue(&at);
    } else if (letter == Char('l')) {
      *languageModule = TakeValue(&at);
    } else if (letter == Char('d')) {
      if (deleteJournal) *deleteJournal = true;
    } else if (letter != Char('p')) {
      break;
    }
  }
  return *journalPath && **journalPath && *languageModule && **languageModule;
}

void RemoveLanguageModule(PlayerContext* context) {
  if (context->languageModule) FreeLibrary(context->languageModule);
  context->languageModule = nullptr;
}

}  // namespace

PlayerContext& Context() { return *g_context; }

bool ParseCommandLine(char* commandLine, char** journalPath, char** languageModule) {
  return ParseOptions(commandLine, journalPath, languageModule, nullptr);
}

bool ParseCommandLineWide(char16_t* commandLine, char16_t** journalPath, char16_t** languageModule,
                          bool* deleteJournal) {
  return ParseOptions(commandLine, journalPath, languageModule, deleteJournal);
}

bool RegisterPlayerClass(PlayerContext* context) {
  const char16_t* loaded = GetPlayerString(context, kMessageClassName, 0);
  if (!loaded) return false;
  std::u16string className = loaded;
  WNDCLASSEXW existing{};
  existing.cbSize = sizeof existing;
  // A class this process registered before stands for a previous instance of the program.
  if (GetClassInfoExW(context->instance, className.c_str(), &existing)) return true;
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = PlayerWndProc;
  wc.cbWndExtra = 4;
  wc.hInstance = context->instance;
  auto icon = static_cast<HICON>(
      LoadImageW(context->languageModule, MAKEINTRESOURCEW(700), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE));
  if (icon) {
    wc.hIcon = icon;
    wc.hIconSm = static_cast<HICON>(
        LoadImageW(context->languageModule, MAKEINTRESOURCEW(702), IMAGE_ICON, 16, 16, 0));
  } else {
    wc.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
  }
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(13);
  wc.lpszClassName = className.c_str();
  return RegisterClassExW(&wc) != 0;
}

LRESULT CALLBACK PlayerWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_QUERYOPEN:
      return 0;
    case WM_CLOSE:
      if (g_workerPlaying) {
        // The worker still uses the state: it stops, and its own close tears down.
        g_closeRequested = true;
        g_abort = 1;
        return 0;
      }
      ClosePlayer(g_context, true);
      DestroyWindow(window);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

bool OpenJournal(PlayerContext* context) {
  context->journalFile = OpenJournalFile(context, context->journalPathWide.c_str(), false);
  if (context->journalFile == INVALID_HANDLE_VALUE) return false;
  HANDLE file = context->journalFile;
  if (!SeekJournal(file, nullptr, 0, FILE_END)) return false;
  LONG size = TellJournal(file, nullptr);
  JournalTrailer trailer{};
  if (size < LONG(sizeof trailer) ||
      !SeekJournal(file, nullptr, size - LONG(sizeof trailer), FILE_BEGIN) ||
      !ReadJournal(file, &trailer, sizeof trailer) || trailer.dwMagic != kJournalTrailerMagic ||
      trailer.cbJournal > DWORD(size)) {
    context->error = kPlayFailed;
    return false;
  }
  context->baseOffset = trailer.cbJournal ? size - LONG(trailer.cbJournal) : 0;
  BYTE type = 0;
  DocumentHeader header{};
  bool hidden = SeekJournal(file, context, 0, FILE_BEGIN) && ReadJournal(file, &type, 1) &&
                type == JR_DOCHEADER && ReadJournal(file, &header, sizeof header) &&
                (header.wFlags & kDocumentHidePlayer);
  ShowWindow(context->window, hidden ? SW_HIDE : SW_SHOWMINNOACTIVE);
  UpdateWindow(context->window);
  if (!SeekJournal(file, context, 0, FILE_BEGIN)) {
    context->error = kPlayFailed;
    return false;
  }
  return true;
}

DWORD WINAPI PlayerThread(LPVOID parameter) {
  auto* context = static_cast<PlayerContext*>(parameter);
  while (!context->done && !g_closeRequested) {
    if (DispatchRecord(context) != 0) break;
  }
  // The error hook receives a failure here and does nothing.
  int error = context->error;
  g_workerPlaying = false;
  PostMessageW(context->window, WM_CLOSE, 0, 0);
  return DWORD(error);
}

BOOL CALLBACK PlayerAbortProc(HDC dc, int error) {
  if (error != 0) {
    g_abort = 1;
    return FALSE;
  }
  return g_abort ? FALSE : TRUE;
}

void ClosePlayer(PlayerContext* context, bool release) {
  EndPlayerDoc(context);
  RemoveInstalledFonts(context);
  FreeObjectCaches(context);
  context->bitmaps.palettes.clear();
  context->inserts.clear();
  CloseFileHandle(context->journalFile);
  context->journalFile = INVALID_HANDLE_VALUE;
  if (!context->journalPathWide.empty()) {
    // Only a journal the hand-off left in the temporary directory is deleted, and only when it
    // was played, its job cancelled or its window closed: a play that failed by itself keeps it
    // for a look, its path in the failure the exit code tells.
    if ((context->cellFlags & kPlayDeleteJournal) &&
        (context->error != kPlayFailed || g_closeRequested) &&
        IsHandOffJournalPath(context->journalPathWide.c_str()))
      DeleteFileIfPresent(context->journalPathWide.c_str());
    DeleteShadowFile(context, context->journalPathWide.c_str());
    context->journalPathWide.clear();
  }
  context->deviceName.clear();
  context->portName.clear();
  context->documentName.clear();
  context->outputPort.clear();
  FreeSheetPlan(context);
  DeleteMeasuresDC(context);
  FreeDeviceMetricsCache(context);
  context->offsetTable.clear();
  context->abortProc = nullptr;
  if (release) {
    GetPlayerString(context, -1, 0);
    RemoveLanguageModule(context);
  }
  context->cellMaps[0].clear();
  context->cellMaps[1].clear();
  context->messageText.clear();
}

}  // namespace player

namespace player {

int PlayerMain(HINSTANCE instance, const char* ansiCommandLine, const char16_t* wideCommandLine) {
  PlayerContext context;
  g_context = &context;
  context.instance = instance;
  g_abort = 0;
  g_closeRequested = false;
  g_workerPlaying = false;
  ResetPlayerMessages();

  // The options are read from the whole command line twice: the language module's name in the
  // ANSI code page, which LoadLibraryA takes, and the journal's path wide, so that a temporary
  // folder outside the code page still opens.
  std::string ansi = ansiCommandLine;
  std::u16string wide = wideCommandLine;
  char* journalAnsi = nullptr;
  char* language = nullptr;
  char16_t* journalWide = nullptr;
  char16_t* languageWide = nullptr;
  bool deleteJournal = false;
  bool parsed = ParseCommandLine(ansi.data(), &journalAnsi, &language) &&
                ParseCommandLineWide(wide.data(), &journalWide, &languageWide, &deleteJournal);
  if (parsed) {
    context.journalPath = journalAnsi;
    context.journalPathWide = journalWide;
    if (deleteJournal) context.cellFlags |= kPlayDeleteJournal;
    context.languageModule = LoadLibraryA(language);
    if (reinterpret_cast<ULONG_PTR>(context.languageModule) < 32) {
      context.languageModule = nullptr;
      context.error = kPlayFailed;
    }
  }
  auto endStart = [&] {
    g_abort = 1;
    ClosePlayer(&context, true);
    int code = context.error;
    g_context = nullptr;
    return code;
  };
  if (!parsed || !context.languageModule) return endStart();
  if (!RegisterPlayerClass(&context)) return endStart();
  std::u16string className = GetPlayerString(&context, kMessageClassName, 0)
                                 ? GetPlayerString(&context, kMessageClassName, 0)
                                 : u"";
  const char16_t* title = GetPlayerString(&context, kMessageTitle, 1);
  context.window = CreateWindowExW(0, className.c_str(), title, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                   CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr,
                                   instance, nullptr);
  if (!context.window) return endStart();
  HANDLE worker = nullptr;
  if (OpenJournal(&context)) {
    g_workerPlaying = true;
    worker = CreateThread(nullptr, 0, PlayerThread, &context, 0, nullptr);
    if (!worker) {
      g_workerPlaying = false;
      context.error = kPlayFailed;
    }
  }
  if (!worker) SendMessageW(context.window, WM_CLOSE, 0, 0);
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  if (worker) {
    WaitForSingleObject(worker, INFINITE);
    CloseHandle(worker);
  }
  int code = context.error;
  g_context = nullptr;
  return code;
}

}  // namespace player

extern "C" int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  return player::PlayerMain(instance, GetCommandLineA(), GetCommandLineW());
}
