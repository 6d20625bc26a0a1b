// Text as the window system draws it: DrawTextW (lines, word breaks, tabs, mnemonic prefixes,
// alignment, ellipses, clipping and measuring), tabbed text and greyed text.
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Where tabs stop: at listed positions (each counted from `origin`), or every `interval` pixels.
struct TabStops {
  const INT* positions = nullptr;
  int count = 0;
  int interval = 0;
  int origin = 0;

  // The next stop after x (relative to the text's start).
  int Next(int x, int spaceWidth) const {
    if (count > 1 && positions) {
      for (int i = 0; i < count; ++i) {
        int stop = std::abs(positions[i]) - origin;
        if (stop > x) return stop;
      }
      return x + spaceWidth;  // beyond the last stop a tab is a space
    }
    int step = interval > 0 ? interval : spaceWidth;
    return (x / step + 1) * step;
  }
};

TabStops TabbedStops(HDC dc, int nTabPositions, const INT* positions, int origin) {
  TabStops stops;
  stops.origin = origin;
  if (nTabPositions > 0 && positions) {
    stops.positions = positions;
    stops.count = nTabPositions;
    stops.interval = std::abs(positions[0]);
  }
  if (stops.interval <= 0) {
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    stops.interval = 8 * metrics.tmAveCharWidth;
  }
  return stops;
}

int TextWidth(HDC dc, const char16_t* text, int count) {
  if (count <= 0) return 0;
  SIZE size{};
  GetTextExtentPoint32W(dc, text, count, &size);
  return size.cx;
}

int SpaceWidth(HDC dc) { return std::max(1, TextWidth(dc, u" ", 1)); }

// Measures (and with `draw`, draws at x, y) a run with tabs; its width.
int TabbedRun(HDC dc, int x, int y, const char16_t* text, int count, const TabStops* stops,
              bool draw, UINT options, const RECT* clip) {
  int advance = 0;
  int space = stops ? SpaceWidth(dc) : 0;
  int start = 0;
  for (int i = 0; i <= count; ++i) {
    if (i < count && !(stops && text[i] == u'\t')) continue;
    int width = TextWidth(dc, text + start, i - start);
    if (draw && i > start)
      ExtTextOutW(dc, x + advance, y, options, clip, text + start, i - start, nullptr);
    advance += width;
    if (i < count) advance = stops->Next(advance, space);
    start = i + 1;
  }
  return advance;
}

// A line of DrawTextW: its characters with the prefixes taken out, and where the underlined
// mnemonic is (-1 for none).
struct Line {
  std::u16string text;
  int mnemonic = -1;
  int width = 0;
  bool cut = false;  // an ellipsis took the place of some of its characters
};

// Takes the mnemonic prefixes out: "&x" underlines x, "&&" is one "&".
Line StripPrefixes(const std::u16string& raw, bool prefixes) {
  Line line;
  if (!prefixes) {
    line.text = raw;
    return line;
  }
  for (size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == u'&' && i + 1 < raw.size()) {
      ++i;
      if (raw[i] != u'&') line.mnemonic = static_cast<int>(line.text.size());
    } else if (raw[i] == u'&') {
      continue;  // a prefix at the end stands for nothing
    }
    line.text.push_back(raw[i]);
  }
  return line;
}

struct Layout {
  HDC dc;
  UINT format;
  const TabStops* stops;
  int Measure(const std::u16string& text) const {
    return TabbedRun(dc, 0, 0, text.data(), static_cast<int>(text.size()), stops, false, 0,
                     nullptr);
  }
};

// Breaks one paragraph into lines no wider than `width`, at spaces; a word wider than the line
// stands alone (broken between characters for an edit control's look).
void BreakParagraph(const Layout& layout, const Line& paragraph, int width,
                    std::vector<Line>* out) {
  const std::u16string& text = paragraph.text;
  size_t start = 0;
  while (true) {
    if (layout.Measure(text.substr(start)) <= width) break;
    // The longest run of whole words from `start` that fits.
    size_t end = start, fit = std::u16string::npos;
    while (end < text.size()) {
      size_t space = text.find(u' ', end);
      size_t wordEnd = space == std::u16string::npos ? text.size() : space;
      if (layout.Measure(text.substr(start, wordEnd - start)) > width) break;
      fit = wordEnd;
      if (space == std::u16string::npos) break;
      end = space + 1;
    }
    if (fit == std::u16string::npos) {
      // Not even the first word fits.
      size_t space = text.find(u' ', start);
      fit = space == std::u16string::npos ? text.size() : space;
      if (layout.format & DT_EDITCONTROL) {
        size_t chars = start + 1;
        while (chars < fit && layout.Measure(text.substr(start, chars + 1 - start)) <= width)
          ++chars;
        fit = chars;
      }
    }
    Line line;
    line.text = text.substr(start, fit - start);
    if (paragraph.mnemonic >= static_cast<int>(start) && paragraph.mnemonic < static_cast<int>(fit))
      line.mnemonic = paragraph.mnemonic - static_cast<int>(start);
    out->push_back(line);
    start = fit;
    while (start < text.size() && text[start] == u' ') ++start;  // the break's spaces go
    if (start >= text.size()) return;
  }
  Line last;
  last.text = text.substr(start);
  if (paragraph.mnemonic >= static_cast<int>(start))
    last.mnemonic = paragraph.mnemonic - static_cast<int>(start);
  out->push_back(last);
}

