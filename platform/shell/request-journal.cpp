// The journal of what programs asked the system to show, open or run: kept in the process, oldest
// first, for tests and tools to read.
#include <mutex>

#include <platform/request-journal.h>

namespace platform {
namespace {

std::mutex journalLock;
std::vector<RecordedRequest> journal;  // guarded by journalLock

}  // namespace

void RecordRequest(RecordedRequest request) {
  std::lock_guard<std::mutex> guard(journalLock);
  journal.push_back(std::move(request));
}

std::vector<RecordedRequest> RecordedRequests() {
  std::lock_guard<std::mutex> guard(journalLock);
  return journal;
}

std::vector<RecordedRequest> RecordedRequests(RequestKind kind) {
  std::vector<RecordedRequest> requests;
  std::lock_guard<std::mutex> guard(journalLock);
  for (const RecordedRequest& request : journal)
    if (request.kind == kind) requests.push_back(request);
  return requests;
}

void ClearRecordedRequests() {
  std::lock_guard<std::mutex> guard(journalLock);
  journal.clear();
}

}  // namespace platform
