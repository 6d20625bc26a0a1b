// The named colour table of the hyperlink: the colour keywords of HTML and CSS with the values CSS
// gives them (darkseagreen aside, whose blue is 139), then the CSS system colours in alphabetical
// order, which stand for the system's colours of the moment.
#include "uiengine/classes/class-hyperlink-internal.h"

#include <windows.h>

const NamedColor kNamedColorTable[kNamedColorCount] = {
    {RGB(240, 248, 255), 0},  // aliceblue
    {RGB(250, 235, 215), 0},  // antiquewhite
    {RGB(0, 255, 255), 0},    // aqua
    {RGB(127, 255, 212), 0},  // aquamarine
    {RGB(240, 255, 255), 0},  // azure
    {RGB(245, 245, 220), 0},  // beige
    {RGB(255, 228, 196), 0},  // bisque
    {RGB(0, 0, 0), 0},        // black
    {RGB(255, 235, 205), 0},  // blanchedalmond
    {RGB(0, 0, 255), 0},      // blue
    {RGB(138, 43, 226), 0},   // blueviolet
    {RGB(165, 42, 42), 0},    // brown
    {RGB(222, 184, 135), 0},  // burlywood
    {RGB(95, 158, 160), 0},   // cadetblue
    {RGB(127, 255, 0), 0},    // chartreuse
    {RGB(210, 105, 30), 0},   // chocolate
    {RGB(255, 127, 80), 0},   // coral
    {RGB(100, 149, 237), 0},  // cornflowerblue
    {RGB(255, 248, 220), 0},  // cornsilk
    {RGB(220, 20, 60), 0},    // crimson
    {RGB(0, 255, 255), 0},    // cyan
    {RGB(0, 0, 139), 0},      // darkblue
    {RGB(0, 139, 139), 0},    // darkcyan
    {RGB(184, 134, 11), 0},   // darkgoldenrod
    {RGB(169, 169, 169), 0},  // darkgray
    {RGB(0, 100, 0), 0},      // darkgreen
    {RGB(189, 183, 107), 0},  // darkkhaki
    {RGB(139, 0, 139), 0},    // darkmagenta
    {RGB(85, 107, 47), 0},    // darkolivegreen
    {RGB(255, 140, 0), 0},    // darkorange
    {RGB(153, 50, 204), 0},   // darkorchid
    {RGB(139, 0, 0), 0},      // darkred
    {RGB(233, 150, 122), 0},  // darksalmon
    {RGB(143, 188, 139), 0},  // darkseagreen
    {RGB(72, 61, 139), 0},    // darkslateblue
    {RGB(47, 79, 79), 0},     // darkslategray
    {RGB(0, 206, 209), 0},    // darkturquoise
    {RGB(148, 0, 211), 0},    // darkviolet
    {RGB(255, 20, 147), 0},   // deeppink
    {RGB(0, 191, 255), 0},    // deepskyblue
    {RGB(105, 105, 105), 0},  // dimgray
    {RGB(30, 144, 255), 0},   // dodgerblue
    {RGB(178, 34, 34), 0},    // firebrick
    {RGB(255, 250, 240), 0},  // floralwhite
    {RGB(34, 139, 34), 0},    // forestgreen
    {RGB(255, 0, 255), 0},    // fuchsia
    {RGB(220, 220, 220), 0},  // gainsboro
    {RGB(248, 248, 255), 0},  // ghostwhite
    {RGB(255, 215, 0), 0},    // gold
    {RGB(218, 165, 32), 0},   // goldenrod
    {RGB(128, 128, 128), 0},  // gray
    {RGB(0, 128, 0), 0},      // green
    {RGB(173, 255, 47), 0},   // greenyellow
    {RGB(240, 255, 240), 0},  // honeydew
    {RGB(255, 105, 180), 0},  // hotpink
    {RGB(205, 92, 92), 0},    // indianred
    {RGB(75, 0, 130), 0},     // indigo
    {RGB(255, 255, 240), 0},  // ivory
    {RGB(240, 230, 140), 0},  // khaki
    {RGB(230, 230, 250), 0},  // lavender
    {RGB(255, 240, 245), 0},  // lavenderblush
    {RGB(124, 252, 0), 0},    // lawngreen
    {RGB(255, 250, 205), 0},  // lemonchiffon
    {RGB(173, 216, 230), 0},  // lightblue
    {RGB(240, 128, 128), 0},  // lightcoral
    {RGB(224, 255, 255), 0},  // lightcyan
    {RGB(250, 250, 210), 0},  // lightgoldenrodyellow
    {RGB(144, 238, 144), 0},  // lightgreen
    {RGB(211, 211, 211), 0},  // lightgrey
    {RGB(255, 182, 193), 0},  // lightpink
    {RGB(255, 160, 122), 0},  // lightsalmon
    {RGB(32, 178, 170), 0},   // lightseagreen
    {RGB(135, 206, 250), 0},  // lightskyblue
    {RGB(119, 136, 153), 0},  // lightslategray
    {RGB(176, 196, 222), 0},  // lightsteelblue
    {RGB(255, 255, 224), 0},  // lightyellow
    {RGB(0, 255, 0), 0},      // lime
    {RGB(50, 205, 50), 0},    // limegreen
    {RGB(250, 240, 230), 0},  // linen
    {RGB(255, 0, 255), 0},    // magenta
    {RGB(128, 0, 0), 0},      // maroon
    {RGB(102, 205, 170), 0},  // mediumaquamarine
    {RGB(0, 0, 205), 0},      // mediumblue
    {RGB(186, 85, 211), 0},   // mediumorchid
    {RGB(147, 112, 219), 0},  // mediumpurple
    {RGB(60, 179, 113), 0},   // mediumseagreen
    {RGB(123, 104, 238), 0},  // mediumslateblue
    {RGB(0, 250, 154), 0},    // mediumspringgreen
    {RGB(72, 209, 204), 0},   // mediumturquoise
    {RGB(199, 21, 133), 0},   // mediumvioletred
    {RGB(25, 25, 112), 0},    // midnightblue
    {RGB(245, 255, 250), 0},  // mintcream
    {RGB(255, 228, 225), 0},  // mistyrose
    {RGB(255, 228, 181), 0},  // moccasin
    {RGB(255, 222, 173), 0},  // navajowhite
    {RGB(0, 0, 128), 0},      // navy
    {RGB(253, 245, 230), 0},  // oldlace
    {RGB(128, 128, 0), 0},    // olive
    {RGB(107, 142, 35), 0},   // olivedrab
    {RGB(255, 165, 0), 0},    // orange
    {RGB(255, 69, 0), 0},     // orangered
    {RGB(218, 112, 214), 0},  // orchid
    {RGB(238, 232, 170), 0},  // palegoldenrod
    {RGB(152, 251, 152), 0},  // palegreen
    {RGB(175, 238, 238), 0},  // paleturquoise
    {RGB(219, 112, 147), 0},  // palevioletred
    {RGB(255, 239, 213), 0},  // papayawhip
    {RGB(255, 218, 185), 0},  // peachpuff
    {RGB(205, 133, 63), 0},   // peru
    {RGB(255, 192, 203), 0},  // pink
    {RGB(221, 160, 221), 0},  // plum
    {RGB(176, 224, 230), 0},  // powderblue
    {RGB(128, 0, 128), 0},    // purple
    {RGB(255, 0, 0), 0},      // red
    {RGB(188, 143, 143), 0},  // rosybrown
    {RGB(65, 105, 225), 0},   // royalblue
    {RGB(139, 69, 19), 0},    // saddlebrown
    {RGB(250, 128, 114), 0},  // salmon
    {RGB(244, 164, 96), 0},   // sandybrown
    {RGB(46, 139, 87), 0},    // seagreen
    {RGB(255, 245, 238), 0},  // seashell
    {RGB(160, 82, 45), 0},    // sienna
    {RGB(192, 192, 192), 0},  // silver
    {RGB(135, 206, 235), 0},  // skyblue
    {RGB(106, 90, 205), 0},   // slateblue
    {RGB(112, 128, 144), 0},  // slategray
    {RGB(255, 250, 250), 0},  // snow
    {RGB(0, 255, 127), 0},    // springgreen
    {RGB(70, 130, 180), 0},   // steelblue
    {RGB(210, 180, 140), 0},  // tan
    {RGB(0, 128, 128), 0},    // teal
    {RGB(216, 191, 216), 0},  // thistle
    {RGB(255, 99, 71), 0},    // tomato
    {RGB(64, 224, 208), 0},   // turquoise
    {RGB(238, 130, 238), 0},  // violet
    {RGB(245, 222, 179), 0},  // wheat
    {RGB(255, 255, 255), 0},  // white
    {RGB(245, 245, 245), 0},  // whitesmoke
    {RGB(255, 255, 0), 0},    // yellow
    {RGB(154, 205, 50), 0},   // yellowgreen
    {CLR_INVALID, COLOR_ACTIVEBORDER},
    {CLR_INVALID, COLOR_ACTIVECAPTION},
    {CLR_INVALID, COLOR_APPWORKSPACE},
    {CLR_INVALID, COLOR_BACKGROUND},
    {CLR_INVALID, COLOR_BTNFACE},
    {CLR_INVALID, COLOR_BTNHIGHLIGHT},
    {CLR_INVALID, COLOR_BTNSHADOW},
    {CLR_INVALID, COLOR_BTNTEXT},
    {CLR_INVALID, COLOR_CAPTIONTEXT},
    {CLR_INVALID, COLOR_GRAYTEXT},
    {CLR_INVALID, COLOR_HIGHLIGHT},
    {CLR_INVALID, COLOR_HIGHLIGHTTEXT},
    {CLR_INVALID, COLOR_INACTIVEBORDER},
    {CLR_INVALID, COLOR_INACTIVECAPTION},
    {CLR_INVALID, COLOR_INACTIVECAPTIONTEXT},
    {CLR_INVALID, COLOR_INFOBK},
    {CLR_INVALID, COLOR_INFOTEXT},
    {CLR_INVALID, COLOR_MENU},
    {CLR_INVALID, COLOR_MENUTEXT},
    {CLR_INVALID, COLOR_SCROLLBAR},
    {CLR_INVALID, COLOR_3DDKSHADOW},
    {CLR_INVALID, COLOR_3DFACE},
    {CLR_INVALID, COLOR_3DHIGHLIGHT},
    {CLR_INVALID, COLOR_3DLIGHT},
    {CLR_INVALID, COLOR_3DSHADOW},
    {CLR_INVALID, COLOR_WINDOW},
    {CLR_INVALID, COLOR_WINDOWFRAME},
    {CLR_INVALID, COLOR_WINDOWTEXT},
};

COLORREF LookupNamedColor(LONG index, COLORREF fallback) {
  if (index < 0 || index >= kNamedColorCount) return fallback;
  const NamedColor& entry = kNamedColorTable[index];
  return entry.value == CLR_INVALID ? GetSysColor(entry.systemColor) : entry.value;
}
