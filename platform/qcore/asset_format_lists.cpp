// Asset format lists in packs (preferences.h).
#include <algorithm>
#include <string>
#include <vector>

#include "platform/com/guid_text.h"
#include "platform/orvik/orvik_package.h"
#include "platform/qcore/asset_formats.h"
#include "platform/qcore/catalog_model.h"
#include "platform/qcore/preferences.h"
#include "platform/qcore/qcore_module.h"

using namespace qcore;

namespace {

constexpr const char* kSource = "AssetFormatLists";
constexpr DWORD kKeyFilter = fourCC("Filt");
constexpr DWORD kKeyIndex = fourCC("FIdx");
constexpr DWORD kKeyName = fourCC("Name");
constexpr DWORD kKeyExtension = fourCC("Extn");
constexpr DWORD kKeyType = fourCC("Type");
constexpr DWORD kKeyActive = fourCC("Actv");

struct FormatKey {
  GUID filter{};
  int32_t index = 0;
  bool operator==(const FormatKey&) const = default;
};

long refused(const std::string& text) { return qcReportStatus(fail(Error::InvalidArgument, text), kSource, __LINE__); }

// The formats of a list pack, in order; false for a pack that is none.
bool keysOf(const CPack& list, std::vector<FormatKey>* out, std::string* why) {
  if (!list.isList()) {
    *why = "the asset formats are not a list";
    return false;
  }
  for (size_t i = 0; i < list.count(); ++i) {
    const PackItem* item = list.at(i);
    FormatKey k;
    if (!item->pack || !item->pack->getGuid(kKeyFilter, k.filter) || !item->pack->getInt32(kKeyIndex, k.index)) {
      *why = "entry " + std::to_string(i) + " of the asset formats names no filter and format";
      return false;
    }
    out->push_back(k);
  }
  return true;
}

bool readList(IPack* pack, CPack* out, std::vector<FormatKey>* keys, const char* what) {
  if (!pack || !COrvikPackage::readPack(pack, *out)) return refused(std::string("no ") + what + " given");
  std::string why;
  if (!keysOf(*out, keys, &why)) return refused(why);
  return true;
}

CPack entryOf(const CAssetFormat& f) {
  CPack e = CPack::record();
  e.putGuid(kKeyFilter, f.getFilterClassUID());
  e.putInt32(kKeyIndex, static_cast<int32_t>(f.getFormatIndexInFilter()));
  e.putUString(kKeyName, CXString::fromUTF8(f.getName()).str16());
  e.putUString(kKeyExtension, CXString::fromUTF8(f.getExtension()).str16());
  e.putUString(kKeyType, CXString::fromUTF8(f.getFileFormat()).str16());
  e.putBool(kKeyActive, true);
  return e;
}

bool registered(const CAssetFormats& formats, const FormatKey& k) {
  for (long i = 0; i < formats.countAssetFormat(); ++i) {
    const CAssetFormat* f = const_cast<CAssetFormats&>(formats).getAssetFormat(i);
    if (f->getFilterClassUID() == k.filter && f->getFormatIndexInFilter() == k.index) return true;
  }
  return false;
}

bool has(const std::vector<FormatKey>& keys, const FormatKey& k) { return std::find(keys.begin(), keys.end(), k) != keys.end(); }

}  // namespace

long CPreferences::updateAssetFormatList(IPack* formats, long add, IPack* other) {
  CPack list, changes;
  std::vector<FormatKey> listed, changed;
  if (!readList(formats, &list, &listed, "asset formats")) return 0;
  if (!other) return 1;
  if (!readList(other, &changes, &changed, "asset formats to change")) return 0;
  if (add) {
    const CAssetFormats known = CAssetFormats::fromRegistry(CQuorvel::g_LanguageID);
    for (const FormatKey& k : changed)
      if (!has(listed, k) && !registered(known, k))
        return refused("no registered filter " + guidToString(k.filter) + " gives an asset format " + std::to_string(k.index));
    for (size_t i = 0; i < changed.size(); ++i)
      if (!has(listed, changed[i])) {
        list.appendPack(*changes.at(i)->pack);
        listed.push_back(changed[i]);
      }
  } else {
    for (size_t i = listed.size(); i-- > 0;)
      if (has(changed, listed[i])) list.removeAt(i);
  }
  CPack* target = nullptr;
  if (COrvikPackage* own = dynamic_cast<COrvikPackage*>(formats)) target = &own->editContents();
  if (!target) return refused("the asset formats cannot be changed");
  *target = list;
  return 1;
}

long CPreferences::getAvailableAssetFormats(IPack* input, IPack** output) {
  *output = nullptr;
  CPack list = CPack::list();
  std::vector<FormatKey> listed;
  if (input && !readList(input, &list, &listed, "asset formats")) return 0;
  CAssetFormats known = CAssetFormats::fromRegistry(CQuorvel::g_LanguageID);
  CPack available = CPack::list();
  for (long i = 0; i < known.countAssetFormat(); ++i) {
    const CAssetFormat* f = known.getAssetFormat(i);
    if (!has(listed, {f->getFilterClassUID(), static_cast<int32_t>(f->getFormatIndexInFilter())})) available.appendPack(entryOf(*f));
  }
  COrvikPackage* made = COrvikPackage::create(available);
  if (!made) return qcReportStatus(fail(Error::Storage, "no pack can be made"), kSource, __LINE__);
  *output = made;
  return 1;
}
