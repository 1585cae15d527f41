#pragma once
// The native methods of the Java classes, one row each in registration order,
// as gen_natives.py writes them from natives.tsv. A row that is not built yet
// has a stub that throws java.lang.UnsupportedOperationException naming it.

#include <jni.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

struct NativeRow {
  const char* classPath;  // "com/orvik/quorvel/Pack"
  const char* name;
  const char* signature;
  bool isStatic;
  bool built;
  void* function;
};

extern const NativeRow kNativeRows[];
extern const size_t kNativeRowCount;

// Publishes the rows as one method table per class (addNativeClass); once per
// process, before the VM registers them. The number of classes.
size_t publishNativeTables();
// Rows not built yet.
size_t countUnbuiltNatives();

// Calls per row, counted by the built rows' trampolines. With
// QUORVEL_NATIVE_CALL_LOG naming a folder, a process that published the tables
// writes the rows it called there when it exits ("<pid>.calls": class, method,
// descriptor and count, tab-separated, one row a line).
extern std::atomic<uint32_t> gNativeRowCalls[];
inline void noteNativeCall(size_t row) { gNativeRowCalls[row].fetch_add(1, std::memory_order_relaxed); }

// The stubs: the exception names the row's class, method and descriptor.
void throwUnbuiltNativeRow(JNIEnv* env, size_t row);
template <class R>
R throwUnbuiltNative(JNIEnv* env, size_t row) {
  throwUnbuiltNativeRow(env, row);
  if constexpr (!std::is_void_v<R>) return R{};
}
