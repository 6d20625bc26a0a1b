// Playback of bitmap records and of brushes made from bitmaps inside records.
#include <gtest/gtest.h>
#include <windows.h>

#include "metafile-fixture.h"
