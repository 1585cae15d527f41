// The desktop entries the Open With menu reads: the [Desktop Entry] group and
// the command lines an Exec key makes of the selected files.

#include <gtest/gtest.h>

#include "application/catalog/desktop_programs.h"

namespace {

using Lines = std::vector<std::vector<std::string>>;

TEST(DesktopEntry, ReadsItsOwnGroupOnly) {
  DesktopEntry e;
  ASSERT_TRUE(parseDesktopEntry("# a comment\n[Desktop Entry]\nType = Application\nName=Picture\\sViewer\n"
                                "Name[de]=Bildbetrachter\nExec=viewer %f\nMimeType=image/png; image/jpeg;;\n"
                                "[Desktop Action New]\nExec=other\nName=Other\n",
                                &e));
  EXPECT_EQ(e.name, "Picture Viewer");
  EXPECT_EQ(e.exec, "viewer %f");
  EXPECT_TRUE(e.application);
  EXPECT_FALSE(e.hidden);
  EXPECT_EQ(e.mimeTypes, (std::vector<std::string>{"image/png", "image/jpeg"}));
  EXPECT_FALSE(parseDesktopEntry("[Desktop Entry]\nName=No program\n", &e));
  EXPECT_FALSE(parseDesktopEntry("[Other]\nExec=viewer\n", &e));
  ASSERT_TRUE(parseDesktopEntry("[Desktop Entry]\r\nExec=viewer\r\nHidden=true\r\n", &e));
  EXPECT_TRUE(e.hidden);
  EXPECT_EQ(e.exec, "viewer");
}

TEST(DesktopEntry, ExecKeysMakeCommandLinesWithoutAShell) {
  const std::vector<std::string> files{"/pictures/a b.png", "/pictures/$(rm -rf).png"};
  const struct {
    const char* exec;
    Lines lines;
  } cases[] = {
      // One line for all files.
      {"viewer %F", {{"viewer", files[0], files[1]}}},
      {"viewer --all %U --end", {{"viewer", "--all", files[0], files[1], "--end"}}},
      // One line per file, also inside an argument.
      {"viewer %f", {{"viewer", files[0]}, {"viewer", files[1]}}},
      {"viewer --file=%u", {{"viewer", "--file=" + files[0]}, {"viewer", "--file=" + files[1]}}},
      // No file code: the files follow; other codes go, %% is a percent sign.
      {"viewer --zoom=100%% %i %c", {{"viewer", "--zoom=100%", files[0], files[1]}}},
      // Quoting: blanks and escaped characters inside quotes.
      {"\"/opt/my viewer/run\" \"say \\\"hi\\\" \\$HOME\" %f",
       {{"/opt/my viewer/run", "say \"hi\" $HOME", files[0]}, {"/opt/my viewer/run", "say \"hi\" $HOME", files[1]}}},
      {"  viewer\t\t%F  ", {{"viewer", files[0], files[1]}}},
      {"\"\" %F", {}},         // no program
      {"", {}},                // nothing at all
      {"\"viewer %F", {}},     // an unclosed quote
  };
  for (const auto& c : cases) EXPECT_EQ(desktopCommandLines(c.exec, files), c.lines) << c.exec;
}

}  // namespace
