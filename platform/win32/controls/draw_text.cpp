// DrawText over the font layer, and DrawEdge in the classic colours.
#include "platform/win32/controls/draw_text.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/win32/controls/control_text.h"
#include "platform/win32/fonts/fonts.h"
#include "platform/win32/user/user.h"

namespace {

// Draws text in a rectangle, and 3-D edges around one. DrawTextA widens its text and hands over to
// DrawTextW, which splits the text into lines, strips the "&" markers from each, measures them,
// and then either writes the measured size into the rectangle or draws line by line. Measuring
// uses the font selected in the caller's DC, so a DT_CALCRECT call and the drawing that follows it
// need the same font in place. DrawEdge stands apart from the text path.
struct Line {
  std::u16string text;  // without "&" markers
  int underline = -1;   // index of the mnemonic character, or -1
};

// "&&" becomes a plain "&", and a single "&" marks the character after it: "Save &As" gives "Save
// As" with underline 5. With several markers the last one counts, and a marker at the very end is
// dropped without marking anything.
Line stripPrefix(const std::u16string& s, bool prefix) {
  Line l;
  for (size_t i = 0; i < s.size(); ++i) {
    if (prefix && s[i] == u'&') {
      if (i + 1 < s.size() && s[i + 1] == u'&') {
        l.text += u'&';
        ++i;
        continue;
      }
      if (i + 1 < s.size()) l.underline = static_cast<int>(l.text.size());
      continue;
    }
    l.text += s[i];
  }
  return l;
}

int widthOf(HDC dc, const std::u16string& s) {
  if (s.empty()) return 0;
  SIZE sz{};
  GetTextExtentPoint32W(dc, s.c_str(), static_cast<int>(s.size()), &sz);
  return sz.cx;
}

// Splits at line feeds and, with word breaks, where a line grows wider than `width`.
std::vector<std::u16string> splitLines(HDC dc, const std::u16string& s, bool single, bool wrap, int width) {
  std::vector<std::u16string> out;
  if (single) {
    std::u16string t;
    for (char16_t c : s)
      if (c != u'\r' && c != u'\n') t += c;
    out.push_back(t);
    return out;
  }
  size_t start = 0;
  while (start <= s.size()) {
    size_t end = s.find(u'\n', start);
    std::u16string para = s.substr(start, end == std::u16string::npos ? std::u16string::npos : end - start);
    if (!para.empty() && para.back() == u'\r') para.pop_back();
    if (!wrap) {
      out.push_back(para);
    } else {
      // Lines break after a space (which goes) or a path separator (which
      // stays); a run with neither that is wider than the line breaks where
      // it must.
      while (!para.empty() && widthOf(dc, para) > width) {
        // With 10-pixel characters and a width of 50, "aa bb cc" tries 2 and then 5 characters,
        // puts out "aa bb", drops the space and goes on with "cc".
        size_t cut = 0;  // characters that go on this line
        bool dropSpace = false;
        for (size_t i = 0; i < para.size(); ++i) {
          const char16_t c = para[i];
          if (c != u' ' && c != u'/' && c != u'\\') continue;
          // keep leaves out a space but takes in a separator. A space at index 0 gives 0 and is no
          // break, as it would put out an empty line.
          const size_t keep = c == u' ' ? i : i + 1;
          if (keep && widthOf(dc, para.substr(0, keep)) > width) break;
          if (keep) {
            cut = keep;
            dropSpace = c == u' ';
          }
        }
        if (cut == 0) {
          // At least one character goes on the line however narrow it is; with 0 the paragraph
          // would never get shorter and the loop never end.
          cut = 1;
          while (cut < para.size() && widthOf(dc, para.substr(0, cut + 1)) <= width) ++cut;
        }
        out.push_back(para.substr(0, cut));
        para = para.substr(cut + (dropSpace ? 1 : 0));
      }
      out.push_back(para);
    }
    if (end == std::u16string::npos) break;
    start = end + 1;
  }
  return out;
}

}  // namespace

