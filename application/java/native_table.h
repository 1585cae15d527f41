#pragma once
// The native methods of the Java classes, one row each in registration order,
// as gen_natives.py writes them from natives.tsv.

#include <jni.h>

#include <atomic>
#include <cstddef>
#include <cstdint>

struct NativeRow {
  const char* classPath;  // "com/orvik/quorvel/Pack"
  const char* name;
  const char* signature;
  bool isStatic;
  void* function;
};

extern const NativeRow kNativeRows[];
extern const size_t kNativeRowCount;

// Publishes the rows as one method table per class (addNativeClass); once per
// process, before the VM registers them. The number of classes.
size_t publishNativeTables();

// Calls per row, counted by the rows' trampolines. With
// QUORVEL_NATIVE_CALL_LOG naming a folder, a process that published the tables
// writes the rows it called there when it exits ("<pid>.calls": class, method,
// descriptor and count, tab-separated, one row a line).
extern std::atomic<uint32_t> gNativeRowCalls[];
inline void noteNativeCall(size_t row) { gNativeRowCalls[row].fetch_add(1, std::memory_order_relaxed); }
