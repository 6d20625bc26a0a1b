// The message boxes of the model's item handlers, each a form of the model layer's item texts
// (settings/model/item-message-boxes.cpp).
#include <windows.h>

#include <initializer_list>

#include "printerui/items/item-handler-internal.h"

// This form adds MB_TASKMODAL, which the forms for two and three texts below do not pass. With a
// single text the null separator has nothing to join.
void ShowBalloonMessage(UIHostEvent* event, DriverInstance* instance, UINT textId) {
  ShowItemTexts(instance, event, {textId}, nullptr, MB_TASKMODAL | MB_ICONINFORMATION);
}

// Takes the instance ahead of the event and forwards, so the flags stay in one place.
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

// Null is accepted and handed back. Only the first byte is written, so the old text after it stays
// in memory.
LPSTR ClearText(LPSTR buffer) {
  if (buffer) buffer[0] = 0;
  return buffer;
}
