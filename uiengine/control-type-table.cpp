// The built-in control types, ordered by id, with their names and the suffixes of their own
// window classes. Ids 15-18 and 34 are records with every slot empty.
#include <windows.h>

#include "uiengine/control-condition-group-private.h"
#include "uiengine/control-type-private.h"

const UIControlType kBuiltInControlTypes[kBuiltInControlTypeCount] = {
    {0},   // placeholder: the static type's slots
    {1},   // placeholder: the picture type's slots
    {2},   // placeholder: the icon type's slots
    {3},   // placeholder: the group box type's slots
    {4},   // placeholder: the radio group type's slots
    {5},   // placeholder: the combo box type's slots
    {6},   // placeholder: the list box type's slots
    {7},   // placeholder: the check box type's slots
    {8},   // placeholder: the edit type's slots
    {9},   // placeholder: the numeric type's slots
    {10},  // placeholder: the file-name type's slots
    {11},  // placeholder: the scroll bar type's slots
    {12},  // placeholder: the image list type's slots and window class
    {13},  // placeholder: the paper type's slots and window class
    {14},  // placeholder: the multi-select list type's slots
    {15},  // no type: every slot empty
    {16},  // no type: every slot empty
    {17},  // no type: every slot empty
    {18},  // no type: every slot empty
    {19},  // placeholder: the button type's slots
    {20},  // placeholder: the second button type's slots
    {21},  // placeholder: the spinner type's slots and window class
    {22},  // placeholder: the scroll value type's slots
    {23},  // placeholder: the page preview type's slots and window class
    {24},  // placeholder: the count button type's slots
    {25},  // placeholder: the owner-button type's slots and window class
    {26},  // placeholder: the bitmap list type's slots
    {27},  // placeholder: the bitmap combo type's slots
    {28},  // placeholder: the profile list type's slots
    {29},  // placeholder: the profile combo type's slots
    {30},  // placeholder: the second paper size range type's slots
    {31},  // placeholder: the paper height type's slots
    {32},  // placeholder: the paper size range type's slots
    {33},  // placeholder: the paper width type's slots
    {34},  // no type: every slot empty
    {35},  // placeholder: the option list type's slots
    {36},  // placeholder: the tab type's slots and window class
    {37},  // placeholder: the tooltip type's slots and window class
    {38},  // placeholder: the animation type's slots and window class
    {39},  // placeholder: the trackbar type's slots and window class
    {40},  // placeholder: the track value type's slots
    {41},  // placeholder: the module list type's slots
    {42},  // placeholder: the module combo type's slots
    {43},  // placeholder: the host text type's slots
    {44},  // placeholder: the about text type's slots
    {45},  // placeholder: the HTML view type's slots (its class is the outside module's)
    {46},  // placeholder: the hyperlink type's slots and window class
    kConditionGroupType,
};

const UIControlTypeName kControlTypeNames[kBuiltInControlTypeCount] = {
    {0, "UICT_STATIC", u""},
    {1, "UICT_PICTURE", u""},
    {2, "UICT_ICON", u""},
    {3, "UICT_GROUPBOX", u""},
    {4, "UICT_RADIOGROUP", u""},
    {5, "UICT_COMBOBOX", u""},
    {6, "UICT_LISTBOX", u""},
    {7, "UICT_CHECKBOX", u""},
    {8, "UICT_EDIT", u""},
    {9, "UICT_NUMBER", u""},
    {10, "UICT_FILENAME", u""},
    {11, "UICT_SCROLLBAR", u""},
    {12, "UICT_IMAGELIST", u"_Image"},
    {13, "UICT_PAPER", u"_Paper"},
    {14, "UICT_MULTISELECT", u""},
    {15, nullptr, u""},
    {16, nullptr, u""},
    {17, nullptr, u""},
    {18, nullptr, u""},
    {19, "UICT_BUTTON", u""},
    {20, "UICT_BUTTON2", u""},
    {21, "UICT_SPINEDIT", u"_Spinner"},
    {22, "UICT_SCROLLVALUE", u""},
    {23, "UICT_PAGEICON", u"_Page"},
    {24, "UICT_COUNTBUTTON", u""},
    {25, "UICT_BITMAPBUTTON", u"_OwnerButton"},
    {26, "UICT_BITMAPLIST", u""},
    {27, "UICT_BITMAPCOMBO", u""},
    {28, "UICT_PROFILELIST", u""},
    {29, "UICT_PROFILECOMBO", u""},
    {30, "UICT_SIZERANGE2", u""},
    {31, "UICT_HEIGHTNUMBER", u""},
    {32, "UICT_SIZERANGE", u""},
    {33, "UICT_WIDTHNUMBER", u""},
    {34, nullptr, u""},
    {35, "UICT_OPTIONLIST", u""},
    {36, "UICT_TAB", u"_TabControl"},
    {37, "UICT_TOOLTIP", u"_Tooltip"},
    {38, "UICT_ANIMATION", u"_Animation"},
    {39, "UICT_TRACKBAR", u"_Trackbar"},
    {40, "UICT_TRACKVALUE", u""},
    {41, "UICT_MODULELIST", u""},
    {42, "UICT_MODULECOMBO", u""},
    {43, "UICT_HOSTTEXT", u""},
    {44, "UICT_ABOUTTEXT", u""},
    {45, "UICT_HTMLVIEW", u""},
    {46, "UICT_HYPERLINK", u"_Hyperlink"},
    {47, "UICT_CONDGROUP", u""},
};
