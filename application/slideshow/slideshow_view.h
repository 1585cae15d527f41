#pragma once
// The slide-show window: runSlideShow asks for the settings, builds the movie
// of a catalog window's selection and shows it in a CSlideShowView, which
// plays it in a movie view with its controller bar, goes full screen and
// loops on request, changes the settings and rebuilds (287), saves the movie
// (288) and mails it (289).

#include <memory>
#include <string>
#include <vector>

#include "platform/orvik/ui/ui_window.h"

class CCatalogView;
class CQuickTimeView;
class CSlideShowPrefs;
class SlideSource;

// The slides of a catalog window's selected records, in the selection's order.
std::unique_ptr<SlideSource> openSlideList(CCatalogView* catalogView, CSlideShowPrefs* prefs);

class CSlideShowView : public CP_Window {
 public:
  CSlideShowView(CCatalogView* catalogView, CP_M_Commander* super, const CP_S_WindowProperty& property);
  ~CSlideShowView() override;

  // Builds the movie of the catalog window's selection and shows it; 1 on
  // success. The window takes the settings on success.
  long buildShow(CSlideShowPrefs* prefs, long bringToTop);
  long editProperties();
  long exportMovie();
  long mailMovie();
  void toggleFullScreen();

  long DoMenuCommand(long command) override;
  void UpdateMenuStatus(long command, CP_M_MenuEnabler* enabler) override;

  CQuickTimeView* movieView() const { return m_movieView; }
  const std::string& movieFile() const { return m_movieFile; }
  CCatalogView* catalogView() const { return m_catalogView; }

 private:
  bool catalogWindowOpen() const;
  // The content's size; a maximised window keeps it for its restore.
  void setContentSize(const CP_Size& size);

  CP_Size m_margin{0, 30};
  CCatalogView* m_catalogView;
  CSlideShowPrefs* m_prefs = nullptr;
  std::string m_movieFile;
  std::string m_title;
  CQuickTimeView* m_movieView = nullptr;
};

// Runs a whole slide show from a catalog window (command 287).
void runSlideShow(CCatalogView* catalogView);
// The slide-show windows open now (the newest last).
const std::vector<CSlideShowView*>& slideShowWindows();