constexpr char16_t kEllipsis[] = u"...";

// A line cut at its end to fit `width`, with "..." after what is left.
void CutEnd(const Layout& layout, Line* line, int width) {
  if (line->width <= width) return;
  std::u16string text = line->text;
  while (!text.empty() && layout.Measure(text + kEllipsis) > width) text.pop_back();
  line->text = text + kEllipsis;
  line->cut = true;
  if (line->mnemonic >= static_cast<int>(text.size())) line->mnemonic = -1;
}

// A line cut in its middle to fit `width`: the characters just before its last backslash (just
// before its middle when it has none) go first, then those after it, so that as much as can be
// of the path's last part stays; "..." takes their place.
void CutPath(const Layout& layout, Line* line, int width) {
  if (line->width <= width) return;
  const std::u16string& text = line->text;
  size_t backslash = text.rfind(u'\\');
  size_t pivot = backslash == std::u16string::npos ? text.size() / 2 : backslash;
  size_t headEnd = pivot, tailStart = pivot;
  auto shown = [&] { return text.substr(0, headEnd) + kEllipsis + text.substr(tailStart); };
  while (layout.Measure(shown()) > width && (headEnd > 0 || tailStart < text.size())) {
    if (headEnd > 0)
      --headEnd;
    else
      ++tailStart;
  }
  int mnemonic = line->mnemonic;
  if (mnemonic >= static_cast<int>(tailStart))
    line->mnemonic = mnemonic - static_cast<int>(tailStart - headEnd) + 3;
  else if (mnemonic >= static_cast<int>(headEnd))
    line->mnemonic = -1;
  line->text = shown();
  line->cut = true;
}

// Ellipses as the format asks: DT_PATH_ELLIPSIS cuts every line too wide in its middle,
// DT_WORD_ELLIPSIS cuts every such line at its end, DT_END_ELLIPSIS only the text's last line
// (a line before it that is too wide, a long word standing alone, is clipped).
void AddEllipses(const Layout& layout, std::vector<Line>* lines, int width) {
  for (size_t index = 0; index < lines->size(); ++index) {
    Line& line = (*lines)[index];
    if (layout.format & DT_PATH_ELLIPSIS)
      CutPath(layout, &line, width);
    else if ((layout.format & DT_WORD_ELLIPSIS) || index + 1 == lines->size())
      CutEnd(layout, &line, width);
    line.width = layout.Measure(line.text);
  }
}

// The text of a line as DrawTextW takes it: with its mnemonic's prefix and doubled "&"s.
std::u16string WithPrefixes(const Line& line, bool prefixes) {
  if (!prefixes) return line.text;
  std::u16string raw;
  for (size_t i = 0; i < line.text.size(); ++i) {
    if (static_cast<int>(i) == line.mnemonic || line.text[i] == u'&') raw.push_back(u'&');
    raw.push_back(line.text[i]);
  }
  return raw;
}

std::vector<Line> LayOut(const Layout& layout, const std::u16string& text, int width) {
  UINT format = layout.format;
  bool prefixes = !(format & DT_NOPREFIX);
  std::vector<std::u16string> paragraphs;
  if (format & DT_SINGLELINE) {
    paragraphs.push_back(text);
  } else {
    size_t start = 0;
    for (size_t i = 0; i <= text.size(); ++i) {
      if (i < text.size() && text[i] != u'\r' && text[i] != u'\n') continue;
      paragraphs.push_back(text.substr(start, i - start));
      if (i + 1 < text.size() && text[i] == u'\r' && text[i + 1] == u'\n') ++i;
      start = i + 1;
    }
  }
  std::vector<Line> lines;
  for (const std::u16string& paragraph : paragraphs) {
    Line stripped = StripPrefixes(paragraph, prefixes);
    if ((format & DT_WORDBREAK) && !(format & DT_SINGLELINE))
      BreakParagraph(layout, stripped, width, &lines);
    else
      lines.push_back(stripped);
  }
  for (Line& line : lines) line.width = layout.Measure(line.text);
  if (format & (DT_END_ELLIPSIS | DT_PATH_ELLIPSIS | DT_WORD_ELLIPSIS))
    AddEllipses(layout, &lines, width);
  return lines;
}

}  // namespace

