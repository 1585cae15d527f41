#pragma once
// Process-wide state of the framework. The program and every plug-in link
// their own copy of this library; state that belongs to the process (the main
// thread's action queue, the error state of each thread, the presenters, the
// product name, the strings files) must still be one. The first copy that
// needs a piece of state publishes an accessor for it in the process hub, and
// every copy reaches the state through that accessor.
//
// The hub is found through the environment variable ORVIK_PROCESS_HUB
// ("<process id> <address>"), which the hub's maker sets; a child process
// inherits the variable but not the hub, and the process id tells them apart.
// The program claims every slot at start (CP_Startup, comInit), before it loads
// plug-ins, so that no accessor lives in a module that may be unloaded.

enum HubSlot {
  kHubActionQueue,
  kHubErrorState,
  kHubErrorPresenter,
  kHubProductName,
  kHubStringsCache,
  kHubProgressPresenter,
  kHubSlotCount
};

using HubAccessor = void* (*)();

// The state of a slot: the accessor already published, else `local` (which is
// then published).
void* hubState(HubSlot slot, HubAccessor local);
// Publishes this copy's accessors for every slot that has none yet.
void hubClaimAll();
