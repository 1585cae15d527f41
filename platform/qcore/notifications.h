#pragma once
// Notifiers: objects that call back when something changes, once registered
// on a collection (or on the preferences). Each is made with a mode (1), a
// reference handed back to every callback, and the callbacks (null for the
// ones not wanted). Callbacks run on the main thread. A notifier unregisters
// itself when it is destroyed.

#include <cstdint>
#include <string>
#include <vector>

class CSuperCollection;
class CPreferences;

// What a collection tells its notifiers; each notifier class answers its part.
class CCollectionNotifier {
 public:
  CCollectionNotifier(long mode, void* reference) : mode_(mode), reference_(reference) {}
  virtual ~CCollectionNotifier();
  CCollectionNotifier(const CCollectionNotifier&) = delete;
  CCollectionNotifier& operator=(const CCollectionNotifier&) = delete;

  // Registers on a collection (leaving any earlier one); 0 for none.
  long registerTo(CSuperCollection* collection);
  long unregister();
  CSuperCollection* registeredTo() const { return collection_; }
  long mode() const { return mode_; }

  // Rows of the collection.
  virtual void recordInserted(int32_t /*catalogId*/, int32_t /*recordId*/, long /*row*/) {}
  virtual void recordChanged(int32_t /*catalogId*/, int32_t /*recordId*/, long /*oldRow*/, long /*newRow*/) {}
  virtual void recordRemoved(int32_t /*catalogId*/, int32_t /*recordId*/, long /*row*/) {}
  virtual void recordsReset() {}
  // A catalog of the collection closes.
  virtual void catalogClosing(int32_t /*catalogId*/) {}
  // Records of a catalog's table, in the collection or not.
  virtual void tableRecordAdded(int32_t /*catalogId*/, int32_t /*recordId*/) {}
  virtual void tableRecordUpdated(int32_t /*catalogId*/, int32_t /*recordId*/) {}
  virtual void tableRecordDeleted(int32_t /*catalogId*/, int32_t /*recordId*/) {}
  // Field definitions of a catalog.
  virtual void layoutChanged(int32_t /*catalogId*/, int32_t /*fieldId*/, bool /*removed*/) {}
  // Properties (settings) of a catalog.
  virtual void propertiesChanged(int32_t /*catalogId*/, const std::string& /*name*/) {}
  // Categories of a catalog.
  enum class CategoryEvent { Added, RelatedAdded, Deleted, ParentChanged, TypeChanged, ChangedToRelated, Renamed, TreeReset };
  virtual void categoryChanged(CategoryEvent /*event*/, int32_t /*catalogId*/, int32_t /*categoryId*/) {}

 protected:
  long mode_;
  void* reference_;

 private:
  CSuperCollection* collection_ = nullptr;
};

class CNotifySuperCollectionRecords : public CCollectionNotifier {
 public:
  using Inserted = void (*)(void* ref, int32_t catalogId, int32_t recordId, long row);
  using Changed = void (*)(void* ref, int32_t catalogId, int32_t recordId, long oldRow, long newRow, long flags);
  using Removed = void (*)(void* ref, int32_t catalogId, int32_t recordId, long row);
  using Reset = void (*)(void* ref);
  CNotifySuperCollectionRecords(long mode, void* reference, Inserted inserted, Changed changed, Removed removed,
                                Reset reset)
      : CCollectionNotifier(mode, reference), inserted_(inserted), changed_(changed), removed_(removed), reset_(reset) {}
  ~CNotifySuperCollectionRecords() override { unregister(); }

  void recordInserted(int32_t c, int32_t r, long row) override { if (inserted_) inserted_(reference_, c, r, row); }
  void recordChanged(int32_t c, int32_t r, long o, long n) override { if (changed_) changed_(reference_, c, r, o, n, 0); }
  void recordRemoved(int32_t c, int32_t r, long row) override { if (removed_) removed_(reference_, c, r, row); }
  void recordsReset() override { if (reset_) reset_(reference_); }

 private:
  Inserted inserted_;
  Changed changed_;
  Removed removed_;
  Reset reset_;
};

class CNotifyClosingSC : public CCollectionNotifier {
 public:
  using Closing = void (*)(void* ref, int32_t catalogId);
  CNotifyClosingSC(long mode, void* reference, Closing closing) : CCollectionNotifier(mode, reference), closing_(closing) {}
  ~CNotifyClosingSC() override { unregister(); }
  void catalogClosing(int32_t c) override { if (closing_) closing_(reference_, c); }

