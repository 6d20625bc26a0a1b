// Scripting's part in message loops: the steps still to run, the modal loops a script ends when it
// has none, and what was shown and answered without a step, kept in this process and in the root
// for a test to read.
#include <windows.h>

#include <deque>
#include <fstream>
#include <mutex>
#include <sstream>

#include <platform/root-settings.h>
#include <platform/text.h>

#include "user/script-private.h"
#include "user/user-private.h"

namespace platform::user {
namespace {

struct ModalEntry {
  HWND window;
  ModalLoop kind;
  DWORD thread;
  int endings = 0;  // how often the script ended it unscripted while it stayed open
};

// A wait step under way: the time the clock moves to, a timer's tick at a time.
struct ClockWait {
  bool active = false;
  DWORD until = 0;
};

std::mutex scriptLock;
std::deque<ScriptStep> steps;              // guarded by scriptLock
ClockWait clockWait;                       // guarded by scriptLock
std::vector<ModalEntry> modalLoops;        // guarded by scriptLock; the innermost last
std::vector<UnscriptedAnswer> unscripted;  // guarded by scriptLock
std::vector<std::string> problems;         // guarded by scriptLock
std::once_flag rootScriptTaken;

// The root's settings that carry scripts and records between processes.
constexpr const char* kRootScript = "UserScript";
constexpr const char* kRootUnscripted = "UserScriptUnscripted";
constexpr const char* kRootShown = "UserScriptShown";

const char16_t* KindName(ModalLoop kind) {
  switch (kind) {
    case ModalLoop::Dialog:
      return u"dialog";
    case ModalLoop::MessageBox:
      return u"message box";
    case ModalLoop::Menu:
      return u"menu";
  }
  return u"";
}

// Records as the root keeps them: a line per record, its fields split by tabs (tabs and line
// breaks in a field become spaces).
std::u16string RecordLine(const UnscriptedAnswer& record) {
  std::u16string line;
  for (const std::u16string* field : {&record.kind, &record.caption, &record.key}) {
    if (!line.empty()) line += u'\t';
    for (char16_t c : *field) line += c == u'\t' || c == u'\n' || c == u'\r' ? u' ' : c;
  }
  return line + u'\n';
}

std::vector<UnscriptedAnswer> ReadRecords(const char* setting) {
  std::vector<UnscriptedAnswer> records;
  std::u16string text = GetRootSetting(setting);
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(u'\n', start);
    std::u16string_view line(text.data() + start,
                             (end == std::u16string::npos ? text.size() : end) - start);
    start = end == std::u16string::npos ? text.size() : end + 1;
    UnscriptedAnswer record;
    std::u16string* fields[] = {&record.kind, &record.caption, &record.key};
    size_t field = 0;
    for (char16_t c : line) {
      if (c == u'\t' && field < 2)
        ++field;
      else
        *fields[field] += c;
    }
    records.push_back(std::move(record));
  }
  return records;
}

void AppendRecord(const char* setting, const UnscriptedAnswer& record) {
  SetRootSetting(setting, GetRootSetting(setting) + RecordLine(record));
}

// A process without a script of its own follows the one its parent left in the root.
void TakeRootScript() {
  std::u16string text = GetRootSetting(kRootScript);
  if (text.empty()) return;
  ResetRootSetting(kRootScript);
  std::vector<ScriptStep> parsed;
  std::string error;
  if (!ParseScript(Utf16ToUtf8(text), &parsed, &error)) {
    std::lock_guard<std::mutex> guard(scriptLock);
    problems.push_back("the root's script: " + error);
    return;
  }
  std::lock_guard<std::mutex> guard(scriptLock);
  if (steps.empty()) steps.assign(parsed.begin(), parsed.end());
}

// The innermost modal loop of the thread, or null; scriptLock held.
ModalEntry* InnermostOf(DWORD thread) {
  for (auto entry = modalLoops.rbegin(); entry != modalLoops.rend(); ++entry)
    if (entry->thread == thread && IsWindow(entry->window)) return &*entry;
  return nullptr;
}

// The innermost dialog or menu ends as the user's Escape would end it. One that stays open after
// the key (a window that ignores it) is ended outright the next time.
void EndAsTheUserWould(HWND window, ModalLoop kind, int endings) {
  if (endings == 1) {
    KeyDown(VK_ESCAPE);
    KeyUp(VK_ESCAPE);
    return;
  }
  if (kind == ModalLoop::Menu) {
    EndMenu();
    return;
  }
  EndDialog(window, IDCANCEL);
  // Ended from inside the loop's wait, the loop wakes to a message to see the end.
  PostMessageW(window, WM_NULL, 0, 0);
}

}  // namespace

