// The message boxes of the model's item handlers: one routine shows the language module's texts
// under the item caption, owned by the control that raised the event, and gives the keyboard
// focus back to that control.
#include <windows.h>

#include <initializer_list>

#include "printerui/items/item-handler-internal.h"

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

int ShowItemTexts(DriverInstance* instance, UIHostEvent* event, std::initializer_list<UINT> textIds,
                  LPCWSTR separator, UINT style) {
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

void ShowBalloonMessage(UIHostEvent* event, DriverInstance* instance, UINT textId) {
  ShowItemTexts(instance, event, {textId}, nullptr, MB_TASKMODAL | MB_ICONINFORMATION);
}

void ShowBalloonMessageAt(DriverInstance* instance, UIHostEvent* event, UINT textId) {
  ShowBalloonMessage(event, instance, textId);
}

void ShowBalloonMessage2(UIHostEvent* event, DriverInstance* instance, UINT first, UINT second) {
  ShowItemTexts(instance, event, {first, second}, nullptr, MB_ICONINFORMATION);
}

void ShowBalloonMessageGap(UIHostEvent* event, DriverInstance* instance, UINT first, UINT second) {
  ShowItemTexts(instance, event, {first, second}, u"\n\n", MB_ICONINFORMATION);
}

void ShowBalloonMessage3(UIHostEvent* event, DriverInstance* instance, UINT first, UINT second,
                         UINT third) {
  ShowItemTexts(instance, event, {first, second, third}, nullptr, MB_ICONINFORMATION);
}

int ShowItemMessage(DriverInstance* instance, UIHostEvent* event, UINT textId, UINT type) {
  return ShowItemTexts(instance, event, {textId}, nullptr, type);
}

LPSTR ClearText(LPSTR buffer) {
  if (buffer) buffer[0] = 0;
  return buffer;
}
