/*
 * Keeps one current target for the whole program and the tree of commanders around it.
 * Constructing a commander enters it in a registry of live objects and links it under its
 * super-commander; destroying it undoes both and moves the target away. DispatchCommand and
 * QueryStatus start at the target, and the default virtual methods climb by calling the same
 * method on the super-commander until an override answers or the chain ends. SwitchTarget also
 * records the new target in its ancestors.
 */
#include "platform/orvik/ui/ui_commander.h"

#include <algorithm>
#include <mutex>
#include <unordered_set>

#include "platform/win32/user/virtual_keys.h"

CP_M_Commander* CP_M_Commander::gCurrentTarget = nullptr;
bool CP_M_Commander::gUpdateMenusLoopActive = false;
bool CP_M_Commander::gAdministrationMenuOpened = false;
void (*CP_M_Commander::gMenuUpdater)() = nullptr;

long cpKeyCodeFromVirtualKey(unsigned vk) {
  switch (vk) {
    case VK_LEFT: return kCP_KeyLeft;
    case VK_RIGHT: return kCP_KeyRight;
    case VK_UP: return kCP_KeyUp;
    case VK_DOWN: return kCP_KeyDown;
    case VK_HOME: return kCP_KeyHome;
    case VK_END: return kCP_KeyEnd;
    case VK_PRIOR: return kCP_KeyPageUp;
    case VK_NEXT: return kCP_KeyPageDown;
    case VK_INSERT: return kCP_KeyInsert;
    case VK_F1: return kCP_KeyHelp;
    case VK_DELETE: return kCP_KeyDelete;
    case VK_CLEAR: return kCP_KeyClear;
    case VK_F2: return kCP_KeyRename;
    default: return 0;
  }
}

namespace {

// Every commander that exists: a dialog gives the target back to the one it
// took it from only while that one is still there.
struct LiveCommanders {
  std::mutex lock;
  std::unordered_set<const CP_M_Commander*> all;
};
LiveCommanders& liveCommanders() {
  static LiveCommanders* live = new LiveCommanders;  // outlives every static commander
  return *live;
}

}  // namespace

CP_M_Commander::CP_M_Commander(CP_M_Commander* superCommander) {
  {
    LiveCommanders& live = liveCommanders();
    std::lock_guard<std::mutex> g(live.lock);
    live.all.insert(this);
  }
  SetSuperCommander(superCommander);
}

// The pointer serves only as a lookup key and is never dereferenced, so it may point to a
// commander that is already gone.
bool CP_M_Commander::IsAlive(const CP_M_Commander* commander) {
  if (!commander) return false;
  LiveCommanders& live = liveCommanders();
  std::lock_guard<std::mutex> g(live.lock);
  return live.all.count(commander) != 0;
}

CP_M_Commander::~CP_M_Commander() {
  {
    // Unregistered first, so IsAlive already answers false for this object while the target is
    // being switched below.
    LiveCommanders& live = liveCommanders();
    std::lock_guard<std::mutex> g(live.lock);
    live.all.erase(this);
  }
  // A commander going away must not stay the target nor anyone's latent target.
  if (gCurrentTarget && (gCurrentTarget == this || IsOnDuty())) SwitchTarget(m_superCommander);
  // Walks the whole chain because SwitchTarget wrote the latent target into every ancestor. This
  // has to come before SetSuperCommander(nullptr), which cuts the chain.
  for (CP_M_Commander* c = m_superCommander; c; c = c->m_superCommander)
    if (c->m_latentTarget == this) c->m_latentTarget = nullptr;
  // Sub-commanders are not owned: they are orphaned, not deleted. Their links are cleared
  // directly, since SetSuperCommander would erase from the list being iterated.
  for (CP_M_Commander* sub : m_subCommanders) sub->m_superCommander = nullptr;
  m_subCommanders.clear();
  SetSuperCommander(nullptr);
}

// Leaving the old list before joining the new one keeps a commander in one list at most. Null only
// detaches it.
void CP_M_Commander::SetSuperCommander(CP_M_Commander* super) {
  if (m_superCommander) {
    auto& list = m_superCommander->m_subCommanders;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
  }
  m_superCommander = super;
  if (super) super->m_subCommanders.push_back(this);
}

long CP_M_Commander::DoMenuCommand(long command) {
  return m_superCommander ? m_superCommander->DoMenuCommand(command) : 1;
}

void CP_M_Commander::UpdateMenuStatus(long command, CP_M_MenuEnabler* enabler) {
  if (m_superCommander) m_superCommander->UpdateMenuStatus(command, enabler);
}

bool CP_M_Commander::OnKeyDown(long key, CP_Event* event) {
  return m_superCommander ? m_superCommander->OnKeyDown(key, event) : false;
}

bool CP_M_Commander::IsOnDuty() const {
  for (const CP_M_Commander* c = gCurrentTarget; c; c = c->m_superCommander)
    if (c == this) return true;
  return false;
}

void CP_M_Commander::SwitchTarget(CP_M_Commander* newTarget) {
  if (newTarget == gCurrentTarget) return;
  // A commander that refuses leaves the old target in place, and nobody is notified.
  if (newTarget && !newTarget->CanBecomeTarget()) return;
  CP_M_Commander* old = gCurrentTarget;
  // Changed before the callbacks run, so StopBeingTargetSelf already sees the new target.
  gCurrentTarget = newTarget;
  if (old) old->StopBeingTargetSelf();
  // Every commander above the new target remembers which of its descendants
  // holds the target, so that activating it again restores it.
  if (newTarget) {
    for (CP_M_Commander* c = newTarget->m_superCommander; c; c = c->m_superCommander) c->m_latentTarget = newTarget;
    newTarget->BeTargetSelf();
  }
}

void CP_M_Commander::ClearTargetList(CP_M_Commander* gone) {
  if (m_latentTarget == gone) m_latentTarget = nullptr;
  for (CP_M_Commander* sub : m_subCommanders) sub->ClearTargetList(gone);
}

void CP_M_Commander::UpdateMenus() {
  if (gMenuUpdater) gMenuUpdater();
}

// Without a target the answer is the initial status: disabled, unchecked and with no text set.
CP_MenuStatus CP_M_Commander::QueryStatus(long command) {
  CP_MenuStatus status;
  if (gCurrentTarget) gCurrentTarget->UpdateMenuStatus(command, &status);
  return status;
}

long CP_M_Commander::DispatchCommand(long command) {
  return gCurrentTarget ? gCurrentTarget->DoMenuCommand(command) : 1;
}
