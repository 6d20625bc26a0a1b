// The reference-counted string of the UI core, its buffers from the private heap.
#include "uiengine/core/ref-string-internal.h"

#include <windows.h>

#include <cstring>

#include "uiengine/core/core-heap-internal.h"

namespace {

// Keeps text in counted heap buffers and puts off copying characters until a change or a lock
// requires it. A change first asks whether the buffer is the string's own: not the static empty
// one, and with a count of 1 or below 0. If so and the room suffices, it is written in place;
// otherwise a new buffer is filled before the old one is released, which leaves the string intact
// when memory runs out.
struct EmptyBuffer {
  RefStringBuffer header;
  WCHAR zero[2];
};
// Locked (count -1) so that no copy raises a count on it; it is never freed.
EmptyBuffer emptyBuffer = {{-1, 0, 0}, {0, 0}};

RefStringBuffer* Empty() { return &emptyBuffer.header; }

LONG TextLength(LPCWSTR text) { return text ? lstrlenW(text) : 0; }

RefStringBuffer* NewBuffer(LONG capacity) {
  // The extra character is the terminating zero: "Letter" needs a 12-byte header and 7 x 2 bytes,
  // 26 in all.
  size_t bytes = sizeof(RefStringBuffer) + (static_cast<size_t>(capacity) + 1) * sizeof(WCHAR);
  auto* buffer = static_cast<RefStringBuffer*>(CoreAlloc(bytes));
  if (!buffer) return nullptr;
  buffer->count = 1;
  buffer->length = 0;
  buffer->capacity = capacity;
  buffer->text()[0] = 0;
  return buffer;
}

// The caller guarantees the capacity. With length 0 the text is not read and may be null.
void SetText(RefStringBuffer* buffer, LPCWSTR text, LONG length) {
  if (length) memmove(buffer->text(), text, static_cast<size_t>(length) * sizeof(WCHAR));
  buffer->text()[length] = 0;
  buffer->length = length;
}

}  // namespace

RefString::RefString() : buffer_(Empty()) {}

RefString::RefString(LPCWSTR text) : buffer_(Empty()) { Assign(text); }

RefString::RefString(const RefString& other) : buffer_(Empty()) {
  // The static empty buffer has a negative count too, so copying an empty string takes the other
  // branch and ends on that same buffer.
  if (other.buffer_->count >= 0) {
    InterlockedIncrement(&other.buffer_->count);
    buffer_ = other.buffer_;
  } else {
    Assign(other.c_str());
  }
}

RefString& RefString::operator=(const RefString& other) {
  // Also true for two strings that already share a buffer, where no count has to move.
  if (other.buffer_ == buffer_) return *this;
  if (other.buffer_->count >= 0) {
    InterlockedIncrement(&other.buffer_->count);
    Release();
    buffer_ = other.buffer_;
  } else {
    Assign(other.c_str());
  }
  return *this;
}

RefString::~RefString() { Release(); }

void RefString::Release() {
  RefStringBuffer* buffer = buffer_;
  // The string points at the static buffer before the old one goes, so it stays usable after a
  // release.
  buffer_ = Empty();
  if (buffer == Empty()) return;
  // A locked buffer has a single holder and is freed without counting; otherwise the holder that
  // brings the count to 0 frees it.
  if (buffer->count < 0 || InterlockedDecrement(&buffer->count) <= 0) CoreFree(buffer);
}

bool RefString::Equals(LPCWSTR text) const {
  LONG length = TextLength(text);
  if (length != buffer_->length) return false;
  // The length test comes first because the text may be null when both are empty.
  return length == 0 || memcmp(text, c_str(), static_cast<size_t>(length) * sizeof(WCHAR)) == 0;
}

bool RefString::MakeOwn(LONG capacity) {
  // A smaller request is raised to the current length, so the text is never cut.
  if (capacity < buffer_->length) capacity = buffer_->length;
  bool own = buffer_ != Empty() && (buffer_->count == 1 || buffer_->count < 0);
  if (own && buffer_->capacity >= capacity) return true;
  RefStringBuffer* fresh = NewBuffer(capacity);
  if (!fresh) return false;
  SetText(fresh, c_str(), buffer_->length);
  Release();
  buffer_ = fresh;
  return true;
}

bool RefString::Assign(LPCWSTR text) {
  LONG length = TextLength(text);
  if (length == 0) {
    Clear();
    return true;
  }
  bool own = buffer_ != Empty() && (buffer_->count == 1 || buffer_->count < 0);
  if (own && buffer_->capacity >= length) {
    SetText(buffer_, text, length);
    return true;
  }
  RefStringBuffer* fresh = NewBuffer(length);
  if (!fresh) return false;
  SetText(fresh, text, length);  // before the release: the text may be this string's own
  Release();
  buffer_ = fresh;
  return true;
}

bool RefString::Append(LPCWSTR text) {
  LONG added = TextLength(text);
  if (added == 0) return true;
  LONG length = buffer_->length;
  bool own = buffer_ != Empty() && (buffer_->count == 1 || buffer_->count < 0);
  // New buffers have no spare room, so this succeeds only after the text has shrunk: "Letter"
  // replaced by "A4" keeps capacity 6 and can take 4 more characters.
  if (own && buffer_->capacity >= length + added) {
    memmove(buffer_->text() + length, text, static_cast<size_t>(added) * sizeof(WCHAR));
    buffer_->length = length + added;
    buffer_->text()[buffer_->length] = 0;
    return true;
  }
  RefStringBuffer* fresh = NewBuffer(length + added);
  if (!fresh) return false;
  SetText(fresh, c_str(), length);
  memcpy(fresh->text() + length, text, static_cast<size_t>(added) * sizeof(WCHAR));
  fresh->length = length + added;
  fresh->text()[fresh->length] = 0;
  // Released only after both copies, since the added text may lie in the old buffer.
  Release();
  buffer_ = fresh;
  return true;
}

void RefString::Clear() {
  // A buffer of its own is kept for reuse, with its capacity; a shared one is given up for the
  // static empty buffer.
  if (buffer_ != Empty() && (buffer_->count == 1 || buffer_->count < 0)) {
    SetText(buffer_, nullptr, 0);
    return;
  }
  Release();
}

bool RefString::LockBuffer() {
  // The static buffer never counts as own, so even an empty string gets a heap buffer here before
  // the count is overwritten. Locks do not nest: one unlock ends them.
  if (!MakeOwn(buffer_->length)) return false;
  buffer_->count = -1;
  return true;
}

void RefString::UnlockBuffer() {
  if (buffer_ != Empty() && buffer_->count < 0) buffer_->count = 1;
}