bool ScriptRunIdle(DWORD threadId) {
  std::call_once(rootScriptTaken, TakeRootScript);
  HWND target = ScriptTargetWindow();
  DWORD targetThread = target ? GetWindowThreadProcessId(target, nullptr) : 0;
  std::unique_lock<std::mutex> guard(scriptLock);
  // A wait goes on in the loop of the thread that runs the steps: the clock moves to the next of
  // its timers, and the loop takes that tick (and what its handler posts or starts) before the
  // clock moves again, as an idle loop gets a tick each period.
  if (clockWait.active) {
    if (target && targetThread != threadId) return false;
    DWORD until = clockWait.until;
    guard.unlock();
    bool reached = AdvanceClockToNextTimer(threadId, until);
    guard.lock();
    if (reached) clockWait.active = false;
    return true;
  }
  if (!steps.empty()) {
    bool here = target ? targetThread == threadId : !StepNeedsWindow(steps.front());
    if (!here) return false;
    ScriptStep step = std::move(steps.front());
    steps.pop_front();
    if (step.action == ScriptAction::Wait) {
      clockWait = {true, ClockNow() + step.milliseconds};
      return true;
    }
    guard.unlock();
    RunScriptStep(step, target);
    return true;
  }
  ModalEntry* innermost = InnermostOf(threadId);
  if (!innermost) return false;
  HWND window = innermost->window;
  ModalLoop kind = innermost->kind;
  int endings = ++innermost->endings;
  UnscriptedAnswer record{KindName(kind), WindowTextOf(window),
                          kind == ModalLoop::MessageBox ? u"Enter" : u"Escape"};
  if (endings == 1) unscripted.push_back(record);
  guard.unlock();
  if (endings == 1) AppendRecord(kRootUnscripted, record);
  // A message box answers itself with its default button, as Enter would.
  if (kind == ModalLoop::MessageBox) return false;
  EndAsTheUserWould(window, kind, endings);
  return true;
}

void ScriptModalLoopEntered(HWND window, ModalLoop kind) {
  {
    std::lock_guard<std::mutex> guard(scriptLock);
    modalLoops.push_back({window, kind, GetCurrentThreadId()});
  }
  AppendRecord(kRootShown, {KindName(kind), WindowTextOf(window), {}});
}

void ScriptModalLoopLeft(HWND window) {
  std::lock_guard<std::mutex> guard(scriptLock);
  DWORD thread = GetCurrentThreadId();
  for (auto entry = modalLoops.rbegin(); entry != modalLoops.rend(); ++entry) {
    if (entry->window == window && entry->thread == thread) {
      modalLoops.erase(std::next(entry).base());
      return;
    }
  }
}

HWND InnermostModalLoop(ModalLoop kind) {
  std::lock_guard<std::mutex> guard(scriptLock);
  ModalEntry* innermost = InnermostOf(GetCurrentThreadId());
  return innermost && innermost->kind == kind ? innermost->window : nullptr;
}

HWND ScriptTargetWindow() {
  {
    std::lock_guard<std::mutex> guard(scriptLock);
    for (auto entry = modalLoops.rbegin(); entry != modalLoops.rend(); ++entry)
      if (IsWindow(entry->window)) return entry->window;
  }
  return GetForegroundWindow();
}

void ReportScriptProblem(const ScriptStep& step, const std::string& problem) {
  std::lock_guard<std::mutex> guard(scriptLock);
  problems.push_back("line " + std::to_string(step.line) + ": " + problem);
}

bool LoadScript(std::string_view text, std::string* error) {
  std::vector<ScriptStep> parsed;
  if (!ParseScript(text, &parsed, error)) return false;
  AddScriptSteps(parsed);
  return true;
}

bool LoadScriptFile(const std::string& path, std::string* error) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    if (error) *error = "cannot read " + path;
    return false;
  }
  std::ostringstream text;
  text << file.rdbuf();
  std::string problem;
  if (!LoadScript(text.str(), &problem)) {
    if (error) *error = path + ": " + problem;
    return false;
  }
  return true;
}

void AddScriptSteps(const std::vector<ScriptStep>& added) {
  std::lock_guard<std::mutex> guard(scriptLock);
  steps.insert(steps.end(), added.begin(), added.end());
}

size_t PendingScriptSteps() {
  std::lock_guard<std::mutex> guard(scriptLock);
  return steps.size() + (clockWait.active ? 1 : 0);
}

void ClearScript() {
  std::lock_guard<std::mutex> guard(scriptLock);
  steps.clear();
  clockWait = {};
}

void RunScriptStepsBeforeWindows() {
  for (;;) {
    std::unique_lock<std::mutex> guard(scriptLock);
    if (steps.empty() || StepNeedsWindow(steps.front())) return;
    ScriptStep step = std::move(steps.front());
    steps.pop_front();
    guard.unlock();
    RunScriptStep(step, nullptr);
  }
}

bool PutScriptInRoot(std::string_view text, std::string* error) {
  std::vector<ScriptStep> parsed;
  if (!ParseScript(text, &parsed, error)) return false;
  return SetRootSetting(kRootScript, Utf8ToUtf16(text));
}

std::vector<UnscriptedAnswer> UnscriptedAnswers(bool fromRoot) {
  if (fromRoot) return ReadRecords(kRootUnscripted);
  std::lock_guard<std::mutex> guard(scriptLock);
  return unscripted;
}

std::vector<UnscriptedAnswer> ShownModalWindows() { return ReadRecords(kRootShown); }

std::vector<std::string> ScriptProblems() {
  std::lock_guard<std::mutex> guard(scriptLock);
  return problems;
}

void ClearScriptRecords() {
  {
    std::lock_guard<std::mutex> guard(scriptLock);
    unscripted.clear();
    problems.clear();
  }
  ResetRootSetting(kRootUnscripted);
  ResetRootSetting(kRootShown);
}

}  // namespace platform::user
