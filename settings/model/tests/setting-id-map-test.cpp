// Setting ids (item ids) to setting offsets.
#include <gtest/gtest.h>

#include "settings/model/model-data.h"

namespace {

// Checks the lookup from item ids to setting offsets, first on chosen ids from each region and
// then by a count over a whole range.
TEST(ItemIdMap, MapsTheModelsItems) {
  struct Item {
    int id;
    SettingOffset setting;
  };
  const Item items[] = {
      {1001, 0x822C},
      {1021, DEVMODE_SETTING(wRotation)},
      {1031, DEVMODE_SETTING(coloradj)},
      {1037, DEVMODE_SETTING(szFileName)},
      {1100, DEVMODE_SETTING(iGraphicsMode)},
      {1101, 0},
      {1109, DEVMODE_SETTING(fUseHPGLText)},
      {2001, 0x4000},
      {2004, 0},
      {2006, PRINTER_SETTING(DevHTInfo)},
      {3000, 0xC000},
      {3001, 0xC004},
      {3113, 0xC000 | 348},
      {3116, RUNTIME_SETTING(iSaveOrientation)},
      {0, 0},
      {-1, 0},
      {4000, 0},
  };
  for (const Item& item : items) EXPECT_EQ(ItemIdToSettingOffset(item.id), item.setting) << item.id;

  // 0 means no setting; region bits keep even a part's first field nonzero, as 2001 gives 0x4000.
  // Mapping another id below 10000 changes this count.
  int known = 0;
  for (int id = 0; id < 10000; ++id) known += ItemIdToSettingOffset(id) != 0;
  EXPECT_EQ(known, 92);
}

}  // namespace
