// The host double's callback table: a function per slot the UI core calls, each recording the
// call and answering from the double's session.
#include "uiengine/testing/host-double.h"

#include <winspool.h>

#include <cstring>
#include <string>
#include <type_traits>

#include "settings/model/model-data.h"
#include "settings/testing/instance-fixture.h"

// Set by each constructor and cleared by the destructor of the double it points to. Slots that
// receive no session dereference it unchecked, so a double must be alive when they are called.
HostDouble* HostDouble::current = nullptr;

namespace {

// Undoes the cast in HostDouble::session(): the session pointer the core holds is the double's own
// address. Any other session pointer would be misread.
HostDouble& Of(SheetSession* session) { return *reinterpret_cast<HostDouble*>(session); }

// A slot that records its call and answers the double's number for it.
template <int Slot, class Function>
struct AnswerSlot;
// Takes the table field's function pointer type apart, so Answer gets exactly that field's result
// and parameter types and can be assigned without a cast.
template <int Slot, class Result, class First, class... Rest>
struct AnswerSlot<Slot, Result (*)(First, Rest...)> {
  static Result Answer(First first, [[maybe_unused]] Rest... rest) {
    // The host comes from the first argument when that is a session, otherwise from `current`.
    // With two doubles alive, session slots therefore reach their own double while instance slots
    // reach the newest.
    HostDouble& host = [&]() -> HostDouble& {
      if constexpr (std::is_same_v<First, SheetSession*>) return Of(first);
      return *HostDouble::current;
    }();
    // Arguments are not kept: the recorded value is 0 for each slot answered this way.
    host.calls.push_back({Slot, 0});
    LONG_PTR answer = host.answers[Slot];
    // A settings query may be answered from the values it is asked about.
    if constexpr (sizeof...(Rest) == 1 && (std::is_same_v<Rest, CompleteDevmode*> && ...)) {
      // Reached only for functions with exactly one parameter after the first, a CompleteDevmode*,
      // so `rest...` expands to that single pointer. The preset number is passed along so the
      // query can return it for slots it does not care about.
      if (host.settingsQuery) answer = host.settingsQuery(Slot, rest..., answer);
    }
    // A pointer result is the stored number taken as an address, so a test can put a pointer into
    // `answers`. A void slot just records its call.
    if constexpr (std::is_pointer_v<Result>)
      return reinterpret_cast<Result>(answer);
    else if constexpr (!std::is_void_v<Result>)
      return static_cast<Result>(answer);
  }
};

// The slot number picks the entry in `answers` and is what `calls` records. Nothing ties it to the
// field's position in the table, so a wrong number still compiles and answers for another slot.
#define ANSWER(field, slot) \
  table.field = &AnswerSlot<slot, decltype(DriverCallbackTable::field)>::Answer

// On true the caller owns the handle and must close it with ClosePrinter; on false there is
// nothing to close.
bool OpenNamedPrinter(LPCWSTR name, HANDLE* printer) {
  return OpenPrinterW(const_cast<LPWSTR>(name), printer, nullptr) != FALSE;
}

}  // namespace

