#pragma once
// The peers of the ui classes: a counted wrapper that holds one count on the
// object it stands for. Its reset and its destructor let go of the object
// under a lock of the wrapper class; objects of a class are counted by the
// core's object heaps under the wrapper's name, and none are made once the
// application ended that heap.

#include <atomic>
#include <mutex>
#include <new>

#include "platform/orvik/block_pool.h"
#include "platform/qcore/qcore_module.h"

template <class T, const char* Name>
class CJavaWrapper {
 public:
  QUORVEL_POOLED_OBJECTS(CJavaWrapper)
  // nullptr for no object, or when the class's objects are no longer made.
  static CJavaWrapper* create(T* object) {
    if (!object || !CObjectHeap::enter(heap())) return nullptr;
    auto* wrapper = new (std::nothrow) CJavaWrapper(object);
    if (!wrapper) CObjectHeap::leave(heap());
    return wrapper;
  }
  long AddRef() { return ++m_refs; }
  long Release() {
    const long left = --m_refs;
    if (left == 0) delete this;
    return left;
  }
  void reset() {
    T* held;
    {
      std::lock_guard<std::mutex> g(classLock());
      held = m_object;
      m_object = nullptr;
    }
    if (held) held->Release();
  }
  T* object() const {
    std::lock_guard<std::mutex> g(classLock());
    return m_object;
  }

 private:
  explicit CJavaWrapper(T* object) : m_object(object) { m_object->AddRef(); }
  ~CJavaWrapper() {
    reset();
    CObjectHeap::leave(heap());
  }
  static CObjectHeap::Class& heap() {
    static CObjectHeap::Class& h = CObjectHeap::classOf(Name);
    return h;
  }
  static std::mutex& classLock() {
    static std::mutex lock;
    return lock;
  }
  std::atomic<long> m_refs{1};
  T* m_object;
};

class CQuorvelApplication;
class CRecordCollection;
class CRecordCollections;
class CUI_MenuItem;
class CUI_MenuBar;
class CUI_Menu;
class CQuorvelToolbar;
class CToolbarButton;
class CCategoryCollection;
inline constexpr char kJQuorvelApplication[] = "JQuorvelApplication";
inline constexpr char kJQuorvelMenuItem[] = "JQuorvelMenuItem";
inline constexpr char kJRecordCollection[] = "JRecordCollection";
inline constexpr char kJQuorvelMenuBar[] = "JQuorvelMenuBar";
inline constexpr char kJRecordCollections[] = "JRecordCollections";
inline constexpr char kJQuorvelMenu[] = "JQuorvelMenu";
inline constexpr char kJQuorvelToolbar[] = "JQuorvelToolbar";
inline constexpr char kJToolbarButton[] = "JToolbarButton";
inline constexpr char kJCategoryCollection[] = "JCategoryCollection";
using JQuorvelApplication = CJavaWrapper<CQuorvelApplication, kJQuorvelApplication>;
using JQuorvelMenuItem = CJavaWrapper<CUI_MenuItem, kJQuorvelMenuItem>;
using JRecordCollection = CJavaWrapper<CRecordCollection, kJRecordCollection>;
using JQuorvelMenuBar = CJavaWrapper<CUI_MenuBar, kJQuorvelMenuBar>;
using JRecordCollections = CJavaWrapper<CRecordCollections, kJRecordCollections>;
using JQuorvelMenu = CJavaWrapper<CUI_Menu, kJQuorvelMenu>;
using JQuorvelToolbar = CJavaWrapper<CQuorvelToolbar, kJQuorvelToolbar>;
using JToolbarButton = CJavaWrapper<CToolbarButton, kJToolbarButton>;
using JCategoryCollection = CJavaWrapper<CCategoryCollection, kJCategoryCollection>;
