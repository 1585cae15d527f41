#pragma once
// A filter object's link to the viewer: one session while active.

#include <string>

#include "platform/win32/gdi/gdi.h"
#include "plugins/filter/viewer_session.h"

class CViewerLink {
 public:
  CViewerLink() = default;
  ~CViewerLink();
  CViewerLink(const CViewerLink&) = delete;
  CViewerLink& operator=(const CViewerLink&) = delete;

  // Creates a session unless one is active; the session result (0 when active).
  int16_t start(HWND window, HMODULE module);
  // A session, marked active, with a viewer window that still exists.
  bool isActive() const;
  // Closes the view and the session; the viewer keeps running.
  void stop();
  int setViewRect(const int32_t rect[4]);
  void reset();
  bool renderInto(HDC dc, const int32_t rect[4]);
  bool openFile(const std::u16string& path);

  void setOpenFlag(bool flag) { m_openFlag = flag; }
  ViewerSession* session() const { return m_session; }

 private:
  ViewerSession* m_session = nullptr;
  bool m_active = false;
  bool m_openFlag = false;
};
