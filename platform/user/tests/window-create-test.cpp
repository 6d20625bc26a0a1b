// Classes, the create and destroy sequences, window values, subclassing, properties, texts and
// relations.
#include <gtest/gtest.h>
#include <windows.h>

#include "platform/user/tests/message-log.h"

namespace {

using user_test::MessageLog;

// This procedure and the next behave alike; the tests compare their addresses to see which class a
// window was made from.
LRESULT CALLBACK PlainProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(window, message, wParam, lParam);
}
LRESULT CALLBACK OtherProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(window, message, wParam, lParam);
}

// Returns 0 when the class is refused and leaves the last error for the caller to check. Fields
// not set here are zero, so these classes have no extra bytes, icon or brush.
ATOM Register(LPCWSTR name, HINSTANCE instance, UINT style, WNDPROC procedure) {
  WNDCLASSEXW description{};
  description.cbSize = sizeof description;
  description.style = style;
  description.lpfnWndProc = procedure;
  description.hInstance = instance;
  description.lpszClassName = name;
  return RegisterClassExW(&description);
}

// Reads the procedure the window has now, which is the class's own until someone subclasses the
// window.
WNDPROC ProcedureOf(HWND window) {
  return reinterpret_cast<WNDPROC>(GetWindowLongPtrW(window, GWLP_WNDPROC));
}

TEST(WindowClass, LookupTakesTheInstanceOwnThenGlobalClassesWithNamesInAnyCase) {
  // Made-up instance values: they need only be distinct and not null, since no module is loaded
  // for them.
  HINSTANCE module = reinterpret_cast<HINSTANCE>(0x1000);
  HINSTANCE other = reinterpret_cast<HINSTANCE>(0x2000);
  ASSERT_TRUE(Register(u"VelmarC_1_3_0_0_Image", other, CS_GLOBALCLASS, OtherProcedure));
  ASSERT_TRUE(Register(u"Shared", other, CS_GLOBALCLASS, OtherProcedure));
  // Differs from the global "Shared" only in case and in its owner. Both may exist together
  // because this one is local to its instance.
  ASSERT_TRUE(Register(u"shared", module, 0, PlainProcedure));
  // The same name again for the same instance, or a second global one, is refused.
  EXPECT_FALSE(Register(u"SHARED", module, 0, PlainProcedure));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_CLASS_ALREADY_EXISTS));
  // Both reasons for a refusal hold here: module already has its own "shared", and other has
  // registered the global one.
  EXPECT_FALSE(Register(u"shared", module, CS_GLOBALCLASS, PlainProcedure));

  struct Case {
    LPCWSTR name;
    HINSTANCE instance;
    WNDPROC expected;  // null: no class
  };
  const Case cases[] = {
      {u"VELMARC_1_3_0_0_IMAGE", module, OtherProcedure},  // global, any case
      {u"velmarc_1_3_0_0_image", nullptr, OtherProcedure},
      {u"Shared", module, PlainProcedure},  // the instance's own first
      {u"Shared", other, OtherProcedure},   // another instance finds the global one
      {u"Shared", nullptr, OtherProcedure},
      {u"Nobody", module, nullptr},
  };
  for (const Case& c : cases) {
    HWND window = CreateWindowExW(0, c.name, u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                  c.instance, nullptr);
    // A row without a class must fail with its own error code, and there is no window for the
    // remaining checks to look at.
    if (!c.expected) {
      EXPECT_EQ(window, nullptr);
      EXPECT_EQ(GetLastError(), DWORD(ERROR_CANNOT_FIND_WND_CLASS));
      continue;
    }
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(ProcedureOf(window), c.expected);
    WNDCLASSEXW info{};
    EXPECT_TRUE(GetClassInfoExW(c.instance, c.name, &info));
    EXPECT_EQ(info.lpfnWndProc, c.expected);
    // The window has to go now, as a class that still has windows could not be unregistered at the
    // end of the test.
    DestroyWindow(window);
  }
  // The name as registered, and the atom finds the class too.
  HWND window = CreateWindowExW(0, u"velmarc_1_3_0_0_image", u"", WS_POPUP, 0, 0, 10, 10, nullptr,
                                nullptr, nullptr, nullptr);
  char16_t name[64];
  // The length leaves out the terminator, and the spelling is the one used at registration, not
  // the one passed to CreateWindowExW.
  EXPECT_EQ(GetClassNameW(window, name, 64), 21);
  EXPECT_EQ(std::u16string(name), u"VelmarC_1_3_0_0_Image");
  // A size of 7 leaves room for six characters and the terminator, hence "Velmar".
  EXPECT_EQ(GetClassNameW(window, name, 7), 6);  // cut to the buffer
  EXPECT_EQ(std::u16string(name), u"Velmar");
  // The atom takes the place of the name pointer through MAKEINTATOM, so this creation compares no
  // string.
  ATOM atom = ATOM(GetClassLongPtrW(window, GCW_ATOM));
  HWND byAtom = CreateWindowExW(0, MAKEINTATOM(atom), u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                nullptr, nullptr);
  EXPECT_EQ(ProcedureOf(byAtom), OtherProcedure);
  // A class with windows stays.
  EXPECT_FALSE(UnregisterClassW(u"VelmarC_1_3_0_0_Image", other));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_CLASS_HAS_WINDOWS));
  DestroyWindow(window);
  DestroyWindow(byAtom);
  EXPECT_TRUE(UnregisterClassW(u"velmarc_1_3_0_0_IMAGE", other));
  // A null instance was enough to create a window of the global class above, but it does not count
  // as the owner when unregistering.
  EXPECT_FALSE(UnregisterClassW(u"Shared", nullptr));  // registered by other instances
  // The local and the global "Shared" are separate entries, so each instance removes its own. This
  // also leaves the names free for other tests in the process.
  EXPECT_TRUE(UnregisterClassW(u"Shared", module));
  EXPECT_TRUE(UnregisterClassW(u"Shared", other));
}

