// The steps of the window system's scripts, told as the tools' help tells them.
#ifndef VELMAR_PLATFORM_SCRIPT_HELP_H
#define VELMAR_PLATFORM_SCRIPT_HELP_H

namespace platform::user {

// The steps a script takes, one a line with what each does.
const char* ScriptStepsHelp();

}  // namespace platform::user

#endif
