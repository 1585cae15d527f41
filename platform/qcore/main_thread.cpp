#include "platform/qcore/main_thread.h"

#include "platform/orvik/thread_action.h"

namespace qcore {

namespace {

class WorkAction : public CThreadAction {
 public:
  WorkAction(std::function<void()> work, bool wait) : CThreadAction(wait, !wait), work_(std::move(work)) {}
  long doAction() override {
    work_();
    return 1;
  }
  void runHere() { work_(); }

 private:
  std::function<void()> work_;
};

}  // namespace

void qcOnMainThread(std::function<void()> work, bool wait) {
  if (cthIsMainThread()) {
    work();
    return;
  }
  auto* action = new WorkAction(std::move(work), wait);
  if (action->executeInMainThreadInternal() == 0 && !action->wasHandedOver()) {
    action->runHere();
    delete action;
    return;
  }
  if (wait) delete action;
}

}  // namespace qcore
