#pragma once
// "Quorvel --setup-server": prepares a PostgreSQL server for catalogs from the
// command line, before any window opens.

namespace quorvel {

// True when the arguments ask for the set-up (argv[1] is "--setup-server").
bool isServerSetUpCommand(int argc, char** argv);
// Runs the set-up the arguments name and says what it did; the exit code.
int runServerSetUpCommand(int argc, char** argv);

}  // namespace quorvel