// The slots with behaviour of their own.
struct HostDoubleSlots {
  // The result comes from the rule and the values, so answers[1] has no effect.
  static LONG Evaluate(DriverInstance* instance, const ModelRuleStream* rule,
                       CompleteDevmode* values, CompleteDevmode* reference, LONG value) {
    HostDouble::current->Record(1);
    return EvaluateSettingExpression(instance, rule, values, reference, value);
  }
  // Restores the full default record whatever the offsets say; they are only noted for the test.
  // `buffer` must hold settingsSize_ bytes.
  static void Reload(DriverInstance*, CompleteDevmode* buffer, const LONG* offsets) {
    HostDouble& host = *HostDouble::current;
    host.Record(11);
    host.reloadOffsets.clear();
    // The list ends at the first 0, so {8, 12, 0} records 8 and 12. A null list counts as empty.
    for (const LONG* offset = offsets; offset && *offset; ++offset)
      host.reloadOffsets.push_back(*offset);
    memcpy(buffer, host.defaults_, static_cast<size_t>(host.settingsSize_));
  }
  // Slots 24 and 25 by index when the test gave a rule, else the slot's number.
  static LONG PaperSizeAvailable(DriverInstance*, CompleteDevmode*, LONG index) {
    // Has its own function because the index must be recorded and passed to the test's rule, which
    // AnswerSlot would not do.
    HostDouble& host = *HostDouble::current;
    host.Record(24, index);
    return host.paperSizeAvailable ? host.paperSizeAvailable(index)
                                   : static_cast<LONG>(host.answers[24]);
  }
  static LONG OrientationAvailable(DriverInstance*, CompleteDevmode*, LONG index) {
    HostDouble& host = *HostDouble::current;
    host.Record(25, index);
    return host.orientationAvailable ? host.orientationAvailable(index)
                                     : static_cast<LONG>(host.answers[25]);
  }
  // Looks in the map or in the spooler, never in both. In memory the printer name is ignored, and
  // a value name that was not stored gives the fallback.
  static LONG ReadPrinterData(LPCWSTR printerName, LPCWSTR valueName, LONG fallback) {
    HostDouble& host = *HostDouble::current;
    host.Record(48);
    if (host.printerDataInMemory) {
      auto found = host.printerData.find(valueName);
      return found == host.printerData.end() ? fallback : found->second;
    }
    HANDLE printer;
    if (!OpenNamedPrinter(printerName, &printer)) return fallback;
    // The buffer starts zeroed and the call is told it is one WCHAR shorter, so the text stays
    // terminated even if the stored data is not. Data longer than 31 characters makes the call
    // fail and gives the fallback.
    WCHAR text[32] = {};
    DWORD type = 0, needed = 0;
    DWORD error = GetPrinterDataW(printer, const_cast<LPWSTR>(valueName), &type,
                                  reinterpret_cast<LPBYTE>(text), sizeof text - sizeof(WCHAR),
                                  &needed);
    ClosePrinter(printer);
    if (error != ERROR_SUCCESS || type != REG_SZ) return fallback;
    LONG number = 0;
    // Builds the number digit by digit and stops at the first other character: "120" goes 1, 12,
    // 120, and "120x" gives 120 too. Text that does not start with a digit gives 0, not the
    // fallback.
    for (const WCHAR* c = text; *c >= u'0' && *c <= u'9'; ++c) number = number * 10 + (*c - u'0');
    return number;
  }
  // Returns 1 when the number was stored and 0 when the printer could not be opened or refused it.
  // The spooler gets decimal text as REG_SZ, the one type ReadPrinterData accepts.
  static LONG WritePrinterData(LPCWSTR printerName, LPCWSTR valueName, LONG number) {
    HostDouble& host = *HostDouble::current;
    host.Record(49, number);
    if (host.printerDataInMemory) {
      host.printerData[valueName] = number;
      return 1;
    }
    HANDLE printer;
    if (!OpenNamedPrinter(printerName, &printer)) return 0;
    std::string digits = std::to_string(number);
    // The digits are plain ASCII, so widening each char to one UTF-16 unit is enough.
    std::u16string text(digits.begin(), digits.end());
    // The byte count includes the terminator, as REG_SZ data should: 120 is three digits plus the
    // zero, 8 bytes.
    DWORD error = SetPrinterDataW(printer, const_cast<LPWSTR>(valueName), REG_SZ,
                                  reinterpret_cast<LPBYTE>(text.data()),
                                  static_cast<DWORD>((text.size() + 1) * sizeof(WCHAR)));
    ClosePrinter(printer);
    return error == ERROR_SUCCESS;
  }
  static LONG_PTR SessionCallback(SheetSession* session, LONG_PTR context, UIHostEvent* event) {
    HostDouble& host = Of(session);
    host.Record(56, event->code);
    // The copy is taken before the handler runs, so `events` shows what the core sent and not what
    // the handler changed.
    host.events.push_back(*event);
    // Set just for the handler, which receives only the event and reads the context from the
    // double.
    host.eventContext = context;
    LONG_PTR handled = host.onEvent ? host.onEvent(event) : 0;
    host.eventContext = 0;
    return handled;
  }
  // answers[9] decides whether the setting is found. When it is 0, or `answer` is null, nothing is
  // written through the pointer.
  static LONG ProviderSetting(DriverInstance*, CompleteDevmode*, LONG code, LONG* answer) {
    HostDouble& host = *HostDouble::current;
    host.Record(9, code);
    LONG found = static_cast<LONG>(host.answers[9]);
    if (found && answer) *answer = host.providerValue;
    return found;
  }
  // The call is recorded before the handler runs, so a handler can already find it as the last
  // entry of `comPropCalls`.
  static LONG_PTR ComPropSheet(SheetSession* session, HANDLE sheet, LONG function, LPARAM first,
                               LPARAM second) {
    HostDouble& host = Of(session);
    host.Record(57, function);
    host.comPropCalls.push_back({function, first, second});
    return host.onComPropSheet ? host.onComPropSheet(sheet, function, first, second)
                               : host.answers[57];
  }
  // Always answers 1 and counts the call; answers[58] is not consulted.
  static LONG EndCall(SheetSession* session, LONG_PTR, LONG final) {
    Of(session).Record(58, final);
    ++Of(session).endCalls;
    return 1;
  }
  // The comma operator records the call first and then yields the result, as in the other one-line
  // slots below. The lists are handed out by address, so later changes to `pageList` show through
  // a pointer the core already has.
  static const void* PageList(SheetSession* s) { return Of(s).Record(59), &Of(s).pageList; }
  static const void* DialogList(SheetSession* s) { return Of(s).Record(60), &Of(s).dialogList; }
  static const void* ChangeList(SheetSession* s) { return Of(s).Record(61), Of(s).changeMessages; }
  static const void* LeaveList(SheetSession* s) { return Of(s).Record(62), Of(s).leaveMessages; }
  static const void* ApplyList(SheetSession* s) { return Of(s).Record(63), Of(s).applyMessages; }
  static DriverInstance* Instance(SheetSession* s) { return Of(s).Record(65), Of(s).instance(); }
  static HMODULE Language(SheetSession* s) { return Of(s).Record(66), Of(s).languageModule; }
  static HMODULE Driver(SheetSession* s) { return Of(s).Record(67), Of(s).driverModule; }
  // The pointer belongs to the string member, so a test that reassigns `deviceName` can invalidate
  // one handed out earlier.
  static LPCWSTR Device(SheetSession* s) { return Of(s).Record(68), Of(s).deviceName.c_str(); }
  static LPCWSTR Title(SheetSession* s) { return Of(s).Record(69), Of(s).title.c_str(); }
  static LPCWSTR AboutTitle(SheetSession* s) { return Of(s).Record(70), Of(s).title.c_str(); }
  static UIPageEntry* Entries(SheetSession* s) { return Of(s).Record(74), Of(s).pageEntries; }
  static LONG EntryCount(SheetSession* s) { return Of(s).Record(75), Of(s).pageEntryCount; }
  static LONG DevmodeSize(SheetSession* s) {
    return Of(s).Record(76), static_cast<LONG>(Of(s).instance()->devmodeSize);
  }
  static LONG RuntimeOffset(SheetSession* s) {
    return Of(s).Record(77), static_cast<LONG>(Of(s).instance()->runtimeOffset);
  }
  static LONG SettingsSize(SheetSession* s) { return Of(s).Record(78), Of(s).settingsSize_; }
  // Reads the same instance field as slot 76, so the size at the start and the current size differ
  // only if the instance is changed between calls.
  static LONG DevmodeSizeAtStart(SheetSession* s) {
    return Of(s).Record(79), static_cast<LONG>(Of(s).instance()->devmodeSize);
  }
  static LONG RuntimeOffsetAtStart(SheetSession* s) {
    return Of(s).Record(80), static_cast<LONG>(Of(s).instance()->runtimeOffset);
  }
  // Hands out the live record, not a copy: what the core writes through it shows up in settings().
  static CompleteDevmode* Settings(SheetSession* s) { return Of(s).Record(81), Of(s).settings_; }
  static CompleteDevmode* Defaults(SheetSession* s) { return Of(s).Record(82), Of(s).defaults_; }
  // Only stores the value for the test to inspect. Slot 90 keeps answering answers[90], so a test
  // that needs the result read back sets that too.
  static SheetSession* SetResult(SheetSession* s, LONG_PTR value) {
    Of(s).Record(83, value);
    Of(s).sheetResult = value;
    return s;
  }
  static void SetUserValue(SheetSession* s, LONG_PTR value) {
    Of(s).Record(84, value);
    Of(s).userValue = value;
  }
  // Any nonzero `up` adds exactly one, so 5 counts the same as 1; 0 takes one away.
  static void AdjustBusy(SheetSession* s, LONG_PTR up) {
    Of(s).Record(85, up);
    Of(s).busyCount += up ? 1 : -1;
  }
  // Keeps the pointer without copying or later freeing the array, so its owner must keep it alive.
  // The count arrives separately through slot 87.
  static void SetEntries(SheetSession* s, UIPageEntry* entries) {
    Of(s).Record(86);
    Of(s).pageEntries = entries;
  }
  static void SetEntryCount(SheetSession* s, LONG_PTR count) {
    Of(s).Record(87, count);
    Of(s).pageEntryCount = static_cast<LONG>(count);
  }
  // Tests for nonzero, so a count pushed below 0 also reads as busy.
  static LONG IsBusy(SheetSession* s) { return Of(s).Record(93), Of(s).busyCount != 0; }
  static LONG CreatedPages(SheetSession* s) { return Of(s).Record(113), Of(s).createdPageCount; }
  static void SetCreatedPages(SheetSession* s, LONG_PTR count) {
    Of(s).Record(114, count);
    Of(s).createdPageCount = static_cast<LONG>(count);
  }
};

