/*
 * Implements assets, their references and the parts of those as counted objects, mostly over files
 * of this computer. An AssetRef is a list of parts with a storage, level, name and bytes; it can
 * be written to XML and read back. CAsset turns its reference into a path and checks through
 * needPath that there is one before it touches the file system. Version and check-in queries go
 * through versionedAccess to the environment's store, and dates and users fall back to the catalog
 * history of the parent record. Part objects hold an index into their owner's reference, so edits
 * through them change the owner.
 */
#include "platform/qcore/asset_model.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "platform/com/guid_text.h"
#include "platform/orvik/data_stream.h"
#include "platform/orvik/ustring.h"
#include "platform/orvik/xml_config.h"
#include "platform/orvik/xml_text.h"
#include "platform/qcore/app_env.h"
#include "platform/qcore/asset_interfaces.h"
#include "platform/qcore/catalog.h"
#include "platform/qcore/catalog_hub.h"
#include "platform/qcore/check_outs.h"
#include "platform/qcore/data_stream_object.h"
#include "platform/qcore/session.h"
#include "platform/qcore/utf16.h"

using namespace qcore;
namespace fs = std::filesystem;

namespace {

constexpr const char* kSource = "AssetModel";

long failWith(Error code, const std::string& message, long line) {
  return qcReportStatus(fail(code, message), kSource, line);
}

// Returns a pointer into the node, valid only while the tree lives. Null means the attribute is
// absent, which callers can tell from one that is present but empty.
const std::string* attribute(const CXmlNode& node, const char* name) {
  for (const auto& [key, value] : node.attributes)
    if (key == name) return &value;
  return nullptr;
}

// Text nodes are passed over, and the first element of that name wins. The tree keeps ownership of
// the result.
const CXmlNode* child(const CXmlNode& node, const char* name) {
  for (const auto& c : node.children)
    if (c->isElement && c->name == name) return c.get();
  return nullptr;
}

// Gives 0 to 15, so 'b' and 'B' both give 11, or -1 for any other character, which callers must
// test before they shift.
int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A plain cast would wrap: -1, a second before the epoch, would become 4294967295. Here it becomes
// 0, and times past the 32-bit range stay at the maximum.
uint32_t clampTime(int64_t seconds) { return static_cast<uint32_t>(std::clamp<int64_t>(seconds, 0, UINT32_MAX)); }

// Copies a stream's bytes, from where it stands to its end, into another. A
// read short of the end fails with E_FAIL; any other failure is the source's.
long copyStream(IDataStream* from, IDataStream* to) {
  std::vector<uint8_t> buffer(1 << 16);
  for (;;) {
    ULONGLONG done = 0;
    const HRESULT hr = from->read(buffer.data(), buffer.size(), &done);
    // E_FAIL is let through because it also marks a read that met the end, and the bytes counted
    // in done must still be written.
    if (FAILED(hr) && hr != E_FAIL) return 0;
    if (done && FAILED(to->write(buffer.data(), done))) return 0;
    // A block that is not full ends the copy. 150000 bytes arrive as 65536, 65536 and 18928; a
    // source of exactly 65536 needs a second read that yields 0.
    if (done < buffer.size()) return 1;
  }
}

}  // namespace

