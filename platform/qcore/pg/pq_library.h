#pragma once
// libpq, loaded when the first server connection is made: a client that only
// opens catalog files never maps it, nor the TLS, Kerberos and LDAP libraries
// it brings. The functions are called through this table, with the types of
// libpq's own header.

#include <libpq-fe.h>

#include <string>

namespace qcore {

struct PqLibrary {
#define QCORE_PQ_FUNCTIONS(X)                                                                                   \
  X(PQclear) X(PQcmdStatus) X(PQcmdTuples) X(PQconnectdbParams) X(PQconsumeInput) X(PQencryptPasswordConn)     \
  X(PQenterPipelineMode) X(PQerrorMessage) X(PQescapeIdentifier) X(PQescapeLiteral) X(PQexec)                  \
  X(PQexitPipelineMode) X(PQfinish) X(PQfreemem) X(PQftype) X(PQgetResult) X(PQgetisnull) X(PQgetlength)       \
  X(PQgetvalue) X(PQnfields) X(PQnotifies) X(PQntuples) X(PQpipelineSync) X(PQprepare) X(PQreset)              \
  X(PQresultErrorField) X(PQresultErrorMessage) X(PQresultStatus) X(PQsendQueryParams) X(PQsendQueryPrepared)  \
  X(PQserverVersion) X(PQsetNoticeReceiver) X(PQsocket) X(PQstatus) X(PQtransactionStatus) X(PQunescapeBytea)
#define QCORE_PQ_MEMBER(name) decltype(&::name) name = nullptr;
  QCORE_PQ_FUNCTIONS(QCORE_PQ_MEMBER)
#undef QCORE_PQ_MEMBER
  // Empty when every function above was found; else why libpq is not usable.
  std::string error;
};

// The shared name of the library loaded.
inline constexpr const char* kPqLibraryName = "libpq.so.5";

// libpq, loaded by the first call. Its functions may be used once a
// connection was made through it; before, `error` tells whether it loaded.
const PqLibrary& pq();

// Loads the library of that name into a fresh table (what pq() does once for
// kPqLibraryName).
PqLibrary pqLoad(const char* library);

}  // namespace qcore
