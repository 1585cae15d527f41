#pragma once
// The IUnknown that most objects share, written once.
//
//   class Stream final : public ComObject<Stream, Implements<IDataStream, IID_IDataStream>> { ... };
//
// ComObject<Self, Implements<I, ids...>...> derives from every interface I and
// implements exactly their three IUnknown slots, so each interface's table
// stays as the interface declares it. QueryInterface answers IID_IUnknown and
// the ids of the first interface with the first interface, the ids of each
// other interface with that one, adding a reference; anything else is
// E_NOINTERFACE with a null out pointer, and a null out pointer is E_POINTER.
// All interfaces share one atomic count, which starts at one (the creator's).
//
// When the last reference goes the object deletes itself as Self. An object
// with more to do at that point declares its own `void lastReleased()`, which
// must end the object; one whose destructor is private names the template its
// friend (`friend ComObject;`).
//
// StaticComObject<Implements<...>...> is the same for an object that lives as
// long as its module (a class object): it answers the same way but never
// counts, AddRef giving 2 and Release 1.

#include <atomic>

#include "platform/com/unknown.h"

// One interface an object offers, with the ids it answers to.
template <class Interface, GUID... iids>
struct Implements {
  static_assert(sizeof...(iids) > 0, "an interface answers to at least one id");
  using Type = Interface;
  static bool answers(REFIID iid) { return ((iid == iids) || ...); }
};

// The interface of `object` that answers `iid`, or null.
template <class First, class... Rest, class Object>
void* comFindInterface(Object* object, REFIID iid) {
  if (iid == IID_IUnknown || First::answers(iid)) return static_cast<typename First::Type*>(object);
  void* found = nullptr;
  (void)((Rest::answers(iid) && (found = static_cast<typename Rest::Type*>(object))) || ...);
  return found;
}

template <class Self, class... Offered>
class ComObject : public Offered::Type... {
  static_assert(sizeof...(Offered) > 0, "an object offers at least one interface");

 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = comFindInterface<Offered...>(this, iid);
    if (!*out) return E_NOINTERFACE;
    ++m_refs;
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++m_refs; }
  ULONG STDMETHODCALLTYPE Release() override {
    ULONG left = --m_refs;
    if (left == 0) static_cast<Self*>(this)->lastReleased();
    return left;
  }

 protected:
  ComObject() = default;
  ComObject(const ComObject&) = delete;
  ComObject& operator=(const ComObject&) = delete;
  ~ComObject() = default;

  void lastReleased() { delete static_cast<Self*>(this); }

 private:
  std::atomic<ULONG> m_refs{1};
};

template <class... Offered>
class StaticComObject : public Offered::Type... {
  static_assert(sizeof...(Offered) > 0, "an object offers at least one interface");

 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = comFindInterface<Offered...>(this, iid);
    return *out ? S_OK : E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }

 protected:
  StaticComObject() = default;
  ~StaticComObject() = default;
};
