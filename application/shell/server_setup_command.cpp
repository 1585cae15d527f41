// "Quorvel --setup-server": makes the database of a server, its two group
// roles, the schema of its catalog list and its first administrator on a
// PostgreSQL server, with the same set-up the client's own code runs.
//
// The administrator's password is read from QUORVEL_ADMIN_PASSWORD or asked
// for on the terminal (not echoed); it is never printed. The server owner's
// login uses libpq's own ways: PGPASSWORD, ~/.pgpass or the socket's peer check.
#include "application/shell/server_setup_command.h"

#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include "platform/qcore/pg/pg_server_store.h"

namespace quorvel {
namespace {

const char kUsage[] =
    "usage: Quorvel --setup-server --host HOST [--port PORT] --user OWNER --login ADMIN\n"
    "                [--database NAME] [--sslmode MODE]\n"
    "  HOST   the server's host name, or the folder of its socket\n"
    "  OWNER  a PostgreSQL role that may make databases and roles (its password:\n"
    "         PGPASSWORD, ~/.pgpass or none on a local socket)\n"
    "  ADMIN  the first administrator of the catalogs (its password:\n"
    "         QUORVEL_ADMIN_PASSWORD, else asked for)\n"
    "  NAME   the database of the server (quorvel)\n";

// A line read from the terminal with its echo off; false without a terminal.
bool askHidden(const char* prompt, std::string* out) {
  FILE* tty = std::fopen("/dev/tty", "r+");
  if (!tty) return false;
  std::fputs(prompt, tty);
  std::fflush(tty);
  termios old{};
  const bool terminal = tcgetattr(fileno(tty), &old) == 0;
  if (terminal) {
    termios quiet = old;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    tcsetattr(fileno(tty), TCSAFLUSH, &quiet);
  }
  out->clear();
  for (int c; (c = std::fgetc(tty)) != EOF && c != '\n';) out->push_back(static_cast<char>(c));
  if (terminal) tcsetattr(fileno(tty), TCSAFLUSH, &old);
  std::fputs("\n", tty);
  std::fclose(tty);
  return true;
}

}  // namespace

bool isServerSetUpCommand(int argc, char** argv) { return argc > 1 && std::strcmp(argv[1], "--setup-server") == 0; }

int runServerSetUpCommand(int argc, char** argv) {
  qcore::PgServerSettings server;
  qcore::PgLogin owner{"", "", "quorvel-setup"};
  std::string admin;
  for (int i = 2; i < argc; ++i) {
    const std::string key = argv[i];
    if (key == "--help") {
      std::cout << kUsage;
      return 0;
    }
    if (i + 1 >= argc) {
      std::cerr << "Quorvel --setup-server: " << key << " needs a value\n" << kUsage;
      return 2;
    }
    const std::string value = argv[++i];
    if (key == "--host") server.host = value;
    else if (key == "--port") {
      char* end = nullptr;
      const long port = std::strtol(value.c_str(), &end, 10);
      if (value.empty() || *end || port < 1 || port > 65535) {
        std::cerr << "Quorvel --setup-server: the port \"" << value << "\" is not a number from 1 to 65535\n";
        return 2;
      }
      server.port = static_cast<int>(port);
    } else if (key == "--user") owner.user = value;
    else if (key == "--login") admin = value;
    else if (key == "--database") server.database = value;
    else if (key == "--sslmode") server.sslmode = value;
    else {
      std::cerr << "Quorvel --setup-server: unknown argument " << key << "\n" << kUsage;
      return 2;
    }
  }
  if (server.host.empty() || owner.user.empty() || admin.empty()) {
    std::cerr << "Quorvel --setup-server: --host, --user and --login are needed\n" << kUsage;
    return 2;
  }
  std::string password;
  if (const char* given = std::getenv("QUORVEL_ADMIN_PASSWORD")) {
    password = given;
  } else {
    std::string again;
    if (!askHidden(("Password of the administrator \"" + admin + "\": ").c_str(), &password) ||
        !askHidden("The same password again: ", &again)) {
      std::cerr << "Quorvel --setup-server: no terminal to ask for the password: set QUORVEL_ADMIN_PASSWORD\n";
      return 2;
    }
    if (again != password) {
      std::cerr << "Quorvel --setup-server: the two passwords differ\n";
      return 2;
    }
  }
  if (password.empty()) {
    std::cerr << "Quorvel --setup-server: the administrator's password may not be empty\n";
    return 2;
  }
  const qcore::Status st = qcore::PgServerStore::makeServer(server, owner, admin, password);
  if (!st) {
    std::cerr << "Quorvel --setup-server: " << st.message() << "\n";
    return 1;
  }
  std::cout << "The database \"" << server.database << "\" on " << server.host << ":" << server.port
            << " is ready for catalogs; its administrator is \"" << admin << "\".\n";
  return 0;
}

}  // namespace quorvel
