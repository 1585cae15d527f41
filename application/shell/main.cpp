// The client program Quorvel.
#include "application/shell/quorvel_app.h"

namespace {
CQuorvelApp theApp;
}  // namespace

int main(int argc, char** argv) { return AfxWinMain(argc, argv); }
