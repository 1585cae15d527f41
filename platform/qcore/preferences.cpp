/*
 * Reads and writes typed preference values and tells listeners about changes. The prefGet and
 * prefSet functions put a common prefix before the path and go to CPrefs; a successful write or
 * removal ends in prefAnnounce, which goes through qcOnMainThread to the registered CNotifyPrefs
 * objects whose paths match. The preference classes further down are thin layers over these
 * functions that choose a path, a default and a permitted range. The listener list is shared by
 * the whole process and guarded by one mutex, which is not held while a listener is called.
 */
#include "platform/qcore/preferences.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "platform/orvik/prefs.h"
#include "platform/qcore/guid_text.h"
#include "platform/qcore/main_thread.h"
#include "platform/qcore/standard_fields.h"
#include "platform/qcore/notifications.h"
#include "platform/qcore/utf16.h"

namespace qcore {

namespace {

// Every value of the core classes lives below this key of the framework's store.
std::string storeKey(const std::string& path) { return "QuorvelClasses" + path; }

// Guards listeners(). Both are function statics, built on first use, so code running during static
// initialisation can already register.
std::mutex& listenersLock() {
  static std::mutex m;
  return m;
}
std::vector<CNotifyPrefs*>& listeners() {
  static std::vector<CNotifyPrefs*> all;
  return all;
}

}  // namespace

long prefGetInt(const std::string& path, long defaultValue) {
  return CPrefs::getPrefInteger(storeKey(path).c_str(), defaultValue);
}

long prefSetInt(const std::string& path, long value) {
  // An unchanged value succeeds without a write or an announcement. The default passed in differs
  // from the value (6 when setting 5), so a read that falls back on it is not mistaken for a
  // match.
  if (CPrefs::hasPref(storeKey(path).c_str()) && prefGetInt(path, value + 1) == value) return 1;
  long ok = CPrefs::setPrefInteger(storeKey(path).c_str(), value);
  if (ok) prefAnnounce(path, std::to_string(value));
  return ok;
}

std::string prefGetText(const std::string& path, const std::string& defaultValue) {
  std::string key = storeKey(path);
  // Tested first so that only a missing value gives the default; a stored empty text is returned
  // as empty.
  if (!CPrefs::hasPref(key.c_str())) return defaultValue;
  CXString text = CPrefs::getPrefString(key.c_str());
  return utf16ToUtf8(std::u16string_view(text.getUChars(), text.length()));
}

long prefSetText(const std::string& path, const std::string& value) {
  // The store holds UTF-16, while listeners get the UTF-8 text as passed in. There is no
  // comparison with the old value here, so setting the same text again announces it again.
  std::u16string wide = utf8ToUtf16(value);
  CXString text(wide.c_str(), wide.size());
  long ok = CPrefs::setPrefString(storeKey(path).c_str(), text);
  if (ok) prefAnnounce(path, value);
  return ok;
}

bool prefGetPack(const std::string& path, CPack* out) {
  return CPrefs::getPrefPack(storeKey(path).c_str(), *out) != 0;
}

long prefSetPack(const std::string& path, const CPack& value) {
  long ok = CPrefs::setPrefPack(storeKey(path).c_str(), value);
  // Packs, bytes and removals are announced with an empty text: a listener learns only the path
  // and has to read the value itself.
  if (ok) prefAnnounce(path, "");
  return ok;
}

bool prefGetBytes(const std::string& path, std::vector<uint8_t>* out) {
  Handle h = nullptr;
  if (!CPrefs::getPrefHdl(storeKey(path).c_str(), &h) || !h) return false;
  // The bytes are copied out before the handle is disposed of; the caller's vector owns its own
  // copy. On a failed read the vector is left as it was.
  size_t size = ommGetHdlSize(h);
  out->assign(*h, *h + size);
  ommDisposeHdl(h);
  return true;
}

long prefSetBytes(const std::string& path, const void* data, size_t size) {
  long ok = CPrefs::setPrefBinary(storeKey(path).c_str(), data, size);
  if (ok) prefAnnounce(path, "");
  return ok;
}

long prefRemove(const std::string& path) {
  long ok = CPrefs::removePref(storeKey(path).c_str());
  if (ok) prefAnnounce(path, "");
  return ok;
}

void prefAddListener(CNotifyPrefs* listener) {
  std::lock_guard<std::mutex> g(listenersLock());
  // A listener is held once however often it is added, so it hears a change once and a single
  // removal is enough.
  if (std::find(listeners().begin(), listeners().end(), listener) == listeners().end())
    listeners().push_back(listener);
}

void prefRemoveListener(CNotifyPrefs* listener) {
  std::lock_guard<std::mutex> g(listenersLock());
  std::erase(listeners(), listener);
}

void prefAnnounce(const std::string& path, const std::string& text) {
  // Path and text are captured by value, so the call does not depend on the caller's strings still
  // existing when it runs.
  qcOnMainThread(
      [path, text] {
        std::vector<CNotifyPrefs*> now;
        {
          // The list is copied under the lock and the lock let go before any call. A listener may
          // then add or remove listeners from changed(), which would otherwise block on this mutex
          // or disturb the loop.
          std::lock_guard<std::mutex> g(listenersLock());
          now = listeners();
        }
        for (CNotifyPrefs* l : now) {
          bool still;
          {
            std::lock_guard<std::mutex> g(listenersLock());
            // A listener called earlier in this round may have removed this one, perhaps to
            // destroy it. The copied pointer is therefore only compared until it is found in the
            // list again. Listeners added during the round are not in the copy and miss this
            // change.
            still = std::find(listeners().begin(), listeners().end(), l) != listeners().end();
          }
          if (still && l->listensTo(path)) l->changed(path, text);
        }
      },
      false);
}

}  // namespace qcore