// The fixture is built in the initializer list because the body already reads the instance's size
// and copies its defaults. A newly made double replaces the previous one as `current`.
HostDouble::HostDouble() : instance_(std::make_unique<InstanceFixture>()) {
  current = this;
  settingsSize_ = static_cast<LONG>(instance()->completeSize);
  settings_ = instance_->CopyOfDefaults();
  defaults_ = instance_->CopyOfDefaults();
  // The ANSWER macro expects a local named `table`. A field that is not assigned below stays null
  // from `table_{}`, so a slot the core starts to call needs an entry here first.
  DriverCallbackTable& table = table_;
  table.hostServices.evaluateSettingExpression = &HostDoubleSlots::Evaluate;
  table.queryProviderSetting = &HostDoubleSlots::ProviderSetting;
  ANSWER(queryProviderOption, 10);
  table.hostReloadPrinterSettings = &HostDoubleSlots::Reload;
  ANSWER(canReloadPrinterSettings, 12);
  ANSWER(getModuleListCount, 13);
  ANSWER(getModuleListRow, 14);
  ANSWER(getModuleStringId, 15);
  ANSWER(getModuleFileName, 16);
  ANSWER(isKernelModeModule, 17);
  ANSWER(isPortrait, 18);
  ANSWER(getMirror, 19);
  ANSWER(getNegative, 20);
  ANSWER(getEdgeToEdge, 21);
  ANSWER(getPaperKind, 22);
  ANSWER(getPaperUnits, 23);
  // These two break the run of ANSWER lines because their answer can depend on an index.
  table.isPaperSizeAvailable = &HostDoubleSlots::PaperSizeAvailable;
  table.isOrientationAvailable = &HostDoubleSlots::OrientationAvailable;
  ANSWER(getMultiSeparatorLines, 26);
  ANSWER(getMinCustomPaperWidth, 27);
  ANSWER(getMinCustomPaperHeight, 28);
  ANSWER(getMaxCustomPaperWidth, 29);
  ANSWER(getMaxCustomPaperHeight, 30);
  ANSWER(getScale, 31);
  ANSWER(getRotation, 32);
  ANSWER(getPaperDimensionUnit, 33);
  ANSWER(getMultiImage, 34);
  ANSWER(queryProviderListA, 35);
  ANSWER(queryProviderListB, 36);
  ANSWER(getTopMargin, 37);
  ANSWER(getLeftMargin, 38);
  ANSWER(getBottomMargin, 39);
  ANSWER(getRightMargin, 40);
  ANSWER(getPaperWidth, 41);
  ANSWER(getPaperHeight, 42);
  ANSWER(getPaperMeasureSystem, 43);
  ANSWER(getPaperSizeCount, 44);
  ANSWER(hostGetOrientationCount, 45);
  ANSWER(getPaperSizeItemOffset, 46);
  ANSWER(getOrientationItemOffset, 47);
  table.readPrinterDriverDataInt = &HostDoubleSlots::ReadPrinterData;
  table.writePrinterDriverDataInt = &HostDoubleSlots::WritePrinterData;
  table.callSessionCallback = &HostDoubleSlots::SessionCallback;
  table.callComPropSheet = &HostDoubleSlots::ComPropSheet;
  table.endSheetSessionCall = &HostDoubleSlots::EndCall;
  table.getSheetPageList = &HostDoubleSlots::PageList;
  table.getSheetDialogList = &HostDoubleSlots::DialogList;
  table.getSheetChangeMessages = &HostDoubleSlots::ChangeList;
  table.getSheetPageLeaveMessages = &HostDoubleSlots::LeaveList;
  table.getSheetApplyMessages = &HostDoubleSlots::ApplyList;
  ANSWER(getSheetHtmlViewValue, 64);
  table.getSheetInstance = &HostDoubleSlots::Instance;
  table.getSheetResourceModule = &HostDoubleSlots::Language;
  table.getSheetDriverModule = &HostDoubleSlots::Driver;
  table.getSheetDeviceName = &HostDoubleSlots::Device;
  table.getSheetTitle = &HostDoubleSlots::Title;
  table.getSheetAboutTitle = &HostDoubleSlots::AboutTitle;
  ANSWER(getSheetContextValue, 71);
  ANSWER(getSheetUserValue, 72);
  ANSWER(getSheetComPropHandle, 73);
  table.getSheetPageEntries = &HostDoubleSlots::Entries;
  table.getSheetPageEntryCount = &HostDoubleSlots::EntryCount;
  table.getSheetDevmodeSize = &HostDoubleSlots::DevmodeSize;
  table.getSheetRuntimeOffset = &HostDoubleSlots::RuntimeOffset;
  table.getSheetSettingsSize = &HostDoubleSlots::SettingsSize;
  table.getSheetDevmodeSizeAtStart = &HostDoubleSlots::DevmodeSizeAtStart;
  table.getSheetRuntimeOffsetAtStart = &HostDoubleSlots::RuntimeOffsetAtStart;
  table.getSheetSettings = &HostDoubleSlots::Settings;
  table.getSheetDefaultSettings = &HostDoubleSlots::Defaults;
  table.setSheetResult = &HostDoubleSlots::SetResult;
  table.setSheetUserValue = &HostDoubleSlots::SetUserValue;
  table.adjustSheetBusyCount = &HostDoubleSlots::AdjustBusy;
  table.setSheetPageEntries = &HostDoubleSlots::SetEntries;
  table.setSheetPageEntryCount = &HostDoubleSlots::SetEntryCount;
  // Session flags are plain numbers, all 0 at first; a test turns one on through `answers`, for
  // example answers[91] = 1 for isDocumentSheet.
  ANSWER(hasComPropSheet, 88);
  ANSWER(hasSheetEndFunction, 89);
  ANSWER(getSheetResult, 90);
  ANSWER(isDocumentSheet, 91);
  ANSWER(isDeviceSheet, 92);
  table.isSheetBusy = &HostDoubleSlots::IsBusy;
  ANSWER(isSheetNoPermission, 94);
  ANSWER(isSheetAlternatePageSet, 95);
  ANSWER(isNotDeviceSheet, 96);
  ANSWER(getSheetOptionFlag, 111);
  ANSWER(isSheetRightToLeft, 112);
  table.getSheetCreatedPageCount = &HostDoubleSlots::CreatedPages;
  table.setSheetCreatedPageCount = &HostDoubleSlots::SetCreatedPages;
}

