#pragma once
// Sets LANG (and clears LC_ALL) for one test, and puts them back after it.

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/win32/nls/nls.h"

namespace nlstest {

class UserLocale {
 public:
  explicit UserLocale(const char* lang, const char* lcAll = nullptr) {
    save("LANG", lang_);
    save("LC_ALL", lcAll_);
    set("LANG", lang);
    set("LC_ALL", lcAll);
  }
  ~UserLocale() {
    set("LANG", lang_ ? lang_->c_str() : nullptr);
    set("LC_ALL", lcAll_ ? lcAll_->c_str() : nullptr);
  }

 private:
  static void save(const char* var, std::optional<std::string>& slot) {
    if (const char* v = std::getenv(var)) slot = v;
  }
  static void set(const char* var, const char* value) {
    if (value) setenv(var, value, 1);
    else unsetenv(var);
  }
  std::optional<std::string> lang_, lcAll_;
};

// GetLocaleInfoA of the user's locale as a string ("" on failure).
inline std::string localeInfo(LCTYPE type, LCID lcid = LOCALE_USER_DEFAULT) {
  char buf[128];
  return GetLocaleInfoA(lcid, type, buf, sizeof buf) > 0 ? std::string(buf) : std::string();
}

}  // namespace nlstest
