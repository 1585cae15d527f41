#pragma once
// Progress of a cataloging run: how many of the assets are done, the
// notifications a run sends per asset, and a way to stop it.

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "platform/com/unknown.h"

// {315D42AD-9452-45C9-A3E2-C8AFAA7E8B47}
constexpr IID IID_ICatalogingProgress = {0x315D42AD, 0x9452, 0x45C9, {0xA3, 0xE2, 0xC8, 0xAF, 0xAA, 0x7E, 0x8B, 0x47}};

// The four notifications of a run, one per asset (names are UTF-16).
struct ICatalogingProgress : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE AssetAdded(const WCHAR* name, LONG recordId) = 0;          // 3
  virtual HRESULT STDMETHODCALLTYPE AssetUpdated(const WCHAR* name, LONG recordId) = 0;        // 4
  virtual HRESULT STDMETHODCALLTYPE AssetSkipped(const WCHAR* name) = 0;                       // 5
  virtual HRESULT STDMETHODCALLTYPE AssetFailed(const WCHAR* name, const WCHAR* error) = 0;    // 6

 protected:
  ~ICatalogingProgress() = default;
};

// How an asset was processed, as the callbacks of a run receive it.
enum assetProcessingMethod : long {
  kAssetNothing = 0,
  kAssetAdded = 1,
  kAssetUpdated = 2,
  kAssetSkipped = 3,
  kAssetFailed = 4,
};

class CCatalogingProgress {
 public:
  // Called on the cataloging thread with the percentage done (0-100) when it changes.
  using PercentListener = std::function<void(long percent)>;

  // Called on the cataloging thread each time the run begins on an asset;
  // currentAsset says which. It should only take note: the run waits for it.
  using AssetListener = std::function<void()>;

  CCatalogingProgress() = default;
  void setPercentListener(PercentListener listener) { listener_ = std::move(listener); }
  void setAssetListener(AssetListener listener) { assetListener_ = std::move(listener); }
  // Where the per-asset notifications go (held with a reference); null for none.
  void setProgressSink(ICatalogingProgress* sink);
  ~CCatalogingProgress();
  CCatalogingProgress(const CCatalogingProgress&) = delete;
  CCatalogingProgress& operator=(const CCatalogingProgress&) = delete;

  // Run side.
  void start(long total);
  // The run begins on asset `number` (1-based, of the total): `name`.
  void assetStarted(const std::string& name, long number);
  void assetDone(assetProcessingMethod method, const std::string& name, int32_t recordId, const std::string& error);
  void finish();

  // The asset the run began on last and its number (0 before the first).
  std::string currentAsset(long* number) const;

  long getTotal() const { return total_; }
  long getDone() const { return done_; }
  long getPercent() const { return percent_; }
  bool isFinished() const { return finished_; }

  // Asks the run to stop after the asset it works on.
  void cancel() { cancelled_ = true; }
  bool isCancelled() const { return cancelled_; }

 private:
  void setPercent(long percent);

  std::atomic<long> total_{0}, done_{0}, percent_{0};
  std::atomic<bool> finished_{false}, cancelled_{false};
  PercentListener listener_;
  AssetListener assetListener_;
  mutable std::mutex currentLock_;
  std::string currentName_;
  long currentNumber_ = 0;
  ICatalogingProgress* sink_ = nullptr;
};
