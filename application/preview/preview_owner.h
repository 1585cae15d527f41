#pragma once
// What the previews need of the catalog window they belong to: its records,
// its session and the record commands run on the shown record alone. The
// catalog window implements it.

#include "application/preview/preview_record_ref.h"
#include "platform/com/guid.h"
#include "platform/orvik/ui/ui_geometry.h"
#include "platform/orvik/xstring.h"

#include <algorithm>
#include <string>
#include <vector>

class CPreviewWindow;
class CQuorvelSession;
namespace qcore {
struct IAssetTagSuperCollection;
}


class CPreviewOwner {
 public:
  virtual qcore::IAssetTagSuperCollection* previewCollection() = 0;
  virtual CQuorvelSession* previewSession() = 0;
  // The background of previews: in a preview window (1) or in the pane (0).
  virtual CP_RGBColor previewBackground(long inWindow) = 0;
  // Selects the row of a collection position in the record list.
  virtual void previewSelectRecord(long position) = 0;
  // The status texts changed (the preview's title among them).
  virtual void previewUpdateCounts() = 0;
  // A record command (4-8, 90, 93, 96-99, 1100-1219) on one record: 0 when
  // run, -1 when the window has no such command.
  virtual long previewRecordCommand(long command, const PreviewRecordRef& record) = 0;
  // Whether the window allows a record command at all (rights, programs).
  virtual bool previewCommandAllowed(long command) = 0;
  // How many records the window has selected.
  virtual long previewSelectedCount() = 0;
  // The record view set the window shows (full-screen captions follow it).
  virtual std::string previewViewSetName() { return "Standard"; }
  // A field's value of a record as the window shows it; false when the
  // record's catalog has no such field.
  virtual bool previewFieldText(const PreviewRecordRef& record, const GUID& field, CXString* text) {
    (void)record, (void)field, (void)text;
    return false;
  }

  // The window's open preview windows, oldest first.
  const std::vector<CPreviewWindow*>& previewWindows() const { return m_previewWindows; }
  void addPreviewWindow(CPreviewWindow* window) { m_previewWindows.push_back(window); }
  void removePreviewWindow(CPreviewWindow* window) {
    m_previewWindows.erase(std::remove(m_previewWindows.begin(), m_previewWindows.end(), window), m_previewWindows.end());
  }

 protected:
  ~CPreviewOwner() = default;

 private:
  std::vector<CPreviewWindow*> m_previewWindows;
};
