// A stand-in for the UI core's host, for tests and tools: a driver callback table over an
// in-memory sheet session. The session holds settings and default settings of a hand-built
// driver instance, the page, dialog and message lists, the modules and texts of a sheet; rules
// go to the real rule evaluator and printer data through the platform's spooler. Every call the
// UI core makes is recorded.
#ifndef VELMAR_UIENGINE_TESTING_HOST_DOUBLE_H
#define VELMAR_UIENGINE_TESTING_HOST_DOUBLE_H

#include <windows.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "shared/driver-callback-table.h"
#include "shared/driver-instance.h"
#include "shared/ui-page.h"

class InstanceFixture;

class HostDouble {
 public:
  HostDouble();
  ~HostDouble();
  HostDouble(const HostDouble&) = delete;
  HostDouble& operator=(const HostDouble&) = delete;

  const DriverCallbackTable* table() const { return &table_; }
  SheetSession* session() { return reinterpret_cast<SheetSession*>(this); }
  DriverInstance* instance();
  CompleteDevmode* settings() { return settings_; }
  CompleteDevmode* defaults() { return defaults_; }
  LONG settingsSize() const { return settingsSize_; }
  // A page entry of this session for a definition, as the page engine fills it.
  UIPageEntry PageEntryFor(const UIPageDefinition* definition);
  // The 32-bit value at a byte offset of a record.
  static LONG ValueAt(const CompleteDevmode* record, size_t byteOffset);
  static void SetValueAt(CompleteDevmode* record, size_t byteOffset, LONG value);

  // What the session answers.
  PageList pageList{};
  DialogList dialogList{};
  const void* changeMessages = nullptr;
  const void* leaveMessages = nullptr;
  const void* applyMessages = nullptr;
  HMODULE languageModule = nullptr;
  HMODULE driverModule = nullptr;
  std::u16string deviceName = u"Test Printer";
  std::u16string title = u"Test Printer Properties";
  // The answer of every slot that only answers a number, by slot (session flags, paper
  // queries, provider answers ...); 0 unless a test sets it.
  LONG_PTR answers[kDriverCallbackSlotCount] = {};
  // The slots that ask about settings (18-45 and their like): when set, what this answers for
  // the slot, the values asked about and answers[slot]; else answers[slot].
  LONG_PTR(*settingsQuery)
  (LONG_PTR slot, const CompleteDevmode* values, LONG_PTR answer) = nullptr;
  // Slots 24 and 25 (is the paper size, the orientation of this index available): these rules
  // when set, else answers[24] and answers[25].
  std::function<LONG(LONG index)> paperSizeAvailable;
  std::function<LONG(LONG index)> orientationAvailable;
  // The provider value that slot 9 writes when it answers nonzero (answers[9]).
  LONG providerValue = 0;
  // Printer data kept here instead of the spooler's printer when set (slots 48 and 49).
  bool printerDataInMemory = false;
  std::map<std::u16string, LONG> printerData;
  // The host's item event handler: nonzero when it handled the event. None: not handled.
  std::function<LONG_PTR(UIHostEvent*)> onEvent;
  // The context value of the slot 56 call being handled (the multi-select fill's entry
  // callback; 0 for every other event).
  LONG_PTR eventContext = 0;

  // What the session was told.
  LONG busyCount = 0;
  LONG_PTR sheetResult = -1;
  LONG_PTR userValue = 0;
  LONG createdPageCount = 0;
  int endCalls = 0;
  UIPageEntry* pageEntries = nullptr;
  LONG pageEntryCount = 0;
  // The value offsets the last reload of the printer's settings (slot 11) was handed.
  std::vector<LONG> reloadOffsets;

  struct Call {
    int slot;
    LONG_PTR value;  // the call's last number, where it has one
  };
  std::vector<Call> calls;
  // The common printer UI calls of slot 57, in order.
  struct ComPropCall {
    LONG function;
    LPARAM first, second;
  };
  std::vector<ComPropCall> comPropCalls;
  // What slot 57 hands its calls to (a common printer UI's ComPropSheet); none: they are only
  // recorded and answered with answers[57].
  std::function<LONG_PTR(HANDLE sheet, LONG function, LPARAM first, LPARAM second)> onComPropSheet;
  // Copies of the host events of slot 56, in order.
  std::vector<UIHostEvent> events;
  int CallCount(int slot) const;
  // The events of one code for one event id.
  int EventCount(LONG_PTR eventId, LONG_PTR code) const;

  // The double that the instance-taking slots answer for (the last one made).
  static HostDouble* current;

 private:
  friend struct HostDoubleSlots;
  void Record(int slot, LONG_PTR value = 0) { calls.push_back({slot, value}); }

  // The hand-built driver instance the double answers for.
  std::unique_ptr<InstanceFixture> instance_;
  LONG settingsSize_ = 0;
  CompleteDevmode* settings_ = nullptr;
  CompleteDevmode* defaults_ = nullptr;
  DriverCallbackTable table_{};
};

#endif
