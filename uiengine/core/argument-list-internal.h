// The UI core's argument list: three argument values and a result behind the operation table of
// shared/argument-list.h. The UI core builds one on the stack, sends it with a message and
// destroys it within the same call; the receiver never keeps the pointer.
#ifndef VELMAR_UIENGINE_CORE_ARGUMENT_LIST_INTERNAL_H
#define VELMAR_UIENGINE_CORE_ARGUMENT_LIST_INTERNAL_H

#include <windows.h>

#include "shared/argument-list.h"
#include "uiengine/core/ref-string-internal.h"

// One value: an integer or a string. Setting a string keeps the integer field; setting an integer
// empties the text, so that a string value's integer is the integer stored last (0 for a value
// made as a string).
class ArgumentValue {
 public:
  enum Kind : LONG { kInteger = 1, kString = 2 };

  ArgumentValue() = default;
  virtual ~ArgumentValue() = default;
  // Values of the core heap; null without memory (a string value whose text cannot be copied
  // is not made either).
  static ArgumentValue* NewInteger(LONG value);
  static ArgumentValue* NewString(LPCWSTR text);
  static void Delete(ArgumentValue* value);

  bool SetString(LPCWSTR text);
  void SetInteger(LONG value);
  Kind kind() const { return kind_; }
  LONG integer() const { return integer_; }
  LPCWSTR text() const { return text_.c_str(); }

 private:
  Kind kind_ = kInteger;
  LONG integer_ = 0;
  RefString text_;
};

class ArgumentList : public ArgumentListBase {
 public:
  static constexpr LONG kCapacity = 3;

  ArgumentList();
  ~ArgumentList();
  ArgumentList(const ArgumentList&) = delete;
  ArgumentList& operator=(const ArgumentList&) = delete;
  // A list of the core heap, destroyed through slot 0 with flag 1; null without memory.
  static ArgumentList* New();

  LONG count() const { return count_; }
  // The operations, as the table calls them.
  LONG AddString(LPCWSTR text);
  LONG AddInteger(LONG value);
  LONG SetString(LONG index, LPCWSTR text);
  LONG SetInteger(LONG index, LONG value);
  LONG SetResultString(LPCWSTR text);
  LONG SetResultInteger(LONG value);
  LPCWSTR GetString(LONG index) const;
  LONG GetInteger(LONG index) const;
  LPCWSTR GetResultString() const { return result_.text(); }
  LONG GetResultInteger() const { return result_.integer(); }
  ArgumentValue::Kind ResultKind() const { return result_.kind(); }

 private:
  LONG Add(ArgumentValue* value);
  ArgumentValue* At(LONG index) const;

  LONG count_ = 0;
  ArgumentValue* values_[kCapacity] = {};
  ArgumentValue result_;
};

// The interface's own table: slot 0 destroys a bare interface object (freeing nothing it does not
// own); slots 1-10 are pure, each writing "VelmarC: Pure virtual function called." and CR LF to
// the debugger and answering 0.
extern const ArgumentListOps kArgumentListBaseOps;
// The implementation's table.
extern const ArgumentListOps kArgumentListOps;

#endif
