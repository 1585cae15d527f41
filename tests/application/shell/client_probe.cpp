// The client, telling the file $CLIENT_PROBE_LOG every command line it parses
// ("text <UTF-8>", then "file <UTF-8>" per file it opens) and its end ("end").
#include <cstdio>
#include <cstdlib>

#include "application/shell/application.h"
#include "application/base/command_words.h"
#include "application/shell/quorvel_app.h"
#include "platform/orvik/text_codec.h"

namespace {

CQuorvelApp theApp;

void logLine(const char* kind, std::u16string_view text) {
  const char* path = std::getenv("CLIENT_PROBE_LOG");
  if (!path) return;
  if (FILE* f = std::fopen(path, "a")) {
    std::fprintf(f, "%s %s\n", kind, ucpUTF16ToUTF8(text).c_str());
    std::fclose(f);
  }
}

void observe(std::u16string_view text) {
  logLine("text", text);
  for (const auto& file : commandLineFiles(text)) logLine("file", file);
}

}  // namespace

int main(int argc, char** argv) {
  CApplication::setCommandLineObserver(observe);
  const int code = AfxWinMain(argc, argv);
  logLine("end", u"");
  return code;
}
