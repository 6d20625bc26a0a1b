// The information buttons of the model's pages and of the limitation settings dialog: each id
// shows its language texts in a message box when the user presses it, and takes every other
// event of its button without a box.
#include <windows.h>

#include <algorithm>
#include <iterator>

#include "printerui/items/item-handler-internal.h"

namespace {

// How a button's texts are shown: one text (task-modal), two or three run together, or two
// with a blank line between them.
enum class InfoForm { One, Two, Three, Gap };

struct InformationButton {
  LONG_PTR eventId;
  InfoForm form;
  UINT texts[3];
};

constexpr InfoForm One = InfoForm::One;
constexpr InfoForm Two = InfoForm::Two;
constexpr InfoForm Three = InfoForm::Three;
constexpr InfoForm Gap = InfoForm::Gap;

// In ascending order of id.
constexpr InformationButton kInformationButtons[] = {
    // Page 1000.
    {701, One, {7880}},
    {705, One, {7887}},
    {706, One, {7888}},
    {707, One, {7889}},
    {708, One, {7970}},
    {709, One, {7962}},
    {710, Three, {7971, 7963, 7972}},
    {711, One, {7891}},
    {712, Three, {7973, 7974, 7964}},
    {713, One, {7965}},
    {714, Two, {7966, 7967}},
    {715, One, {7893}},
    {717, Three, {7976, 7968, 7969}},
    {718, One, {7975}},
    {719, Two, {7978, 7896}},
    {720, One, {7895}},
    // Page 2000.
    {721, One, {7902}},
    {722, One, {7979}},
    {723, One, {7903}},
    {724, One, {7980}},
    {725, One, {7906}},
    {726, One, {7907}},
    {727, One, {7908}},
    {728, One, {7909}},
    {729, One, {7910}},
    {730, One, {7982}},
    {731, One, {7911}},
    {732, One, {7912}},
    {733, One, {7913}},
    {734, One, {7986}},
    {735, One, {7981}},
    {736, Gap, {7908, 7916}},
    {737, One, {7890}},  // page 1000
    {738, One, {7917}},
    {739, One, {7989}},
    {740, One, {7984}},
    {741, One, {7920}},
    {742, One, {7921}},
    {743, One, {7922}},
    {744, One, {7926}},
    {745, One, {7915}},
    {746, One, {7924}},
    {747, One, {7922}},
    {748, One, {7925}},
    {749, One, {7926}},
    // Page 3000.
    {751, One, {7929}},
    {752, One, {7930}},
    // Page 5000.
    {753, One, {7933}},
    {754, One, {7932}},
    {799, One, {7916}},  // page 2000
    // Page 6000.
    {7101, One, {7937}},
    {7102, One, {7938}},
    // The limitation settings dialog.
    {7107, One, {7939}},
    {7108, One, {7940}},
    {7109, One, {7941}},
    {7110, One, {7942}},
    {7111, One, {7943}},
    {7112, One, {7898}},
    {7113, One, {7945}},  // page 1000
    {7114, One, {7946}},  // page 1000
    {7115, One, {7898}},
    {7116, One, {7948}},  // page 2000
    {7117, One, {7949}},  // page 2000
    {7118, One, {7950}},  // page 2000
    {7119, One, {7934}},  // page 5000
    {7120, One, {7935}},  // page 5000
    // Page 1000.
    {7125, One, {7947}},
    {7126, Three, {7890, 7978, 7944}},
    {7127, Two, {7971, 7963}},
    {7128, Three, {7947, 7971, 7963}},
    {7129, Two, {7903, 7944}},  // page 2000
    {7131, One, {7899}},        // the limitation settings dialog
    // Page 4000.
    {7133, One, {7991}},
    {7134, One, {7992}},
    {7135, One, {7993}},
    {7136, One, {7994}},
    {7137, One, {7995}},
    {7138, One, {7996}},
    {7139, One, {7997}},
    {7140, One, {7998}},
    {7141, One, {7999}},
    {7142, One, {8000}},
    {7143, One, {8001}},
    {7144, One, {8002}},
    {7145, One, {8003}},
    // Page 2000.
    {7147, One, {7988}},
    {7148, One, {7990}},
    {7351, One, {7916}},
    {7361, Gap, {7908, 7916}},
    {7362, One, {7916}},
    {7451, One, {7915}},
};

constexpr bool InformationIdsAscend() {
  for (size_t i = 1; i < std::size(kInformationButtons); ++i)
    if (kInformationButtons[i - 1].eventId >= kInformationButtons[i].eventId) return false;
  return true;
}
static_assert(InformationIdsAscend(), "one row per information id, in ascending order of id");

const InformationButton* FindInformationButton(LONG_PTR eventId) {
  const InformationButton* end = std::end(kInformationButtons);
  const InformationButton* row = std::lower_bound(std::begin(kInformationButtons), end, eventId,
                                                  [](const InformationButton& button, LONG_PTR id) {
                                                    return button.eventId < id;
                                                  });
  return row != end && row->eventId == eventId ? row : nullptr;
}

}  // namespace

BOOL IsInformationButton(LONG_PTR eventId) { return FindInformationButton(eventId) != nullptr; }

LONG_PTR HandleInformationButton(UIHostEvent* event, DriverInstance* instance) {
  const InformationButton* button = FindInformationButton(event->eventId);
  if (!button) return 0;
  if (event->code != UIEV_CHANGED) return 1;
  const UINT* t = button->texts;
  switch (button->form) {
    case InfoForm::One:
      ShowBalloonMessage(event, instance, t[0]);
      break;
    case InfoForm::Two:
      ShowBalloonMessage2(event, instance, t[0], t[1]);
      break;
    case InfoForm::Three:
      ShowBalloonMessage3(event, instance, t[0], t[1], t[2]);
      break;
    case InfoForm::Gap:
      ShowBalloonMessageGap(event, instance, t[0], t[1]);
      break;
  }
  event->result = 1;
  return 1;
}