namespace qcore {

std::string assetRefToXML(const AssetRef& ref) {
  std::string out = "<AssetReference>";
  for (const AssetRefPart& part : ref.parts) {
    // Only what the reader reads back is written: a name it would refuse
    // keeps what it can, and a file path it would refuse (a NUL, invalid
    // UTF-8) goes as hex data, which reads back to the same bytes.
    out += "<Part storage=\"" + guidToString(part.storage) + "\" level=\"" + std::to_string(part.level) + "\" name=\"" +
           xmlEscape(part.name) + "\">";
    // Both tests are needed: only a native file part holds a path as its bytes, and only text that
    // XML can hold survives as text.
    if (part.storage == kNativeFileStorage &&
        xmlCanHold(std::string_view(reinterpret_cast<const char*>(part.data.data()), part.data.size()))) {
      out += "<Path>" + xmlEscape(std::string(part.data.begin(), part.data.end())) + "</Path>";
    } else {
      static const char kHex[] = "0123456789ABCDEF";
      out += "<Data>";
      // The high half goes first, so the byte 0x4F is written as "4F", the order in which
      // assetRefFromXML puts the halves together.
      for (uint8_t b : part.data) out += {kHex[b >> 4], kHex[b & 15]};
      out += "</Data>";
    }
    out += "</Part>";
  }
  return out + "</AssetReference>";
}

// Builds the reference in a local and moves it out at the end, so a refused text leaves *out as it
// was.
Status assetRefFromXML(const std::string& text, AssetRef* out) {
  std::string error;
  const std::unique_ptr<CXmlNode> root = xmlReadConfigText(text, &error);
  if (!root) return fail(Error::InvalidArgument, "the asset reference is not XML: " + error);
  if (!root->isElement || root->name != "AssetReference")
    return fail(Error::InvalidArgument, "the text is not an asset reference (no <AssetReference>)");
  AssetRef ref;
  for (const auto& node : root->children) {
    // Text between the parts, such as line breaks and indentation, is ignored, while an element
    // other than Part is refused.
    if (!node->isElement) continue;
    if (node->name != "Part") return fail(Error::InvalidArgument, "an asset reference holds no <" + node->name + ">");
    AssetRefPart part;
    const std::string* storage = attribute(*node, "storage");
    // The storage is the one attribute a part must have. A missing level or name leaves the value
    // that a new AssetRefPart starts with.
    if (!storage || !guidFromString(*storage, part.storage))
      return fail(Error::InvalidArgument, "a part of the asset reference names no storage");
    if (const std::string* level = attribute(*node, "level")) {
      char* end = nullptr;
      const long v = std::strtol(level->c_str(), &end, 10);
      // The end pointer must reach the end of the text, so "12a" is refused. The empty text needs
      // its own test because strtol also stops at its end. The range test keeps the cast below
      // exact: 2147483648 is refused.
      if (level->empty() || *end || v < INT32_MIN || v > INT32_MAX)
        return fail(Error::InvalidArgument, "the level \"" + *level + "\" is not a number");
      part.level = static_cast<int32_t>(v);
    }
    if (const std::string* name = attribute(*node, "name")) part.name = *name;
    // Path wins when a part has both elements. With neither, the part is kept with no bytes.
    if (const CXmlNode* p = child(*node, "Path")) {
      const std::string path = p->firstChildText();
      part.data.assign(path.begin(), path.end());
    } else if (const CXmlNode* d = child(*node, "Data")) {
      const std::string hex = d->firstChildText();
      // The loop reads digits in pairs, and an odd length would make hex[i + 1] run past the last
      // digit. "4F0A" gives the two bytes 0x4F and 0x0A.
      if (hex.size() % 2) return fail(Error::InvalidArgument, "the data of a part has an odd number of hex digits");
      for (size_t i = 0; i < hex.size(); i += 2) {
        const int hi = hexDigit(hex[i]), lo = hexDigit(hex[i + 1]);
        if (hi < 0 || lo < 0) return fail(Error::InvalidArgument, "the data of a part is not hex");
        part.data.push_back(static_cast<uint8_t>(hi << 4 | lo));
      }
    }
    ref.parts.push_back(std::move(part));
  }
  // Callers rely on this: CAssetReference::createFromXML calls parts.back() without a test of its
  // own.
  if (ref.empty()) return fail(Error::InvalidArgument, "the asset reference has no part");
  *out = std::move(ref);
  return Status::ok();
}

}  // namespace qcore

// ---- CAsset

CAsset::CAsset(CQuorvelSession* session, CModelObject* parent, AssetRef ref)
    : CModelObject(kClass, session, dynamic_cast<CRecord*>(parent) ? parent->catalogID() : 0, parent, nullptr, 0, 0),
      ref_(std::move(ref)) {}

// Works on a copy, so a given name replaces that of the last part in the new asset only and the
// caller's reference keeps its own. An empty name changes nothing.
CAsset* CAsset::create(CQuorvelSession* session, CModelObject* parent, const AssetRef& ref, const std::string& name) {
  AssetRef named = ref;
  if (!name.empty() && !named.parts.empty()) named.parts.back().name = name;
  return admit(new (std::nothrow) CAsset(session, parent, std::move(named)));
}

// The asset gets no parent, so its catalog ID is 0 and it has no record whose history could tell
// of a check-in.
long CAsset::createFromXML(CQuorvelSession* session, const std::string& xml, const std::string& name, CAsset** out) {
  *out = nullptr;
  AssetRef ref;
  if (!qcReportStatus(assetRefFromXML(xml, &ref), kSource, __LINE__)) return 0;
  *out = create(session, nullptr, ref, name);
  return *out ? 1 : failWith(Error::Storage, "no more assets can be made", __LINE__);
}

std::string CAsset::path() const { return assetRefFilePath(ref_); }

// Guards the operations that need a file. An empty path means the reference names no local file;
// the failure is reported here with what was asked for, so callers just return 0.
long CAsset::needPath(const char* what, std::string* path) const {
  *path = this->path();
  if (!path->empty()) return 1;
  return failWith(Error::InvalidArgument, std::string("the asset is no file of this computer: ") + what + " is not known",
                  __LINE__);
}

