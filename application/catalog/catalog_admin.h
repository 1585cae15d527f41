#pragma once
// CCatalogAdministration: the administration commands of a catalog window
// (81-88) on one catalog of its collection, chosen among them; the work
// routines (rebuild, check and repair, clean-up, open again in a new window,
// compact, database check, backup, registration again); the password change
// of the window's server connection. Non-zero on success.

#include <string>
#include <vector>

class CCatalogView;
class CCatalogCollection;
namespace qcore {
struct ICatalog;
}

class CCatalogAdministration {
 public:
  explicit CCatalogAdministration(CCatalogView& window) : m_window(window) {}
  CCatalogAdministration(const CCatalogAdministration&) = delete;
  CCatalogAdministration& operator=(const CCatalogAdministration&) = delete;

  long administerCatalog(long command);
  long chooseAdministeredCatalog(long kind, long* index);
  // Kinds 4 (rebuild), 5 (check and repair), 6 (remove unused); `noProgress`
  // suppresses the progress component.
  long runCatalogMaintenance(long kind, long noProgress, qcore::ICatalog* catalog);
  long compactCatalog(qcore::ICatalog* catalog, long confirm);
  long checkCatalogDatabase(qcore::ICatalog* catalog, long confirm);
  // Into `path`, or a file the user names (null).
  long backupCatalog(qcore::ICatalog* catalog, const char* path);
  long openCatalogInNewWindow(qcore::ICatalog* catalog);
  // Kind 11: a catalog of the window's server connection registered there again.
  long reregisterCatalog(CCatalogCollection* catalog);
  long changePassword();
  long applyPasswordChange(const std::string& oldPassword, const std::string& newPassword);
  // What the last check and repair changed, one line each.
  const std::vector<std::string>& lastRepairs() const { return m_lastRepairs; }
  // Reports are kept, not shown (callers that show them themselves).
  void setQuietAdministration(long quiet) { m_quietAdministration = quiet; }

 private:
  CCatalogView& m_window;
  std::vector<std::string> m_lastRepairs;
  long m_quietAdministration = 0;
};
