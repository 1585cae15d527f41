#pragma once
// The LISTBOX class, also the list of a combo box.

#include <string>
#include <vector>

#include "platform/win32/controls/control_base.h"

namespace ctl {

// What a combo box's list tells its combo box when a click in it ends.
constexpr unsigned short kListCloseUp = 0x7001;      // on an item: the pick is made
constexpr unsigned short kListCloseCancel = 0x7002;  // outside the items

class ListBox : public Control {
 public:
  using Control::Control;
  LRESULT handle(UINT msg, WPARAM wParam, LPARAM lParam) override;

  // Who hears of this list: a combo box's list tells the combo box, and draws
  // and measures through the combo box's parent as ODT_COMBOBOX items.
  struct Owner {
    HWND notify = nullptr;  // WM_COMMAND target (nullptr: the parent)
    HWND item = nullptr;    // hwndItem of owner-draw records (nullptr: the list)
    UINT ctlType = 2;       // ODT_LISTBOX
    int ctlId = 0;
    DWORD styleBits = 0;    // owner-draw and has-strings bits of the combo box, in LBS_ terms
    bool comboList = false; // a click ends the drop-down
  };
  void setOwner(const Owner& o) { owner_ = o; remeasure(); }
  void remeasure();

  int count() const { return static_cast<int>(items_.size()); }
  int current() const { return cur_; }
  void select(int index, bool notifyChange);
  const std::u16string& textAt(int i) const { return items_[static_cast<size_t>(i)].text; }
  int itemHeightAt(int i) const;
  int totalHeight() const;
  // The next item after `start` (wrapping) whose text starts with or equals `s`, or LB_ERR.
  int find(int start, const std::u16string& s, bool exact) const;
  // Draws item `i` into `dc` at `r` (owner-draw through the owner; else text).
  void drawItem(HDC dc, int i, RECT r, UINT action, UINT state) const;

 private:
  struct Item {
    std::u16string text;
    ULONG_PTR data = 0;
    int height = 0;
    bool selected = false;
  };
  DWORD lbStyle() const { return style() | owner_.styleBits; }
  bool ownerDraw() const;
  bool hasStrings() const;
  bool multiSel() const;
  bool extendedSel() const;
  bool valid(int i) const { return i >= 0 && i < count(); }
  int defaultHeight() const;
  int measure(int index, ULONG_PTR data) const;
  int insert(int index, LPARAM lParam, bool sorted);
  void setCaret(int i);
  void ensureVisible(int i);
  int visibleRows() const;
  int itemAt(int y) const;
  RECT itemRect(int i) const;
  void updateScroll();
  void sendNotify(WORD code) const;
  void clickAt(int index, bool shift, bool ctrl);
  // One function per family of messages.
  LRESULT onWindow(UINT msg, WPARAM wParam, LPARAM lParam);
  LRESULT onMouse(UINT msg, WPARAM wParam, LPARAM lParam);
  LRESULT onVScroll(WORD request, int thumb);
  LRESULT onKey(int vk);
  LRESULT onChar(WPARAM ch);
  LRESULT onContents(UINT msg, WPARAM wParam, LPARAM lParam);
  LRESULT onSelection(UINT msg, WPARAM wParam, LPARAM lParam);
  LRESULT onSearch(UINT msg, WPARAM wParam, LPARAM lParam);
  LRESULT onLayout(UINT msg, WPARAM wParam, LPARAM lParam);
  LRESULT paint();
  void selectRange(int a, int b, bool on);

  std::vector<Item> items_;
  int cur_ = -1;      // single selection: the selected item
  int caret_ = 0;     // focus item
  int anchor_ = -1;
  int top_ = 0;
  int wheelCarry_ = 0;  // a part wheel notch
  int fixedHeight_ = 0;
  bool vscroll_ = false;
  Owner owner_;
  std::u16string typed_;
  DWORD typedAt_ = 0;
};

void registerListBoxClass();

}  // namespace ctl