TEST(WindowClass, RegisteredMessagesHaveOneValuePerNameInTheStringRange) {
  // 0xC000 to 0xFFFF is the range Windows keeps for registered messages, apart from WM_USER and
  // WM_APP. The same name in another case has to give the same value, and an empty name gives 0
  // for failure.
  UINT first = RegisterWindowMessageW(u"VelmarTestMessage");
  EXPECT_GE(first, 0xC000u);
  EXPECT_LE(first, 0xFFFFu);
  EXPECT_EQ(RegisterWindowMessageW(u"velmartestmessage"), first);
  EXPECT_NE(RegisterWindowMessageW(u"VelmarTestMessage2"), first);
  EXPECT_EQ(RegisterWindowMessageW(u""), 0u);
}

TEST(WindowCreate, SendsTheCreationMessagesInOrderAndTellsTheParent) {
  MessageLog log;
  HWND parent = log.Create(WS_OVERLAPPEDWINDOW);
  // Drops the parent's own creation messages; otherwise the WM_SIZE and WM_MOVE looked up by index
  // below could be the parent's instead of the child's.
  log.Clear();
  HWND child = log.Create(WS_CHILD | WS_VISIBLE, parent, 5, 6, 50, 40, 7);
  ASSERT_NE(child, nullptr);
  // The list is limited to the child, so the parent's notification is checked separately. Size and
  // move follow WM_CREATE, and the messages for showing come last because the child was made with
  // WS_VISIBLE.
  EXPECT_EQ(log.Messages(child),
            (std::vector<UINT>{WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE,
                               WM_SHOWWINDOW, WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED}));
  auto notes = log.Of(WM_PARENTNOTIFY);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].window, parent);
  // The low word names the event and the high word is the child's id, the 7 passed at creation.
  EXPECT_EQ(notes[0].wParam, MAKEWPARAM(WM_CREATE, 7));
  EXPECT_EQ(notes[0].lParam, reinterpret_cast<LPARAM>(child));
  auto size = log.Of(WM_SIZE);
  // The child has no border or caption, so its client area is the full 50 by 40. WM_MOVE gives its
  // place within the parent's client area.
  EXPECT_EQ(size[0].lParam, MAKELPARAM(50, 40));
  EXPECT_EQ(log.Of(WM_MOVE)[0].lParam, MAKELPARAM(5, 6));

  // WS_EX_NOPARENTNOTIFY keeps the parent out of it.
  log.Clear();
  log.Create(WS_CHILD, parent, 0, 0, 10, 10, 8, WS_EX_NOPARENTNOTIFY);
  EXPECT_TRUE(log.Of(WM_PARENTNOTIFY).empty());
  // A child needs a parent.
  EXPECT_EQ(log.Create(WS_CHILD, nullptr), nullptr);
  // A top-level window with WS_CHILD has an error code of its own, so this is told apart from a
  // bad parent handle.
  EXPECT_EQ(GetLastError(), DWORD(ERROR_TLW_WITH_WSCHILD));
}