long CAsset::getFilePath(std::string* path) const { return needPath("its path", path); }

long CAsset::getFileNameExtension(std::string* extension) const {
  std::string p;
  if (!needPath("its extension", &p)) return 0;
  // The extension comes with its dot, which is cut off below: "a.tar.gz" gives "gz". "README" and
  // ".profile" have none and give an empty text, which is a success.
  const std::string e = fs::path(p).extension().string();
  *extension = e.empty() ? e : e.substr(1);
  return 1;
}

// Succeeds with two empty texts for any asset, even one without a path.
long CAsset::getMacFileInfo(std::string* type, std::string* creator) const {
  type->clear();
  creator->clear();
  return 1;
}

long CAsset::getNameInContainer(std::string* name) const {
  std::string p;
  if (!needPath("its name", &p)) return 0;
  *name = fs::path(p).filename().string();
  return 1;
}

long CAsset::getAssetDates(uint32_t* created, uint32_t* modified) const {
  std::string p;
  if (!needPath("its dates", &p)) return 0;
  struct statx sx {};
  // Follows symbolic links, so the dates are those of the file a link points to. Not every file
  // system records a creation time; stx_mask tells whether it was filled in, and otherwise the
  // modification time stands in for it.
  if (statx(AT_FDCWD, p.c_str(), 0, STATX_BTIME | STATX_MTIME, &sx) != 0)
    return failWith(Error::FileNotFound, "\"" + p + "\" cannot be read: " + std::strerror(errno), __LINE__);
  *modified = clampTime(sx.stx_mtime.tv_sec);
  *created = (sx.stx_mask & STATX_BTIME) ? clampTime(sx.stx_btime.tv_sec) : *modified;
  return 1;
}

long CAsset::getContainer(CAsset** out) const {
  *out = nullptr;
  std::string p;
  if (!needPath("its folder", &p)) return 0;
  const fs::path folder = fs::path(p).parent_path();
  // Having no folder is a success with a null asset. "a.txt" has an empty parent path, and "/" is
  // its own parent, so a walk upwards ends here instead of repeating.
  if (folder.empty() || folder == fs::path(p)) return 1;
  *out = create(getQuorvelSession(), nullptr, assetRefForFile(folder.string()));
  return *out ? 1 : failWith(Error::Storage, "no more assets can be made", __LINE__);
}

// A zero data flag asks for a resource stream, which files here do not have. The caller owns the
// stream object it gets.
long CAsset::openStream(long data, long write, CDataStream** out) const {
  *out = nullptr;
  std::string p;
  if (!needPath("its stream", &p)) return 0;
  if (!data) return failWith(Error::NotFound, "files of this computer have no resource stream", __LINE__);
  std::error_code ec;
  if (fs::is_directory(p, ec)) return failWith(Error::InvalidArgument, "\"" + p + "\" is a folder: it has no data", __LINE__);
  IDataStream* stream = nullptr;
  // A chosen version matters for reading only; a stream for writing opens the file itself. A
  // version_ of 0 means that none was chosen.
  if (version_ && !write) {
    // A chosen version comes from the store that keeps it.
    IAssetAccess* access = nullptr;
    IAssetAccessVersions* kept = nullptr;
    if (!versionedAccess(&access, &kept)) return 0;
    // versionedAccess has already selected version_ on this access, so the stream delivers that
    // version. If the store keeps no versions, the stream stays null and the failure below is
    // reported, rather than the current file being read in its place.
    if (kept && FAILED(access->OpenDataStream(0, &stream))) stream = nullptr;
    if (kept) kept->Release();
    if (access) access->Release();
    if (!stream)
      return failWith(Error::FileNotFound, "version " + std::to_string(version_) + " of \"" + p + "\" cannot be read",
                      __LINE__);
  } else {
    stream = dstNewFileStream(p, write ? 1 : 0);
  }
  if (!stream)
    return failWith(write ? Error::ReadOnly : Error::FileNotFound,
                    "\"" + p + "\" cannot be opened for " + (write ? "writing" : "reading"), __LINE__);
  *out = CDataStream::create(getQuorvelSession(), stream);
  // Gives back the reference from opening whether or not the wrapper was made, so CDataStream has
  // to hold its own.
  stream->Release();
  return *out ? 1 : failWith(Error::Storage, "no more streams can be made", __LINE__);
}

