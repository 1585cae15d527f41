#include "platform/com/com_object.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

constexpr IID IID_IAlpha = {0xA1, 0, 0, {1, 2, 3, 4, 5, 6, 7, 8}};
constexpr IID IID_IAlphaLegacy = {0xA0, 0, 0, {1, 2, 3, 4, 5, 6, 7, 8}};
constexpr IID IID_IBeta = {0xB1, 0, 0, {1, 2, 3, 4, 5, 6, 7, 8}};
constexpr IID IID_IGamma = {0xC1, 0, 0, {1, 2, 3, 4, 5, 6, 7, 8}};

struct IAlpha : IUnknown {
  virtual int STDMETHODCALLTYPE alpha() = 0;

 protected:
  ~IAlpha() = default;
};

struct IBeta : IUnknown {
  virtual int STDMETHODCALLTYPE beta() = 0;
  virtual int STDMETHODCALLTYPE betaTwice() = 0;

 protected:
  ~IBeta() = default;
};

// Two interfaces, the first under two ids; records its end in a log.
class Pair final : public ComObject<Pair, Implements<IAlpha, IID_IAlpha, IID_IAlphaLegacy>, Implements<IBeta, IID_IBeta>> {
 public:
  explicit Pair(std::string* log) : m_log(log) {}
  int STDMETHODCALLTYPE alpha() override { return 1; }
  int STDMETHODCALLTYPE beta() override { return 2; }
  int STDMETHODCALLTYPE betaTwice() override { return 4; }

 private:
  friend ComObject;
  ~Pair() { *m_log += "deleted;"; }
  std::string* m_log;
};

// An object with its own last step before it goes.
class Closing final : public ComObject<Closing, Implements<IAlpha, IID_IAlpha>> {
 public:
  explicit Closing(std::string* log) : m_log(log) {}
  int STDMETHODCALLTYPE alpha() override { return 1; }

 private:
  friend ComObject;
  void lastReleased() {
    *m_log += "closed;";
    delete this;
  }
  ~Closing() { *m_log += "deleted;"; }
  std::string* m_log;
};

class ClassObject final : public StaticComObject<Implements<IAlpha, IID_IAlpha>, Implements<IBeta, IID_IBeta>> {
 public:
  int STDMETHODCALLTYPE alpha() override { return 1; }
  int STDMETHODCALLTYPE beta() override { return 2; }
  int STDMETHODCALLTYPE betaTwice() override { return 4; }
};

// The reference count, read through AddRef and Release.
ULONG countOf(IUnknown* object) {
  object->AddRef();
  return object->Release();
}

TEST(ComObject, AnswersEachIdWithItsInterfaceAndAddsAReference) {
  std::string log;
  auto* pair = new Pair(&log);
  IAlpha* alpha = pair;
  IBeta* beta = pair;
  ASSERT_NE(static_cast<void*>(alpha), static_cast<void*>(beta));
  struct Case {
    const char* name;
    const IID& iid;
    void* expected;
  };
  const Case cases[] = {{"IUnknown", IID_IUnknown, alpha},
                        {"IAlpha", IID_IAlpha, alpha},
                        {"IAlpha legacy id", IID_IAlphaLegacy, alpha},
                        {"IBeta", IID_IBeta, beta}};
  ULONG refs = 1;
  for (const Case& c : cases) {
    void* out = nullptr;
    EXPECT_EQ(beta->QueryInterface(c.iid, &out), S_OK) << c.name;
    EXPECT_EQ(out, c.expected) << c.name;
    EXPECT_EQ(countOf(alpha), ++refs) << c.name;
  }
  EXPECT_EQ(static_cast<IBeta*>(cases[3].expected)->betaTwice(), 4);
  while (refs > 1) EXPECT_EQ(alpha->Release(), --refs);
  EXPECT_EQ(log, "");
  EXPECT_EQ(beta->Release(), 0u);
  EXPECT_EQ(log, "deleted;");
}

