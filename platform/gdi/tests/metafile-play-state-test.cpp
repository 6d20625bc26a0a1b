// Playback of state records: mapping, transforms, objects, colours and modes, saved states, clipping.
#include <gtest/gtest.h>
#include <windows.h>

#include "metafile-fixture.h"