using namespace qcore;

// ---- CNotifyPrefs

long CNotifyPrefs::registerTo(CPreferences* preferences) {
  // The argument is only tested for null: registration goes to the one list of the process, not to
  // the object passed.
  if (!preferences) return 0;
  prefAddListener(this);
  registered_ = true;
  return 1;
}

long CNotifyPrefs::unregister() {
  // Returns 0 when not registered, so a second call changes nothing.
  if (!registered_) return 0;
  prefRemoveListener(this);
  registered_ = false;
  return 1;
}

long CNotifyPrefs::addPreferencesChangeListenerPath(const char* path) {
  if (!path || !*path) return 0;
  if (std::find(paths_.begin(), paths_.end(), path) == paths_.end()) paths_.emplace_back(path);
  return 1;
}

long CNotifyPrefs::removePreferencesChangeListenerPath(const char* path) {
  if (!path) return 0;
  // Returns 0 if the path was not in the list. Removing the last path widens the listener to every
  // change, as an empty list matches everything in listensTo().
  return std::erase(paths_, std::string(path)) ? 1 : 0;
}

bool CNotifyPrefs::listensTo(const std::string& path) const {
  if (paths_.empty()) return true;
  // A plain prefix test on the text, not on whole path elements: "/APPL/preview" also matches
  // "/APPL/preview-display". A changed path shorter than the listener's does not match.
  for (const std::string& p : paths_)
    if (path.compare(0, p.size(), p) == 0) return true;
  return false;
}

// ---- preview preferences

void initPreviewPreferencesRec(tPreviewPreferencesRec* rec) {
  if (!rec) return;
  std::fill(std::begin(rec->words), std::end(rec->words), 0);
  rec->words[2] = 1;  // fit the whole picture
  rec->words[4] = 1;  // shrinking allowed when fitting
  rec->words[6] = 1;
  rec->words[8] = 1;
  rec->words[9] = 1;  // the middle preset size
}

