// The UI core's reference-counted wide string: the characters live in a buffer of the private heap
// with a header {reference count, length, capacity}. Copies share the buffer (the count raised
// with an interlocked increment); a change to a shared buffer, or one too small, first gives the
// string a buffer of its own. The empty string is one static buffer that is never freed. A buffer
// whose count is negative is locked to its string: a copy takes its characters instead.
#ifndef VELMAR_UIENGINE_CORE_REF_STRING_INTERNAL_H
#define VELMAR_UIENGINE_CORE_REF_STRING_INTERNAL_H

#include <windows.h>

struct RefStringBuffer {
  LONG count;     // sharers; negative: locked, never shared
  LONG length;    // characters, without the terminating zero
  LONG capacity;  // characters the buffer holds, without the terminating zero
  // the characters follow
  WCHAR* text() { return reinterpret_cast<WCHAR*>(this + 1); }
};

class RefString {
 public:
  RefString();
  // A copy of `text` (null: empty); empty when there is no memory for it.
  explicit RefString(LPCWSTR text);
  RefString(const RefString& other);
  RefString& operator=(const RefString& other);
  ~RefString();

  // The characters, never null.
  LPCWSTR c_str() const { return buffer_->text(); }
  LONG length() const { return buffer_->length; }
  bool empty() const { return buffer_->length == 0; }
  bool Equals(LPCWSTR text) const;

  // Replace or extend the text (null: empty); false with the string unchanged when there is no
  // memory for it.
  bool Assign(LPCWSTR text);
  bool Append(LPCWSTR text);
  void Clear();

  // Keeps the buffer to this string (count -1) until UnlockBuffer; false when a buffer of its own
  // cannot be made.
  bool LockBuffer();
  void UnlockBuffer();
  // The buffer's reference count (tests read sharing through it).
  LONG ShareCount() const { return buffer_->count; }

 private:
  void Release();
  // A buffer of this string's own with room for `capacity` characters and the text kept.
  bool MakeOwn(LONG capacity);

  RefStringBuffer* buffer_;
};

#endif