int DrawTextW(HDC dc, LPCWSTR text, int count, LPRECT rect, UINT format) {
  if (!dc || !text || !rect) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::u16string s = count < 0 ? std::u16string(text) : std::u16string(text, static_cast<size_t>(count));
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  const int lineH = std::max<int>(1, tm.tmHeight);
  const bool prefix = !(format & DT_NOPREFIX);
  auto lines = splitLines(dc, s, format & DT_SINGLELINE, format & DT_WORDBREAK, rect->right - rect->left);
  int widest = 0;
  std::vector<Line> stripped;
  for (auto& l : lines) {
    stripped.push_back(stripPrefix(l, prefix));
    widest = std::max(widest, widthOf(dc, stripped.back().text));
  }
  const int total = lineH * static_cast<int>(stripped.size());
  if (format & DT_CALCRECT) {
    rect->right = rect->left + widest;
    rect->bottom = rect->top + total;
    return total;
  }
  int y = rect->top;
  if (format & DT_SINGLELINE) {
    if (format & DT_VCENTER) y = rect->top + (rect->bottom - rect->top - lineH) / 2;
    else if (format & DT_BOTTOM) y = rect->bottom - lineH;
  }
  // x and y below are top-left corners, so the alignment the caller set on the DC is put aside and
  // restored at the end.
  const UINT oldAlign = SetTextAlign(dc, TA_TOP | TA_LEFT);
  for (const Line& l : stripped) {
    const int w = widthOf(dc, l.text);
    int x = rect->left;
    if (format & DT_CENTER) x = rect->left + (rect->right - rect->left - w) / 2;
    else if (format & DT_RIGHT) x = rect->right - w;
    if (!l.text.empty())
      ExtTextOutW(dc, x, y, (format & DT_NOCLIP) ? 0 : ETO_CLIPPED, rect, l.text.c_str(),
                  static_cast<UINT>(l.text.size()), nullptr);
    if (l.underline >= 0 && !(format & DT_HIDEPREFIX)) {
      const int ux = x + widthOf(dc, l.text.substr(0, static_cast<size_t>(l.underline)));
      const int uw = widthOf(dc, l.text.substr(static_cast<size_t>(l.underline), 1));
      RECT u{ux, y + tm.tmAscent + 1, ux + uw, y + tm.tmAscent + 2};
      HBRUSH b = CreateSolidBrush(GetTextColor(dc));
      FillRect(dc, &u, b);
      DeleteObject(b);
    }
    y += lineH;
  }
  SetTextAlign(dc, oldAlign);
  return total;
}

// The null test has to come first, since a std::string can't be built from null; dc and rect are
// left to DrawTextW. The widened length is passed on because it can differ from the byte count.
int DrawTextA(HDC dc, LPCSTR text, int count, LPRECT rect, UINT format) {
  if (!text) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::u16string w = ctl::widen(count < 0 ? std::string(text) : std::string(text, static_cast<size_t>(count)));
  return DrawTextW(dc, w.c_str(), static_cast<int>(w.size()), rect, format);
}

BOOL DrawEdge(HDC dc, LPRECT rect, UINT edge, UINT flags) {
  if (!dc || !rect) return FALSE;
  RECT r = *rect;
  // Draws one ring, a pixel wide, and shrinks r on the sides drawn, so a second call lands inside
  // the first. Bottom and right come last and take the shared corners. EDGE_RAISED with BF_RECT on
  // 0,0,10,10 paints rows and columns 0 and 9, then 1 and 8, and leaves 2,2,8,8.
  auto side = [&](int light, int dark) {
    HBRUSH lb = GetSysColorBrush(light), db = GetSysColorBrush(dark);
    RECT s;
    if (flags & BF_TOP) { s = {r.left, r.top, r.right, r.top + 1}; FillRect(dc, &s, lb); }
    if (flags & BF_LEFT) { s = {r.left, r.top, r.left + 1, r.bottom}; FillRect(dc, &s, lb); }
    if (flags & BF_BOTTOM) { s = {r.left, r.bottom - 1, r.right, r.bottom}; FillRect(dc, &s, db); }
    if (flags & BF_RIGHT) { s = {r.right - 1, r.top, r.right, r.bottom}; FillRect(dc, &s, db); }
    if (flags & BF_TOP) ++r.top;
    if (flags & BF_LEFT) ++r.left;
    if (flags & BF_BOTTOM) --r.bottom;
    if (flags & BF_RIGHT) --r.right;
  };
  if (edge & BDR_RAISEDOUTER) side(COLOR_3DLIGHT, COLOR_3DDKSHADOW);
  else if (edge & BDR_SUNKENOUTER) side(COLOR_3DSHADOW, COLOR_3DHIGHLIGHT);
  if (edge & BDR_RAISEDINNER) side(COLOR_3DHIGHLIGHT, COLOR_3DSHADOW);
  else if (edge & BDR_SUNKENINNER) side(COLOR_3DDKSHADOW, COLOR_3DLIGHT);
  if (flags & BF_MIDDLE) FillRect(dc, &r, GetSysColorBrush(COLOR_3DFACE));
  if (flags & BF_ADJUST) *rect = r;
  return TRUE;
}