namespace {

bool readPreview(const std::string& path, tPreviewPreferencesRec* rec) {
  std::vector<uint8_t> bytes;
  // Only a value of exactly 44 bytes is accepted, and the record is not touched otherwise. Callers
  // rely on that to keep what it held before.
  if (!prefGetBytes(path, &bytes) || bytes.size() != 11 * 4) return false;
  for (int i = 0; i < 11; ++i) {
    int32_t w;
    std::memcpy(&w, bytes.data() + 4 * i, 4);
    rec->words[i] = w;
  }
  return true;
}

long writePreview(const std::string& path, const tPreviewPreferencesRec& rec) {
  uint8_t bytes[44];
  for (int i = 0; i < 11; ++i) {
    // Words are stored as 32-bit integers in the machine's byte order, so the value stays 44 bytes
    // whatever the width of the record's own words. readPreview() has to use the same layout.
    int32_t w = static_cast<int32_t>(rec.words[i]);
    std::memcpy(bytes + 4 * i, &w, 4);
  }
  return prefSetBytes(path, bytes, sizeof bytes);
}

const std::string kApp = "/APPL/";
const std::string kModule = "/MoPr/";

}  // namespace

// ---- CApplicationPreferences

long CApplicationPreferences::getMeasurement() const { return prefGetInt(kApp + "measurement", 0); }
long CApplicationPreferences::setMeasurement(long unit) { return prefSetInt(kApp + "measurement", unit); }
long CApplicationPreferences::getDoubleClickOnRecord() const { return prefGetInt(kApp + "double-click", 0); }
long CApplicationPreferences::setDoubleClickOnRecord(long action) { return prefSetInt(kApp + "double-click", action); }

long CApplicationPreferences::getPreviewPreferences(tPreviewPreferencesRec* rec) const {
  if (!rec) return 0;
  // The result is not looked at: without a stored value the record stays as the caller filled it,
  // and the call still returns 1. A caller that wants defaults runs initPreviewPreferencesRec() on
  // it first.
  readPreview(kApp + "preview", rec);
  return 1;
}
long CApplicationPreferences::setPreviewPreferences(const tPreviewPreferencesRec& rec) {
  return writePreview(kApp + "preview", rec);
}
long CApplicationPreferences::getPreviewViewPreferences(tPreviewPreferencesRec* rec, long inside) const {
  if (!rec) return 0;
  // The view's own record comes first, then the general preview record; if neither can be read,
  // the caller's values stay.
  if (!readPreview(kApp + (inside ? "preview-view-inside" : "preview-view"), rec)) readPreview(kApp + "preview", rec);
  return 1;
}
long CApplicationPreferences::setPreviewViewPreferences(const tPreviewPreferencesRec& rec, long inside) {
  return writePreview(kApp + (inside ? "preview-view-inside" : "preview-view"), rec);
}
// Limited on reading as well as on writing, so a stored value out of range, say 5, still comes
// back as 2.
long CApplicationPreferences::getPreviewDisplay() const { return std::clamp(prefGetInt(kApp + "preview-display", 0), 0L, 2L); }
long CApplicationPreferences::setPreviewDisplay(long mode) { return prefSetInt(kApp + "preview-display", std::clamp(mode, 0L, 2L)); }
// The mask keeps the low 24 bits, on reading and on writing.
long CApplicationPreferences::getAlarmColor() const { return prefGetInt(kApp + "alarm-color", 255) & 0xFFFFFF; }
long CApplicationPreferences::setAlarmColor(long colour) { return prefSetInt(kApp + "alarm-color", colour & 0xFFFFFF); }
std::string CApplicationPreferences::getPrinterProfile() const { return prefGetText(kApp + "printer-profile", ""); }
long CApplicationPreferences::setPrinterProfile(const std::string& description) {
  return prefSetText(kApp + "printer-profile", description);
}
long CApplicationPreferences::getPrintingUseHiRes() const { return prefGetInt(kApp + "print-hires", 1); }
// Any value but 0 is stored as 1, so equal settings compare equal in prefSetInt() and are not
// announced again.
long CApplicationPreferences::setPrintingUseHiRes(long on) { return prefSetInt(kApp + "print-hires", on ? 1 : 0); }

