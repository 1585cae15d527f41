#pragma once
// The application object of a plug-in module and the base of its COM objects.
// A plug-in defines one static COrvikApp; the exports start it on first use.

#include "platform/mfc/mfc.h"

class COrvikApp : public CWinApp {
  DECLARE_DYNAMIC(COrvikApp)

 public:
  COrvikApp() = default;
  // Locks the module, starts the framework's COM layer and registers the
  // module's class factories; FALSE when the framework does not start.
  BOOL InitInstance() override;
  int ExitInstance() override;

  // A library the module keeps loaded until it is unregistered.
  HMODULE library() const { return m_library; }
  void setLibrary(HMODULE library) { m_library = library; }
  // Frees the kept library (if any) and forgets it.
  void freeLibrary();

 private:
  HMODULE m_library = nullptr;
  bool m_comStarted = false;
};

// The module's application object, or null when the module has none.
COrvikApp* orvikGetApp();

// The base of a plug-in's COM objects: a command target whose interfaces come
// from its interface map.
class COrvikComObject : public CCmdTarget {
  DECLARE_DYNAMIC(COrvikComObject)

 public:
  COrvikComObject() = default;
  ~COrvikComObject() override = default;
};