 private:
  Closing closing_;
};

class CNotifyTableRecordsSC : public CCollectionNotifier {
 public:
  using Event = void (*)(void* ref, int32_t catalogId, int32_t recordId);
  CNotifyTableRecordsSC(long mode, void* reference, Event added, Event updated, Event deleted)
      : CCollectionNotifier(mode, reference), added_(added), updated_(updated), deleted_(deleted) {}
  ~CNotifyTableRecordsSC() override { unregister(); }
  void tableRecordAdded(int32_t c, int32_t r) override { if (added_) added_(reference_, c, r); }
  void tableRecordUpdated(int32_t c, int32_t r) override { if (updated_) updated_(reference_, c, r); }
  void tableRecordDeleted(int32_t c, int32_t r) override { if (deleted_) deleted_(reference_, c, r); }

 private:
  Event added_, updated_, deleted_;
};

class CNotifyTableLayoutSC : public CCollectionNotifier {
 public:
  using Deferred = void (*)(void* ref, int32_t catalogId);
  using Field = void (*)(void* ref, int32_t catalogId, int32_t fieldId);
  CNotifyTableLayoutSC(long mode, void* reference, Deferred deferred, Field changed, Field removed)
      : CCollectionNotifier(mode, reference), deferred_(deferred), changed_(changed), removed_(removed) {}
  ~CNotifyTableLayoutSC() override { unregister(); }
  void layoutChanged(int32_t c, int32_t f, bool removed) override;

 private:
  Deferred deferred_;
  Field changed_, removed_;
};

class CNotifyDBPropertiesSC : public CCollectionNotifier {
 public:
  using Changed = void (*)(void* ref, long catalogId, const char* name);
  CNotifyDBPropertiesSC(long mode, void* reference, Changed changed)
      : CCollectionNotifier(mode, reference), changed_(changed) {}
  ~CNotifyDBPropertiesSC() override { unregister(); }
  void propertiesChanged(int32_t c, const std::string& name) override { if (changed_) changed_(reference_, c, name.c_str()); }

 private:
  Changed changed_;
};

class CNotifyDBCategories : public CCollectionNotifier {
 public:
  using Event = void (*)(void* ref, int32_t catalogId, int32_t categoryId);
  // In order: added, related added, deleted, parent changed, type changed,
  // changed to related, renamed, tree reset (category ID 0).
  struct Callbacks {
    Event added = nullptr, relatedAdded = nullptr, deleted = nullptr, parentChanged = nullptr, typeChanged = nullptr,
          changedToRelated = nullptr, renamed = nullptr, treeReset = nullptr;
  };
  CNotifyDBCategories(long mode, void* reference, const Callbacks& callbacks)
      : CCollectionNotifier(mode, reference), callbacks_(callbacks) {}
  ~CNotifyDBCategories() override { unregister(); }
  void categoryChanged(CategoryEvent event, int32_t catalogId, int32_t categoryId) override;

 private:
  Callbacks callbacks_;
};

// Preference changes by path: the callback runs for every change whose path
// starts with one of the notifier's paths (all changes when it has none).
class CNotifyPrefs {
 public:
  using Changed = void (*)(void* ref, const char* path, const char* text);
  CNotifyPrefs(long mode, void* reference, Changed changed, long flags = 1)
      : mode_(mode), reference_(reference), changed_(changed), flags_(flags) {}
  ~CNotifyPrefs() { unregister(); }
  CNotifyPrefs(const CNotifyPrefs&) = delete;
  CNotifyPrefs& operator=(const CNotifyPrefs&) = delete;

  long registerTo(CPreferences* preferences);
  long unregister();
  long addPreferencesChangeListenerPath(const char* path);
  long removePreferencesChangeListenerPath(const char* path);
  bool isRegistered() const { return registered_; }

  long mode() const { return mode_; }
  long flags() const { return flags_; }
  bool listensTo(const std::string& path) const;
  void changed(const std::string& path, const std::string& text) { if (changed_) changed_(reference_, path.c_str(), text.c_str()); }

 private:
  long mode_;
  void* reference_;
  Changed changed_;
  long flags_;
  bool registered_ = false;
  std::vector<std::string> paths_;
};