// A null data makes an empty file, and a null modified leaves the times the file system gave it.
long CAsset::createSubAsset(const std::string* name, const uint32_t* modified, IDataStream* data, CAsset** out) {
  *out = nullptr;
  std::string folder;
  if (!needPath("its folder", &folder)) return 0;
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) return failWith(Error::InvalidArgument, "\"" + folder + "\" is not a folder", __LINE__);
  // The name must stay a single entry of this folder. With "../x" the file would land elsewhere,
  // and an absolute name would replace the folder altogether when the two paths are joined.
  if (!name || name->empty() || *name == "." || *name == ".." || name->find('/') != std::string::npos)
    return failWith(Error::InvalidArgument, "a new asset needs a name of one file (no \"/\", \".\" or \"..\")", __LINE__);
  const fs::path file = fs::path(folder) / *name;
  // Tested before the target is opened, because the failure branch below removes the file and must
  // not remove one that was there before.
  if (fs::exists(file, ec)) return failWith(Error::FileExists, "\"" + file.string() + "\" exists already", __LINE__);
  IDataStream* target = dstNewFileStream(file.string(), 1);
  if (!target) return failWith(Error::ReadOnly, "\"" + file.string() + "\" cannot be made", __LINE__);
  const long copied = data ? copyStream(data, target) : 1;
  // Flushed before the release so that a write error that shows up only now still counts as a
  // failed copy.
  const bool flushed = SUCCEEDED(target->flush());
  target->Release();
  if (!copied || !flushed) {
    fs::remove(file, ec);
    return failWith(Error::Storage, "the content of \"" + file.string() + "\" could not be written", __LINE__);
  }
  if (modified) {
    // Set after the stream is released, since later writes would move the modification time again.
    // Access and modification time both get the given second.
    const timespec times[2] = {{static_cast<time_t>(*modified), 0}, {static_cast<time_t>(*modified), 0}};
    utimensat(AT_FDCWD, file.c_str(), times, 0);
  }
  *out = create(getQuorvelSession(), this, assetRefForFile(file.string()));
  return *out ? 1 : failWith(Error::Storage, "no more assets can be made", __LINE__);
}

// Reads the source through its path, so the copy has the file's present content even when the
// source has a version chosen.
long CAsset::createSubAsset(const CAsset* source, CAsset** out) {
  *out = nullptr;
  std::string from;
  // needPath has already reported its own failure, so only a null source needs a report here.
  if (!source || !source->needPath("the source", &from)) return source ? 0 : failWith(Error::InvalidArgument, "no asset to copy", __LINE__);
  IDataStream* in = dstNewFileStream(from, 0);
  if (!in) return failWith(Error::FileNotFound, "\"" + from + "\" cannot be read", __LINE__);
  const std::string name = fs::path(from).filename().string();
  const long made = createSubAsset(&name, nullptr, in, out);
  in->Release();
  return made;
}

long CAsset::getSubAssets(CAssetEnumeration** out) {
  *out = nullptr;
  std::string folder;
  if (!needPath("its folder", &folder)) return 0;
  std::error_code ec;
  std::vector<std::string> names;
  // The form of increment that takes an error code is used so that a folder that fails midway ends
  // the loop without an exception. The test after the loop tells that from a normal end.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    names.push_back(it->path().string());
  if (ec) return failWith(Error::FileNotFound, "\"" + folder + "\" cannot be listed: " + ec.message(), __LINE__);
  // A directory is listed in no fixed order. Sorting makes the enumeration repeatable; it compares
  // bytes, so "B" comes before "a".
  std::sort(names.begin(), names.end());
  std::vector<AssetRef> refs;
  refs.reserve(names.size());
  for (const std::string& n : names) refs.push_back(assetRefForFile(n));
  *out = CAssetEnumeration::create(getQuorvelSession(), this, std::move(refs));
  return *out ? 1 : failWith(Error::Storage, "no more enumerations can be made", __LINE__);
}

long CAsset::getSubAssetByName(const std::string& name, CAsset** out) {
  *out = nullptr;
  std::string folder;
  if (!needPath("its folder", &folder)) return 0;
  // No entry of a folder can have such a name, so the answer is the same as for a missing file:
  // success with a null asset.
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) return 1;
  const fs::path file = fs::path(folder) / name;
  std::error_code ec;
  if (!fs::exists(file, ec)) return 1;
  *out = create(getQuorvelSession(), this, assetRefForFile(file.string()));
  return *out ? 1 : failWith(Error::Storage, "no more assets can be made", __LINE__);
}

long CAsset::deleteAsset() {
  std::string p;
  if (!needPath("its place", &p)) return 0;
  std::error_code ec;
  // remove returns false without an error code when nothing was there, and this picks the code and
  // the message. A folder is removed only when it is empty.
  if (!fs::remove(p, ec))
    return failWith(ec ? Error::ReadOnly : Error::FileNotFound,
                    "\"" + p + "\" cannot be deleted" + (ec ? ": " + ec.message() : ": it does not exist"), __LINE__);
  return 1;
}