TEST(WindowCreate, FailsWhenTheWindowRefusesCreation) {
  MessageLog log;
  // By WM_CREATE the window has already accepted WM_NCCREATE, so a refusal here takes it down
  // through both destroy messages.
  log.Answer(WM_CREATE, [](HWND, WPARAM, LPARAM) -> LRESULT { return -1; });
  EXPECT_EQ(log.Create(WS_POPUP), nullptr);
  // There is no handle to filter by, as creation returned null. The two position messages are
  // named to be left out, which keeps the check on the order of creation and teardown.
  EXPECT_EQ(log.Messages(nullptr, {WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED}),
            (std::vector<UINT>{WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_DESTROY, WM_NCDESTROY}));
  // The log is the one place that still knows the handle of the window that was never given out.
  HWND failed = log.Entries()[0].window;
  EXPECT_FALSE(IsWindow(failed));

  MessageLog refusing;
  // Refusing at the first message ends sooner: no WM_CREATE is sent and therefore no WM_DESTROY
  // either, only WM_NCDESTROY.
  refusing.Answer(WM_NCCREATE, [](HWND, WPARAM, LPARAM) -> LRESULT { return FALSE; });
  EXPECT_EQ(refusing.Create(WS_POPUP), nullptr);
  EXPECT_EQ(refusing.Messages(), (std::vector<UINT>{WM_NCCREATE, WM_NCDESTROY}));
}

TEST(WindowDestroy, DestroysOwnedWindowsFirstThenParentsBeforeChildrenThenChildrenFirst) {
  MessageLog log;
  HWND top = log.Create(WS_OVERLAPPEDWINDOW);
  HWND first = log.Create(WS_CHILD, top);
  HWND grandchild = log.Create(WS_CHILD, first);
  HWND second = log.Create(WS_CHILD, top);
  // Passing top for a window without WS_CHILD makes top its owner, not its parent. That is why it
  // is destroyed apart from the children below.
  HWND owned = log.Create(WS_POPUP, top);
  EXPECT_EQ(GetWindow(owned, GW_OWNER), top);
  log.Clear();
  ASSERT_TRUE(DestroyWindow(top));
  std::vector<std::pair<HWND, UINT>> sequence;
  for (const auto& entry : log.Entries())
    if (entry.message == WM_DESTROY || entry.message == WM_NCDESTROY)
      sequence.emplace_back(entry.window, entry.message);
  // The owned window is completely gone before top hears anything. WM_DESTROY then goes down the
  // tree, each parent before its children, and WM_NCDESTROY comes back up, so that first outlives
  // grandchild and top is the last of all.
  EXPECT_EQ(sequence, (std::vector<std::pair<HWND, UINT>>{
                          {owned, WM_DESTROY},
                          {owned, WM_NCDESTROY},
                          {top, WM_DESTROY},
                          {first, WM_DESTROY},
                          {grandchild, WM_DESTROY},
                          {second, WM_DESTROY},
                          {grandchild, WM_NCDESTROY},
                          {first, WM_NCDESTROY},
                          {second, WM_NCDESTROY},
                          {top, WM_NCDESTROY},
                      }));
  for (HWND window : {top, first, grandchild, second, owned}) EXPECT_FALSE(IsWindow(window));
  // The handle is dead after the first call, so a second destroy fails and does not reach any
  // window.
  EXPECT_FALSE(DestroyWindow(top));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_WINDOW_HANDLE));
}

