#include "tests/support/test_env.h"
#include "tests/support/corpus.h"

#include <cstdlib>
#include <stdexcept>
#include <unistd.h>

#ifndef QUORVEL_FALLBACK_DIR
#define QUORVEL_FALLBACK_DIR "."
#endif
#ifndef QUORVEL_CORPUS_DIR
#define QUORVEL_CORPUS_DIR "../shared/corpus"
#endif

namespace fs = std::filesystem;

namespace quorvel::test {
namespace {

fs::path makeRoot() {
  std::string tmpl = (fs::temp_directory_path() / "quorvel-test-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("cannot create the test folder");
  return tmpl;
}

fs::path envPath(const char* name, const char* fallback) {
  const char* v = std::getenv(name);
  return v && *v ? fs::path(v) : fs::path(fallback);
}

}  // namespace

const fs::path& testRoot() {
  static const fs::path root = makeRoot();
  return root;
}

fs::path freshDir(const std::string& name) {
  fs::path p = testRoot() / "work" / name;
  fs::remove_all(p);
  fs::create_directories(p);
  return p;
}

fs::path sourceDir() { return envPath("QUORVEL_SOURCE_DIR", QUORVEL_FALLBACK_DIR); }
fs::path binaryDir() { return envPath("QUORVEL_BINARY_DIR", "."); }

fs::path corpusDir(const fs::path& sub) {
  const fs::path root = envPath("QUORVEL_CORPUS_DIR", QUORVEL_CORPUS_DIR);
  return sub.empty() ? root : root / sub;
}

void setUpEnvironment() {
  const fs::path& root = testRoot();
  const struct { const char* var; const char* sub; } dirs[] = {
      {"XDG_CONFIG_HOME", "config"}, {"XDG_DATA_HOME", "data"},
      {"XDG_RUNTIME_DIR", "runtime"}, {"TMPDIR", "tmp"}, {"HOME", "home"}};
  for (const auto& d : dirs) {
    fs::path p = root / d.sub;
    fs::create_directories(p);
    fs::permissions(p, fs::perms::owner_all, fs::perm_options::replace);
    setenv(d.var, p.c_str(), 1);
  }
}

}  // namespace quorvel::test
