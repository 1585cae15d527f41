#pragma once
// CQuorvelApplication: the running application as the Java side sees it, a
// counted object the application makes at its start. Its Java peer is a
// JQuorvelApplication (java_wrapper.h).

#include <jni.h>

#include <atomic>
#include <cstdint>
#include <mutex>

#include "platform/orvik/thread_action.h"
#include "platform/orvik/xstring.h"

#include "application/java/java_wrapper.h"

class CApplicationHost;
class CCatalogCollection;
class CRecordCollection;
class CRecordCollections;
class CServer;
class CThreadAction;

class CQuorvelApplication {
 public:
  CQuorvelApplication() = default;
  // Binds the application; 1.
  long initialize(CApplicationHost* application);
  long AddRef() { return ++m_count; }
  // Destroys the object when the count drops to 0; the new count.
  long Release();
  CApplicationHost* application() const { return m_application; }
  // Nonzero when both stand for the same application.
  long equals(const CQuorvelApplication* other) const;
  // A number of the application object that is the same for every object
  // bound to it (a number the process gives it, not its address).
  long hashCode() const { return static_cast<long>(static_cast<int32_t>(m_applicationHandle)); }

  // The operations behind the ui/Application natives; nonzero when done. A new
  // record collection is returned with one count for the caller. The ones that
  // open windows run on the user-interface thread (CQuorvelApplicationAction).
  long getCurrentRecordCollection(CRecordCollection** out);
  long getRecordCollections(CRecordCollections** out);
  long setUseCustomCatalogingListener(long flag);
  long setModal(long flag);
  long openCollectionFile(const CXString& path, CRecordCollection** out);
  long openSavedCollection(const CXString& path, CRecordCollection** out);
  // A new window of the server over the records of a catalog collection of
  // one of its catalogs.
  long openServerCollection(CServer* server, CCatalogCollection* records, CRecordCollection** out);

 private:
  ~CQuorvelApplication();
  CApplicationHost* m_application = nullptr;
  uint32_t m_applicationHandle = 0;
  std::atomic<long> m_count{0};
};

// A new Java ui/Application object over a new application object bound to the
// running application; null (error 1000 when it cannot be made) on failure.
jobject newJavaApplicationObject(JNIEnv* env);

// An operation of CQuorvelApplication run on the user-interface thread:
// opcode 0 opens a catalog file, 2 a server's catalog collection, 3 a saved
// collection. Its work is the operation's result.
class CQuorvelApplicationAction : public CThreadAction {
 public:
  CQuorvelApplicationAction(long opcode, CQuorvelApplication* application, const CXString& path, CRecordCollection** result)
      : CThreadAction(1, 0), m_opcode(opcode), m_application(application), m_path(path), m_result(result) {}
  // Opcode 2: the server and the catalog collection, lent for the call.
  CQuorvelApplicationAction(CQuorvelApplication* application, CServer* server, CCatalogCollection* records,
                            CRecordCollection** result)
      : CThreadAction(1, 0), m_opcode(2), m_application(application), m_server(server), m_records(records),
        m_result(result) {}
  long doAction() override;

 private:
  long m_opcode;
  CQuorvelApplication* m_application;
  CXString m_path;
  CServer* m_server = nullptr;
  CCatalogCollection* m_records = nullptr;
  CRecordCollection** m_result;
};