TEST(WindowDestroy, TellsTheParentAndMovesTheFocusToIt) {
  MessageLog log;
  HWND top = log.Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  HWND child = log.Create(WS_CHILD | WS_VISIBLE, top, 0, 0, 10, 10, 3);
  SetFocus(child);
  EXPECT_EQ(GetFocus(), child);
  // SetFocus has already sent the child a WM_SETFOCUS; without this the first entry looked up
  // below would be the child's.
  log.Clear();
  DestroyWindow(child);
  auto notes = log.Of(WM_PARENTNOTIFY);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].wParam, MAKEWPARAM(WM_DESTROY, 3));
  // The focus may not stay on a destroyed window, so it moves to the parent, which is told by
  // WM_SETFOCUS as for any other change of focus.
  EXPECT_EQ(GetFocus(), top);
  EXPECT_EQ(log.Of(WM_SETFOCUS).at(0).window, top);
}

TEST(WindowLong, KeepsTheValuesAndExtraBytesAndChecksTheIndex) {
  MessageLog log;
  HWND window = log.Create(WS_POPUP);
  // Setting returns the value it replaced, which is 0 for a new window.
  EXPECT_EQ(SetWindowLongPtrW(window, GWLP_USERDATA, 0x1234), 0);
  EXPECT_EQ(GetWindowLongPtrW(window, GWLP_USERDATA), 0x1234);
  // Two pointer-sized slots of extra bytes.
  SetWindowLongPtrW(window, 0, LONG_PTR(0x1122334455667788));
  // The index into the extra bytes is an offset in bytes, so the second slot begins at
  // sizeof(LONG_PTR), not at 1.
  SetWindowLongPtrW(window, sizeof(LONG_PTR), -5);
  EXPECT_EQ(GetWindowLongPtrW(window, 0), LONG_PTR(0x1122334455667788));
  EXPECT_EQ(GetWindowLongPtrW(window, sizeof(LONG_PTR)), -5);
  // The 32-bit read at the same offset sees the low half of the pointer-sized value, as the bytes
  // are stored low end first.
  EXPECT_EQ(GetWindowLongW(window, 0), LONG(0x55667788));
  // A stored value may itself be 0, so only the last error tells a failure from a result. It is
  // cleared first so that an old error cannot be taken for this one.
  SetLastError(0);
  // With 8-byte slots this asks for bytes 9 to 16 of an area whose last byte is 15, so it is
  // refused although it begins inside.
  EXPECT_EQ(GetWindowLongPtrW(window, sizeof(LONG_PTR) + 1), 0);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_INDEX));
  // This offset is the first one past both slots.
  EXPECT_EQ(SetWindowLongPtrW(window, 2 * sizeof(LONG_PTR), 1), 0);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_INDEX));
  // Styles are announced before and after the change.
  log.Clear();
  SetWindowLongPtrW(window, GWL_EXSTYLE, WS_EX_CONTEXTHELP);
  EXPECT_EQ(log.Messages(window), (std::vector<UINT>{WM_STYLECHANGING, WM_STYLECHANGED}));
  // wParam says which of the two style values is changing, so a window can tell GWL_EXSTYLE from
  // GWL_STYLE.
  EXPECT_EQ(log.Of(WM_STYLECHANGING)[0].wParam, WPARAM(GWL_EXSTYLE));
  EXPECT_EQ(GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_CONTEXTHELP, WS_EX_CONTEXTHELP);
}

// Subclass procedures that record their order and pass the message on.
std::vector<int>* calls;
// Each subclass keeps its own predecessor. With a single shared variable the older subclass would
// end up calling itself.
WNDPROC firstPrevious, secondPrevious;
// Records WM_USER alone, since other messages may reach the window while it is subclassed.
// Whatever comes in is passed down the chain with its result unchanged.
LRESULT CALLBACK FirstSubclass(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_USER) calls->push_back(1);
  return CallWindowProcW(firstPrevious, window, message, wParam, lParam);
}
// Adds 1 to the result for WM_USER, which shows that the answer travels back through this
// procedure and not just the message down through it.
LRESULT CALLBACK SecondSubclass(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_USER) {
    calls->push_back(2);
    return CallWindowProcW(secondPrevious, window, message, wParam, lParam) + 1;
  }
  return CallWindowProcW(secondPrevious, window, message, wParam, lParam);
}

