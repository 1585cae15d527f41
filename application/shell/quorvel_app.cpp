#include "application/shell/quorvel_app.h"

#include <cstdlib>
#include <string>
#include <unistd.h>

#include "application/base/command_words.h"
#include "application/shell/file_types.h"
#include "application/shell/hand_over.h"
#include "application/shell/run_application.h"
#include "application/shell/start_mutex.h"
#include "platform/com/type_library.h"
#include "platform/mfc/command_line_info.h"
#include "platform/mfc/ole_app.h"
#include "platform/mfc/ole_factory.h"
#include "platform/orvik/interface_ptr.h"
#include "platform/orvik/startup.h"
#include "platform/orvik/text_codec.h"
#include "platform/orvik/time_utils.h"
#include "platform/win32/kernel/kernel.h"

namespace {

constexpr const char* kAutomationProgID = "Quorvel6.Application";
constexpr const char* kAutomationClassID = "{11CB62B6-0CC8-42BB-86BF-5BF98DD9A117}";

// The type library "Quorvel_6.tlb" beside the program; a failure is ignored.
void registerTypeLibrary() {
  char path[MAX_PATH] = {};
  if (!GetModuleFileNameA(nullptr, path, sizeof path)) return;
  std::string library = path;
  const size_t slash = library.find_last_of('/');
  library = library.substr(0, slash == std::string::npos ? 0 : slash + 1) + "Quorvel_6.tlb";
  const std::u16string wide = ucpUTF8ToUTF16(library);
  CInterfacePtr<ITypeLib> typeLibrary;
  if (LoadTypeLib(reinterpret_cast<LPCOLESTR>(wide.c_str()), typeLibrary.put()) == S_OK && typeLibrary)
    RegisterTypeLib(typeLibrary.get(), reinterpret_cast<LPCOLESTR>(wide.c_str()), nullptr);
}

}  // namespace

void registerAutomationEntries(const char* programPath) {
  const std::string classKey = std::string("CLSID\\") + kAutomationClassID;
  setRegistryDefault(kAutomationProgID, kAutomationProgID);
  setRegistryDefault((std::string(kAutomationProgID) + "\\CLSID").c_str(), kAutomationClassID);
  setRegistryDefault(classKey.c_str(), kAutomationProgID);
  setRegistryDefault((classKey + "\\ProgID").c_str(), kAutomationProgID);
  setRegistryDefault((classKey + "\\LocalServer32").c_str(), (std::string("\"") + programPath + "\"").c_str());
}

BOOL CQuorvelApp::InitInstance() {
  if (!AfxOleInit()) return FALSE;
  CCommandLineInfo info;
  ParseCommandLine(info);

  oiuNoDaylightSavingTimeCorrection();
  const double startTime = oiuCurrentPreciseTime();
  // An instance that is still starting holds the mutex until it is ready.
  waitForStartingInstance(startTime);

  COleObjectFactory::RegisterAll();
  // Names are handed over absolute: the running instance has a folder of its own.
  std::u16string folder;
  if (char* cwd = getcwd(nullptr, 0)) {
    folder = ucpUTF8ToUTF16(cwd);
    std::free(cwd);
  }
  if (!handOverToRunningInstance(absoluteFileWords(GetCommandLine_Unicode(), folder))) {
    const int code = ExitInstance();
    std::exit(code);
  }
  if (!acquireStartMutex()) return FALSE;

  COleObjectFactory::UpdateRegistryAll(TRUE);
  char program[MAX_PATH] = {};
  if (GetModuleFileNameA(nullptr, program, sizeof program)) registerAutomationEntries(program);
  registerTypeLibrary();

  runApplication(m_hInstance, m_hPrevInstance, m_lpCmdLine.c_str(), m_nCmdShow);
  releaseStartMutex();
  return FALSE;
}
