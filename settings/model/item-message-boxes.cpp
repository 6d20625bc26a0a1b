// The item handlers' share of the UI core: the default handling of the events a handler does not
// take, and the message boxes, one routine that shows the language module's texts under the item
// caption, owned by the control that raised the event, and gives the keyboard focus back to that
// control.
#include <windows.h>

#include <initializer_list>

#include "settings/instance.h"
#include "shared/ui-func-table.h"
#include "settings/model/sheet-items.h"

namespace {

// The caption of every item message.
constexpr UINT kItemMessageCaption = 7879;
// Each text of a message: at most this many characters.
constexpr int kItemTextChars = 256;
// Room for three texts and the line breaks between them.
constexpr int kItemMessageChars = 3 * kItemTextChars + 8;

int LoadItemText(const DriverInstance* instance, UINT id, LPWSTR buffer) {
  buffer[0] = 0;
  if (!instance || !instance->languageModule) return 0;
  int length = LoadStringW(instance->languageModule, id, buffer, kItemTextChars + 1);
  if (length < 0) length = 0;
  buffer[length] = 0;
  return length;
}

}  // namespace

LONG_PTR ForwardItemEvent(UIHostEvent* event, DriverInstance* instance) {
  return instance->uiFuncTable->defaultControlEvent(event);
}

int ShowItemTexts(const DriverInstance* instance, const UIHostEvent* event,
                  std::initializer_list<UINT> textIds, LPCWSTR separator, UINT style) {
  WCHAR caption[kItemTextChars + 1];
  LoadItemText(instance, kItemMessageCaption, caption);
  WCHAR message[kItemMessageChars] = {};
  bool first = true;
  for (UINT id : textIds) {
    if (!first && separator) lstrcatW(message, separator);
    first = false;
    WCHAR text[kItemTextChars + 1];
    LoadItemText(instance, id, text);
    lstrcatW(message, text);
  }
  HWND control = event ? event->window : nullptr;
  int answer = MessageBoxW(control, message, caption, style);
  if (control) SetFocus(control);
  return answer;
}

int ShowItemMessage(const DriverInstance* instance, const UIHostEvent* event, UINT textId,
                    UINT type) {
  return ShowItemTexts(instance, event, {textId}, nullptr, type);
}
