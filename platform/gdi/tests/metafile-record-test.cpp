// Recording DCs: the records GDI calls append, and metafiles recorded and played back.
#include <gtest/gtest.h>
#include <windows.h>

#include "metafile-fixture.h"