std::vector<GUID> CApplicationPreferences::getSearchFieldList() const {
  std::string text = prefGetText(kApp + "search-fields", "");
  std::vector<GUID> fields;
  // An empty text, stored or missing, means the two default fields. Storing an empty list with
  // setSearchFieldList() therefore brings the defaults back.
  if (text.empty()) return {kFieldRecordName, kFieldKeywords};
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(',', start);
    if (end == std::string::npos) end = text.size();
    // Pieces that do not parse are skipped. If none parses the result is an empty list, not the
    // defaults.
    if (auto g = guidParse(std::string_view(text).substr(start, end - start))) fields.push_back(*g);
    // Steps over the comma; after the last piece this is size + 1, which ends the loop.
    start = end + 1;
  }
  return fields;
}
long CApplicationPreferences::setSearchFieldList(const std::vector<GUID>& fields) {
  std::string text;
  // The comma goes before each GUID except the first, giving the form getSearchFieldList() splits.
  for (const GUID& g : fields) text += (text.empty() ? "" : ",") + guidToString(g);
  return prefSetText(kApp + "search-fields", text);
}
long CApplicationPreferences::getSearchMaxRecordsForSorting() const { return prefGetInt(kApp + "sort-max", 10000); }
long CApplicationPreferences::setSearchMaxRecordsForSorting(long count) { return prefSetInt(kApp + "sort-max", count); }
long CApplicationPreferences::getSearchFlags() const { return prefGetInt(kApp + "search-flags", 0x14); }
long CApplicationPreferences::setSearchFlags(long flags) { return prefSetInt(kApp + "search-flags", flags); }
long CApplicationPreferences::getSearchThumbnailSimilarityMeanValueRange() const {
  return prefGetInt(kApp + "search-similarity-mean-range", 10);
}
long CApplicationPreferences::getSearchThumbnailSimilarityStdDevRange() const {
  return prefGetInt(kApp + "search-similarity-deviation-range", 30);
}
long CApplicationPreferences::getUseGridForResizing() const { return prefGetInt(kApp + "resize-grid", 0); }
long CApplicationPreferences::setUseGridForResizing(long on) { return prefSetInt(kApp + "resize-grid", on ? 1 : 0); }
long CApplicationPreferences::getSortAfterOpen() const { return prefGetInt(kApp + "sort-after-open", 0); }
long CApplicationPreferences::setSortAfterOpen(long on) { return prefSetInt(kApp + "sort-after-open", on ? 1 : 0); }

// ---- CModulePreferences

namespace {
constexpr long kThumbnailDefaults[3] = {64, 128, 256};
constexpr long kPreviewDefaults[3] = {320, 640, 1024};
}  // namespace

long CModulePreferences::getThumbnailSize(long kind) const {
  // The range check also protects the index into the three defaults. With nothing stored, kind 1
  // reads "thumbnail-size-1" and gives 128.
  if (kind < 0 || kind > 2) return 0;
  return prefGetInt(kModule + "thumbnail-size-" + std::to_string(kind), kThumbnailDefaults[kind]);
}
long CModulePreferences::setThumbnailSize(long kind, long pixels) {
  // Sizes of 0 or less are refused here, while the getter returns a stored value as it is.
  if (kind < 0 || kind > 2 || pixels <= 0) return 0;
  return prefSetInt(kModule + "thumbnail-size-" + std::to_string(kind), pixels);
}
long CModulePreferences::getPreviewSize(long preset) const {
  if (preset < 0 || preset > 2) return 0;
  return prefGetInt(kModule + "preview-size-" + std::to_string(preset), kPreviewDefaults[preset]);
}
long CModulePreferences::setPreviewSize(long preset, long pixels) {
  if (preset < 0 || preset > 2 || pixels <= 0) return 0;
  return prefSetInt(kModule + "preview-size-" + std::to_string(preset), pixels);
}

namespace {
// An option never set reads as 0. The path must stay the same as the one setInfoWindowOption()
// builds, or the getters below would miss what it stores.
long infoOption(bool category, const char* option) {
  return prefGetInt(kModule + (category ? "category-info/" : "record-info/") + option, 0);
}
}  // namespace

