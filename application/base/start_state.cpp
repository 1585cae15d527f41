/*
 * Holds the start's process-wide values in plain globals without a lock. The host pointer is
 * borrowed, and the two shortcuts through it cope with its absence.
 */
#include "application/base/start_state.h"

#include <cstring>

namespace {
char g_programPath[MAX_PATH] = {};
char g_stringsName[16] = "Strings";
HINSTANCE g_instance = nullptr;
CApplicationHost* g_host = nullptr;
}  // namespace

const char* getProductName() { return "Quorvel_6"; }

long getProgramPath(char* path) {
  // Copies the whole array, whatever the path's length, so a smaller target would be overrun.
  std::memcpy(path, g_programPath, MAX_PATH);
  return 0;
}

const char* getProgramPathBuffer() { return g_programPath; }

void setProgramPath(const char* path) {
  // With the array zeroed and its last byte never written, the path always ends in a null; a null
  // `path` clears it.
  std::memset(g_programPath, 0, sizeof g_programPath);
  if (path) std::strncpy(g_programPath, path, MAX_PATH - 1);
}

const char* getStringsResourceName() { return g_stringsName; }
HINSTANCE getResourceInstance() { return g_instance; }
void setResourceInstance(HINSTANCE instance) { g_instance = instance; }
CApplicationHost* getApplicationHost() { return g_host; }
void setApplicationHost(CApplicationHost* host) { g_host = host; }
CP_M_Commander* applicationCommander() { return g_host ? g_host->commander() : nullptr; }
const char* applicationResourceModule() { return g_host ? g_host->getResourceModule() : ""; }