TEST(WindowLong, SubclassingChainsRunNewestFirstDownToTheClassProcedure) {
  MessageLog log;
  log.Answer(WM_USER, [](HWND, WPARAM, LPARAM) -> LRESULT { return 40; });
  HWND window = log.Create(WS_POPUP);
  std::vector<int> order;
  // The subclasses write through this pointer on WM_USER, so it has to be set before the first one
  // is sent.
  calls = &order;
  // SetWindowLongPtrW returns the procedure it replaces, and that is what each subclass must call
  // next: the class's own for the first, FirstSubclass for the second.
  firstPrevious = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(FirstSubclass)));
  secondPrevious = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(SecondSubclass)));
  EXPECT_EQ(firstPrevious, &MessageLog::Procedure);
  EXPECT_EQ(secondPrevious, &FirstSubclass);
  // The log answers 40, FirstSubclass hands that on and SecondSubclass adds 1, which makes 41.
  EXPECT_EQ(SendMessageW(window, WM_USER, 0, 0), 41);
  EXPECT_EQ(order, (std::vector<int>{2, 1}));
  EXPECT_EQ(log.Of(WM_USER).size(), 1u);
  // Taking the subclasses off leaves the class procedure.
  SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(secondPrevious));
  // The predecessors are put back newest first. Restoring secondPrevious leaves FirstSubclass in
  // place, and restoring firstPrevious then brings back the class procedure.
  SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(firstPrevious));
  order.clear();
  // With no subclass left the answer is the log's plain 40 and nothing is recorded.
  EXPECT_EQ(SendMessageW(window, WM_USER, 0, 0), 40);
  EXPECT_TRUE(order.empty());
  EXPECT_EQ(SetWindowLongPtrW(window, GWLP_WNDPROC, 0), 0);  // no procedure is refused
  // The refused null above has left the procedure as it was.
  EXPECT_EQ(ProcedureOf(window), &MessageLog::Procedure);
}

// A property set by atom arrives with the atom in place of a name pointer, and reading that as a
// string would be an invalid access, so such entries are listed as "#atom". Returning TRUE keeps
// the enumeration going.
BOOL CALLBACK CollectProperty(HWND, LPWSTR name, HANDLE data, ULONG_PTR collected) {
  auto* names = reinterpret_cast<std::vector<std::pair<std::u16string, HANDLE>>*>(collected);
  names->emplace_back(IS_INTRESOURCE(name) ? u"#atom" : std::u16string(name), data);
  return TRUE;
}

TEST(WindowProperty, AreNamedInAnyCaseOrByAtomAndGoWithTheWindow) {
  MessageLog log;
  HWND window = log.Create(WS_POPUP);
  HANDLE one = reinterpret_cast<HANDLE>(1), two = reinterpret_cast<HANDLE>(2);
  EXPECT_TRUE(SetPropW(window, u"Dovra", one));
  EXPECT_TRUE(SetPropW(window, MAKEINTATOM(0x1234), two));
  EXPECT_EQ(GetPropW(window, u"DOVRA"), one);
  EXPECT_EQ(GetPropW(window, MAKEINTATOM(0x1234)), two);
  EXPECT_EQ(GetPropW(window, u"other"), nullptr);
  EXPECT_TRUE(SetPropW(window, u"dovra", two));  // replaces
  std::vector<std::pair<std::u16string, HANDLE>> listed;
  EXPECT_EQ(EnumPropsExW(window, CollectProperty, reinterpret_cast<LPARAM>(&listed)), TRUE);
  // The replaced property is listed once, with its new value but the spelling it was first set
  // under. The atom's entry comes before it although it was set later.
  EXPECT_EQ(listed,
            (std::vector<std::pair<std::u16string, HANDLE>>{{u"#atom", two}, {u"Dovra", two}}));
  // Removing returns the value that was stored, which is the replacement and not the first one.
  EXPECT_EQ(RemovePropW(window, u"Dovra"), two);
  EXPECT_EQ(GetPropW(window, u"Dovra"), nullptr);
  DestroyWindow(window);
  EXPECT_EQ(GetPropW(window, MAKEINTATOM(0x1234)), nullptr);
  // The window is gone, so there is nothing to enumerate and the result is -1. The callback is not
  // reached, which is why a null list can be passed.
  EXPECT_EQ(EnumPropsExW(window, CollectProperty, 0), -1);
}

