// The catalog benchmark's plain inserts as a program of their own, so SQLite
// runs with its defaults and nothing the catalog library sets for the
// process: `plain_sqlite_inserts CATALOG F1 F2 F3 F4 F5` fills the catalog
// the library made at CATALOG (the short IDs of its five fields given) and
// prints the milliseconds the inserts took.
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "bench/qcore/plain_inserts.h"

int main(int argc, char** argv) {
  if (argc != 7) {
    std::fprintf(stderr, "usage: %s CATALOG F1 F2 F3 F4 F5\n", argv[0]);
    return 2;
  }
  int fields[5];
  for (int i = 0; i < 5; ++i) fields[i] = std::atoi(argv[2 + i]);
  quorvel::bench::PlainInserts plain(argv[1], fields);
  const auto t0 = std::chrono::steady_clock::now();
  plain.fill();
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  std::printf("%.3f\n", ms);
  return 0;
}
