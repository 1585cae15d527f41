/*
 * Lays out the rows of a record information in points and draws them page by page. CountTiles must
 * run before drawContent, since it stores the value width and the first row of each page that
 * drawing relies on. Counting and drawing measure rows with the same infoRowPrintHeight and the
 * same page test, so a change to one must be made to the other, or rows are lost or repeated
 * between pages.
 */
#include "application/info/info_print_view.h"

#include <algorithm>
#include <cstdlib>

#include "application/catalog/catalog_view.h"
#include "application/catalog/field_format.h"
#include "application/info/info_contents.h"
#include "application/info/info_item.h"
#include "platform/orvik/error_state.h"

namespace {

// Added once for both sides together; drawContent starts the text 4 points below the row's top.
constexpr long kRowMargin = 8;   // above and below a row's value
constexpr long kRowSpacing = 4;  // between rows

// The lines of a text: its paragraphs, each wrapped at `perLine` characters.
std::vector<std::u16string> wrappedLines(const CXString& text, long perLine) {
  std::vector<std::u16string> lines;
  const std::u16string s = text.str16();
  size_t start = 0;
  perLine = std::max(1L, perLine);
  // The test includes the end of the text, so an empty text gives one empty line and a closing
  // line break gives an empty last line.
  while (start <= s.size()) {
    size_t end = s.find_first_of(u"\r\n", start);
    if (end == std::u16string::npos) end = s.size();
    const std::u16string paragraph = s.substr(start, end - start);
    if (paragraph.empty()) lines.emplace_back();
    // Lines are cut by count, not between words: 100 characters at 45 a line give 45, 45 and 10.
    for (size_t at = 0; at < paragraph.size(); at += size_t(perLine)) lines.push_back(paragraph.substr(at, size_t(perLine)));
    if (end >= s.size()) break;
    // A carriage return with its line feed is one break; either alone is one as well.
    start = end + (s.compare(end, 2, u"\r\n") == 0 ? 2 : 1);
  }
  return lines;
}

// Characters a value line of `width` points takes in a font of line height `lineHeight`.
long charactersPerLine(long width, long lineHeight) { return std::max(1L, width * 2 / std::max(1L, lineHeight)); }

}  // namespace

// Heights 40, 50, 200 and 30 on a body of 100 give the starts 0, 2 and 3: the first two rows share
// a page, the third is too tall but gets its own. No rows still give one page.
std::vector<long> paginateInfoRows(const std::vector<long>& heights, long bodyHeight) {
  std::vector<long> starts{0};
  long running = 0;
  for (size_t i = 0; i < heights.size();) {
    const long h = heights[i];
    // Without the test on `running`, a row taller than the body would open new pages for ever.
    if (running + h > bodyHeight && running > 0) {
      starts.push_back(static_cast<long>(i));
      running = 0;
      continue;  // the same row opens the new page
    }
    running += h;
    ++i;
  }
  return starts;
}

long infoRowPrintHeight(const CInfoItem& row, long valueWidth, long available) {
  const long lineHeight = row.lineHeight();
  long height = 0;
  if (row.valueType() == kValueText) {
    const long lines = static_cast<long>(wrappedLines(row.shownText(), charactersPerLine(valueWidth, lineHeight)).size());
    height = lineHeight * std::max(1L, lines) + kRowMargin;
    // Cuts to whole lines. With a line height of 12 and 100 available, 7 lines fit, 84 points, or
    // 88 with the spacing; drawn from 4 points down, the seventh line ends exactly at 88.
    if (height > available) height = lineHeight * std::max(1L, (available - kRowMargin) / lineHeight);
  } else {
    height = lineHeight * row.lineCount() + kRowMargin;
  }
  return std::min(height + kRowSpacing, available);
}

CInfoPrintView::CInfoPrintView(CInfoContents* contents, const CXString& title)
    : CPrintView(title, false, false), m_contents(contents) {}

