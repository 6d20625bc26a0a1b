// The transcript of the common printer UI: every call between a host and its groups, for tests
// and tools.
#include <windows.h>
#include <compstui.h>

#include <cstdio>
#include <mutex>

#include "compstui/compstui-private.h"

namespace platform::compstui {
namespace {

// Held only while the vector is touched, not while a group's function runs: a group may call
// ComPropSheet from inside its own call, and this mutex can't be locked twice by one thread.
std::mutex transcriptLock;
std::vector<HostEvent> transcript;  // guarded by transcriptLock

struct CodeName {
  UINT code;
  const char* name;
};
constexpr CodeName kReasonNames[] = {
    {PROPSHEETUI_REASON_INIT, "INIT"},
    {PROPSHEETUI_REASON_GET_INFO_HEADER, "GET_INFO_HEADER"},
    {PROPSHEETUI_REASON_DESTROY, "DESTROY"},
    {PROPSHEETUI_REASON_SET_RESULT, "SET_RESULT"},
    {PROPSHEETUI_REASON_GET_ICON, "GET_ICON"},
};
constexpr CodeName kFunctionNames[] = {
    {CPSFUNC_ADD_HPROPSHEETPAGE, "ADD_HPROPSHEETPAGE"},
    {CPSFUNC_ADD_PROPSHEETPAGEW, "ADD_PROPSHEETPAGEW"},
    {CPSFUNC_ADD_PCOMPROPSHEETUIA, "ADD_PCOMPROPSHEETUIA"},
    {CPSFUNC_ADD_PCOMPROPSHEETUIW, "ADD_PCOMPROPSHEETUIW"},
    {CPSFUNC_ADD_PFNPROPSHEETUIA, "ADD_PFNPROPSHEETUIA"},
    {CPSFUNC_ADD_PFNPROPSHEETUIW, "ADD_PFNPROPSHEETUIW"},
    {CPSFUNC_DELETE_HCOMPROPSHEET, "DELETE_HCOMPROPSHEET"},
    {CPSFUNC_SET_HSTARTPAGE, "SET_HSTARTPAGE"},
    {CPSFUNC_GET_PAGECOUNT, "GET_PAGECOUNT"},
    {CPSFUNC_SET_RESULT, "SET_RESULT"},
    {CPSFUNC_GET_HPSUIPAGES, "GET_HPSUIPAGES"},
};

// A code missing from the table comes out as its decimal number.
template <size_t count>
std::string CodeText(const CodeName (&names)[count], UINT code) {
  for (const CodeName& known : names)
    if (known.code == code) return known.name;
  return std::to_string(code);
}

// A negative value is written as a minus sign and its magnitude, so -1 gives "-0x1" rather than
// sixteen f's.
std::string Hex(LONG_PTR value) {
  char text[32];
  snprintf(text, sizeof text, value < 0 ? "-0x%llx" : "0x%llx",
           static_cast<unsigned long long>(value < 0 ? -value : value));
  return text;
}

}  // namespace

// CallGroup records only after the function returns, so a group's INIT entry follows the entries
// of whatever it asked for during INIT.
void Record(const HostEvent& event) { RecordPending(event); }

// The place is an index, not a pointer, because nested calls may append and reallocate the vector
// before the answer is known.
size_t RecordPending(const HostEvent& event) {
  std::lock_guard<std::mutex> guard(transcriptLock);
  transcript.push_back(event);
  return transcript.size() - 1;
}

void SetRecordedAnswer(size_t at, LONG_PTR answer) {
  std::lock_guard<std::mutex> guard(transcriptLock);
  // ClearHostEvents may have run since the place was given out; an index past the end is ignored.
  if (at < transcript.size()) transcript[at].answer = answer;
}

// Returns a copy, so the caller can walk it without the lock while recording goes on.
std::vector<HostEvent> HostEvents() {
  std::lock_guard<std::mutex> guard(transcriptLock);
  return transcript;
}

void ClearHostEvents() {
  std::lock_guard<std::mutex> guard(transcriptLock);
  transcript.clear();
}

std::string DescribeHostEvent(const HostEvent& event) {
  std::string line = "group " + std::to_string(event.group);
  // A reason's second parameter is left out, as CallGroup records it as 0.
  if (event.reason)
    return line + ": " + CodeText(kReasonNames, event.code) + " " + Hex(event.lParam1) + " -> " +
           std::to_string(event.answer);
  // The answer is in hex because it may be a handle.
  return line + " asks " + CodeText(kFunctionNames, event.code) + " " + Hex(event.lParam1) + " " +
         Hex(event.lParam2) + " -> " + Hex(event.answer);
}

}  // namespace platform::compstui