DriverInstance* HostDouble::instance() { return instance_->instance(); }

// Clears `current` only when it is this double, so destroying an older one leaves a newer one in
// charge. Destroying the newest does not bring the older one back; `current` is then null.
HostDouble::~HostDouble() {
  if (current == this) current = nullptr;
}

// Page number 3 gives page id 1003. The entry points at this double's records and table, so it
// must not outlive the double, and `definition` must not be null.
UIPageEntry HostDouble::PageEntryFor(const UIPageDefinition* definition) {
  UIPageEntry entry{};
  entry.definition = definition;
  entry.pageId = 1000 + definition->pageNumber;
  entry.driverModule = driverModule;
  entry.languageModule = languageModule;
  entry.session = session();
  entry.settings = settings_;
  entry.defaults = defaults_;
  entry.hostTable = &table_;
  return entry;
}

// `byteOffset` is a plain byte position without region bits, and it is not range-checked: four
// bytes from there must lie inside the record. memcpy allows any alignment.
LONG HostDouble::ValueAt(const CompleteDevmode* record, size_t byteOffset) {
  LONG value;
  memcpy(&value, reinterpret_cast<const BYTE*>(record) + byteOffset, sizeof value);
  return value;
}

void HostDouble::SetValueAt(CompleteDevmode* record, size_t byteOffset, LONG value) {
  memcpy(reinterpret_cast<BYTE*>(record) + byteOffset, &value, sizeof value);
}

int HostDouble::CallCount(int slot) const {
  int count = 0;
  // The comparison adds 1 for a match and 0 otherwise.
  for (const Call& call : calls) count += call.slot == slot;
  return count;
}

// Both the id and the code must match, so the same code sent for another event id is not counted.
int HostDouble::EventCount(LONG_PTR eventId, LONG_PTR code) const {
  int count = 0;
  for (const UIHostEvent& event : events) count += event.eventId == eventId && event.code == code;
  return count;
}