extern "C" int WINAPI DrawTextW(HDC hdc, LPCWSTR lpchText, int cchText, LPRECT lprc, UINT format) {
  if (!lprc || (!lpchText && cchText != 0)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::u16string text;
  if (lpchText) text = cchText < 0 ? std::u16string(lpchText) : std::u16string(lpchText, cchText);
  TEXTMETRICW metrics{};
  if (!GetTextMetricsW(hdc, &metrics)) return 0;
  // With DT_TABSTOP, bits 8-15 are the tab length in characters instead of formats.
  int tabLength = (format & DT_TABSTOP) ? static_cast<int>((format >> 8) & 0xFF) : 8;
  if (format & DT_TABSTOP) format &= ~0xFF00u;
  int lineHeight = metrics.tmHeight +
                   ((format & DT_EXTERNALLEADING) ? metrics.tmExternalLeading : 0);
  TabStops tabs;
  tabs.interval = std::max(1, tabLength) * metrics.tmAveCharWidth;
  Layout layout{hdc, format, (format & DT_EXPANDTABS) ? &tabs : nullptr};
  RECT& rect = *lprc;
  std::vector<Line> lines = LayOut(layout, text, rect.right - rect.left);
  if (lines.empty()) lines.push_back(Line{});
  // DT_MODIFYSTRING gives back a single line's text as shown, ellipsis and all; the caller's
  // buffer has room for the text and four characters more.
  if ((format & DT_MODIFYSTRING) && (format & (DT_END_ELLIPSIS | DT_PATH_ELLIPSIS)) &&
      lines.size() == 1 && lines[0].cut && lpchText) {
    std::u16string shown = WithPrefixes(lines[0], !(format & DT_NOPREFIX));
    if (shown.size() + 1 <= text.size() + 4) {
      auto* buffer = const_cast<LPWSTR>(lpchText);
      std::copy(shown.begin(), shown.end(), buffer);
      buffer[shown.size()] = u'\0';
    }
  }
  int height = static_cast<int>(lines.size()) * lineHeight;

  if (format & DT_CALCRECT) {
    int widest = 0;
    for (const Line& line : lines) widest = std::max(widest, line.width);
    rect.right = rect.left + widest;
    rect.bottom = rect.top + height;
    return height;
  }

  int top = rect.top;
  if (format & DT_SINGLELINE) {
    if (format & DT_VCENTER)
      top = rect.top + (rect.bottom - rect.top - lineHeight) / 2;
    else if (format & DT_BOTTOM)
      top = rect.bottom - lineHeight;
  }
  UINT saveAlign = SetTextAlign(hdc, TA_LEFT | TA_TOP | TA_NOUPDATECP);
  UINT options = (format & DT_NOCLIP) ? 0 : ETO_CLIPPED;
  if (format & DT_RTLREADING) options |= ETO_RTLREADING;
  const RECT* clip = (format & DT_NOCLIP) ? nullptr : &rect;
  bool underline = !(format & (DT_NOPREFIX | DT_HIDEPREFIX));
  int y = top;
  for (const Line& line : lines) {
    int x = rect.left;
    if (format & DT_CENTER)
      x = rect.left + (rect.right - rect.left - line.width) / 2;
    else if (format & DT_RIGHT)
      x = rect.right - line.width;
    if (!(format & DT_PREFIXONLY))
      TabbedRun(hdc, x, y, line.text.data(), static_cast<int>(line.text.size()), layout.stops, true,
                options, clip);
    if (underline && line.mnemonic >= 0 && line.mnemonic < static_cast<int>(line.text.size())) {
      int from = x + layout.Measure(line.text.substr(0, line.mnemonic));
      int to = x + layout.Measure(line.text.substr(0, line.mnemonic + 1));
      RECT bar{from, y + metrics.tmAscent + 1, to, y + metrics.tmAscent + 2};
      RECT shown;
      if (!clip || IntersectRect(&shown, &bar, clip)) {
        if (clip) bar = shown;
        HBRUSH ink = CreateSolidBrush(GetTextColor(hdc));
        FillRect(hdc, &bar, ink);
        DeleteObject(ink);
      }
    }
    y += lineHeight;
  }
  SetTextAlign(hdc, saveAlign);
  if ((format & DT_SINGLELINE) && (format & (DT_VCENTER | DT_BOTTOM)))
    return top - rect.top + lineHeight;
  return height;
}

extern "C" LONG WINAPI TabbedTextOutW(HDC hdc, int x, int y, LPCWSTR lpString, int chCount,
                                      int nTabPositions, const INT* lpnTabStopPositions,
                                      int nTabOrigin) {
  if (!lpString || chCount < 0) return 0;
  TabStops stops = TabbedStops(hdc, nTabPositions, lpnTabStopPositions, nTabOrigin - x);
  TEXTMETRICW metrics{};
  GetTextMetricsW(hdc, &metrics);
  int width = TabbedRun(hdc, x, y, lpString, chCount, &stops, true, 0, nullptr);
  return MAKELONG(width, metrics.tmHeight);
}

extern "C" DWORD WINAPI GetTabbedTextExtentW(HDC hdc, LPCWSTR lpString, int chCount,
                                             int nTabPositions, const INT* lpnTabStopPositions) {
  if (!lpString || chCount < 0) return 0;
  TabStops stops = TabbedStops(hdc, nTabPositions, lpnTabStopPositions, 0);
  TEXTMETRICW metrics{};
  if (!GetTextMetricsW(hdc, &metrics)) return 0;
  int width = TabbedRun(hdc, 0, 0, lpString, chCount, &stops, false, 0, nullptr);
  return MAKELONG(width, metrics.tmHeight);
}

// Greyed text: the text (or what the callback draws) is drawn black on white into a monochrome
// bitmap of its own, and every other of its ink pixels is painted on the DC in the brush's colour
// (the DC's text colour for no brush).
extern "C" BOOL WINAPI GrayStringW(HDC hDC, HBRUSH hBrush, GRAYSTRINGPROC lpOutputFunc,
                                   LPARAM lpData, int nCount, int X, int Y, int nWidth,
                                   int nHeight) {
  const char16_t* text = reinterpret_cast<const char16_t*>(lpData);
  int length = nCount;
  if (!lpOutputFunc) {
    if (!text) return FALSE;
    if (length <= 0) length = static_cast<int>(std::char_traits<char16_t>::length(text));
  }
  if ((nWidth == 0 || nHeight == 0) && !lpOutputFunc) {
    SIZE size{};
    GetTextExtentPoint32W(hDC, text, length, &size);
    if (nWidth == 0) nWidth = size.cx;
    if (nHeight == 0) nHeight = size.cy;
  }
  if (nWidth <= 0 || nHeight <= 0) return TRUE;
  COLORREF ink = GetTextColor(hDC);
  LOGBRUSH brush{};
  if (hBrush && GetObjectW(hBrush, sizeof brush, &brush) == sizeof brush) ink = brush.lbColor;

  HDC memory = CreateCompatibleDC(hDC);
  HBITMAP bitmap = CreateBitmap(nWidth, nHeight, 1, 1, nullptr);
  if (!memory || !bitmap) {
    if (memory) DeleteDC(memory);
    if (bitmap) DeleteObject(bitmap);
    return FALSE;
  }
  HGDIOBJ oldBitmap = SelectObject(memory, bitmap);
  HGDIOBJ oldFont = SelectObject(memory, GetCurrentObject(hDC, OBJ_FONT));
  PatBlt(memory, 0, 0, nWidth, nHeight, WHITENESS);
  SetTextColor(memory, RGB(0, 0, 0));
  SetBkMode(memory, TRANSPARENT);
  BOOL drawn = lpOutputFunc ? lpOutputFunc(memory, lpData, nCount)
                            : TextOutW(memory, 0, 0, text, length);
  if (drawn) {
    for (int y = 0; y < nHeight; ++y)
      for (int x = 0; x < nWidth; ++x)
        if ((x + y) % 2 == 0 && GetPixel(memory, x, y) == RGB(0, 0, 0))
          SetPixel(hDC, X + x, Y + y, ink);
  }
  SelectObject(memory, oldFont);
  SelectObject(memory, oldBitmap);
  DeleteObject(bitmap);
  DeleteDC(memory);
  return drawn;
}
