#pragma once
// The framework's start object and environment. CP_Startup lives for the whole
// run of a program: it records the start arguments, makes the constructing
// thread the main thread of thread actions, opens the action queue, and adds
// the program's folder to the strings folders. Its destruction closes the
// action queue (what is queued still runs).
//
// The user-interface layer adds the message loop on top of this.

#include "platform/orvik/xstring.h"

class CP_Startup {
 public:
  CP_Startup(HINSTANCE instance, HINSTANCE previous, const WCHAR* commandLine, int showCommand, BOOL flag1,
             BOOL flag2);
  ~CP_Startup();
  CP_Startup(const CP_Startup&) = delete;
  CP_Startup& operator=(const CP_Startup&) = delete;

  static HINSTANCE fhInst;
  static CXString fzCmdLine;
  static int fnCmdShow;
  static CP_Startup* gInstance;
};

struct CP_Environment {
  // The application's name as the framework shows it.
  static CXString fsAppName;
};

// The program's arguments (not its own path) as UTF-16 text: words separated by
// one blank, a word with blanks or quotes in double quotes (inner quotes as \").
const WCHAR* GetCommandLine_Unicode();

// Languages: numbers as the primary language ids of Windows (9 English, 7
// German, 12 French, 16 Italian, 10 Spanish, 17 Japanese, ...). The module's
// default language comes from LC_ALL, LC_MESSAGES or LANG (English when none).
long oiuGetModuleDefaultLanguage();
// Finds the languages the strings files of the program offer ("<name>.<n>.strings"
// files beside the program) and the default one.
void uiuParseLocales();
long uiuGetLanguageCount();
long uiuGetIndLanguage(long index);  // 0 outside the list
// The two-letter code of a language ("en"); empty for an unknown one.
CXString uiuLanguageIDToString(long language);
// The framework's record of a language: its number, two-letter code, name in
// English and name in the language itself; false for an unknown language.
struct LanguageData {
  long id = 0;
  CXString code, name, localName;
};
bool uiuGetLanguageData(long language, LanguageData* out);

// The product's version as the About box shows it: "6.0.1", with `long` 1
// followed by the build configuration ("6.0.1 (Linux x86-64)").
CXString secGetVersionString2(long withPlatform);