// A folder or a missing file is no failure; it succeeds with a flag of 0.
long CAsset::hasDataStream(long* flag) const {
  std::string p;
  if (!needPath("its stream", &p)) return 0;
  std::error_code ec;
  *flag = fs::is_regular_file(p, ec) ? 1 : 0;
  return 1;
}

long CAsset::copyFrom(const CAsset* source) {
  if (!source) return failWith(Error::InvalidArgument, "no asset to copy from", __LINE__);
  std::string from, to;
  if (!source->needPath("the source", &from) || !needPath("the target", &to)) return 0;
  IDataStream* in = dstNewFileStream(from, 0);
  if (!in) return failWith(Error::FileNotFound, "\"" + from + "\" cannot be read", __LINE__);
  // Into a file beside the target first, so that a failed copy leaves it as it was.
  const std::string temporary = to + ".copying";
  IDataStream* out = dstNewFileStream(temporary, 1);
  long ok = out != nullptr;
  // The flush has to succeed before the rename, or an incomplete file could take the target's
  // place.
  if (ok) ok = copyStream(in, out) && SUCCEEDED(out->flush());
  if (out) out->Release();
  in->Release();
  std::error_code ec;
  // Both names lie in one folder, so the rename replaces the target in a single step, and only
  // after both streams are released.
  if (ok) fs::rename(temporary, to, ec);
  if (!ok || ec) {
    fs::remove(temporary, ec);
    return failWith(Error::Storage, "\"" + to + "\" could not be written from \"" + from + "\"", __LINE__);
  }
  return 1;
}

// On success the caller must release whichever pointers are set. Both are null without a path or
// session; versions alone is null when the store keeps none. Callers therefore test each one.
long CAsset::versionedAccess(IAssetAccess** access, IAssetAccessVersions** versions) const {
  *access = nullptr;
  *versions = nullptr;
  const std::string p = path();
  CQuorvelSession* session = getQuorvelSession();
  if (p.empty() || !session) return 1;
  CAppEnv* env = nullptr;
  const long catalog = catalogID();
  // An asset made under a record carries that record's catalog and uses the catalog's default
  // environment. Others have catalog 0 and use the environment with the empty name.
  if (!(catalog > 0 ? session->getDefaultAppEnvByICatalog(int32_t(catalog), &env) : session->getAppEnv("", &env, 0)) ||
      !env)
    return failWith(Error::NotFound, "the asset's handling set is not known", __LINE__);
  IAssetStoreMgr* manager = env->getAssetStoreMgr();
  IAssetAccess* file = nullptr;
  HRESULT hr = manager ? manager->AccessForPath(p.c_str(), &file) : E_FAIL;
  if (SUCCEEDED(hr)) hr = manager->ResolveAccess(file, 0, access);
  if (file) file->Release();
  // The manager is used without a reference of its own, so the environment must be held until
  // ResolveAccess is done.
  env->Release();
  if (FAILED(hr) || !*access) return failWith(Error::Storage, "\"" + p + "\" cannot be reached", __LINE__);
  if (FAILED((*access)->QueryInterface(IID_IAssetAccessVersions, reinterpret_cast<void**>(versions)))) *versions = nullptr;
  // Selecting here makes every later call on this access speak of the chosen version. Both
  // pointers are released and cleared on failure because callers release nothing when they get 0.
  if (*versions && version_ && FAILED((*versions)->SelectVersion(version_))) {
    (*versions)->Release();
    (*access)->Release();
    *versions = nullptr;
    *access = nullptr;
    return failWith(Error::NotFound, "version " + std::to_string(version_) + " of \"" + p + "\" is no longer kept",
                    __LINE__);
  }
  return 1;
}

long CAsset::getVersionNumbers(std::vector<int32_t>* versions) const {
  versions->clear();
  IAssetAccess* access = nullptr;
  IAssetAccessVersions* kept = nullptr;
  if (!versionedAccess(&access, &kept)) return 0;
  LONG count = 0;
  // A store without versions is a success with an empty list, since count stays 0 and the loop
  // does not run.
  long ok = !kept || SUCCEEDED(kept->CountVersions(&count));
  for (LONG i = 0; ok && i < count; ++i) {
    LONG number = 0;
    ok = SUCCEEDED(kept->GetVersion(i, &number));
    versions->push_back(int32_t(number));
  }
  if (kept) kept->Release();
  if (access) access->Release();
  // A failure partway drops the numbers read so far, so the caller never sees a partial list.
  if (!ok) versions->clear();
  return ok ? 1 : failWith(Error::Storage, "the asset's versions cannot be read", __LINE__);
}

