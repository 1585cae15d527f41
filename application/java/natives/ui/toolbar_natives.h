#pragma once
// What the natives of com/orvik/quorvel/ui/Toolbar and ui/ToolbarButton (and
// ui/Application.getToolbar) share: the adapters of the application's main
// toolbar and of its buttons behind their Java objects (toolbar.h).
// Insertions and removals go through a CToolbarAction; every other operation
// hands itself to the user-interface thread. The operation's result decides
// the native's, alike on every thread.

#include <new>

#include "application/base/start_state.h"
#include "application/java/java_wrapper.h"
#include "application/java/natives/ui/wrapper_natives.h"
#include "application/java/toolbar.h"
#include "platform/orvik/error_state.h"
#include "platform/orvik/interface_ptr.h"

namespace toolbarnatives {

constexpr const char* kSource = "JToolbarButton";

inline CQuorvelToolbar* toolbarOf(JNIEnv* env, jobject o) { return wrappedObject<JQuorvelToolbar, CQuorvelToolbar>(env, o); }
inline CToolbarButton* buttonOf(JNIEnv* env, jobject o) { return wrappedObject<JToolbarButton, CToolbarButton>(env, o); }

// A new adapter of the application's toolbar wrapped in a new Java object.
inline jobject newJavaToolbar(JNIEnv* env) {
  auto* made = new (std::nothrow) CQuorvelToolbar;
  if (!made) return uerNoError_func(kErrOutOfMemory, 0, 0, 0, kSource, __LINE__), nullptr;
  const CInterfacePtr<CQuorvelToolbar> adapter(made);
  adapter->initialize(getApplicationHost());
  return newJavaPeer<JQuorvelToolbar>(env, "ui/Toolbar", adapter.get());
}

// The button of a core call (its reference, which goes here) as a new Java object.
inline jobject javaButton(JNIEnv* env, CToolbarButton* button) {
  CInterfacePtr<CToolbarButton> given;
  given.attach(button);
  return button ? newJavaPeer<JToolbarButton>(env, "ui/ToolbarButton", button) : nullptr;
}

}  // namespace toolbarnatives