TEST(WindowText, ComesFromCreationAndSetTextAndIsCutToTheBuffer) {
  MessageLog log;
  HWND window = log.Create(WS_POPUP);
  char16_t text[8];
  // "log" is the title the log gives the windows it creates.
  EXPECT_EQ(GetWindowTextW(window, text, 8), 3);
  EXPECT_EQ(std::u16string(text), u"log");
  EXPECT_TRUE(SetWindowTextW(window, u"Printing Preferences"));
  EXPECT_EQ(GetWindowTextLengthW(window), 20);
  // The length above is the full 20, but a buffer of 8 takes 7 characters and the terminator.
  EXPECT_EQ(GetWindowTextW(window, text, 8), 7);
  EXPECT_EQ(std::u16string(text), u"Printin");
  // A null text is accepted and means an empty one.
  EXPECT_TRUE(SetWindowTextW(window, nullptr));
  EXPECT_EQ(GetWindowTextW(window, text, 8), 0);
  EXPECT_EQ(text[0], 0);
}

TEST(WindowRelation, ParentsOwnersAndAncestors) {
  MessageLog log;
  HWND top = log.Create(WS_OVERLAPPEDWINDOW);
  HWND child = log.Create(WS_CHILD, top);
  HWND grandchild = log.Create(WS_CHILD, child);
  HWND popup = log.Create(WS_POPUP, grandchild);  // owned by the top-level ancestor
  // Has an owner like the pop-up but lacks WS_POPUP, which makes GetParent treat the two
  // differently below.
  HWND overlapped = log.Create(WS_OVERLAPPED, top);
  EXPECT_EQ(GetParent(child), top);
  EXPECT_EQ(GetParent(grandchild), child);
  EXPECT_EQ(GetParent(top), nullptr);
  EXPECT_EQ(GetParent(popup), top);  // a pop-up's owner
  // GetParent reports an owner just for windows with WS_POPUP. For an overlapped window the owner
  // has to be asked for with GW_OWNER.
  EXPECT_EQ(GetParent(overlapped), nullptr);
  EXPECT_EQ(GetWindow(overlapped, GW_OWNER), top);
  EXPECT_EQ(GetAncestor(grandchild, GA_PARENT), child);
  EXPECT_EQ(GetAncestor(grandchild, GA_ROOT), top);
  // GA_ROOT follows parents alone, so an owned window is its own root; GA_ROOTOWNER goes on
  // through the owner to top.
  EXPECT_EQ(GetAncestor(popup, GA_ROOT), popup);
  EXPECT_EQ(GetAncestor(popup, GA_ROOTOWNER), top);
  // GetAncestor names the desktop as the parent of a top-level window, where GetParent above gives
  // null.
  EXPECT_EQ(GetAncestor(top, GA_PARENT), GetDesktopWindow());
  EXPECT_TRUE(IsChild(top, grandchild));
  // Being owned does not make a window a child, even though GetParent(popup) is top.
  EXPECT_FALSE(IsChild(top, popup));
  EXPECT_FALSE(IsChild(child, top));
  EXPECT_EQ(GetWindowLongPtrW(popup, GWLP_HWNDPARENT), reinterpret_cast<LONG_PTR>(top));
}

// Adds to the list without clearing it, so a caller that uses the same vector twice has to empty
// it in between. TRUE asks for the next window.
BOOL CALLBACK CollectWindow(HWND window, LPARAM collected) {
  reinterpret_cast<std::vector<HWND>*>(collected)->push_back(window);
  return TRUE;
}