// A version the store does not have is no failure: found stays 0 and an earlier choice remains in
// force. A version that is found governs later reading through openStream and storedCheckIn.
long CAsset::useVersion(int32_t version, long* found, long* result) {
  *found = 0;
  *result = 0;
  std::vector<int32_t> kept;
  if (!getVersionNumbers(&kept)) return 0;
  if (std::find(kept.begin(), kept.end(), version) == kept.end()) return 1;
  version_ = version;
  *found = 1;
  *result = version;
  return 1;
}

long CAsset::storedCheckIn(long* present, CheckIn* out) const {
  *present = 0;
  IAssetAccess* access = nullptr;
  IAssetAccessVersions* kept = nullptr;
  if (!versionedAccess(&access, &kept)) return 0;
  long ok = 1;
  LONG used = 0;
  if (kept) {
    ULONG date = 0;
    WCHAR* user = nullptr;
    WCHAR* comment = nullptr;
    // The store is asked which version is selected, because version_ is 0 when none was chosen.
    // GetVersionInfo may be skipped, so both strings start as null and are disposed of on either
    // outcome.
    ok = SUCCEEDED(kept->GetSelectedVersion(&used)) && SUCCEEDED(kept->GetVersionInfo(used, &date, &user, &comment));
    if (ok) {
      out->date = uint32_t(date);
      out->user = user ? utf16ToUtf8(user) : std::string();
      out->comment = comment ? utf16ToUtf8(comment) : std::string();
      *present = 1;
    }
    uStringDispose(user);
    uStringDispose(comment);
    kept->Release();
  }
  if (access) access->Release();
  return ok ? 1 : failWith(Error::Storage, "the check-in of version " + std::to_string(used) + " cannot be read", __LINE__);
}

// Only an asset whose parent is a record has a history. Any other succeeds with present at 0.
long CAsset::lastCheckIn(long* present, HistoryEntry* entry) const {
  *present = 0;
  CModelObject* parent = getParent();
  auto* record = dynamic_cast<CRecord*>(parent);
  long ok = 1;
  if (record) {
    Catalog* c = CatalogHub::instance().catalog(catalogID());
    CatalogLock lock(catalogID());
    std::vector<HistoryEntry> history;
    ok = c ? qcReportStatus(CheckOuts(*c).history(record->getID(), &history), kSource, __LINE__)
           : failWith(Error::NotFound, "the catalog closed", __LINE__);
    // Walks from the back, so the check-in nearest the end of the history wins. With check-ins by
    // A and then B followed by other events, the entry of B is returned.
    for (auto it = history.rbegin(); ok && it != history.rend(); ++it)
      if (it->event == HistoryEvent::CheckedIn) {
        *entry = *it;
        *present = 1;
        break;
      }
  }
  // getParent gave a reference, and record points to the same object, so it is released only after
  // the history has been read.
  if (parent) parent->Release();
  return ok;
}

// The store's own check-in comes first and the catalog history is asked only when there is none.
// With neither, the call succeeds with present 0 and date 0.
long CAsset::getCheckinDate(long* present, uint32_t* date) const {
  CheckIn stored;
  if (!storedCheckIn(present, &stored)) return 0;
  if (*present) {
    *date = stored.date;
    return 1;
  }
  HistoryEntry e;
  if (!lastCheckIn(present, &e)) return 0;
  *date = *present ? clampTime(e.time) : 0;
  return 1;
}

// Takes its sources in the same order as getCheckinDate, so date and user come from the same kind
// of record.
long CAsset::getCheckinUser(long* present, std::string* name) const {
  CheckIn stored;
  if (!storedCheckIn(present, &stored)) return 0;
  if (*present) {
    *name = stored.user;
    return 1;
  }
  HistoryEntry e;
  if (!lastCheckIn(present, &e)) return 0;
  *name = *present ? e.login : std::string();
  return 1;
}

long CAsset::getCheckinComment(long* present, std::string* text) const {
  CheckIn stored;
  if (!storedCheckIn(present, &stored)) return 0;
  // Catalogs keep no comment with a check-in; a store with versions does.
  *text = *present ? stored.comment : std::string();
  return 1;
}

// Two files are the same when their resolved paths are, even if the references differ in part
// names. If either asset has no path, the whole references are compared.
bool CAsset::isSameAsset(const CAsset* other) const {
  if (!other) return false;
  const std::string a = path(), b = other->path();
  if (a.empty() || b.empty()) return ref_ == other->ref_;
  std::error_code ec1, ec2;
  // The weak form also accepts paths whose last pieces do not exist, and it resolves links and
  // dots: "/a/./b" equals "/a/b". If either cannot be resolved, the plain texts are compared.
  const fs::path ca = fs::weakly_canonical(a, ec1), cb = fs::weakly_canonical(b, ec2);
  return (ec1 || ec2) ? a == b : ca == cb;
}

