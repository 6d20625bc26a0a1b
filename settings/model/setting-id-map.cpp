// Setting ids (the item ids of the instance's item-id service) to the settings they name: the
// cores and the user interface find every setting by its id through this map, never by a fixed
// offset. Document items are DEVMODE-region settings, printer items printer-part settings,
// runtime items runtime-part settings.
#include "settings/model/model-data.h"

#include <algorithm>
#include <cstddef>
#include <iterator>

namespace {

// One row of the map. ItemIdToSettingOffset answers 0 for an unknown id, so a row whose setting
// was 0 could not be told from a missing one.
struct ItemSetting {
  int itemId;
  SettingOffset setting;
};

// A new row belongs at the place its id gives it, not at the end of its group by habit, since the
// lookup relies on the order. The numbering has gaps, and an id without a row, such as 1101 or
// 2004, is simply unknown to the map. The macro chosen for a row fixes the region its setting is
// decoded in, so it must match the part of the record that holds the field.
constexpr ItemSetting kItemSettings[] = {
    {1001, DEVMODE_SETTING(iOrientation)},
    {1002, DEVMODE_SETTING(iPaperSize)},
    {1003, DEVMODE_SETTING(iPaperWidth)},
    {1004, DEVMODE_SETTING(iPaperHeight)},
    {1005, DEVMODE_SETTING(iCopies)},
    {1006, DEVMODE_SETTING(iPaperSource)},
    {1007, DEVMODE_SETTING(iColour)},
    {1008, DEVMODE_SETTING(iDuplex)},
    {1009, DEVMODE_SETTING(iTTOption)},
    {1010, DEVMODE_SETTING(iCollate)},
    {1011, DEVMODE_SETTING(iICMMethod)},
    {1012, DEVMODE_SETTING(iICMIntent)},
    {1013, DEVMODE_SETTING(iMediaType)},
    {1014, DEVMODE_SETTING(iDitherType)},
    {1015, DEVMODE_SETTING(iResolution)},
    {1016, DEVMODE_SETTING(fEdge2Edge)},
    {1017, DEVMODE_SETTING(iScale)},
    {1018, DEVMODE_SETTING(iScalePosition)},
    {1019, DEVMODE_SETTING(fMirror)},
    {1020, DEVMODE_SETTING(fNegative)},
    {1021, DEVMODE_SETTING(wRotation)},
    {1022, DEVMODE_SETTING(iPaperDest)},
    {1023, DEVMODE_SETTING(iMultiImage)},
    {1024, DEVMODE_SETTING(iMultiPaperSize)},
    {1025, DEVMODE_SETTING(iMultiPaperInd)},
    {1026, DEVMODE_SETTING(fMultiScale)},
    {1027, DEVMODE_SETTING(fMultiSeparatorLines)},
    {1028, DEVMODE_SETTING(iMacroID)},
    {1029, DEVMODE_SETTING(iMacroMode)},
    {1030, DEVMODE_SETTING(fMacroQuery)},
    {1031, DEVMODE_SETTING(coloradj)},
    {1032, DEVMODE_SETTING(fEMFEnabled)},
    {1033, DEVMODE_SETTING(fDownloadingFont)},
    {1034, DEVMODE_SETTING(szMacro)},
    {1035, DEVMODE_SETTING(iMacroDest)},
    {1036, DEVMODE_SETTING(iOutputDestination)},
    {1037, DEVMODE_SETTING(szFileName)},
    {1100, DEVMODE_SETTING(iGraphicsMode)},
    {1102, DEVMODE_SETTING(iGraphicsQuality)},
    {1103, DEVMODE_SETTING(iUsePrinterFonts)},
    {1104, DEVMODE_SETTING(iPageProtection)},
    {1105, DEVMODE_SETTING(iTTFontPackInstalled)},
    {1106, DEVMODE_SETTING(iAlternateFontNames)},
    {1107, DEVMODE_SETTING(fAllTextToBlack)},
    {1108, DEVMODE_SETTING(fUseDeviceFonts)},
    {1109, DEVMODE_SETTING(fUseHPGLText)},
    {2001, PRINTER_SETTING(iDuplexUnit)},
    {2002, PRINTER_SETTING(iCollateUnit)},
    {2003, PRINTER_SETTING(iPrinterMemory)},
    {2005, PRINTER_SETTING(szDefaultDir)},
    {2006, PRINTER_SETTING(DevHTInfo)},
    {2010, PRINTER_SETTING(iCartridge1)},
    {2011, PRINTER_SETTING(iCartridge2)},
    {3000, RUNTIME_SETTING(iPrinterClass)},
    {3001, RUNTIME_SETTING(iWinVersion)},
    {3002, RUNTIME_SETTING(iCountryCode)},
    {3003, RUNTIME_SETTING(iOEM)},
    {3004, RUNTIME_SETTING(iModel)},
    {3010, RUNTIME_SETTING(iPaperUnits)},
    {3011, RUNTIME_SETTING(iPrinterMimic)},
    {3012, RUNTIME_SETTING(fEnableMacroQuery)},
    {3013, RUNTIME_SETTING(lpMacroData)},
    {3021, RUNTIME_SETTING(szAppName)},
    {3022, RUNTIME_SETTING(iAppVerH)},
    {3023, RUNTIME_SETTING(iAppVerS)},
    {3024, RUNTIME_SETTING(iAppVerB)},
    {3025, RUNTIME_SETTING(iAppVerL)},
    {3050, RUNTIME_SETTING(iMDownloadNow)},
    {3051, RUNTIME_SETTING(iMDeleteAll)},
    {3052, RUNTIME_SETTING(iMDeleteFromLocal)},
    {3053, RUNTIME_SETTING(iMDeleteFromMemory)},
    {3054, RUNTIME_SETTING(iMDownloadNowDlg)},
    {3055, RUNTIME_SETTING(iMDeleteAllDlg)},
    {3056, RUNTIME_SETTING(iMDownloadID)},
    {3057, RUNTIME_SETTING(iMNumOfOverlays)},
    {3100, RUNTIME_SETTING(iDummyPCL)},
    {3101, RUNTIME_SETTING(iSoftFontID)},
    {3102, RUNTIME_SETTING(iSoftFontDest)},
    {3103, RUNTIME_SETTING(iSoftFontSize)},
    {3104, RUNTIME_SETTING(iSoftFontChar)},
    {3105, RUNTIME_SETTING(szFontName)},
    {3106, RUNTIME_SETTING(iJobFinishType)},
    {3107, RUNTIME_SETTING(iInstructionPageNumber)},
    {3108, RUNTIME_SETTING(iRepeatNumber)},
    {3109, RUNTIME_SETTING(iPhysicalPageNumber)},
    {3110, RUNTIME_SETTING(iTotalPhysicalPages)},
    {3111, RUNTIME_SETTING(iJobPageNumber)},
    {3112, RUNTIME_SETTING(iTotalJobPages)},
    {3113, RUNTIME_SETTING(hPrinter)},
    {3114, RUNTIME_SETTING(iCopyNumber)},
    {3115, RUNTIME_SETTING(iInsertedBlankPage)},
    {3116, RUNTIME_SETTING(iSaveOrientation)},
};
// Pins the number of rows, so that one added or lost by accident stops the build. A deliberate
// change to the table has to change this number too.
static_assert(sizeof kItemSettings / sizeof kItemSettings[0] == 92);

// The ids rise through the table, so that an id is looked up by halves: the cores ask for
// settings by id at every call.
constexpr bool IdsRise() {
  // Comparing neighbours is enough to prove the whole order. Equal ids fail as well as falling
  // ones: 1037 before 1100 passes, but a second 1100 would not, so an id can name only one
  // setting.
  for (size_t at = 1; at < sizeof kItemSettings / sizeof kItemSettings[0]; ++at)
    if (kItemSettings[at - 1].itemId >= kItemSettings[at].itemId) return false;
  return true;
}
// Checked at compile time, so the binary search can rely on the order without testing it at run
// time.
static_assert(IdsRise());

}  // namespace

// Finds the first row whose id is not below `itemId` and accepts it only on an exact match. For
// 1102 that row matches and its setting is returned; 1101 also lands on the row of 1102, but the
// ids differ and the result is 0. With 92 rows the search takes about seven comparisons. Callers
// must check for 0 before they use the result as a setting.
SettingOffset ItemIdToSettingOffset(int itemId) {
  const ItemSetting* end = std::end(kItemSettings);
  // lower_bound hands its comparison the row first and the sought id second, which is why the
  // lambda takes two different types in that order.
  const ItemSetting* found =
      std::lower_bound(std::begin(kItemSettings), end, itemId,
                       [](const ItemSetting& item, int id) { return item.itemId < id; });
  // An id above the last row, such as 4000, gives `end`, which must not be dereferenced, so that
  // test comes before the comparison of ids.
  return found != end && found->itemId == itemId ? found->setting : 0;
}
