#pragma once
// What the natives of com/orvik/quorvel/Server, ServerCatalogs and
// ServerCatalog share: the report of a core status, the entries of the list
// of catalogs made into Java objects, and their arguments.

#include <string>

#include "application/java/natives/core_natives.h"
#include "platform/qcore/server.h"

namespace corenatives::server {

constexpr const char* kSource = "JServer";

inline long report(const qcore::Status& st) { return qcReportStatus(st, kSource, __LINE__); }

// A core call that gives an entry, made into a Java ServerCatalog.
template <class T, class Work>
jobject entryResult(JNIEnv* env, jobject self, Work&& work) {
  return callOnPeer<T, jobject>(env, self, nullptr, [&](T* peer, jobject& out) {
    CServerCatalog* entry = nullptr;
    return report(work(peer, &entry)) && giveJava(env, "ServerCatalog", entry, &out);
  });
}

// A Java text that must be there (null fails).
inline long neededText(JNIEnv* env, jstring text, const char* what, std::string* out) {
  if (!text) return report(qcore::fail(qcore::Error::InvalidArgument, std::string("no ") + what + " given"));
  return textOf(env, text, out);
}

// A Java GUID; null gives the null GUID.
inline long guidOf(JNIEnv* env, jobject guid, GUID* out) {
  *out = GUID{};
  return guid ? to_GUID(env, guid, out) : 1;
}

}  // namespace corenatives::server