long CModulePreferences::getRecordInfoWindowAlwaysOnTop() const { return infoOption(false, "on-top"); }
long CModulePreferences::getRecordShowAllInOneWindow() const { return infoOption(false, "all-in-one"); }
long CModulePreferences::getRecordSynchronizeToSelection() const { return infoOption(false, "sync"); }
long CModulePreferences::getCategoryInfoWindowAlwaysOnTop() const { return infoOption(true, "on-top"); }
long CModulePreferences::getCategoryShowAllInOneWindow() const { return infoOption(true, "all-in-one"); }
long CModulePreferences::getCategorySynchronizeToSelection() const { return infoOption(true, "sync"); }
long CModulePreferences::setInfoWindowOption(bool category, const char* option, long value) {
  if (!option || !*option) return 0;
  return prefSetInt(kModule + (category ? "category-info/" : "record-info/") + option, value);
}
long CModulePreferences::getPlayFirstAudioField(long kind) const {
  if (kind < 0 || kind > 4) return 0;
  return prefGetInt(kModule + "play-first-audio-" + std::to_string(kind), 0);
}

long CModulePreferences::getAudioFieldSettings(long kind, CPack* settings) const {
  if ((kind != 0 && kind != 2) || !settings) return 0;
  *settings = CPack::record();
  const std::string path = kModule + "audio-field-settings-" + std::to_string(kind);
  // A missing value is a success with the empty record made above. 0 is left for bad arguments and
  // for a value that is there but cannot be read as a pack.
  if (!CPrefs::hasPref(storeKey(path).c_str())) return 1;
  return prefGetPack(path, settings) ? 1 : 0;
}

// ---- CCommonPreferences

long CCommonPreferences::load() {
  // Reading any value reads the store again when it changed; a damaged one is
  // reported by the store and replaced by an empty one.
  CPrefs::hasPref(storeKey("/COMN").c_str());
  return 1;
}
long CCommonPreferences::getInteger(const char* name, long defaultValue) {
  // Without a name the default is returned and the store is not asked; writing also refuses an
  // empty name.
  return name ? prefGetInt(std::string("/COMN/") + name, defaultValue) : defaultValue;
}
long CCommonPreferences::setInteger(const char* name, long value) {
  return name && *name ? prefSetInt(std::string("/COMN/") + name, value) : 0;
}

// ---- LRU values

namespace {
std::string lruPath(const char* domain, const char* key) {
  // A null domain or key becomes an empty element: no domain and the key "x" give "/LRU//x". A
  // null and an empty domain thus share their values.
  return std::string("/LRU/") + (domain ? domain : "") + "/" + (key ? key : "");
}
}  // namespace

long CPreferences::getIntLRU(const char* domain, const char* key, long defaultValue) const {
  return prefGetInt(lruPath(domain, key), defaultValue);
}
long CPreferences::setIntLRU(const char* domain, const char* key, long value) {
  // The three setters refuse an empty key, whereas the getters look it up like any other.
  if (!key || !*key) return 0;
  return prefSetInt(lruPath(domain, key), value);
}
std::string CPreferences::getStringLRU(const char* domain, const char* key, const std::string& defaultValue) const {
  return prefGetText(lruPath(domain, key), defaultValue);
}
long CPreferences::setStringLRU(const char* domain, const char* key, const std::string& value) {
  if (!key || !*key) return 0;
  return prefSetText(lruPath(domain, key), value);
}
long CPreferences::getBinaryLRU(const char* domain, const char* key, std::vector<uint8_t>* out) const {
  // Returns 0 for a null output or a missing value, and in the latter case leaves the vector
  // unchanged.
  return out && prefGetBytes(lruPath(domain, key), out) ? 1 : 0;
}
long CPreferences::setBinaryLRU(const char* domain, const char* key, const void* data, size_t size) {
  if (!key || !*key) return 0;
  return prefSetBytes(lruPath(domain, key), data, size);
}
