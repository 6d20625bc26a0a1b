// Playback of text records.
#include <gtest/gtest.h>
#include <windows.h>

#include "metafile-fixture.h"
