#pragma once
// CInfoWindow: a window of its own for the record (or category) information
// of a catalog window. The last window of a kind to close stores its
// placement, a 20-byte record (state, left, top, width, height; signed
// 32-bit little-endian) in the preference "AssetInformationRect" or
// "CategoryInformationRect"; the next one opens there, further ones cascade
// from the last open one.

#include <array>
#include <cstdint>
#include <vector>

#include "platform/orvik/ui/ui_geometry.h"
#include "platform/orvik/ui/ui_window.h"

class CCatalogView;
class CInfoView;

struct InfoWindowPlacement {
  int32_t state = 1;  // 1 normal, 2 minimised, 3 maximised
  int32_t left = 40, top = 40;
  int32_t width = 440, height = 520;
};

inline constexpr char kRecordInfoPlacementPref[] = "AssetInformationRect";
inline constexpr char kCategoryInfoPlacementPref[] = "CategoryInformationRect";

std::array<uint8_t, 20> packInfoWindowPlacement(const InfoWindowPlacement& placement);
// False for a record of another size than 20 bytes.
bool unpackInfoWindowPlacement(const std::vector<uint8_t>& bytes, InfoWindowPlacement* out);

class CInfoWindow : public CP_Window {
 public:
  CInfoWindow(CP_M_Commander* super, const CP_S_WindowProperty& property);
  ~CInfoWindow() override;

  // Builds the view for `window`; 0 on failure (the caller deletes the window).
  long openInfoWindow(CCatalogView* window, long records);
  CInfoView* view() const { return m_view; }
  bool isRecordInformation() const { return m_records != 0; }

  bool OKToCloseWindow() override;
  long DoMenuCommand(long command) override;
  void UpdateMenuStatus(long command, CP_M_MenuEnabler* enabler) override;

  // The open windows of a kind, oldest first.
  static const std::vector<CInfoWindow*>& openWindows(bool records);

 private:
  CInfoView* m_view = nullptr;
  long m_records = 1;
  CCatalogView* m_window = nullptr;
};

// Where the next window of a kind opens: the stored placement (fitted to the
// screen) when none is open, else cascaded from the newest open one.
void loadInfoWindowBounds(long records, CP_Point* location, CP_Size* size, long* state);
