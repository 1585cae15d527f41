#pragma once
// Work that must run on the user-interface thread, from any thread: at once
// there, else handed over and waited for. The work's result (0 when the hand-over failed).

#include "platform/orvik/thread_action.h"

template <class Work>
long onUIThread(Work&& work) {
  if (cthIsMainThread()) return work();
  class Action : public CThreadAction {
   public:
    explicit Action(Work& w) : CThreadAction(1, 0), m_work(w) {}
    long doAction() override { return m_work(); }

   private:
    Work& m_work;
  } action(work);
  return action.executeInMainThreadInternal(nullptr, 0);
}
