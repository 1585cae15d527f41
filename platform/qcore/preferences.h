#pragma once
// The user's preferences for the core classes, kept per user in the
// framework's preference store. Values form a path tree ("/APPL/...",
// "/MoPr/<module>/...", "/SSET/<kind>", "/LRU/<domain>/<key>"); a change is
// announced to the listeners of every path that starts the changed one
// (CNotifyPrefs), on the main thread.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/com/guid.h"
#include "platform/orvik/pack.h"
#include "platform/qcore/asset_actions.h"
#include "platform/qcore/field_value.h"

class CNotifyPrefs;
struct IPack;

// The preview preferences: 11 longs. 0 open previews full screen; 1 the window
// follows the picture's size when zooming; 2 size mode (0 actual size, 1 fit
// whole, 2 fixed size, 3 fit width, 4 fit height, 5 preset size); 3-8 enlarging
// and shrinking allowed for modes 1, 3 and 4; 9 size value; 10 hide the
// full-screen toolbar.
struct tPreviewPreferencesRec {
  long words[11];
};
void initPreviewPreferencesRec(tPreviewPreferencesRec* rec);

// Kinds of named sets.
constexpr DWORD kNamedSetRecordQueries = 0x52517279;    // 'RQry'
constexpr DWORD kNamedSetCategoryQueries = 0x43517279;  // 'CQry'
constexpr DWORD kNamedSetAssetHandling = 0x41485374;    // 'AHSt'

// Whether the user holds a right ("$CreateSharedRecordQuery", ...).
using NamedSetRights = std::function<bool(const char* right)>;

// Named sets of one kind: saved queries, asset handling sets. A set is a name,
// a shared flag, its owner and a pack of settings.
//
// Saved queries (kinds 'RQry' and 'CQry') keep the user's rights here, for
// every caller: saving needs "$ManageUser…Queries" or "$CreateShared…Query",
// and a shared one, or saving over a shared one, "$CreateShared…Query";
// deleting a shared one needs
// "$DeleteShared…Query", an own one "$ManageUser…Queries"; renaming needs what
// deleting needs, and a shared one also what saving it needs. A refused call
// answers 0 and refusal() names the right that is missing. Without a rights
// check (preferences outside a session) nothing is refused.
class CNamedSets {
 public:
  CNamedSets(DWORD kind, std::string owner, NamedSetRights rights = nullptr)
      : kind_(kind), owner_(std::move(owner)), rights_(std::move(rights)) {}
  DWORD kind() const { return kind_; }
  // The rights of a query kind (empty texts for other kinds).
  static const char* manageRight(DWORD kind);
  static const char* createSharedRight(DWORD kind);
  static const char* deleteSharedRight(DWORD kind);
  // Empty when the call may go ahead; else the refusal, naming the right.
  std::string mayAdd(const std::string& name, bool shared) const;
  std::string mayRemove(const std::string& name) const;
  std::string mayRename(const std::string& name) const;
  // Why the last add, rename or remove was refused (empty when it was not).
  const std::string& refusal() const { return refusal_; }
  long count() const;
  // The name of the set at an index into *out; 0 for a bad index.
  long getNameAt(long index, std::string* out) const;
  long getByName(const std::string& name, CPack* settings) const;
  long exists(const std::string& name) const;
  long isShared(const std::string& name) const;
  long isOwn(const std::string& name) const;
  // Adds or replaces a set; 0 for an empty name.
  long add(const std::string& name, bool shared, const CPack& settings);
  long rename(const std::string& name, const std::string& newName);
  long remove(const std::string& name);

 private:
  CPack load() const;
  long store(const CPack& sets);
  std::string path() const;
  bool holds(const char* right) const;
  bool refuse(std::string why) {
    refusal_ = std::move(why);
    return !refusal_.empty();
  }

  DWORD kind_;
  std::string owner_;
  NamedSetRights rights_;
  std::string refusal_;
};

// One value of a metadata template.
struct MetadataTemplateValue {
  GUID field{};
  qcore::FieldType type = qcore::FieldType::Text;
  qcore::Value value;
  long stringMode = 0;  // 0 replace, 1 add before, 2 add after
};

struct MetadataTemplate {
  std::string name;
  std::vector<MetadataTemplateValue> values;
};

class CMetadataTemplates {
 public:
  long count() const;
  long get(long index, MetadataTemplate* out) const;
  long getByName(const std::string& name, MetadataTemplate* out) const;
  long add(const MetadataTemplate& t);  // replaces one of the same name
  long remove(const std::string& name);
  // Every template at once, in this order, in one write; 0 (nothing
  // changed) for an empty or repeated name or a value its field cannot hold.
  long replaceAll(const std::vector<MetadataTemplate>& all);

 private:
  std::vector<MetadataTemplate> load() const;
  long store(const std::vector<MetadataTemplate>& all);
};

