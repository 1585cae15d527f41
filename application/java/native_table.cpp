#include "application/java/native_table.h"

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/orvik/java_bridge.h"

namespace {

struct PublishedTables {
  std::vector<std::string> classPaths;
  std::vector<std::vector<JNINativeMethod>> methods;
  std::vector<JavaNativeClass> descriptors;
};

}  // namespace

size_t publishNativeTables() {
  static std::once_flag once;
  static PublishedTables tables;
  std::call_once(once, [] {
    std::map<std::string, size_t> index;
    for (size_t i = 0; i < kNativeRowCount; ++i) {
      const NativeRow& row = kNativeRows[i];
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
    tables.descriptors.reserve(tables.methods.size());
    for (size_t i = 0; i < tables.methods.size(); ++i)
      tables.descriptors.push_back(JavaNativeClass{tables.classPaths[i].c_str(), tables.methods[i].data()});
    for (const JavaNativeClass& d : tables.descriptors) addNativeClass(&d);
  });
  return tables.descriptors.size();
}

size_t countUnbuiltNatives() {
  size_t n = 0;
  for (size_t i = 0; i < kNativeRowCount; ++i)
    if (!kNativeRows[i].built) ++n;
  return n;
}

void throwUnbuiltNativeRow(JNIEnv* env, size_t row) {
  if (row >= kNativeRowCount) return;
  const NativeRow& r = kNativeRows[row];
  javaThrow(env, "java/lang/UnsupportedOperationException",
            std::string("not built yet: ") + r.classPath + "." + r.name + r.signature);
}
