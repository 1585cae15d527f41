/*
 * Counts a cataloging run's assets, turns the count into a percentage and passes results to an
 * optional COM sink. A run calls start, then assetStarted and assetDone for an asset, and finish
 * at the end. The counters are atomic and the current name and number share a mutex, so another
 * thread can poll them.
 */
#include "platform/qcore/cataloging_progress.h"

#include "platform/qcore/utf16.h"

void CCatalogingProgress::setProgressSink(ICatalogingProgress* sink) {
  // AddRef comes first, so setting the sink already held can't drop its last reference.
  if (sink) sink->AddRef();
  if (sink_) sink_->Release();
  sink_ = sink;
}

CCatalogingProgress::~CCatalogingProgress() {
  if (sink_) sink_->Release();
}

void CCatalogingProgress::start(long total) {
  total_ = total < 0 ? 0 : total;
  done_ = 0;
  finished_ = false;
  {
    std::lock_guard g(currentLock_);
    currentName_.clear();
    currentNumber_ = 0;
  }
  // With -1 stored, setPercent(0) can't be dropped as a repeat.
  percent_ = -1;
  setPercent(0);
}

void CCatalogingProgress::setPercent(long percent) {
  if (percent == percent_) return;
  percent_ = percent;
  if (listener_) listener_(percent);
}

void CCatalogingProgress::assetStarted(const std::string& name, long number) {
  {
    std::lock_guard g(currentLock_);
    currentName_ = name;
    currentNumber_ = number;
  }
  // The lock is released by now; a listener calling currentAsset would otherwise deadlock.
  if (assetListener_) assetListener_();
}

std::string CCatalogingProgress::currentAsset(long* number) const {
  std::lock_guard g(currentLock_);
  if (number) *number = currentNumber_;
  return currentName_;
}

void CCatalogingProgress::assetDone(assetProcessingMethod method, const std::string& name, int32_t recordId,
                                    const std::string& error) {
  long done = ++done_;
  if (sink_ && method != kAssetNothing) {
    std::u16string n = qcore::utf8ToUtf16(name);
    const WCHAR* wn = reinterpret_cast<const WCHAR*>(n.c_str());
    switch (method) {
      case kAssetAdded: sink_->AssetAdded(wn, recordId); break;
      case kAssetUpdated: sink_->AssetUpdated(wn, recordId); break;
      case kAssetSkipped: sink_->AssetSkipped(wn); break;
      case kAssetFailed: {
        std::u16string e = qcore::utf8ToUtf16(error);
        sink_->AssetFailed(wn, reinterpret_cast<const WCHAR*>(e.c_str()));
        break;
      }
      default: break;
    }
  }
  long total = total_;
  // 100 only once the run finished, so that the last step is not shown too early.
  if (total > 0 && done < total) setPercent(done * 100 / total);
}

void CCatalogingProgress::finish() {
  finished_ = true;
  setPercent(100);
}
