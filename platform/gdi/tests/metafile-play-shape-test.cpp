// Playback of line, polygon, curve, shape and path records.
#include <gtest/gtest.h>
#include <windows.h>

#include "metafile-fixture.h"
