#pragma once
// The application's main toolbar as the Java side sees it: CQuorvelToolbar,
// the adapter behind a Java ui/Toolbar, and CToolbarButton, the object behind
// a Java ui/ToolbarButton, which holds one framework button (a count on it).
// Both are counted (a new object has no count; each holder adds one).
//
// Every operation that reads or changes the toolbar or a button runs on the
// user-interface thread (at once there, else handed over and waited for), and
// its own result is the answer, alike on every thread. The toolbar is found
// anew for each operation (the application's main toolbar), so an adapter
// outliving it fails instead of touching it.
//
// Pictures cross as pixmap packs ('TWid', 'THei', 'TBpp', 'TCol', 'TCom' 0
// pixel rows or 2 JPEG, 'TQua', 'TDat'), by picture style (0 normal, 1
// disabled, 2 pressed).

#include <jni.h>

#include <atomic>
#include <string>

#include "platform/orvik/thread_action.h"
#include "platform/orvik/xstring.h"

class CApplicationHost;
class CPack;
struct CP_RGBColor;
class CUI_Picture;
class CUI_Toolbar;
class CUI_ToolbarButton;
class CToolbarButton;

class CQuorvelToolbar {
 public:
  CQuorvelToolbar() = default;
  long AddRef() { return ++m_count; }
  long Release();
  // Binds the application; 1.
  long initialize(CApplicationHost* application);
  CApplicationHost* application() const { return m_application; }

  // Each 0 without a main toolbar (error 3003).
  long countButtons(long* count) const;
  // A new button object (one count for the caller) for the button at that
  // position or of that command; 0 for none.
  long getButton(long index, CToolbarButton** out);
  long getButtonByID(long command, CToolbarButton** out);
  // Inserts (an index beyond the end appends); 0 when the button is on a
  // toolbar already or has no framework button.
  long addButton(long index, CToolbarButton* button);
  // 0 for an index beyond the end.
  long removeButtonAt(long index);
  long addSeparator(long index);
  // From the toolbar's identity; equal for every adapter of one toolbar.
  long hashCode() const;
  long equals(const CQuorvelToolbar* other) const { return other && other->hashCode() == hashCode(); }

 private:
  ~CQuorvelToolbar() = default;
  long wrap(CUI_ToolbarButton* found, CToolbarButton** out);
  CApplicationHost* m_application = nullptr;
  std::atomic<long> m_count{0};
};

class CToolbarButton {
 public:
  CToolbarButton() = default;
  long AddRef() { return ++m_count; }
  long Release();

  // A new framework button of that command, or a separator.
  long initialize(long command);
  long initializeSeparator();
  // Binds an existing framework button (a count is taken on it).
  long attach(CQuorvelToolbar* toolbar, CUI_ToolbarButton* button);
  long setToolbar(CQuorvelToolbar* toolbar);
  CUI_ToolbarButton* frameworkButton() const { return m_button; }

  // Each fails (0) without a framework button.
  long getCommand(long* command) const;
  long isSeparator(long* answer) const;
  long isText(long* answer) const;
  long enable(bool on);
  long isEnabled(long* answer) const;
  long setActionCommand(const CXString& text);
  long getActionCommand(CXString* text) const;
  // Separators and text fields have no tooltip: "" and nothing set.
  long setTooltip(const CXString& text);
  long getTooltip(CXString* text) const;
  // A text field's current text (*isField 1); other buttons give *isField 0.
  long getText(CXString* text, long* isField) const;
  // The picture of a style as a pack (*has 0 when the button has none).
  long getPixmapPack(long style, CPack* out, long* has) const;
  // A picture from a pack; a pack that is no picture fails with its reason
  // reported, and the button keeps the picture it had.
  long setPixmapPack(long style, const CPack& pack);
  // Takes the button's command over for Java, or gives it back.
  long useCustomActionHandler(bool flag);
  long hashCode() const;
  long equals(const CToolbarButton* other) const { return other && m_button && other->m_button == m_button; }

 private:
  ~CToolbarButton();
  CQuorvelToolbar* m_toolbar = nullptr;
  CUI_ToolbarButton* m_button = nullptr;
  std::atomic<long> m_count{0};
};

// An insertion or removal of the toolbar on the user-interface thread:
// opcode 0 adds the button at the index, 1 removes the button there, 2 adds a
// separator there. Its work is the operation's result.
class CToolbarAction : public CThreadAction {
 public:
  CToolbarAction(CQuorvelToolbar* toolbar, long index, CToolbarButton* button, long opcode)
      : CThreadAction(1, 0), m_toolbar(toolbar), m_index(index), m_button(button), m_opcode(opcode) {}
  long doAction() override;
  long run() { return cthIsMainThread() ? doAction() : executeInMainThreadInternal(nullptr, 0); }

 private:
  CQuorvelToolbar* m_toolbar;
  long m_index;
  CToolbarButton* m_button;
  long m_opcode;
};

// The picture a pixmap pack gives, on `background` (a new picture with one
// count); null with the reason in *why for a pack that is not one: a missing
// or unknown 'TCom', a side of 0 or above the bound, a depth other than 1, 8,
// 24 or 32, fewer pixel bytes than the sides need, or JPEG data that does not
// decode.
CUI_Picture* toolbarPictureFromPack(const CPack& pack, const CP_RGBColor& background, std::string* why);

// Delivers a toolbar button's command to Java: the button's fireHandleAction
// on a new Java object for the button (on the VM thread). 0 when the toolbar
// has no button of that command.
long fireToolbarButtonAction(JNIEnv* env, long command);