class CApplicationPreferences {
 public:
  long getMeasurement() const;
  long setMeasurement(long unit);
  long getDoubleClickOnRecord() const;
  long setDoubleClickOnRecord(long action);
  long getPreviewPreferences(tPreviewPreferencesRec* rec) const;
  long setPreviewPreferences(const tPreviewPreferencesRec& rec);
  // The preview preferences of a preview in a window (inside != 0) or on its own.
  long getPreviewViewPreferences(tPreviewPreferencesRec* rec, long inside) const;
  long setPreviewViewPreferences(const tPreviewPreferencesRec& rec, long inside);
  long getPrintingUseHiRes() const;
  long setPrintingUseHiRes(long on);
  // How previews show colours: 0 as stored, 1 managed to the display, 2
  // managed with the printer's gamut marked in the alarm colour (0x00BBGGRR),
  // the printer profile named by its description.
  long getPreviewDisplay() const;
  long setPreviewDisplay(long mode);
  long getAlarmColor() const;
  long setAlarmColor(long colour);
  std::string getPrinterProfile() const;
  long setPrinterProfile(const std::string& description);
  // The fields a quick search looks in (by UID).
  std::vector<GUID> getSearchFieldList() const;
  long setSearchFieldList(const std::vector<GUID>& fields);
  long getSearchMaxRecordsForSorting() const;
  long setSearchMaxRecordsForSorting(long count);
  long getSearchFlags() const;
  long setSearchFlags(long flags);
  // How far a thumbnail's mean and standard deviation may lie from a
  // reference one's for a likeness search.
  long getSearchThumbnailSimilarityMeanValueRange() const;
  long getSearchThumbnailSimilarityStdDevRange() const;
  long getUseGridForResizing() const;
  long setUseGridForResizing(long on);
  long getSortAfterOpen() const;
  long setSortAfterOpen(long on);
};

class CModulePreferences {
 public:
  // Thumbnail pixels of a size kind (0 small, 1 medium, 2 large).
  long getThumbnailSize(long kind) const;
  long setThumbnailSize(long kind, long pixels);
  // Pixels of a preset preview size (0, 1, 2).
  long getPreviewSize(long preset) const;
  long setPreviewSize(long preset, long pixels);
  long getRecordInfoWindowAlwaysOnTop() const;
  long getRecordShowAllInOneWindow() const;
  long getRecordSynchronizeToSelection() const;
  long getCategoryInfoWindowAlwaysOnTop() const;
  long getCategoryShowAllInOneWindow() const;
  long getCategorySynchronizeToSelection() const;
  long setInfoWindowOption(bool category, const char* option, long value);
  // Which audio field plays first for a kind (0-4); 0 = the first one.
  long getPlayFirstAudioField(long kind) const;
  // The recording settings of sound fields for a kind (0 record information,
  // 2 category information): a pack of the integers 'Comp' (compression),
  // 'SplR' (rate, 16.16), 'SplS' (sample bits) and 'ChCt' (channels), each
  // one optional. 1 with the pack (empty when none is stored), 0 when the
  // kind is none or the stored pack cannot be read.
  long getAudioFieldSettings(long kind, CPack* settings) const;
};

// The preferences every user shares (the machine's settings of the client).
class CCommonPreferences {
 public:
  // Reads the common preferences; 0 when the store cannot be read.
  static long load();
  static long getInteger(const char* name, long defaultValue);
  static long setInteger(const char* name, long value);
};

class CPreferences {
 public:
  explicit CPreferences(std::string user = "") : user_(std::move(user)) {}
  CApplicationPreferences* getApplicationPreferences() { return &app_; }
  CModulePreferences* getModulePreferences() { return &module_; }
  CNamedSets getNamedSets(DWORD kind) const { return CNamedSets(kind, user_, rights_); }
  // The check of the user's rights that named sets apply (the session's).
  void setRights(NamedSetRights rights) { rights_ = std::move(rights); }
  CNamedSets getAssetHandlingSets() const { return getNamedSets(kNamedSetAssetHandling); }
  CMetadataTemplates* getMetadataTemplates() { return &templates_; }
  // The user's asset actions.
  CAssetActions* getAssetActions() { return &assetActions_; }

  // Asset format lists in packs, as plug-ins keep them in their preferences:
  // a list pack of one record per format ('Filt' the filter's class ID, 'FIdx' the
  // format's index in the filter, 'Name', 'Extn' and 'Type' texts, 'Actv'
  // whether cataloging uses it). Both answer 0, reported, for a pack that is
  // no such list, and leave the list unchanged then.
  // The formats of `other` added at the end of `formats` (`add` set; those
  // listed already are kept as they are, and a format no registered filter
  // gives is refused), or removed from it.
  long updateAssetFormatList(IPack* formats, long add, IPack* other);
  // The formats the registered filters give that `input` (none: an empty
  // list) does not hold, active, in a new list.
  long getAvailableAssetFormats(IPack* input, IPack** output);

  // Values by domain and key, kept between runs.
  long getIntLRU(const char* domain, const char* key, long defaultValue) const;
  long setIntLRU(const char* domain, const char* key, long value);
  std::string getStringLRU(const char* domain, const char* key, const std::string& defaultValue = "") const;
  long setStringLRU(const char* domain, const char* key, const std::string& value);
  // The block in *out; 0 when there is none.
  long getBinaryLRU(const char* domain, const char* key, std::vector<uint8_t>* out) const;
  long setBinaryLRU(const char* domain, const char* key, const void* data, size_t size);

  const std::string& user() const { return user_; }

 private:
  std::string user_;
  NamedSetRights rights_;
  CApplicationPreferences app_;
  CModulePreferences module_;
  CMetadataTemplates templates_;
  CAssetActions assetActions_;
};

// Preference values by path, with change announcements; the classes above
// are built on it.
namespace qcore {
long prefGetInt(const std::string& path, long defaultValue);
long prefSetInt(const std::string& path, long value);
std::string prefGetText(const std::string& path, const std::string& defaultValue);
long prefSetText(const std::string& path, const std::string& value);
bool prefGetPack(const std::string& path, CPack* out);
long prefSetPack(const std::string& path, const CPack& value);
bool prefGetBytes(const std::string& path, std::vector<uint8_t>* out);
long prefSetBytes(const std::string& path, const void* data, size_t size);
long prefRemove(const std::string& path);
// Tells the listeners of the path (announced on the main thread).
void prefAnnounce(const std::string& path, const std::string& text);
void prefAddListener(CNotifyPrefs* listener);
void prefRemoveListener(CNotifyPrefs* listener);
}  // namespace qcore
