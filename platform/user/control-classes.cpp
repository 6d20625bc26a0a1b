// The system's own window classes: the dialog class and the standard controls.
#include "user/user-private.h"

namespace platform::user {

// placeholder: the dialog class and the standard controls
const SystemClass kSystemClasses[] = {
    // the dialog class

    // the standard controls

    {nullptr, nullptr, 0, 0, nullptr, 0},
};
const size_t kSystemClassCount = sizeof kSystemClasses / sizeof kSystemClasses[0] - 1;

}  // namespace platform::user
