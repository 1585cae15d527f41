#include "viewer/app/startup.h"

#include "viewer/app/document_windows.h"

#include <clocale>
#include <cstring>

#include "platform/win32/gdi/gdi.h"
#include "platform/win32/user/user.h"
#include "viewer/app/command_line.h"
#include "viewer/app/global_state.h"
#include "viewer/app/link_follow.h"
#include "viewer/app/prefs_file.h"
#include "viewer/app/resources.h"
#include "viewer/appstate/app_callbacks.h"
#include "viewer/appstate/window_globals.h"
#include "viewer/app/window_procs.h"
#include "viewer/base/geometry/mapping.h"
#include "viewer/base/lineends.h"
#include "viewer/port/atm.h"
#include "viewer/port/fontlist.h"
#include "viewer/port/port.h"
#include "viewer/system/sysui.h"
#include "viewer/dialogs/controls.h"
#include "viewer/doc/document.h"
#include "viewer/dialogs/dialogs.h"
#include "viewer/dialogs/tips.h"
#include "viewer/links/link_request.h"
#include "viewer/links/links.h"
#include "viewer/requests/api_attributes.h"
#include "viewer/dialogs/print_view/print_view.h"
#include "viewer/requests/dispatcher.h"
#include "viewer/requests/pointer_requests.h"
#include "viewer/requests/redlining_tools.h"
#include "viewer/requests/request_record.h"
#include "viewer/requests/shared_map.h"
#include "viewer/model/transform_operation.h"
#include "viewer/text/text_objects.h"

namespace {

constexpr DWORD kMdiClientStyle = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_VSCROLL | WS_HSCROLL;
constexpr int kLineEndCrLf = 2;
HACCEL g_accelerators = nullptr;

// Hands a command line to a viewer that runs already.
void forwardCommandLine(HWND viewer, LPCSTR commandLine) {
  COPYDATASTRUCT data{};
  data.dwData = REQ_COMMAND_LINE;
  data.cbData = static_cast<DWORD>(std::strlen(commandLine) + 1);
  data.lpData = const_cast<char*>(commandLine);
  SendMessageA(viewer, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
}

void installBaseServices() {
  BaseServices services;
  services.loadString = vwLoadString;
  services.frameWindow = vwGetFrameWindow;
  services.pollContinue = vwPollContinue;
  services.documentRecordOf = [](HWND window) -> void* { return docFromHandle(window); };
  sysInstallServices(services);
}

bool isKeyMessage(UINT msg) { return msg >= WM_KEYFIRST && msg <= WM_KEYFIRST + 8; }

}  // namespace

bool vwPollContinue() { return true; }

void vwLoadProgramAccelerators(HINSTANCE instance) { g_accelerators = vwLoadAcceleratorTable(instance, "AppAccel"); }

bool vwInitApplication(HINSTANCE instance, HINSTANCE previousInstance, LPCSTR commandLine, int showCommand) {
  if (previousInstance) return false;
  if (HWND running = FindWindowA(kFrameClassName, nullptr)) {
    if (commandLine && *commandLine) forwardCommandLine(running, commandLine);
    return false;
  }

  vwClearWindowGlobals();
  WindowGlobals* g = vwGetWindowGlobals();
  g->programInstance = instance;
  g->resourceModule = instance;
  if (!vwRegisterWindowClasses(instance)) return false;

  RECT work{};
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  char16_t title16[256];
  vwLoadString(title16, kStringFrameTitle);
  char title[129] = {};
  for (int i = 0; i < 128 && title16[i]; ++i) title[i] = static_cast<char>(title16[i] < 0x80 ? title16[i] : '?');
  HWND frame = CreateWindowExA(0, kFrameClassName, title, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, work.left, work.top,
                               work.right - work.left, work.bottom - work.top, nullptr, nullptr, instance, nullptr);
  if (!frame) return false;
  g->frame = frame;

  CLIENTCREATESTRUCT clientCreate{nullptr, 1};
  RECT inside{};
  GetClientRect(frame, &inside);
  HWND client = CreateWindowExA(0, "mdiclient", nullptr, kMdiClientStyle, 0, 0, inside.right, inside.bottom, frame,
                                nullptr, instance, &clientCreate);
  if (!client) {
    DestroyWindow(frame);
    g->frame = nullptr;
    return false;
  }
  ShowWindow(client, SW_SHOW);
  g->mdiClient = client;
  g->reserved = 0;
  g->toolWindow = nullptr;
  g->imeWindow = nullptr;  // no input-method windows on this platform

  // Started by a client (show 7) the viewer works unseen.
  ShowWindow(frame, showCommand == SW_SHOWMINNOACTIVE ? SW_HIDE : showCommand);
  UpdateWindow(frame);
  GdiSetBatchLimit(1);
  return true;
}

Result vwInitEnvironment() {
  docInstallModelNeighbours();
  vwInstallDocumentWindows();
  txtInstallModelNeighbours();
  reqInstallApiAttributeEntries();
  reqInstallHotspotPressHooks();
  reqInstallRedliningStore();
  linkInstallModelNeighbours();
  prefInstallPreferencesFile();
  linkInstallAddressParser();
  linkInstallFollower();
  reqInstallPrintHandler(prnPrintViewRequest);
  rndInitDrawState(appGetDrawTransform());
  dlgRegisterDialogClass();
  dlgInitTipState();
  geoSetResolution(static_cast<int16_t>(sysGetScreenDpi()));
  fntStartATM();
  gpInitSharedFonts();
  fntBuildFontList();
  gpCreatePatternBrushes();
  strSetLineEndMode(kLineEndCrLf, sysGetLocaleDecimalSeparator());
  std::setlocale(LC_CTYPE, "");
  sysInitCom();
  char16_t texts[kStringUnits];
  if (Result r = vwLoadString(texts, kStringWindowMenu); r != resOk) return r;
  return vwSetWindowMenuTexts(vwGetFrameWindow(), texts);
}

void vwExitApplication() {
  gpDisposePatternBrushes();
  fntDisposeFontList();
  gpDisposeSharedFonts();
  fntFinishATM();
  dlgEndTips();
  reqCloseSharedMap();
}

bool vwTranslateLoopMessage(MSG* msg) {
  WindowGlobals* g = vwGetWindowGlobals();
  if (g->mdiClient && TranslateMDISysAccel(g->mdiClient, msg)) return true;
  if (isKeyMessage(msg->message) && msg->hwnd == g->mdiClient) msg->hwnd = g->frame;
  if (vwTranslateAccelerator(g->frame, g_accelerators, msg)) return true;
  return g->toolWindow && vwIsToolDialogMessage(g->toolWindow, msg);
}

void vwRunMessageLoop() {
  MSG msg{};
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    if (vwTranslateLoopMessage(&msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

int WinMain(HINSTANCE instance, HINSTANCE previousInstance, LPSTR commandLine, int showCommand) {
  vwInstallCallbacks();
  if (!appCallbacksComplete()) return 0;
  installBaseServices();
  if (!vwInitApplication(instance, previousInstance, commandLine, showCommand)) return 0;
  vwLoadProgramAccelerators(instance);
  appInitGlobals();
  vwInitEnvironment();
  if (appGetCallbacks()->startUp() == resOk) {
    vwParseCommandLine(commandLine);
    vwRunMessageLoop();
  }
  vwExitApplication();
  return 0;
}
