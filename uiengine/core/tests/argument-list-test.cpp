// The argument list through its operation table as the HTML view calls it (by slot index), its
// values and result, the interface's pure slots, and the reference-counted string under it.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include <platform/debug-output.h>
#include <platform/testing.h>

#include "uiengine/core/argument-list-internal.h"
#include "uiengine/core/process-state-internal.h"
#include "uiengine/core/ref-string-internal.h"

namespace {

// Checks the argument list by fetching its operations from the table by number and calling them
// through matching function pointer types, alongside direct method calls. The fixture attaches the
// UI core around each test, because string buffers come from the private heap that attaching sets
// up. The list tests cover indexes, changes of kind, destruction and a failed allocation, and one
// runs the bare interface table and counts its debugger lines. The last three use the string class
// alone, for sharing, locking and the empty buffer.
class ArgumentListTest : public ::testing::Test {
 protected:
  // A failed attach step skips the test body, but TearDown still runs and can detach, since the
  // attach marks itself done even then.
  void SetUp() override { ASSERT_TRUE(AttachUICoreProcess(nullptr)); }
  // Lists and strings local to a test body are destroyed before this, so their buffers go back
  // while the heap still exists.
  void TearDown() override { DetachUICoreProcess(); }
};

// The receiver's view of the table: an array of raw entries.
template <typename Function>
Function Slot(ArgumentListBase* list, size_t slot) {
  // Nothing checks the cast: the function type named by the caller has to fit the slot number.
  return reinterpret_cast<Function>(ArgumentListSlot(list, slot));
}
using AddStringSlot = LONG (*)(ArgumentListBase*, LPCWSTR);
using AddIntegerSlot = LONG (*)(ArgumentListBase*, LONG);
using SetStringSlot = LONG (*)(ArgumentListBase*, LONG, LPCWSTR);
using SetIntegerSlot = LONG (*)(ArgumentListBase*, LONG, LONG);
using GetStringSlot = LPCWSTR (*)(ArgumentListBase*, LONG);
using GetIntegerSlot = LONG (*)(ArgumentListBase*, LONG);
using GetResultStringSlot = LPCWSTR (*)(ArgumentListBase*);
using GetResultIntegerSlot = LONG (*)(ArgumentListBase*);
using DestroySlot = ArgumentListBase* (*)(ArgumentListBase*, UINT);

// Shows a null answer as "(null)", so that it cannot pass for an empty string.
std::u16string Text(LPCWSTR text) { return text ? std::u16string(text) : u"(null)"; }

TEST_F(ArgumentListTest, AddsAnswerTheirIndexesUntilTheListIsFull) {
  ArgumentList list;
  // Strings and integers share one sequence of indexes: the adds answer 0, 1 and 2, and the fourth
  // and fifth are refused with -1.
  EXPECT_EQ(Slot<AddIntegerSlot>(&list, 2)(&list, 10), 0);
  EXPECT_EQ(Slot<AddStringSlot>(&list, 1)(&list, u"two"), 1);
  EXPECT_EQ(Slot<AddIntegerSlot>(&list, 2)(&list, 30), 2);
  EXPECT_EQ(Slot<AddIntegerSlot>(&list, 2)(&list, 40), -1);
  EXPECT_EQ(Slot<AddStringSlot>(&list, 1)(&list, u"four"), -1);
  EXPECT_EQ(list.count(), 3);
  EXPECT_EQ(Slot<GetIntegerSlot>(&list, 8)(&list, 0), 10);
  EXPECT_EQ(Text(Slot<GetStringSlot>(&list, 7)(&list, 1)), u"two");
  EXPECT_EQ(Slot<GetIntegerSlot>(&list, 8)(&list, 2), 30);
}

TEST_F(ArgumentListTest, IndexesAtTheCountOrBelowZeroAnswerNothing) {
  ArgumentList list;
  list.AddString(nullptr);  // taken as empty
  list.AddInteger(7);
  // The count is 2 here, so index 2 is refused although the list has room for a third value.
  for (LONG index : {2, 3, -1, -100}) {
    SCOPED_TRACE(index);
    EXPECT_EQ(Slot<GetStringSlot>(&list, 7)(&list, index), nullptr);
    EXPECT_EQ(Slot<GetIntegerSlot>(&list, 8)(&list, index), 0);
    EXPECT_EQ(Slot<SetStringSlot>(&list, 3)(&list, index, u"x"), 0);
    EXPECT_EQ(Slot<SetIntegerSlot>(&list, 4)(&list, index, 5), 0);
  }
  EXPECT_EQ(Text(list.GetString(0)), u"");
  EXPECT_EQ(list.GetInteger(0), 0);         // a value made as a string
  EXPECT_EQ(Text(list.GetString(1)), u"");  // an integer value's text
  EXPECT_EQ(list.GetInteger(1), 7);
}

TEST_F(ArgumentListTest, ValuesAndTheResultSwitchKindsBothWays) {
  ArgumentList list;
  EXPECT_EQ(list.ResultKind(), ArgumentValue::kInteger);
  EXPECT_EQ(Slot<GetResultIntegerSlot>(&list, 10)(&list), 0);
  EXPECT_EQ(Text(Slot<GetResultStringSlot>(&list, 9)(&list)), u"");

  // Slots 5 and 6 take the same parameters as the add slots, so those function types are reused;
  // the 1 here means success and is not an index.
  EXPECT_EQ(Slot<AddIntegerSlot>(&list, 6)(&list, 12), 1);        // SetResultInteger
  EXPECT_EQ(Slot<AddStringSlot>(&list, 5)(&list, u"Letter"), 1);  // SetResultString
  EXPECT_EQ(list.ResultKind(), ArgumentValue::kString);
  EXPECT_EQ(Text(list.GetResultString()), u"Letter");
  // Setting a string leaves the stored integer alone, whereas setting an integer empties the text,
  // as the checks after the next call show.
  EXPECT_EQ(list.GetResultInteger(), 12);  // the integer stored last
  list.SetResultInteger(-3);
  EXPECT_EQ(list.ResultKind(), ArgumentValue::kInteger);
  EXPECT_EQ(Text(list.GetResultString()), u"");
  EXPECT_EQ(list.GetResultInteger(), -3);

  list.AddInteger(5);
  EXPECT_EQ(list.SetString(0, u"five"), 1);
  EXPECT_EQ(Text(list.GetString(0)), u"five");
  // A value in the list follows the same rule: 5 survives the change to a string, and the later 6
  // empties the text.
  EXPECT_EQ(list.GetInteger(0), 5);
  EXPECT_EQ(list.SetInteger(0, 6), 1);
  EXPECT_EQ(Text(list.GetString(0)), u"");
  EXPECT_EQ(list.GetInteger(0), 6);
}

TEST_F(ArgumentListTest, AListOfTheHeapIsDestroyedAndFreedThroughSlotZero) {
  ArgumentList* list = ArgumentList::New();
  ASSERT_NE(list, nullptr);
  list->AddString(u"name");
  list->AddString(u"value");
  list->SetResultString(u"answer");
  // The heap list is passed 1, the stack object in the interface test 0. Only the address is
  // compared; the list must not be used afterwards.
  EXPECT_EQ(Slot<DestroySlot>(list, 0)(list, 1), list);
}

TEST_F(ArgumentListTest, AValueWithoutMemoryIsNotAdded) {
  ArgumentList list;
  {
    // Makes the first heap growth inside this block fail; the test depends on the text's buffer
    // needing one. Leaving the block ends the failure.
    platform::testing::ScopedFailNth fail(platform::testing::FaultSite::UICoreHeapGrowth, 1);
    EXPECT_EQ(list.AddString(u"a text that needs a buffer"), -1);
  }
  EXPECT_EQ(list.count(), 0);
  // Index 0 shows that the failed add used up no place.
  EXPECT_EQ(list.AddString(u"then"), 0);
}

TEST_F(ArgumentListTest, EveryPureSlotOfTheInterfaceWritesTheDebuggerLineAndAnswersZero) {
  // A bare base object with the interface's own table and no list behind it.
  ArgumentListBase base{&kArgumentListBaseOps};
  // Discards lines written earlier, so the ten counted below are one for each of slots 1 to 10.
  platform::ClearDebugOutput();
  EXPECT_EQ(Slot<AddStringSlot>(&base, 1)(&base, u"x"), 0);
  EXPECT_EQ(Slot<AddIntegerSlot>(&base, 2)(&base, 1), 0);
  EXPECT_EQ(Slot<SetStringSlot>(&base, 3)(&base, 0, u"x"), 0);
  EXPECT_EQ(Slot<SetIntegerSlot>(&base, 4)(&base, 0, 1), 0);
  EXPECT_EQ(Slot<AddStringSlot>(&base, 5)(&base, u"x"), 0);
  EXPECT_EQ(Slot<AddIntegerSlot>(&base, 6)(&base, 1), 0);
  EXPECT_EQ(Slot<GetStringSlot>(&base, 7)(&base, 0), nullptr);
  EXPECT_EQ(Slot<GetIntegerSlot>(&base, 8)(&base, 0), 0);
  EXPECT_EQ(Slot<GetResultStringSlot>(&base, 9)(&base), nullptr);
  EXPECT_EQ(Slot<GetResultIntegerSlot>(&base, 10)(&base), 0);
  auto lines = platform::RecordedDebugOutput();
  ASSERT_EQ(lines.size(), 10u);
  for (const auto& line : lines) EXPECT_EQ(line, u"VelmarC: Pure virtual function called.\r\n");
  // Called after the count was taken, so slot 0 has no part in the ten lines.
  EXPECT_EQ(Slot<DestroySlot>(&base, 0)(&base, 0), &base);
}

TEST_F(ArgumentListTest, CopiesShareTheBufferUntilOneChanges) {
  RefString source(u"Letter");
  RefString copy(source);
  EXPECT_EQ(copy.c_str(), source.c_str());
  EXPECT_EQ(source.ShareCount(), 2);
  // With a count of 2 the buffer is not the copy's own, so the append builds a new one for 6 + 5 =
  // 11 characters and the source's count drops to 1.
  ASSERT_TRUE(copy.Append(u" size"));
  EXPECT_EQ(Text(copy.c_str()), u"Letter size");
  EXPECT_EQ(Text(source.c_str()), u"Letter");
  EXPECT_EQ(source.ShareCount(), 1);
  RefString assigned;
  assigned = source;
  // The assigned string shares the source's buffer at this point, so the new text must go to a
  // separate one.
  ASSERT_TRUE(assigned.Assign(u"A4"));
  EXPECT_EQ(Text(source.c_str()), u"Letter");
  EXPECT_EQ(Text(assigned.c_str()), u"A4");
  // Assigning a string its own characters keeps them.
  ASSERT_TRUE(assigned.Assign(assigned.c_str() + 1));
  // The one character fits the string's own buffer of capacity 2, so it is moved down in place
  // within the same memory.
  EXPECT_EQ(Text(assigned.c_str()), u"4");
}

TEST_F(ArgumentListTest, ALockedBufferIsCopiedNotShared) {
  RefString locked(u"kept");
  ASSERT_TRUE(locked.LockBuffer());
  EXPECT_LT(locked.ShareCount(), 0);
  RefString copy(locked);
  EXPECT_NE(copy.c_str(), locked.c_str());
  EXPECT_EQ(Text(copy.c_str()), u"kept");
  // The copy got a new buffer, which starts with a count of 1, and the lock is not carried over.
  EXPECT_EQ(copy.ShareCount(), 1);
  locked.UnlockBuffer();
  EXPECT_EQ(locked.ShareCount(), 1);
}

TEST_F(ArgumentListTest, EmptyStringsShareOneStaticBuffer) {
  RefString a, b(u""), c(nullptr);
  EXPECT_EQ(a.c_str(), b.c_str());
  EXPECT_EQ(a.c_str(), c.c_str());
  // The static buffer's negative count sends this copy through an assignment of empty text, which
  // leads back to the same buffer.
  RefString d(a);
  EXPECT_EQ(d.c_str(), a.c_str());
  ASSERT_TRUE(d.Assign(u"x"));
  // The string now owns a heap buffer, so clearing empties that one and keeps it; its address is
  // therefore not compared with the static one.
  d.Clear();
  EXPECT_TRUE(d.empty());
  // Confirms that assigning and clearing the copy wrote nothing into the static buffer.
  EXPECT_EQ(Text(a.c_str()), u"");
  EXPECT_TRUE(a.Equals(nullptr));
  EXPECT_TRUE(d.Equals(u""));
}

}  // namespace
