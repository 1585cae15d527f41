#include "application/shell/start_state.h"

#include <cstring>

namespace {
char g_programPath[MAX_PATH] = {};
char g_stringsName[16] = "Strings";
HINSTANCE g_instance = nullptr;
CApplication* g_application = nullptr;
}  // namespace

const char* getProductName() { return "Quorvel_6"; }

long getProgramPath(char* path) {
  std::memcpy(path, g_programPath, MAX_PATH);
  return 0;
}

const char* getProgramPathBuffer() { return g_programPath; }

void setProgramPath(const char* path) {
  std::memset(g_programPath, 0, sizeof g_programPath);
  if (path) std::strncpy(g_programPath, path, MAX_PATH - 1);
}

const char* getStringsResourceName() { return g_stringsName; }
HINSTANCE getResourceInstance() { return g_instance; }
void setResourceInstance(HINSTANCE instance) { g_instance = instance; }
CApplication* getApplication() { return g_application; }
void setApplication(CApplication* application) { g_application = application; }
