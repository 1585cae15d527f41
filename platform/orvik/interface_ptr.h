#pragma once
// CInterfacePtr<I>: holds one reference on an interface and gives it back when
// it goes or is replaced. CInterfaceList: a list of interfaces, each held with
// one reference.

#include <utility>
#include <vector>

#include "platform/com/unknown.h"

template <class I>
class CInterfacePtr {
 public:
  CInterfacePtr() = default;
  // Takes a new reference on p (AddRef).
  explicit CInterfacePtr(I* p) : m_p(p) {
    if (m_p) m_p->AddRef();
  }
  CInterfacePtr(const CInterfacePtr& o) : CInterfacePtr(o.m_p) {}
  CInterfacePtr(CInterfacePtr&& o) noexcept : m_p(std::exchange(o.m_p, nullptr)) {}
  CInterfacePtr& operator=(CInterfacePtr o) noexcept {
    std::swap(m_p, o.m_p);
    return *this;
  }
  ~CInterfacePtr() { release(); }

  // Takes over a reference the caller already owns (no AddRef).
  void attach(I* p) {
    release();
    m_p = p;
  }
  // Hands the reference over to the caller.
  I* detach() { return std::exchange(m_p, nullptr); }
  void release() {
    if (I* p = std::exchange(m_p, nullptr)) p->Release();
  }
  // For out-parameters: releases what is held and gives the slot.
  I** put() {
    release();
    return &m_p;
  }
  void** putVoid() { return reinterpret_cast<void**>(put()); }
  // A new reference for the caller (AddRef), or null.
  I* get() const { return m_p; }
  I* addRefed() const {
    if (m_p) m_p->AddRef();
    return m_p;
  }
  I* operator->() const { return m_p; }
  explicit operator bool() const { return m_p != nullptr; }

  template <class J>
  HRESULT queryInterface(REFIID iid, CInterfacePtr<J>& out) const {
    if (!m_p) return E_POINTER;
    return m_p->QueryInterface(iid, out.putVoid());
  }

 private:
  I* m_p = nullptr;
};

class CInterfaceList {
 public:
  CInterfaceList() = default;
  CInterfaceList(const CInterfaceList&) = delete;
  CInterfaceList& operator=(const CInterfaceList&) = delete;
  ~CInterfaceList() { clear(); }

  // Adds p with a new reference.
  void add(IUnknown* p) {
    if (!p) return;
    p->AddRef();
    m_items.push_back(p);
  }
  long count() const { return static_cast<long>(m_items.size()); }
  // Lent, without a new reference; null outside the list.
  IUnknown* get(long index) const {
    return index >= 0 && static_cast<size_t>(index) < m_items.size() ? m_items[static_cast<size_t>(index)] : nullptr;
  }
  bool remove(long index) {
    IUnknown* p = get(index);
    if (!p) return false;
    m_items.erase(m_items.begin() + index);
    p->Release();
    return true;
  }
  void clear() {
    std::vector<IUnknown*> items;
    items.swap(m_items);
    for (IUnknown* p : items) p->Release();
  }

 private:
  std::vector<IUnknown*> m_items;
};
