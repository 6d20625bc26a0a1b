// The argument list the UI core passes by pointer in lParam of the HTML view's messages: up to
// three values (integers or wide strings) and one result. The view lives in a module built apart
// from the UI core, so the list reaches it only as an object whose first field points to a table
// of eleven operations in a fixed order, each taking the object as its first argument. No C++
// virtual table crosses the module boundary: compilers lay destructors out differently.
#ifndef VELMAR_SHARED_ARGUMENT_LIST_H
#define VELMAR_SHARED_ARGUMENT_LIST_H

#include <windows.h>

#include <cstddef>
#include <cstring>

struct ArgumentListBase;

struct ArgumentListOps {
  // 0: destroys the object; bit 0 of `flags` frees its memory too. Answers the object.
  ArgumentListBase* (*destroy)(ArgumentListBase* self, UINT flags);
  // 1, 2: the index of the new value, -1 when the list is full or out of memory. A null text is
  // taken as empty.
  LONG (*addString)(ArgumentListBase* self, LPCWSTR text);
  LONG (*addInteger)(ArgumentListBase* self, LONG value);
  // 3, 4: 1, or 0 when the index is not below the count (negative indexes included).
  LONG (*setString)(ArgumentListBase* self, LONG index, LPCWSTR text);
  LONG (*setInteger)(ArgumentListBase* self, LONG index, LONG value);
  // 5, 6: 1.
  LONG (*setResultString)(ArgumentListBase* self, LPCWSTR text);
  LONG (*setResultInteger)(ArgumentListBase* self, LONG value);
  // 7: the value's characters while the list lives; null when the index is not below the count.
  LPCWSTR (*getString)(ArgumentListBase* self, LONG index);
  // 8: the value's integer; 0 when the index is not below the count.
  LONG (*getInteger)(ArgumentListBase* self, LONG index);
  // 9, 10: the result's characters and integer.
  LPCWSTR (*getResultString)(ArgumentListBase* self);
  LONG (*getResultInteger)(ArgumentListBase* self);
};

constexpr size_t kArgumentListSlotCount = 11;

// The slots' places are what the two modules agree on.
static_assert(offsetof(ArgumentListOps, destroy) == 0 * sizeof(void*));
static_assert(offsetof(ArgumentListOps, addString) == 1 * sizeof(void*));
static_assert(offsetof(ArgumentListOps, addInteger) == 2 * sizeof(void*));
static_assert(offsetof(ArgumentListOps, setString) == 3 * sizeof(void*));
static_assert(offsetof(ArgumentListOps, setInteger) == 4 * sizeof(void*));
static_assert(offsetof(ArgumentListOps, setResultString) == 5 * sizeof(void*));
static_assert(offsetof(ArgumentListOps, setResultInteger) == 6 * sizeof(void*));
static_assert(offsetof(ArgumentListOps, getString) == 7 * sizeof(void*));
static_assert(offsetof(ArgumentListOps, getInteger) == 8 * sizeof(void*));
static_assert(offsetof(ArgumentListOps, getResultString) == 9 * sizeof(void*));
static_assert(offsetof(ArgumentListOps, getResultInteger) == 10 * sizeof(void*));
static_assert(sizeof(ArgumentListOps) == kArgumentListSlotCount * sizeof(void*));

struct ArgumentListBase {
  const ArgumentListOps* ops;
};
static_assert(offsetof(ArgumentListBase, ops) == 0);

// The view's side: slot `slot` of the list's table as the raw entry the table holds.
inline void* ArgumentListSlot(const ArgumentListBase* list, size_t slot) {
  void* entry = nullptr;
  memcpy(&entry, reinterpret_cast<const char*>(list->ops) + slot * sizeof(void*), sizeof entry);
  return entry;
}

#endif