// Must follow isSameAsset, so that equal assets hash alike: the resolved path if there is one, the
// plain path if resolving fails, and the encoded reference for an asset without a path. Change the
// two together.
int32_t CAsset::hashCode() const {
  std::string key = path();
  std::error_code ec;
  if (!key.empty()) {
    const fs::path c = fs::weakly_canonical(key, ec);
    if (!ec) key = c.string();
  } else {
    const Bytes bytes = assetRefEncode(ref_);
    key.assign(bytes.begin(), bytes.end());
  }
  uint32_t h = 2166136261u;
  // Unsigned types matter here: the product wraps around as defined, and bytes from 0x80 up are
  // not sign-extended.
  for (unsigned char c : key) h = (h ^ c) * 16777619u;
  return static_cast<int32_t>(h);
}

// ---- CAssetEnumeration

CAssetEnumeration::CAssetEnumeration(CQuorvelSession* session, CModelObject* parent, std::vector<AssetRef> refs)
    : CModelObject(kClass, session, 0, parent, nullptr, 0, 0), refs_(std::move(refs)) {}

CAssetEnumeration* CAssetEnumeration::create(CQuorvelSession* session, CModelObject* parent, std::vector<AssetRef> refs) {
  return admit(new (std::nothrow) CAssetEnumeration(session, parent, std::move(refs)));
}

long CAssetEnumeration::hasMoreAssets(long* flag) const {
  *flag = next_ < refs_.size() ? 1 : 0;
  return 1;
}

long CAssetEnumeration::getNextAsset(CAsset** out) {
  *out = nullptr;
  // The end is a success with a null asset, so callers tell it from a failure by the return value.
  if (next_ >= refs_.size()) return 1;
  CModelObject* parent = getParent();
  *out = CAsset::create(getQuorvelSession(), parent, refs_[next_]);
  if (parent) parent->Release();
  if (!*out) return failWith(Error::Storage, "no more assets can be made", __LINE__);
  // Advanced only once the asset exists, so a call after a failure tries the same entry again.
  ++next_;
  return 1;
}

// ---- CAssetReference

CAssetReference::CAssetReference(CQuorvelSession* session, CModelObject* parent, AssetRef ref)
    : CModelObject(kClass, session, dynamic_cast<CRecord*>(parent) ? parent->catalogID() : 0, parent, nullptr, 0, 0),
      ref_(std::move(ref)) {}

CAssetReference* CAssetReference::create(CQuorvelSession* session, CModelObject* parent, AssetRef ref) {
  return admit(new (std::nothrow) CAssetReference(session, parent, std::move(ref)));
}

long CAssetReference::createFromXML(CQuorvelSession* session, const std::string& xml, const std::string& name,
                                    CAssetReference** out) {
  *out = nullptr;
  AssetRef ref;
  if (!qcReportStatus(assetRefFromXML(xml, &ref), kSource, __LINE__)) return 0;
  // Safe on any text that was accepted, as the parser refuses a reference without parts.
  if (!name.empty()) ref.parts.back().name = name;
  *out = create(session, nullptr, std::move(ref));
  return *out ? 1 : failWith(Error::Storage, "no more asset references can be made", __LINE__);
}

long CAssetReference::createFromAsset(CQuorvelSession* session, const CAsset* asset, const std::string& name,
                                      CAssetReference** out) {
  *out = nullptr;
  if (!asset) return failWith(Error::InvalidArgument, "no asset given", __LINE__);
  AssetRef ref = asset->reference();
  // Has to come before the name is set, because back() on an empty list of parts is undefined.
  if (ref.empty()) return failWith(Error::InvalidArgument, "the asset has no reference", __LINE__);
  if (!name.empty()) ref.parts.back().name = name;
  *out = create(session, nullptr, std::move(ref));
  return *out ? 1 : failWith(Error::Storage, "no more asset references can be made", __LINE__);
}

long CAssetReference::countParts(long* count) const {
  *count = static_cast<long>(ref_.parts.size());
  return 1;
}

// The part object gets the index and not a copy of the part, which is what lets setBinaryData
// reach the owner.
long CAssetReference::partAt(size_t index, CAssetReferencePart** out) {
  *out = admit(new (std::nothrow) CAssetReferencePart(this, index));
  return *out ? 1 : failWith(Error::Storage, "no more reference parts can be made", __LINE__);
}

long CAssetReference::getPart(long index, CAssetReferencePart** out) {
  *out = nullptr;
  // A position out of range is a success with a null part, as is a name or storage that no part
  // has.
  if (index < 0 || static_cast<size_t>(index) >= ref_.parts.size()) return 1;
  return partAt(static_cast<size_t>(index), out);
}

