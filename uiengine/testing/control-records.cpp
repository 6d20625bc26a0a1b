/*
 * Builds control records and dialog descriptors from zeroed structures in layers: SizedValueRecord
 * extends ValueRecord, which extends MakeRecord, so a default changed in MakeRecord reaches all
 * three.
 */
#include "uiengine/testing/control-records.h"

#include "uiengine/sheet/page-builder-internal.h"

UIControlRecord MakeRecord(LONG_PTR type, LONG_PTR controlId, LONG_PTR eventId) {
  UIControlRecord record{};
  record.iType = type;
  record.iCtrlId = controlId;
  record.iEventId = eventId;
  // Zero would be a real value or a real byte offset here, so "none" has to be written as -1.
  record.iDisabledValue = -1;
  record.iHiddenValue = -1;
  record.iValueOffset = -1;
  return record;
}

UIControlRecord ValueRecord(LONG_PTR type, LONG_PTR controlId, LONG valueOffset, LONG_PTR eventId) {
  UIControlRecord record = MakeRecord(type, controlId, eventId);
  record.iValueOffset = valueOffset;
  // Both fields are needed: CopyRecordDefault skips a record whose fHasValue is 0 even if its
  // offset is valid.
  record.fHasValue = 1;
  return record;
}

UIControlRecord SizedValueRecord(LONG_PTR type, LONG_PTR controlId, LONG valueOffset,
                                 LONG_PTR words) {
  UIControlRecord record = ValueRecord(type, controlId, valueOffset);
  record.iLength = words;
  return record;
}

PageDescriptor DependentDialog(LONG_PTR templateId, const ModelRuleStream* condition,
                               const UIControlRecord* controls, LONG_PTR controlCount,
                               LONG_PTR eventId) {
  PageDescriptor dialog{};
  // The rule and the records are stored by address, so they must outlive the descriptor.
  dialog.condition = reinterpret_cast<LONG_PTR>(condition);
  dialog.page.templateId = templateId;
  dialog.page.flags = kShowModeDialog;
  dialog.page.helpContext = -1;
  dialog.page.pageEventId = eventId;
  dialog.page.controlCount = controlCount;
  dialog.page.controls = controls;
  return dialog;
}