TEST(WindowRelation, ChildrenKeepCreationOrderAndTopLevelWindowsTheNewestOnTop) {
  MessageLog log;
  HWND top = log.Create(WS_OVERLAPPEDWINDOW);
  HWND a = log.Create(WS_CHILD, top), b = log.Create(WS_CHILD, top), c = log.Create(WS_CHILD, top);
  // GW_CHILD gives the topmost child. A new child goes below its siblings, so the first one made
  // stays in front.
  EXPECT_EQ(GetWindow(top, GW_CHILD), a);
  EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), b);
  EXPECT_EQ(GetWindow(c, GW_HWNDPREV), b);
  EXPECT_EQ(GetWindow(a, GW_HWNDLAST), c);
  EXPECT_EQ(GetWindow(c, GW_HWNDNEXT), nullptr);
  // From a, b, c this move gives b, c, a, and raising c then gives c, b, a. The flags keep place,
  // size and activation out of it.
  SetWindowPos(a, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  SetWindowPos(c, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  std::vector<HWND> children;
  EnumChildWindows(top, CollectWindow, reinterpret_cast<LPARAM>(&children));
  EXPECT_EQ(children, (std::vector<HWND>{c, b, a}));
  // The second argument is the window that c is placed behind, so c, b, a becomes b, c, a.
  SetWindowPos(c, b, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  children.clear();
  EnumChildWindows(top, CollectWindow, reinterpret_cast<LPARAM>(&children));
  EXPECT_EQ(children, (std::vector<HWND>{b, c, a}));

  HWND second = log.Create(WS_POPUP);
  std::vector<HWND> thread;
  EXPECT_TRUE(
      EnumThreadWindows(GetCurrentThreadId(), CollectWindow, reinterpret_cast<LPARAM>(&thread)));
  // Only the top-level windows of the thread are listed, and second comes first because new ones
  // go on top.
  EXPECT_EQ(thread, (std::vector<HWND>{second, top}));
  // Both top-level windows share this class and title, so the answer shows that the search starts
  // from the topmost.
  EXPECT_EQ(FindWindowW(MessageLog::kClassName, u"log"), second);
  // The search begins behind a, which is the last child after the moves above, so nothing is left
  // to match.
  EXPECT_EQ(FindWindowExW(top, a, nullptr, u"log"), nullptr);
  // A null start begins with the first child, now b. A null title matches any window, and the
  // class name is compared in any case.
  EXPECT_EQ(FindWindowExW(top, nullptr, u"velmartestlogwindow", nullptr), b);
}

}  // namespace

namespace {

using user_test::MessageLog;

TEST(WindowCreate, AWindowThatDestroysItselfWhileBeingCreatedIsNotGivenOut) {
  MessageLog log;
  // Returning 0 would let the creation go ahead, so it is the destroyed window alone that makes
  // Create return null.
  log.Answer(WM_CREATE, [](HWND window, WPARAM, LPARAM) -> LRESULT {
    DestroyWindow(window);
    return 0;
  });
  EXPECT_EQ(log.Create(WS_POPUP), nullptr);
  // The two destroy messages are sent from inside WM_CREATE, and no size, move or show message may
  // follow for a handle that is no longer valid.
  EXPECT_EQ(log.Messages(),
            (std::vector<UINT>{WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_DESTROY, WM_NCDESTROY}));
}

TEST(WindowDestroy, AWindowDestroyedFromItsOwnDestroyMessageIsDestroyedOnce) {
  MessageLog log;
  HWND top = log.Create(WS_POPUP);
  HWND child = log.Create(WS_CHILD, top);
  // This answers for top and for child alike. The inner call has to report success without
  // starting a second teardown, or the handler would call itself without end.
  log.Answer(WM_DESTROY, [](HWND window, WPARAM, LPARAM) -> LRESULT {
    EXPECT_TRUE(DestroyWindow(window));
    return 0;
  });
  log.Clear();
  EXPECT_TRUE(DestroyWindow(top));
  // Two windows, top and child, with one WM_NCDESTROY each; a repeated teardown would show up as a
  // larger number.
  EXPECT_EQ(log.Of(WM_NCDESTROY).size(), 2u);
  EXPECT_FALSE(IsWindow(child));
}

}  // namespace
