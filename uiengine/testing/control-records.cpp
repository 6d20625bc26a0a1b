#include "uiengine/testing/control-records.h"

UIControlRecord MakeRecord(LONG_PTR type, LONG_PTR controlId, LONG_PTR eventId) {
  UIControlRecord record{};
  record.iType = type;
  record.iCtrlId = controlId;
  record.iEventId = eventId;
  record.iDisabledValue = -1;
  record.iHiddenValue = -1;
  record.iValueOffset = -1;
  return record;
}

UIControlRecord ValueRecord(LONG_PTR type, LONG_PTR controlId, LONG valueOffset, LONG_PTR eventId) {
  UIControlRecord record = MakeRecord(type, controlId, eventId);
  record.iValueOffset = valueOffset;
  record.fHasValue = 1;
  return record;
}

UIControlRecord SizedValueRecord(LONG_PTR type, LONG_PTR controlId, LONG valueOffset,
                                 LONG_PTR words) {
  UIControlRecord record = ValueRecord(type, controlId, valueOffset);
  record.iLength = words;
  return record;
}
