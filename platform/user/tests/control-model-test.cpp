// The controls' state models: an edit's text and selection, a list's items and selection modes,
// a scroll bar's range and position.
#include <gtest/gtest.h>
#include <windows.h>

#include "user/control-private.h"

namespace {

using platform::user::EditText;
using platform::user::ListItems;
using platform::user::ListSelection;
using platform::user::ScrollState;

TEST(EditText, SelectsAsEmSetSelSays) {
  struct Case {
    long start, end;
    size_t selectionStart, selectionEnd, caret;
  };
  const Case cases[] = {
      {0, -1, 0, 5, 5},  // everything
      {1, 3, 1, 3, 3},   // a range
      {4, 2, 2, 4, 2},   // reversed: the caret goes to the end given
      {2, 99, 2, 5, 5},  // past the end means the end
      {3, 3, 3, 3, 3},   // a caret only
  };
  for (const Case& c : cases) {
    EditText edit;
    edit.SetText(u"hello");
    edit.Select(c.start, c.end);
    EXPECT_EQ(edit.SelectionStart(), c.selectionStart) << c.start << "," << c.end;
    EXPECT_EQ(edit.SelectionEnd(), c.selectionEnd) << c.start << "," << c.end;
    EXPECT_EQ(edit.Caret(), c.caret) << c.start << "," << c.end;
  }
  // Start -1 removes the selection and keeps the caret.
  EditText edit;
  edit.SetText(u"hello");
  edit.Select(1, 4);
  edit.Select(-1, 0);
  EXPECT_FALSE(edit.HasSelection());
  EXPECT_EQ(edit.Caret(), 4u);
}

TEST(EditText, TypingReplacesTheSelectionWithinTheLimit) {
  EditText edit;
  edit.SetText(u"abcdef");
  edit.SetLimit(8);
  edit.Select(1, 3);
  auto replaced = edit.ReplaceSelection(u"XYZW");  // 4 of 6 - 2 + 4 = 8 fit
  EXPECT_TRUE(replaced.changed);
  EXPECT_FALSE(replaced.truncated);
  EXPECT_EQ(edit.Text(), u"aXYZWdef");
  EXPECT_EQ(edit.Caret(), 5u);
  EXPECT_TRUE(edit.Modified());
  // At the limit a typed character is dropped: nothing changes, the limit is reported.
  replaced = edit.ReplaceSelection(u"!");
  EXPECT_FALSE(replaced.changed);
  EXPECT_TRUE(replaced.truncated);
  EXPECT_EQ(edit.Text(), u"aXYZWdef");
  // A paste longer than the room left is cut to the room.
  edit.Select(0, 2);
  replaced = edit.ReplaceSelection(u"123");
  EXPECT_TRUE(replaced.changed);
  EXPECT_TRUE(replaced.truncated);
  EXPECT_EQ(edit.Text(), u"12YZWdef");
}

TEST(EditText, SetTextIgnoresTheLimitAndClearsTheModifyFlag) {
  EditText edit;
  edit.SetLimit(3);
  edit.ReplaceSelection(u"ab");
  EXPECT_TRUE(edit.Modified());
  edit.SetText(u"longer than three");
  EXPECT_EQ(edit.Text(), u"longer than three");
  EXPECT_FALSE(edit.Modified());
  EXPECT_EQ(edit.Caret(), 0u);
  // Limit 0 is the largest limit.
  edit.SetLimit(0);
  EXPECT_EQ(edit.Limit(), platform::user::kEditLargestLimit);
}

TEST(EditText, BackspaceAndDeleteAtTheEnds) {
  EditText edit;
  edit.SetText(u"ab");
  EXPECT_FALSE(edit.DeleteBackward());  // caret at the start
  EXPECT_TRUE(edit.DeleteForward());
  EXPECT_EQ(edit.Text(), u"b");
  edit.MoveCaret(1, false);
  EXPECT_FALSE(edit.DeleteForward());  // caret at the end
  EXPECT_TRUE(edit.DeleteBackward());
  EXPECT_EQ(edit.Text(), u"");
  // With a selection both delete the selection.
  edit.SetText(u"abcd");
  edit.Select(1, 3);
  EXPECT_TRUE(edit.DeleteBackward());
  EXPECT_EQ(edit.Text(), u"ad");
  EXPECT_EQ(edit.Caret(), 1u);
}

TEST(ListItems, SortedListsInsertCaseInsensitivelyAndKeepOrderOfEquals) {
  ListItems list(ListSelection::Single, true);
  EXPECT_EQ(list.Add(u"banana", 1), 0);
  EXPECT_EQ(list.Add(u"Apple", 2), 0);
  EXPECT_EQ(list.Add(u"cherry", 3), 2);
  EXPECT_EQ(list.Add(u"apple", 4), 1);  // after the equal "Apple"
  // Insert never sorts.
  EXPECT_EQ(list.Insert(-1, u"aaa", 5), 4);
  EXPECT_EQ(list.Insert(9, u"past", 6), -1);
  const char16_t* expected[] = {u"Apple", u"apple", u"banana", u"cherry", u"aaa"};
  ASSERT_EQ(list.Count(), 5);
  for (int index = 0; index < 5; ++index) EXPECT_EQ(list.Item(index).text, expected[index]);
}

TEST(ListItems, FindWrapsAroundFromAfterTheStart) {
  ListItems list;
  for (const char16_t* text : {u"Letter", u"Legal", u"A4", u"letter"}) list.Add(text);
  EXPECT_EQ(list.Find(-1, u"le", false), 0);
  EXPECT_EQ(list.Find(0, u"le", false), 1);
  EXPECT_EQ(list.Find(1, u"LETTER", true), 3);
  EXPECT_EQ(list.Find(3, u"letter", true), 0);  // wrapped
  EXPECT_EQ(list.Find(-1, u"Let", true), -1);
  EXPECT_EQ(list.Find(-1, u"", false), 0);
  EXPECT_EQ(ListItems().Find(-1, u"a", false), -1);
}

TEST(ListItems, SelectionFollowsInsertAndDelete) {
  ListItems list;
  for (const char16_t* text : {u"a", u"b", u"c"}) list.Add(text);
  ASSERT_TRUE(list.SetCurrent(1));
  list.Insert(0, u"z");
  EXPECT_EQ(list.Current(), 2);
  list.Delete(0);
  EXPECT_EQ(list.Current(), 1);
  list.Delete(1);  // the selected item goes: nothing is selected
  EXPECT_EQ(list.Current(), -1);
  EXPECT_FALSE(list.SetCurrent(7));
  EXPECT_EQ(list.Current(), -1);
  EXPECT_TRUE(list.SetCurrent(-1));
}

TEST(ListItems, ClicksInEachSelectionMode) {
  struct Click {
    int index;
    bool shift, control;
  };
  struct Case {
    ListSelection mode;
    std::vector<Click> clicks;
    std::vector<int> selected;
  };
  const Case cases[] = {
      {ListSelection::Single, {{1, false, false}, {3, true, true}}, {3}},
      {ListSelection::Multiple, {{1, false, false}, {3, false, false}, {1, false, false}}, {3}},
      {ListSelection::Extended, {{1, false, false}, {3, true, false}}, {1, 2, 3}},
      {ListSelection::Extended, {{1, false, false}, {3, false, true}}, {1, 3}},
      {ListSelection::Extended,
       {{0, false, false}, {4, false, true}, {2, true, true}},
       {0, 2, 3, 4}},
      {ListSelection::Extended, {{0, false, false}, {4, false, true}, {2, true, false}}, {2, 3, 4}},
      {ListSelection::None, {{1, false, false}}, {}},
  };
  for (const Case& c : cases) {
    ListItems list(c.mode);
    for (int index = 0; index < 5; ++index) list.Add(u"item");
    for (const Click& click : c.clicks) list.Click(click.index, click.shift, click.control);
    EXPECT_EQ(list.SelectedIndices(), c.selected) << static_cast<int>(c.mode);
  }
}

TEST(ListItems, ClickReportsOnlyAChangeOfSelection) {
  ListItems single;
  single.Add(u"a");
  single.Add(u"b");
  EXPECT_TRUE(single.Click(1, false, false));
  EXPECT_FALSE(single.Click(1, false, false));
  EXPECT_FALSE(single.Click(5, false, false));
  // Keys move the caret only in a multiple-selection list; Space toggles there.
  ListItems multiple(ListSelection::Multiple);
  multiple.Add(u"a");
  multiple.Add(u"b");
  EXPECT_FALSE(multiple.MoveByKey(1, false, false));
  EXPECT_EQ(multiple.CaretIndex(), 1);
  EXPECT_TRUE(multiple.ToggleCaret());
  EXPECT_EQ(multiple.SelectedIndices(), std::vector<int>{1});
}

TEST(ScrollState, KeepsPageAndPositionInRange) {
  struct Case {
    int minimum, maximum;
    UINT page;
    int position;
    UINT expectedPage;
    int expectedPosition;
  };
  const Case cases[] = {
      {0, 100, 0, 50, 0, 50},    {0, 100, 0, 150, 0, 100},
      {0, 100, 10, 100, 10, 91},                      // the page's last line is the range's last
      {0, 100, 500, 20, 101, 0},                      // the page is at most the whole range
      {10, 20, 0, -5, 0, 10},    {5, 2, 0, 3, 0, 5},  // a maximum below the minimum is the minimum
  };
  for (const Case& c : cases) {
    ScrollState state;
    SCROLLINFO info = {sizeof info, SIF_ALL, c.minimum, c.maximum, c.page, c.position, 0};
    EXPECT_EQ(state.Set(info), c.expectedPosition) << c.minimum << ".." << c.maximum;
    EXPECT_EQ(state.page, c.expectedPage) << c.minimum << ".." << c.maximum;
  }
  // Only the parts the mask names change.
  ScrollState state;
  SCROLLINFO range = {sizeof range, SIF_RANGE, 0, 10, 0, 0, 0};
  state.Set(range);
  SCROLLINFO position = {sizeof position, SIF_POS, 99, 99, 99, 7, 0};
  EXPECT_EQ(state.Set(position), 7);
  EXPECT_EQ(state.maximum, 10);
  SCROLLINFO read = {sizeof read, SIF_RANGE | SIF_POS, -1, -1, 77, -1, -1};
  state.Get(&read);
  EXPECT_EQ(read.nMin, 0);
  EXPECT_EQ(read.nMax, 10);
  EXPECT_EQ(read.nPos, 7);
  EXPECT_EQ(read.nPage, 77u);  // not asked for
}

}  // namespace
