// The argument list's values and operations, and the two operation tables.
#include "uiengine/core/argument-list-internal.h"

#include <windows.h>

#include <new>

#include "uiengine/core/core-heap-internal.h"

namespace {

// Carries up to three argument values and a result through a table of plain functions. Each slot
// receives the base pointer, which Self casts back without a check, so the implementation's table
// may serve only real ArgumentList objects. The constructor installs that table. Added values are
// separate core heap objects that the list owns until its destructor, while the result is a member
// and is not allocated separately. Failures come back as return values: -1 from an add, 0 or null
// for an index not in use.
ArgumentList* Self(ArgumentListBase* base) { return static_cast<ArgumentList*>(base); }

// The destructor is called explicitly because the list may live on the stack or in core heap
// memory. Only flag bit 1 frees the memory, and the returned address must then not be used.
ArgumentListBase* DestroyList(ArgumentListBase* base, UINT flags) {
  ArgumentList* list = Self(base);
  list->~ArgumentList();
  if (flags & 1) CoreFree(list);
  return base;
}

const WCHAR kPureCallLine[] = u"VelmarC: Pure virtual function called.\r\n";

// One instance is made per slot signature; Result{} gives 0 for a LONG and null for a string
// pointer.
template <typename Result, typename... Arguments>
Result PureSlot(ArgumentListBase*, Arguments...) {
  OutputDebugStringW(kPureCallLine);
  return Result{};
}

ArgumentListBase* DestroyBase(ArgumentListBase* base, UINT flags) {
  if (flags & 1) CoreFree(base);
  return base;
}

}  // namespace

const ArgumentListOps kArgumentListBaseOps = {
    &DestroyBase,
    &PureSlot<LONG, LPCWSTR>,
    &PureSlot<LONG, LONG>,
    &PureSlot<LONG, LONG, LPCWSTR>,
    &PureSlot<LONG, LONG, LONG>,
    &PureSlot<LONG, LPCWSTR>,
    &PureSlot<LONG, LONG>,
    &PureSlot<LPCWSTR, LONG>,
    &PureSlot<LONG, LONG>,
    &PureSlot<LPCWSTR>,
    &PureSlot<LONG>,
};

// Entries are matched to slots by position, so their order must follow ArgumentListOps. The
// lambdas capture nothing and therefore convert to plain function pointers.
const ArgumentListOps kArgumentListOps = {
    &DestroyList,
    [](ArgumentListBase* self, LPCWSTR text) { return Self(self)->AddString(text); },
    [](ArgumentListBase* self, LONG value) { return Self(self)->AddInteger(value); },
    [](ArgumentListBase* self, LONG index, LPCWSTR text) {
      return Self(self)->SetString(index, text);
    },
    [](ArgumentListBase* self, LONG index, LONG value) {
      return Self(self)->SetInteger(index, value);
    },
    [](ArgumentListBase* self, LPCWSTR text) { return Self(self)->SetResultString(text); },
    [](ArgumentListBase* self, LONG value) { return Self(self)->SetResultInteger(value); },
    [](ArgumentListBase* self, LONG index) { return Self(self)->GetString(index); },
    [](ArgumentListBase* self, LONG index) { return Self(self)->GetInteger(index); },
    [](ArgumentListBase* self) { return Self(self)->GetResultString(); },
    [](ArgumentListBase* self) { return Self(self)->GetResultInteger(); },
};

ArgumentValue* ArgumentValue::NewInteger(LONG value) {
  void* memory = CoreAlloc(sizeof(ArgumentValue));
  if (!memory) return nullptr;
  auto* made = new (memory) ArgumentValue;
  made->SetInteger(value);
  return made;
}

ArgumentValue* ArgumentValue::NewString(LPCWSTR text) {
  void* memory = CoreAlloc(sizeof(ArgumentValue));
  if (!memory) return nullptr;
  auto* made = new (memory) ArgumentValue;
  // Without a copy of the text the half-made value is destroyed again, so a caller never receives
  // a string value that lacks its string.
  if (!made->SetString(text)) {
    Delete(made);
    return nullptr;
  }
  return made;
}

void ArgumentValue::Delete(ArgumentValue* value) {
  if (!value) return;
  value->~ArgumentValue();
  CoreFree(value);
}

bool ArgumentValue::SetString(LPCWSTR text) {
  // The kind changes only after the copy succeeded; on failure the value keeps its former kind.
  if (!text_.Assign(text)) return false;
  kind_ = kString;
  return true;
}

void ArgumentValue::SetInteger(LONG value) {
  text_.Clear();
  integer_ = value;
  kind_ = kInteger;
}

ArgumentList::ArgumentList() { ops = &kArgumentListOps; }

ArgumentList::~ArgumentList() {
  // Slots never filled are null, which Delete skips.
  for (ArgumentValue*& value : values_) {
    ArgumentValue::Delete(value);
    value = nullptr;
  }
  count_ = 0;
}

ArgumentList* ArgumentList::New() {
  void* memory = CoreAlloc(sizeof(ArgumentList));
  return memory ? new (memory) ArgumentList : nullptr;
}

// Takes ownership of the value and returns its index: 0 for the first, 2 for the third. Null means
// that making the value failed, and the count stays as it was. Callers must have checked the
// capacity.
LONG ArgumentList::Add(ArgumentValue* value) {
  if (!value) return -1;
  values_[count_] = value;
  return count_++;
}

LONG ArgumentList::AddString(LPCWSTR text) {
  // Checked before the value is made, so a full list allocates nothing that would have to be freed
  // again.
  if (count_ >= kCapacity) return -1;
  return Add(ArgumentValue::NewString(text));
}

LONG ArgumentList::AddInteger(LONG value) {
  if (count_ >= kCapacity) return -1;
  return Add(ArgumentValue::NewInteger(value));
}

ArgumentValue* ArgumentList::At(LONG index) const {
  // The bound is the count, not the capacity: with two values added, index 2 gives null.
  return index >= 0 && index < count_ ? values_[index] : nullptr;
}

LONG ArgumentList::SetString(LONG index, LPCWSTR text) {
  ArgumentValue* value = At(index);
  return value && value->SetString(text) ? 1 : 0;
}

LONG ArgumentList::SetInteger(LONG index, LONG value) {
  ArgumentValue* slot = At(index);
  if (!slot) return 0;
  slot->SetInteger(value);
  return 1;
}

LONG ArgumentList::SetResultString(LPCWSTR text) {
  result_.SetString(text);
  return 1;
}

LONG ArgumentList::SetResultInteger(LONG value) {
  result_.SetInteger(value);
  return 1;
}

LPCWSTR ArgumentList::GetString(LONG index) const {
  ArgumentValue* value = At(index);
  return value ? value->text() : nullptr;
}

LONG ArgumentList::GetInteger(LONG index) const {
  ArgumentValue* value = At(index);
  // The 0 for an index not in use looks the same as a stored 0.
  return value ? value->integer() : 0;
}