void CInfoPrintView::CountTiles(const CP_Rect& pageRect, long* across, long* down) {
  const long scale = std::max(1L, unitsPerPoint());
  // The rectangle comes in device units and may run up or down, so magnitudes are taken and
  // divided into points.
  const long body = std::labs(pageRect.bottom - pageRect.top) / scale - (headerHeight() + footerHeight()) / scale;
  m_valueWidth = std::max(1L, std::labs(pageRect.right - pageRect.left) / scale - m_contents->labelWidth());
  std::vector<long> heights;
  for (CInfoItem* row : m_contents->rows()) heights.push_back(infoRowPrintHeight(*row, m_valueWidth, std::max(1L, body)));
  m_pageStarts = paginateInfoRows(heights, std::max(1L, body));
  if (across) *across = 1;
  if (down) *down = static_cast<long>(m_pageStarts.size());
}

void CInfoPrintView::drawContent(CP_Canvas* canvas, const CP_Rect& body, long page) {
  if (!canvas || !canvas->GetDC()) return;
  const std::vector<CInfoItem*>& rows = m_contents->rows();
  // The low 16 bits hold the page number, counted from 1. A number without a stored start falls
  // back to the first row.
  const long p = (page & 0xFFFF) - 1;
  const long first = p >= 0 && p < static_cast<long>(m_pageStarts.size()) ? m_pageStarts[size_t(p)] : 0;
  const long scale = std::max(1L, unitsPerPoint());
  // The sign of the vertical axis: every step down the page is multiplied by it, and comparisons
  // with the bottom turn round when it is negative.
  const long y = yDirection();
  const long bodyHeight = std::labs(body.bottom - body.top) / scale;
  CP_Font f = font();
  f.UseInCanvas(canvas);
  long running = 0;
  long top = body.top;
  const long labelRight = body.left + m_contents->labelWidth() * scale;
  for (size_t i = size_t(first); i < rows.size(); ++i) {
    const CInfoItem& row = *rows[i];
    const long h = infoRowPrintHeight(row, m_valueWidth, std::max(1L, bodyHeight));
    if (running + h > bodyHeight && running > 0) break;
    const long line = row.lineHeight() * scale;
    long bottom = top + y * h * scale;
    // A row taller than the body is cut at the body's end.
    if (y > 0) bottom = std::min(bottom, body.bottom);
    else bottom = std::max(bottom, body.bottom);
    drawBandText(canvas, row.labelText(), CP_Rect(top + y * 4 * scale, body.left, top + y * (4 * scale + line), labelRight - 4 * scale),
                 kCP_AlignLeft);
    // Wrapped with the same width and line height as in infoRowPrintHeight, so the lines match the
    // room measured. Other values are drawn as a single line.
    std::vector<std::u16string> lines = row.valueType() == kValueText
                                            ? wrappedLines(row.shownText(), charactersPerLine(m_valueWidth, row.lineHeight()))
                                            : std::vector<std::u16string>{row.shownText().str16()};
    long lineTop = top + y * 4 * scale;
    for (const std::u16string& text : lines) {
      // A line that would cross the row's bottom is left out whole.
      if (y > 0 ? lineTop + line > bottom : lineTop - line < bottom) break;
      drawBandText(canvas, CXString(text.c_str(), text.size()), CP_Rect(lineTop, labelRight, lineTop + y * line, body.right),
                   kCP_AlignLeft);
      lineTop += y * line;
    }
    top += y * h * scale;
    running += h;
  }
}

// Returns 0 without printing when there are no contents, no catalog view or no memory for the
// print view.
long printInformation(CInfoContents* contents, bool preview) {
  CCatalogView* window = contents ? contents->catalogView() : nullptr;
  if (!window) return 0;
  auto* view = new (std::nothrow) CInfoPrintView(contents, window->GetTitle());
  if (!view) {
    uerNoError_func(kErrOutOfMemory, 0, 0, 0, "InfoPrintView", __LINE__);
    return 0;
  }
  return printOrPreviewView(view, window, preview ? 1 : 0);
}