TEST(ComObject, RefusesOtherIdsAndANullOutPointerWithoutCounting) {
  std::string log;
  auto* pair = new Pair(&log);
  void* out = reinterpret_cast<void*>(1);
  EXPECT_EQ(pair->QueryInterface(IID_IGamma, &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(pair->QueryInterface(IID_IClassFactory, &out), E_NOINTERFACE);
  EXPECT_EQ(pair->QueryInterface(IID_IAlpha, nullptr), E_POINTER);
  EXPECT_EQ(pair->QueryInterface(IID_IGamma, nullptr), E_POINTER);
  EXPECT_EQ(countOf(static_cast<IAlpha*>(pair)), 1u);
  static_cast<IBeta*>(pair)->Release();
  EXPECT_EQ(log, "deleted;");
}

TEST(ComObject, StartsAtOneAndDeletesOnceAtZero) {
  std::string log;
  IAlpha* alpha = new Pair(&log);
  EXPECT_EQ(alpha->AddRef(), 2u);
  EXPECT_EQ(alpha->AddRef(), 3u);
  EXPECT_EQ(alpha->Release(), 2u);
  EXPECT_EQ(alpha->Release(), 1u);
  EXPECT_EQ(log, "");
  EXPECT_EQ(alpha->Release(), 0u);
  EXPECT_EQ(log, "deleted;");
}

TEST(ComObject, CountsFromManyThreadsAtOnce) {
  std::string log;
  IBeta* beta = new Pair(&log);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([beta] {
      for (int i = 0; i < 20000; ++i) {
        beta->AddRef();
        beta->Release();
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(log, "");
  EXPECT_EQ(beta->Release(), 0u);
  EXPECT_EQ(log, "deleted;");
}

TEST(ComObject, AnObjectsOwnLastStepRunsBeforeItIsDeleted) {
  std::string log;
  IAlpha* closing = new Closing(&log);
  closing->AddRef();
  EXPECT_EQ(closing->Release(), 1u);
  EXPECT_EQ(log, "");
  EXPECT_EQ(closing->Release(), 0u);
  EXPECT_EQ(log, "closed;deleted;");
}

// Calls slot n of an interface's table directly, as callers that know only
// the slot number do.
template <typename R, typename... Args>
R callSlot(void* object, int slot, Args... args) {
  using Fn = R (*)(void*, Args...);
  void** table = *static_cast<void***>(object);
  return reinterpret_cast<Fn>(table[slot])(object, args...);
}

TEST(ComObject, EveryInterfaceKeepsItsOwnSlotsAfterTheThreeOfIUnknown) {
  std::string log;
  auto* pair = new Pair(&log);
  IBeta* beta = pair;
  void* out = nullptr;
  EXPECT_EQ(callSlot<HRESULT>(beta, 0, &IID_IAlpha, &out), S_OK);
  EXPECT_EQ(out, static_cast<IAlpha*>(pair));
  EXPECT_EQ(callSlot<ULONG>(beta, 1), 3u);
  EXPECT_EQ(callSlot<int>(beta, 3), 2);
  EXPECT_EQ(callSlot<int>(beta, 4), 4);
  EXPECT_EQ(callSlot<int>(static_cast<IAlpha*>(pair), 3), 1);
  EXPECT_EQ(callSlot<ULONG>(beta, 2), 2u);
  EXPECT_EQ(callSlot<ULONG>(static_cast<IAlpha*>(pair), 2), 1u);
  EXPECT_EQ(callSlot<ULONG>(beta, 2), 0u);
  EXPECT_EQ(log, "deleted;");
}

TEST(StaticComObject, AnswersLikeAnyObjectButNeverCounts) {
  ClassObject object;
  void* out = nullptr;
  EXPECT_EQ(object.QueryInterface(IID_IUnknown, &out), S_OK);
  EXPECT_EQ(out, static_cast<IAlpha*>(&object));
  EXPECT_EQ(object.QueryInterface(IID_IBeta, &out), S_OK);
  EXPECT_EQ(out, static_cast<IBeta*>(&object));
  EXPECT_EQ(object.QueryInterface(IID_IGamma, &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(object.QueryInterface(IID_IAlpha, nullptr), E_POINTER);
  EXPECT_EQ(object.AddRef(), 2u);
  EXPECT_EQ(object.Release(), 1u);
  EXPECT_EQ(object.Release(), 1u);
  EXPECT_EQ(static_cast<IBeta*>(&object)->beta(), 2);
}

}  // namespace
