#include "application/shell/run_application.h"

#include <climits>
#include <cstdlib>

#include "application/shell/application.h"
#include "application/shell/start_mutex.h"
#include "application/base/start_state.h"
#include "application/shell/user_folders.h"
#include "platform/orvik/component_registry.h"
#include "platform/orvik/orvik_com.h"
#include "platform/orvik/startup.h"
#include "platform/orvik/ui/ui_idler.h"
#include "platform/win32/kernel/kernel.h"

namespace {
bool g_initialized = false;

// The program file by its name on disk.
void findProgramPath() {
  char path[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, path, sizeof path);
  char resolved[PATH_MAX];
  if (realpath(path, resolved) && std::char_traits<char>::length(resolved) < MAX_PATH) setProgramPath(resolved);
  else setProgramPath(path);
}
}  // namespace

bool applicationInitialized() { return g_initialized; }

int runApplication(HINSTANCE instance, HINSTANCE previous, const char*, int showCommand) {
  {
    CP_Startup startup(instance, previous, GetCommandLine_Unicode(), showCommand, FALSE, FALSE);
    setResourceInstance(instance);
    comInit();
    findProgramPath();
    CXString::setProductName(CXString::fromUTF8(getProductName()));
    CP_Environment::fsAppName = CXString::fromUTF8("__APPLICATION__").AdaptToProduct();
    comregRegisterModules();
    uiuParseLocales();
    copyConfigurationFolder();
    createApplicationDataFolders();
    CXString localName;
    if (localName.loadRsrc(getStringsResourceName(), 2000) && !localName.isEmpty()) CP_Environment::fsAppName = localName;

    auto* application = new (std::nothrow) CApplication(getProgramPathBuffer(), getResourceInstance());
    if (application && application->initialize()) {
      g_initialized = true;
      releaseStartMutex();
      application->StartIdling();
      application->Run();
    }
    shutdownApplication();
  }
  return 0;
}

void shutdownApplication() {
  if (CApplication* application = getApplication()) {
    if (g_initialized) application->StopIdling();
    delete application;
    setApplication(nullptr);
  }
  comExit();
}