long CAssetReference::getPart(const std::string& name, CAssetReferencePart** out) {
  *out = nullptr;
  for (size_t i = 0; i < ref_.parts.size(); ++i)
    if (ref_.parts[i].name == name) return partAt(i, out);
  return 1;
}

long CAssetReference::getPart(const GUID& storage, CAssetReferencePart** out) {
  *out = nullptr;
  for (size_t i = 0; i < ref_.parts.size(); ++i)
    if (ref_.parts[i].storage == storage) return partAt(i, out);
  return 1;
}

long CAssetReference::getAsXML(std::string* xml) const {
  *xml = assetRefToXML(ref_);
  return 1;
}

// The asset takes a copy of the reference as it is now, so later edits through part objects do not
// reach it. The first two arguments have no influence.
long CAssetReference::getAsset(long, CCatalog*, CAsset** out) {
  *out = CAsset::create(getQuorvelSession(), this, ref_);
  return *out ? 1 : failWith(Error::Storage, "no more assets can be made", __LINE__);
}

long CAssetReference::getData(Bytes* data) const {
  *data = ref_.empty() ? Bytes() : assetRefEncode(ref_);
  return 1;
}

// Computed from the encoded parts, so setBinaryData changes it. An object filed under its hash
// must not be edited while it is there.
int32_t CAssetReference::hashCode() const {
  const Bytes bytes = assetRefEncode(ref_);
  uint32_t h = 2166136261u;
  for (uint8_t c : bytes) h = (h ^ c) * 16777619u;
  return static_cast<int32_t>(h);
}

// ---- CAssetReferencePart

CAssetReferencePart::CAssetReferencePart(CAssetReference* owner, size_t index)
    : CModelObject(kClass, owner->getQuorvelSession(), 0, owner, nullptr, 0, static_cast<int64_t>(index)),
      owner_(owner),
      index_(index) {}

// Checks the index on each use. The pointer leads into the owner's vector and must not be kept
// past a change to the parts.
const AssetRefPart* CAssetReferencePart::part() const {
  if (index_ < owner_->ref_.parts.size()) return &owner_->ref_.parts[index_];
  failWith(Error::NotFound, "the part is no longer in its reference", __LINE__);
  return nullptr;
}

long CAssetReferencePart::getAssetStorageUID(GUID* uid) const {
  const AssetRefPart* p = part();
  if (p) *uid = p->storage;
  return p != nullptr;
}

long CAssetReferencePart::getBinaryData(Bytes* data) const {
  const AssetRefPart* p = part();
  if (p) *data = p->data;
  return p != nullptr;
}

// part() serves as the check and reports a missing part, while the write goes through the owner
// because part() gives a const pointer. The bytes must not come from this same part, since assign
// may overwrite them while reading.
long CAssetReferencePart::setBinaryData(const void* data, uint64_t size) {
  if (!part()) return 0;
  const auto* bytes = static_cast<const uint8_t*>(data);
  owner_->ref_.parts[index_].data.assign(bytes, bytes + size);
  return 1;
}

long CAssetReferencePart::getLevel(long* level) const {
  const AssetRefPart* p = part();
  if (p) *level = p->level;
  return p != nullptr;
}

long CAssetReferencePart::getName(std::string* name) const {
  const AssetRefPart* p = part();
  if (p) *name = p->name;
  return p != nullptr;
}

// For a native file the bytes are the path and are shown as text. Bytes of other storages need not
// be readable, so the part's name is shown.
long CAssetReferencePart::getDisplayString(std::string* text) const {
  const AssetRefPart* p = part();
  if (!p) return 0;
  *text = p->storage == kNativeFileStorage ? std::string(p->data.begin(), p->data.end()) : p->name;
  return 1;
}

long CAssetReferencePart::getAsDataStream(IDataStream** out) const {
  *out = nullptr;
  const AssetRefPart* p = part();
  if (!p) return 0;
  // The part is wrapped in a reference of its own, so the stream holds a complete encoded
  // reference with one part, not the bare data that getBinaryData gives.
  const Bytes bytes = assetRefEncode(AssetRef{{*p}});
  IDataStream* stream = dstNewMemoryStream();
  // Set back to the start after writing, or the caller's first read would begin at the end. On
  // success the caller takes over the stream's reference.
  if (!stream || stream->write(bytes.data(), bytes.size()) < 0 || stream->setPos(0) < 0) {
    if (stream) stream->Release();
    return qcReportStatus(fail(Error::Storage, "no stream can be made"), "AssetModel", __LINE__);
  }
  *out = stream;
  return 1;
}
