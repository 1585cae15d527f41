/*
 * Groups the flat list of native rows into one method table per Java class and hands each table to
 * addNativeClass. The work runs inside a call_once, so later calls to publishNativeTables only
 * return the class count again. The tables live in a function-local static, because the registered
 * descriptors are passed by address. If the call log is asked for, an exit handler reads the row
 * counters and writes the rows that were called.
 */
#include "application/java/native_table.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/orvik/java_bridge.h"

namespace {

// The three vectors run in parallel, one entry per class. The descriptors point into the other
// two, so neither may change once the descriptors are built.
struct PublishedTables {
  std::vector<std::string> classPaths;
  std::vector<std::vector<JNINativeMethod>> methods;
  std::vector<JavaNativeClass> descriptors;
};

// Writes the rows this process called into the folder QUORVEL_NATIVE_CALL_LOG
// names (made if missing); runs at exit.
void writeNativeCallLog() {
  const char* folder = std::getenv("QUORVEL_NATIVE_CALL_LOG");
  if (!folder || !*folder) return;
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) {
    std::fprintf(stderr, "native call log: cannot make %s: %s\n", folder, error.message().c_str());
    return;
  }
  const std::string path = std::string(folder) + "/" + std::to_string(::getpid()) + ".calls";
  FILE* f = std::fopen(path.c_str(), "w");
  if (!f) {
    std::fprintf(stderr, "native call log: cannot write %s\n", path.c_str());
    return;
  }
  for (size_t i = 0; i < kNativeRowCount; ++i) {
    const uint32_t calls = gNativeRowCalls[i].load(std::memory_order_relaxed);
    // Rows that were not called leave no line, so a missing row means a count of zero.
    if (calls == 0) continue;
    const NativeRow& r = kNativeRows[i];
    std::fprintf(f, "%s\t%s\t%s\t%u\n", r.classPath, r.name, r.signature, calls);
  }
  // Buffered output may reach the disk only here, so a full disk can first show as a failing
  // close.
  if (std::fclose(f) != 0) std::fprintf(stderr, "native call log: cannot write %s\n", path.c_str());
}

}  // namespace

size_t publishNativeTables() {
  static std::once_flag once;
  static PublishedTables tables;
  std::call_once(once, [] {
    std::map<std::string, size_t> index;
    for (size_t i = 0; i < kNativeRowCount; ++i) {
      const NativeRow& row = kNativeRows[i];
      // A known class keeps its index and a new one gets the next: rows of classes A, A, B give 0,
      // 0, 1.
      auto [it, added] = index.emplace(row.classPath, tables.methods.size());
      if (added) {
        tables.classPaths.emplace_back(row.classPath);
        tables.methods.emplace_back();
      }
      tables.methods[it->second].push_back(
          JNINativeMethod{const_cast<char*>(row.name), const_cast<char*>(row.signature), row.function});
    }
    // Every table ends with an all-zero entry.
    for (auto& m : tables.methods) m.push_back(JNINativeMethod{nullptr, nullptr, nullptr});
    // Pointers are taken only now that the strings and method arrays have their final places;
    // growing those vectors later could leave the pointers dangling.
    tables.descriptors.reserve(tables.methods.size());
    for (size_t i = 0; i < tables.methods.size(); ++i)
      tables.descriptors.push_back(JavaNativeClass{tables.classPaths[i].c_str(), tables.methods[i].data()});
    for (const JavaNativeClass& d : tables.descriptors) addNativeClass(&d);
    if (std::getenv("QUORVEL_NATIVE_CALL_LOG")) std::atexit(writeNativeCallLog);
  });
  return tables.descriptors.size();
}
