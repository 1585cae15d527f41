#include "platform/orvik/startup.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <vector>

#include "platform/orvik/app_folders.h"
#include "platform/orvik/strings_file.h"
#include "platform/orvik/text_codec.h"
#include "platform/orvik/thread.h"
#include "platform/orvik/thread_action.h"

HINSTANCE CP_Startup::fhInst = nullptr;
CXString CP_Startup::fzCmdLine;
int CP_Startup::fnCmdShow = 1;
CP_Startup* CP_Startup::gInstance = nullptr;
CXString CP_Environment::fsAppName;

namespace {

struct Language {
  long id;
  const char* code;
  const char* name;       // in English
  const char* localName;  // in the language itself
};
constexpr Language kLanguages[] = {
    {9, "en", "English", "English"},        {7, "de", "German", "Deutsch"},
    {12, "fr", "French", "Français"},       {16, "it", "Italian", "Italiano"},
    {10, "es", "Spanish", "Español"},       {19, "nl", "Dutch", "Nederlands"},
    {29, "sv", "Swedish", "Svenska"},       {20, "no", "Norwegian", "Norsk"},
    {6, "da", "Danish", "Dansk"},           {11, "fi", "Finnish", "Suomi"},
    {22, "pt", "Portuguese", "Português"},  {17, "ja", "Japanese", "日本語"},
    {4, "zh", "Chinese", "中文"},           {18, "ko", "Korean", "한국어"},
    {25, "ru", "Russian", "Русский"},       {21, "pl", "Polish", "Polski"},
    {5, "cs", "Czech", "Čeština"},          {14, "hu", "Hungarian", "Magyar"},
    {8, "el", "Greek", "Ελληνικά"},         {31, "tr", "Turkish", "Türkçe"},
    {13, "he", "Hebrew", "עברית"},          {1, "ar", "Arabic", "العربية"}};

std::mutex gLanguageLock;
std::vector<long> gLanguages;

std::string quotedWord(const std::string& w) {
  if (!w.empty() && w.find_first_of(" \t\"") == std::string::npos) return w;
  std::string out = "\"";
  for (char c : w) {
    if (c == '"') out += '\\';
    out += c;
  }
  return out + "\"";
}

}  // namespace

CP_Startup::CP_Startup(HINSTANCE instance, HINSTANCE, const WCHAR* commandLine, int showCommand, BOOL, BOOL) {
  fhInst = instance;
  fzCmdLine.setUChars(commandLine);
  fnCmdShow = showCommand;
  gInstance = this;
  cthSetMainThreadID(cthGetCurrentThreadID());
  cthOpenActionQueue();
  ursAddStringsFolder(ospGetProgramDir());
}

CP_Startup::~CP_Startup() {
  cthCloseActionQueue();
  if (gInstance == this) gInstance = nullptr;
}

const WCHAR* GetCommandLine_Unicode() {
  static const std::u16string line = [] {
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> words;
    size_t start = 0;
    while (start < all.size()) {
      size_t end = all.find('\0', start);
      if (end == std::string::npos) end = all.size();
      words.push_back(all.substr(start, end - start));
      start = end + 1;
    }
    std::string joined;
    for (size_t i = 1; i < words.size(); ++i) {
      if (!joined.empty()) joined += ' ';
      joined += quotedWord(words[i]);
    }
    return ucpUTF8ToUTF16(joined);
  }();
  return line.c_str();
}

long oiuGetModuleDefaultLanguage() {
  const char* v = nullptr;
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
    if ((v = std::getenv(name)) && *v) break;
  if (!v || std::strlen(v) < 2) return 9;
  for (const auto& l : kLanguages)
    if (std::strncmp(v, l.code, 2) == 0) return l.id;
  return 9;
}

void uiuParseLocales() {
  std::vector<long> found = {oiuGetModuleDefaultLanguage()};
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(ospGetProgramDir(), ec)) {
    std::string name = e.path().filename().string();
    // "<name>.<n>.strings"
    if (name.size() < 10 || name.compare(name.size() - 8, 8, ".strings") != 0) continue;
    std::string stem = name.substr(0, name.size() - 8);
    size_t dot = stem.rfind('.');
    if (dot == std::string::npos) continue;
    char* end = nullptr;
    long id = std::strtol(stem.c_str() + dot + 1, &end, 10);
    if (end && *end == 0 && id > 0 && std::find(found.begin(), found.end(), id) == found.end()) found.push_back(id);
  }
  std::lock_guard<std::mutex> g(gLanguageLock);
  gLanguages = std::move(found);
}

long uiuGetLanguageCount() {
  std::lock_guard<std::mutex> g(gLanguageLock);
  return static_cast<long>(gLanguages.size());
}

long uiuGetIndLanguage(long index) {
  std::lock_guard<std::mutex> g(gLanguageLock);
  return index >= 0 && static_cast<size_t>(index) < gLanguages.size() ? gLanguages[static_cast<size_t>(index)] : 0;
}

CXString uiuLanguageIDToString(long language) {
  for (const auto& l : kLanguages)
    if (l.id == language) return CXString(l.code);
  return CXString();
}

bool uiuGetLanguageData(long language, LanguageData* out) {
  for (const auto& l : kLanguages)
    if (l.id == language) {
      *out = {l.id, CXString(l.code), CXString::fromUTF8(l.name), CXString::fromUTF8(l.localName)};
      return true;
    }
  return false;
}

CXString secGetVersionString2(long withPlatform) {
  constexpr const char* kVersion = "6.0.1";
#if defined(__x86_64__)
  constexpr const char* kPlatform = " (Linux x86-64)";
#elif defined(__aarch64__)
  constexpr const char* kPlatform = " (Linux ARM64)";
#else
  constexpr const char* kPlatform = " (Linux)";
#endif
  return CXString::fromUTF8(std::string(kVersion) + (withPlatform ? kPlatform : ""));
}
