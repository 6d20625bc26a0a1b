// The DCs the document events follow: a fixed list of live DCs with their instance and printer
// name, which lets later events of a DC skip the spooler, and each DC's document state (the extra
// module reference and the name blocks of its running document), kept for every DC. One lock
// guards both, since applications may print from several threads at once.
#include <windows.h>

#include <cstring>
#include <map>
#include <mutex>

#include "printerui/document-events-private.h"

namespace {

struct DocumentDcEntry {
  HDC dc;  // null: a free entry
  DriverInstance* instance;
  LPWSTR printerName;  // a global copy
};

struct DocumentDcState {
  HMODULE reference = nullptr;
  LPWSTR journalPath = nullptr;
  LPWSTR outputCopy = nullptr;
};

std::mutex& ListLock() {
  static std::mutex lock;
  return lock;
}
DocumentDcEntry gDocumentDcs[kDocumentDcListSize];
std::map<HDC, DocumentDcState>& DcStates() {
  static std::map<HDC, DocumentDcState> states;
  return states;
}

LPWSTR CopyToGlobal(LPCWSTR text) {
  size_t length = 0;
  while (text[length]) ++length;
  auto* copy = static_cast<LPWSTR>(GlobalAlloc(GPTR, (length + 1) * sizeof(WCHAR)));
  if (copy) memcpy(copy, text, (length + 1) * sizeof(WCHAR));
  return copy;
}

// The DC's state, dropped once it keeps nothing. The caller holds the lock.
void ForgetEmptyState(HDC dc) {
  auto found = DcStates().find(dc);
  if (found == DcStates().end()) return;
  const DocumentDcState& state = found->second;
  if (!state.reference && !state.journalPath && !state.outputCopy) DcStates().erase(found);
}

}  // namespace

BOOL AddDocumentDc(HDC dc, DriverInstance* instance, LPCWSTR printerName) {
  std::lock_guard<std::mutex> guard(ListLock());
  for (DocumentDcEntry& entry : gDocumentDcs) {
    if (entry.dc) continue;
    LPWSTR copy = CopyToGlobal(printerName);
    if (!copy) return FALSE;
    entry = {dc, instance, copy};
    return TRUE;
  }
  return FALSE;
}

BOOL FindDocumentDc(HDC dc, DriverInstance** instance, std::u16string* printerName) {
  if (!dc) return FALSE;
  std::lock_guard<std::mutex> guard(ListLock());
  for (const DocumentDcEntry& entry : gDocumentDcs) {
    if (entry.dc != dc) continue;
    *instance = entry.instance;
    *printerName = entry.printerName;
    return TRUE;
  }
  return FALSE;
}

void RemoveDocumentDc(HDC dc) {
  if (!dc) return;
  std::lock_guard<std::mutex> guard(ListLock());
  for (DocumentDcEntry& entry : gDocumentDcs) {
    if (entry.dc != dc) continue;
    GlobalFree(entry.printerName);
    entry = {};
  }
}

LPWSTR ExchangeDocumentDcBlock(HDC dc, DocumentDcBlock kind, LPWSTR block) {
  std::lock_guard<std::mutex> guard(ListLock());
  DocumentDcState& state = DcStates()[dc];
  LPWSTR& kept = kind == DocumentDcBlock::JournalPath ? state.journalPath : state.outputCopy;
  LPWSTR previous = kept;
  kept = block;
  ForgetEmptyState(dc);
  return previous;
}

void KeepDocumentDcReference(HDC dc, HMODULE reference) {
  std::lock_guard<std::mutex> guard(ListLock());
  DcStates()[dc].reference = reference;
  ForgetEmptyState(dc);
}

HMODULE TakeDocumentDcReference(HDC dc) {
  std::lock_guard<std::mutex> guard(ListLock());
  auto found = DcStates().find(dc);
  if (found == DcStates().end()) return nullptr;
  HMODULE reference = found->second.reference;
  found->second.reference = nullptr;
  ForgetEmptyState(dc);
  return reference;
}
