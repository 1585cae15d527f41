#pragma once
// Commanders: the chain along which menu commands and keys travel. Every
// commander has a super-commander; the current target (`gCurrentTarget`) gets
// keys and commands first and passes what it does not handle up the chain, to
// the window, then the application.

#include <cstdint>
#include <vector>

#include "platform/orvik/xstring.h"

class CP_Event;

// The framework's own key codes (OnKeyDown); characters keep their code
// (8 backspace, 9 tab, 13 return, 27 escape, printable characters).
inline constexpr long kCP_KeyLeft = 193;
inline constexpr long kCP_KeyRight = 194;
inline constexpr long kCP_KeyUp = 195;
inline constexpr long kCP_KeyDown = 196;
inline constexpr long kCP_KeyHome = 197;
inline constexpr long kCP_KeyEnd = 198;
inline constexpr long kCP_KeyPageUp = 199;
inline constexpr long kCP_KeyPageDown = 200;
inline constexpr long kCP_KeyInsert = 201;
inline constexpr long kCP_KeyHelp = 202;
inline constexpr long kCP_KeyDelete = 203;
inline constexpr long kCP_KeyClear = 204;
inline constexpr long kCP_KeyRename = 205;
// Modifier bits in the high half of OnKeyDown's key argument.
inline constexpr long kCP_ShiftKey = 0x10000;
inline constexpr long kCP_ControlKey = 0x20000;
inline constexpr long kCP_AltKey = 0x40000;
inline constexpr long kCP_CharacterKey = 0x80000;  // the code is a typed character (WM_CHAR), not a key
// Translates a Win32 virtual key to the framework's key code (0 = none).
long cpKeyCodeFromVirtualKey(unsigned virtualKey);

// Mark kinds of CP_M_MenuEnabler::MarkItem.
inline constexpr long kCP_MarkCheck = 0x20;

// What UpdateMenuStatus fills for one command before a menu opens. Items start
// disabled, unmarked and with their layout's text.
class CP_M_MenuEnabler {
 public:
  virtual ~CP_M_MenuEnabler() = default;
  virtual void EnableItem(long command) = 0;
  virtual void DisableItem(long command) = 0;
  virtual void MarkItem(long command, long markKind, bool on) = 0;
  virtual void SetItemStyle(long command, long style) { (void)command, (void)style; }
  virtual void SetItemShortcut(long command, char16_t key) { (void)command, (void)key; }
  virtual void SetItemText(long command, const CXString& text) = 0;
};

// An enabler that just records the answers for one command.
class CP_MenuStatus : public CP_M_MenuEnabler {
 public:
  bool enabled = false;
  bool checked = false;
  bool textSet = false;
  CXString text;
  void EnableItem(long) override { enabled = true; }
  void DisableItem(long) override { enabled = false; }
  void MarkItem(long, long kind, bool on) override {
    if (kind == kCP_MarkCheck) checked = on;
  }
  void SetItemText(long, const CXString& t) override { text = t, textSet = true; }
};

class CP_M_Commander {
 public:
  explicit CP_M_Commander(CP_M_Commander* superCommander = nullptr);
  virtual ~CP_M_Commander();
  CP_M_Commander(const CP_M_Commander&) = delete;
  CP_M_Commander& operator=(const CP_M_Commander&) = delete;

  // 0 = handled; the default passes the command up the chain (nonzero at its end).
  virtual long DoMenuCommand(long command);
  // Sets the state of `command`; the default asks the super-commander.
  virtual void UpdateMenuStatus(long command, CP_M_MenuEnabler* enabler);
  // Nonzero = handled; the default passes the key up the chain.
  virtual bool OnKeyDown(long key, CP_Event* event);
  virtual bool CanBecomeTarget() { return true; }
  // True for a commander that edits typed text: Ctrl+A, C, V and X are then
  // its own keys, before the menu shortcuts that share them.
  virtual bool TakesEditingKeys() const { return false; }
  virtual void BeTargetSelf() {}
  virtual void StopBeingTargetSelf() {}

  // Makes `newTarget` the current target (null clears it). The commanders that
  // stop and start being on duty are told; the windows on the way remember it
  // as their latent target.
  static void SwitchTarget(CP_M_Commander* newTarget);
  // True while `commander` exists (it was made and has not gone yet).
  static bool IsAlive(const CP_M_Commander* commander);
  void SetTargetSelf() { SwitchTarget(this); }
  bool IsTarget() const { return gCurrentTarget == this; }
  bool IsOnDuty() const;  // the target or one of its super-commanders

  CP_M_Commander* GetSuperCommander() const { return m_superCommander; }
  void SetSuperCommander(CP_M_Commander* super);
  const std::vector<CP_M_Commander*>& GetSubCommanders() const { return m_subCommanders; }

  CP_M_Commander* GetLatentTarget() const { return m_latentTarget; }
  void SetLatentTarget(CP_M_Commander* target) { m_latentTarget = target; }
  // Forgets `gone` wherever it is the latent target below this commander.
  void ClearTargetList(CP_M_Commander* gone);

  // Asks the menu bar to refresh the state of its items (runs every
  // UpdateMenuStatus through the current target's chain).
  static void UpdateMenus();
  // The menu bar's refresh, installed by the menu layer.
  static void (*gMenuUpdater)();

  static CP_M_Commander* gCurrentTarget;
  static bool gUpdateMenusLoopActive;
  static bool gAdministrationMenuOpened;

  // The state of `command` as the current target's chain answers it.
  static CP_MenuStatus QueryStatus(long command);
  // Runs `command` along the current target's chain (0 = handled).
  static long DispatchCommand(long command);

 private:
  CP_M_Commander* m_superCommander = nullptr;
  CP_M_Commander* m_latentTarget = nullptr;
  std::vector<CP_M_Commander*> m_subCommanders;
};
