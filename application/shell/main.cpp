// The client program Quorvel.
#include "application/shell/quorvel_app.h"
#include "application/shell/server_setup_command.h"
#include "platform/win32/controls/runtime_check.h"

namespace {
CQuorvelApp theApp;
}  // namespace

int main(int argc, char** argv) {
  if (quorvel::isServerSetUpCommand(argc, argv)) return quorvel::runServerSetUpCommand(argc, argv);
  // Without its runtime folder the client could neither hand over to a running
  // instance nor reach the viewer: it says why.
  if (!ctlCheckRuntimeFolder("Quorvel")) return 2;
  return AfxWinMain(argc, argv);
}
