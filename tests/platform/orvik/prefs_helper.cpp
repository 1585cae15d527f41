// Another run of a program, for the preference tests: "write" stores a few
// values, "check" exits 0 when it reads the values the test stored.
#include <cstring>

#include "platform/orvik/prefs.h"

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  if (std::strcmp(argv[1], "write") == 0) {
    bool ok = CPrefs::setPrefInteger("LoopInterval", 42) && CPrefs::setPrefString("QuickSearch", CXString(u"caf\u00E9")) &&
              CPrefs::setPrefBinary("AssetInformationRect", "0123456789abcdefghij", 20);
    return ok ? 0 : 1;
  }
  if (std::strcmp(argv[1], "check") == 0) {
    CPack pack;
    bool ok = CPrefs::getPrefInteger("FromTest", 0) == -7 &&
              CPrefs::getPrefString("FromTestText").equals(CXString("written by the test")) &&
              CPrefs::getPrefPack("FromTestPack", pack) && pack.count() == 1;
    return ok ? 0 : 1;
  }
  return 2;
}
