// The model's macro descriptor (model field 67): what drives the macro (overlay) manager, its
// page's event ids, the settings its list boxes and storages use, the strings of its captions,
// questions and file dialogs, and its options. A model without one has no macro manager.
#ifndef VELMAR_SHARED_MACRO_DESCRIPTOR_H
#define VELMAR_SHARED_MACRO_DESCRIPTOR_H

#include <windows.h>

#include "shared/complete-devmode.h"
#include "shared/model-descriptor.h"

// A settings field by the part it lies in and its offset there; any other kind names nothing.
enum MacroSettingKind : ULONG {
  kMacroSettingNone = 0,
  kMacroSettingRecord = 1,   // from the record's start
  kMacroSettingPrinter = 2,  // from the printer part
  kMacroSettingRuntime = 3,  // from the runtime part
};
struct MacroSettingRef {
  ULONG kind;
  ULONG offset;
};

// A storage of macros on the printer or beside it: the setting that selects it for a deletion of
// the whole storage, and its name.
struct MacroStorageEntry {
  MacroSettingRef selected;
  UINT nameString;
};

// A list box of the page: the fields its choice goes into, and its event id.
struct MacroListItem {
  MacroSettingRef macroId;
  MacroSettingRef storage;
  MacroSettingRef fileName;
  ULONG reserved[2];
  ULONG eventId;
};

// The block of event ids the three models' macro manager uses: its page, texts, buttons and
// list box, kMacroFirstEventId to kMacroFirstEventId + 10.
constexpr ULONG kMacroFirstEventId = 6300;
constexpr ULONG kMacroEventCount = 11;

// The option word's bits.
constexpr ULONG kMacroCaptureOffersCancel = 0x1;
constexpr ULONG kMacroRefusedCaptureDeletesName = 0x2;
constexpr ULONG kMacroDeleteWithoutCancel = 0x4;

struct MacroDescriptor {
  // Strings of the language module.
  UINT noneString;  // the list boxes' first line
  UINT openTitle;   // Add's Open dialog
  UINT openFilter;  // its filter, the last character the separator
  UINT saveTitle;   // Create's Save As dialog
  UINT saveFilter;
  UINT saveExtension;
  UINT errorText;  // a file dialog's failure
  UINT errorCaption;
  UINT deleteCaption;    // the delete question (a %s for the storage's name)
  UINT downloadCaption;  // the question before a macro is used or downloaded
  UINT captureCaption;   // the question before a job captures a new macro
  UINT pendingCaption;   // the status text while a capture is set up
  UINT idleCaption;      // the status text otherwise
  ULONG storageCount;
  const MacroStorageEntry* storages;
  ULONG itemCount;
  const MacroListItem* items;
  // The event ids of the page and its controls.
  ULONG pageEvent;
  ULONG nameTextEvent;
  ULONG statusTextEvent;
  ULONG addEvent;
  ULONG createEvent;
  ULONG deleteEvent;
  ULONG downloadEvent;
  ULONG deleteStorageEvent;
  ULONG reservedEvents[2];
  ULONG options;
};

// The descriptor of a model (null for none).
inline const MacroDescriptor* MacroDescriptorOf(const ModelDescriptor* descriptor) {
  return descriptor ? static_cast<const MacroDescriptor*>(descriptor->macroNumberList) : nullptr;
}

#endif
