// Printing: the default PostScript printer's rectangles, a print view cut into
// three pages that Ghostscript renders, page ranges and cancelled dialogs.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/orvik/widgets/wdg_print_view.h"
#include "tests/support/test_env.h"

namespace {

// Draws a black bar across the top of every page and records what it was asked.
class ThreePageView : public CP_PrintView {
 public:
  // Two and a half pages of height, so the last tile is only partly filled and the count has to
  // round up to 3.
  explicit ThreePageView(const CP_Size& page) : CP_PrintView({page.width, page.height * 2 + page.height / 2}) {}
  void OnPrintSelf(CP_Canvas* canvas, long page, const CP_Rect& pageTwips) override {
    pages.push_back(page);
    tops.push_back(pageTwips.top);
    HDC dc = canvas->GetDC();
    // A stock brush belongs to the system, so nothing has to be deleted afterwards.
    SelectObject(dc, GetStockObject(BLACK_BRUSH));
    // 1 inch tall bar at the page's top (y up: the bar lies below the top).
    Rectangle(dc, pageTwips.left + 720, pageTwips.top - 360, pageTwips.right - 720, pageTwips.top - 1800);
    CP_PrintView::OnPrintSelf(canvas, page, pageTwips);
  }
  std::vector<long> pages;
  std::vector<long> tops;
};

std::string readAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct PrintTest : ::testing::Test {
  void SetUp() override {
    dir = quorvel::test::freshDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    CP_Printer::SetDialogPresenter(nullptr);
    // The printer is one instance shared by the tests, so settings left by an earlier test are
    // cleared. The output file is set after this, as the reset would wipe it.
    printer.Settings() = CP_PrintSettings{};
    printer.Settings().outputFile = (dir / "job.ps").string();
  }
  void TearDown() override { CP_Printer::SetDialogPresenter(nullptr); }
  std::filesystem::path dir;
  CP_Printer& printer = CP_Printer::Instance();
};

TEST_F(PrintTest, TheDefaultPrinterAndItsRectangles) {
  ASSERT_TRUE(printer.IsPrinterAvailable());
  // With no presenter installed the set-up succeeds without asking anyone.
  ASSERT_TRUE(printer.DoPageSetup());
  const long dpi = printer.GetResolution();
  ASSERT_GT(dpi, 0);
  const CP_Rect page = printer.GetPageRect();
  const CP_Rect area = printer.GetPrintAreaRect();
  const CP_Point offset = printer.GetNonPrintableOffset();
  EXPECT_EQ(page.TopLeft(), CP_ZERO_POINT);
  // Pixels to millimetres at 25.4 per inch: at 300 dpi, for example, 2480 pixels come to about
  // 210.
  EXPECT_NEAR(page.Width() * 25.4 / dpi, 210, 2);  // A4 by default
  EXPECT_EQ(area.TopLeft(), offset);
  EXPECT_LE(area.right, page.right);
  EXPECT_LE(area.bottom, page.bottom);
  const CP_Size twips = printer.GetPrintAreaTwips();
  // A twip is 1/1440 inch, so the printable width is converted through the resolution.
  EXPECT_EQ(twips.width, area.Width() * 1440 / dpi);

  // Landscape swaps the sheet.
  CP_Printer::SetDialogPresenter([](CP_Printer::DialogKind kind, CP_PrintSettings& s) {
    EXPECT_EQ(kind, CP_Printer::DialogKind::PageSetup);
    s.orientation = 2;
    return true;
  });
  ASSERT_TRUE(printer.DoPageSetup());
  EXPECT_EQ(printer.GetPageRect().Width(), page.Height());
  // A cancelled set-up leaves the settings alone.
  CP_Printer::SetDialogPresenter([](CP_Printer::DialogKind, CP_PrintSettings& s) {
    s.orientation = 1;
    return false;
  });
  // The presenter wrote orientation 1 before it returned false; that edit must not reach the
  // settings, which still hold 2 from the accepted set-up.
  EXPECT_FALSE(printer.DoPageSetup());
  EXPECT_EQ(printer.Settings().orientation, 2);
}

TEST_F(PrintTest, ThreePagesGoToPostScriptAndGhostscriptRendersThem) {
  const CP_Size page = printer.GetPrintAreaTwips();
  ThreePageView view(page);
  ASSERT_EQ(view.CountTiles(page), 3);
  ASSERT_TRUE(printer.DoPrintDialog(3));
  ASSERT_TRUE(view.DoPrint(printer, "Three pages"));
  EXPECT_EQ(view.GetPrintedPageCount(), 3);
  EXPECT_EQ(view.pages, (std::vector<long>{0, 1, 2}));
  // y points up, so each further page starts one page height lower: 0, -height, -2 * height.
  EXPECT_EQ(view.tops, (std::vector<long>{0, -page.height, -2 * page.height}));
  const std::string ps = readAll(dir / "job.ps");
  // Searching backwards from position 0 can match just at the start, which makes this a prefix
  // test.
  ASSERT_EQ(ps.rfind("%!PS", 0), 0u);

  const auto out = dir / "page";
  // Ghostscript replaces %d with the page number, counting from 1, and writes page1.png and so on;
  // the low resolution keeps the rendering quick.
  const std::string command = "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pnggray -r20 -o '" + out.string() +
                              "%d.png' '" + (dir / "job.ps").string() + "' > /dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  int rendered = 0;
  // Looks for a fourth file as well, so that a surplus page would raise the count above 3.
  for (int i = 1; i <= 4; ++i) rendered += std::filesystem::exists(out.string() + std::to_string(i) + ".png");
  EXPECT_EQ(rendered, 3);
  // Every page carries its bar: the PNGs are not blank (a blank page compresses to far less).
  const auto blankCommand = "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=bbox '" + (dir / "job.ps").string() + "' 2>&1";
  // The bbox device reports on the error stream, which the command joins to standard output so
  // that the pipe can read it. It gives a box for each page, and a page without marks has four
  // zeros.
  FILE* pipe = popen(blankCommand.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  char line[256];
  int boxes = 0;
  while (fgets(line, sizeof line, pipe))
    if (std::string(line).rfind("%%BoundingBox: ", 0) == 0 && std::string(line) != "%%BoundingBox: 0 0 0 0\n") ++boxes;
  pclose(pipe);
  EXPECT_EQ(boxes, 3);
}

TEST_F(PrintTest, PageRangeAndCopiesFromThePrintDialog) {
  const CP_Size page = printer.GetPrintAreaTwips();
  CP_Printer::SetDialogPresenter([](CP_Printer::DialogKind kind, CP_PrintSettings& s) {
    EXPECT_EQ(kind, CP_Printer::DialogKind::Print);
    EXPECT_EQ(s.lastPage, 3);
    s.firstPage = 2;
    s.lastPage = 9;  // beyond the document: to its end
    s.copies = 2;
    return true;
  });
  ASSERT_TRUE(printer.DoPrintDialog(3));
  // The dialog asked for pages up to 9, and the three-page document cuts that to 3.
  EXPECT_EQ(printer.Settings().lastPage, 3);
  ThreePageView view(page);
  ASSERT_TRUE(view.DoPrint(printer, "Range"));
  // The settings count pages from 1 and the view from 0, so pages 2 to 3 arrive as 1 and 2. Two
  // copies repeat the whole range, 1, 2, 1, 2, and not each page in turn.
  EXPECT_EQ(view.pages, (std::vector<long>{1, 2, 1, 2}));

  CP_Printer::SetDialogPresenter([](CP_Printer::DialogKind, CP_PrintSettings& s) {
    s.firstPage = 3, s.lastPage = 2;  // an empty range is refused
    return true;
  });
  // First page 3 with last page 2 leaves nothing to print, so the call fails although the
  // presenter accepted.
  EXPECT_FALSE(printer.DoPrintDialog(3));
  CP_Printer::SetDialogPresenter([](CP_Printer::DialogKind, CP_PrintSettings&) { return false; });
  EXPECT_FALSE(printer.DoPrintDialog(3));
}

}  // namespace
