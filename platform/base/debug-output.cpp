// The debugger's output and the beeps: nothing is shown or heard, each is recorded for tests.
#include <mutex>

#include <platform/debug-output.h>

namespace platform {
namespace {

std::mutex recordLock;
std::vector<std::u16string> debugLines;  // guarded by recordLock
std::vector<UINT> beeps;                 // guarded by recordLock

void RecordDebugLine(std::u16string line) {
  std::lock_guard<std::mutex> guard(recordLock);
  debugLines.push_back(std::move(line));
}

}  // namespace

std::vector<std::u16string> RecordedDebugOutput() {
  std::lock_guard<std::mutex> guard(recordLock);
  return debugLines;
}

std::vector<UINT> RecordedBeeps() {
  std::lock_guard<std::mutex> guard(recordLock);
  return beeps;
}

void ClearDebugOutput() {
  std::lock_guard<std::mutex> guard(recordLock);
  debugLines.clear();
  beeps.clear();
}

}  // namespace platform

extern "C" void WINAPI OutputDebugStringW(LPCWSTR lpOutputString) {
  if (lpOutputString) platform::RecordDebugLine(lpOutputString);
}

extern "C" void WINAPI OutputDebugStringA(LPCSTR lpOutputString) {
  if (!lpOutputString) return;
  int length = MultiByteToWideChar(CP_ACP, 0, lpOutputString, -1, nullptr, 0);
  std::u16string line(length > 0 ? length : 0, u'\0');
  if (length > 0) MultiByteToWideChar(CP_ACP, 0, lpOutputString, -1, line.data(), length);
  if (!line.empty()) line.pop_back();  // the terminator
  platform::RecordDebugLine(std::move(line));
}

extern "C" BOOL WINAPI MessageBeep(UINT uType) {
  std::lock_guard<std::mutex> guard(platform::recordLock);
  platform::beeps.push_back(uType);
  return TRUE;
}
