/*
 * Serves the category tree of one catalog to COM clients, together with the expansion and filter
 * that belong to this view of it. Calls that change or look up a category go to the catalog's
 * category table, while calls that need tree order, rows or levels go through walk and snapshot,
 * which rebuild the node lists when the catalog's change count or the object's own state_ has
 * moved. A method that alters expansion or the filter must therefore raise state_. The small list
 * object at the end carries ID results back to callers.
 */
#include "platform/qcore/categories_object.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <unordered_map>

#include "platform/com/com_object.h"
#include "platform/orvik/ustring.h"
#include "platform/orvik/xstring.h"
#include "platform/qcore/catalog.h"
#include "platform/qcore/catalog_hub.h"
#include "platform/qcore/status_hresult.h"
#include "platform/qcore/utf16.h"

namespace qcore {

namespace {

// One object answers for all four interfaces and works on shared state, so a filter set through
// IMasterCategories also narrows what Enumerate, CountNodes and ReadNode give. Direct lookups such
// as Exists, GetName, FindByName and GetTopLevel read the catalog and ignore the filter.
class CategoriesObject final : public ComObject<CategoriesObject, Implements<ICategories, IID_ICategories>,
                                                Implements<ICategories2, IID_ICategories2>,
                                                Implements<IEnterpriseCategories, IID_IEnterpriseCategories>,
                                                Implements<IMasterCategories, IID_IMasterCategories>> {
 public:
  explicit CategoriesObject(Catalog& c) : catalog_(c) {}

  // flags 0: every node; 1: the visible ones (below expanded parents only).
  HRESULT Enumerate(LONG from, LONG flags, LONG count, tCategoryVisitor visit, void* context) override {
    if (!visit) return E_POINTER;
    if (from < 0) return E_INVALIDARG;
    // The visitor may change the tree: it walks the nodes of the walk it
    // began with, which stay while it holds them.
    const std::shared_ptr<const std::vector<tCategoryNode>> nodes = snapshot(flags & 1);
    // Both ends are clamped: with 4 nodes, from 2 and count 3 give first 2 and end 4, and a from
    // of 9 gives an empty range that still returns S_OK. A count of zero or less means up to the
    // end.
    const size_t first = std::min(nodes->size(), static_cast<size_t>(from));
    const size_t end = count <= 0 ? nodes->size() : std::min(nodes->size(), first + static_cast<size_t>(count));
    // A visitor that returns zero ends the walk early, and the caller still gets S_OK.
    for (size_t i = first; i < end; ++i)
      if (!visit(&(*nodes)[i], context)) break;
    return S_OK;
  }
  HRESULT Create(LONG parent, const WCHAR* name, LONG* id) override {
    return out(id, [&](int32_t* v) { return catalog_.categories().create(parent, qcText(name), 0, v); });
  }
  HRESULT CreateRelated(LONG parent, LONG origin, const WCHAR* name, LONG* id) override {
    return out(id, [&](int32_t* v) { return catalog_.categories().createRelated(parent, origin, qcText(name), v); });
  }
  HRESULT CreateFolder(LONG parent, const WCHAR* volume, const WCHAR* directory, const WCHAR* name, LONG* id) override {
    return out(id, [&](int32_t* v) {
      return catalog_.categories().createFolder(parent, qcText(volume), qcText(directory), qcText(name), v);
    });
  }
  // The path names a directory; the category is a directory folder of it.
  HRESULT CreateWithPath(LONG parent, const WCHAR* path, const WCHAR* name, LONG* id) override {
    std::string p = qcText(path);
    // The search starts at 1 so that a leading slash stays with the volume: "/disk/photos/may"
    // splits into "/disk" and "photos/may". A path without a further slash is used whole as the
    // volume and, since dir is then empty, as the directory too.
    auto slash = p.find('/', 1);
    std::string volume = slash == std::string::npos ? p : p.substr(0, slash);
    std::string dir = slash == std::string::npos ? std::string() : p.substr(slash + 1);
    return out(id, [&](int32_t* v) {
      return catalog_.categories().createFolder(parent, volume, dir.empty() ? p : dir, qcText(name), v);
    });
  }
  // The text is the place: for kind 0x10 a directory path ("volume/dir"), for
  // 0x20 a URL. The name is the place's last part (the caller may rename it).
  HRESULT CreateText(LONG parent, DWORD kind, const WCHAR* text, LONG* id) override {
    if (kind != kCategoryDirectory && kind != kCategoryUrl) return E_INVALIDARG;
    const std::string place = qcText(text);
    if (place.empty()) return E_INVALIDARG;
    // "volume/trips/may/" loses its trailing slash and then everything up to the last separator,
    // leaving "may". A URL text that ends in a colon leaves nothing, so the whole text becomes the
    // name.
    std::string name = place;
    while (name.size() > 1 && name.back() == '/') name.pop_back();
    name = name.substr(name.find_last_of(kind == kCategoryUrl ? "/:" : "/") + 1);
    if (name.empty()) name = place;
    if (kind == kCategoryDirectory) {
      const size_t slash = place.find('/', 1);
      // Both parts must be there: "volume" has no slash and "volume/" has nothing after it, so
      // both are refused before anything is created.
      if (slash == std::string::npos || slash + 1 >= place.size()) return E_INVALIDARG;
      return out(id, [&](int32_t* v) {
        return catalog_.categories().createFolder(parent, place.substr(0, slash), place.substr(slash + 1), name, v);
      });
    }
    return out(id, [&](int32_t* v) {
      // The batch groups the new folder with its flags. setFlags has to come second because it
      // needs the ID that createFolder wrote to v. The whole URL is stored as the directory, and
      // the category carries the directory flag besides the URL one.
      return catalog_.batch([&]() -> Status {
        QCORE_TRY(catalog_.categories().createFolder(parent, kCategoryUrlVolume, place, name, v));
        return catalog_.categories().setFlags(*v, kCategoryDirectory | kCategoryUrl);
      });
    });
  }
  // A volume category of a numbered volume (the value).
  HRESULT CreateValuePair(LONG parent, const WCHAR* name, LONG value, LONG* id) override {
    return out(id, [&](int32_t* v) {
      return catalog_.categories().createFolder(parent, kCategoryNumberedVolume + std::to_string(value), "", qcText(name), v);
    });
  }
  HRESULT CountVisible(LONG* count) override { return CountNodes(1, count); }
  HRESULT CountNodes(LONG flags, LONG* count) override {
    if (!count) return E_POINTER;
    *count = static_cast<LONG>(walk(flags & 1).size());
    return S_OK;
  }
  HRESULT ReadNode(LONG id, tCategoryNode* node) override {
    if (!node) return E_POINTER;
    // The full tree is searched, so a category under a collapsed parent is found too; it is then
    // returned with row -1, as rowOf looks only at visible nodes. One hidden by the filter is in
    // neither list and gives E_INVALIDARG.
    const tCategoryNode* found = nodeOf(false, id);
    if (!found) return E_INVALIDARG;
    *node = *found;
    node->row = rowOf(id);
    return S_OK;
  }
  HRESULT NodeAtRow(LONG row, tCategoryNode* node) override {
    if (!node) return E_POINTER;
    // In the visible list a node's index equals its row, because build numbers only visible nodes
    // and adds them in order.
    const std::vector<tCategoryNode>& nodes = walk(true);
    if (row < 0 || static_cast<size_t>(row) >= nodes.size()) return E_INVALIDARG;
    *node = nodes[static_cast<size_t>(row)];
    return S_OK;
  }
  HRESULT Rename(LONG id, const WCHAR* name) override { return qcHresult(catalog_.categories().rename(id, qcText(name))); }
  HRESULT Delete(LONG id) override { return qcHresult(catalog_.categories().remove(id)); }
  HRESULT Reparent(LONG id, LONG newParent) override { return qcHresult(catalog_.categories().move(id, newParent)); }
  // A new parent of 0 is the top level, so only a nonzero one must exist. S_FALSE marks a parent
  // that lies in the category's own subtree, where the move would close a loop.
  HRESULT CanPlace(LONG id, LONG newParent) override {
    if (!catalog_.categories().exists(id) || (newParent && !catalog_.categories().exists(newParent))) return E_INVALIDARG;
    std::vector<int32_t> below = catalog_.categories().subtree(id);
    return std::count(below.begin(), below.end(), newParent) ? S_FALSE : S_OK;
  }
  HRESULT GetOrigin(LONG id, LONG* origin) override {
    return read(id, origin, [](const Category& c) { return LONG{c.origin}; });
  }
  HRESULT GetRelated(LONG id, IUnknown** list) override {
    if (!list) return E_POINTER;
    *list = nullptr;
    if (!catalog_.categories().exists(id)) return E_INVALIDARG;
    const std::vector<int32_t> related = catalog_.categories().relatedTo(id);
    // The walk, not relatedTo, decides the order, so the IDs come out in tree order and the set
    // serves only as a membership test. Related categories that the filter hides are left out.
    const std::set<int32_t> wanted(related.begin(), related.end());
    std::vector<LONG> ids;
    for (const tCategoryNode& n : walk(false))
      if (wanted.count(n.id)) ids.push_back(n.id);
    return giveIds(std::move(ids), list);
  }
  // The categories whose names match `name`: with flag 0x01 a name that
  // contains it, else the whole name; with flag 0x80 in the comparison form
  // (case and accents aside). ids: room for *count IDs, filled in tree
  // order; *count becomes the number of matches, which may exceed the room
  // (the caller asks again with room for all).
  HRESULT FindByName(DWORD flags, const WCHAR* name, LONG* ids, LONG* count) override {
    if (!count || *count < 0 || (!ids && *count)) return E_POINTER;
    const bool contains = flags & 0x01, folded = flags & 0x80;
    // The wanted name and each candidate go through the same form, so folding can't apply to one
    // side only.
    auto form = [folded](const std::string& text) {
      CXString s = CXString::fromUTF8(text);
      if (folded) s.stripUpper();
      return s;
    };
    const CXString wanted = form(qcText(name));
    // With room for 2 and 5 matches, two IDs are written and the count comes back as 5. A null ids
    // is accepted only with a count of 0, which lets a caller ask for the size first.
    const LONG room = *count;
    LONG found = 0;
    for (const Category& c : catalog_.categories().all()) {
      const CXString candidate = form(c.name);
      if (contains ? candidate.indexOf(wanted) < 0 : candidate != wanted) continue;
      if (found < room) ids[found] = c.id;
      ++found;
    }
    *count = found;
    return S_OK;
  }
  HRESULT LookupName(LONG parent, const WCHAR* name, LONG* id) override {
    return out(id, [&](int32_t* v) { return catalog_.categories().findChild(parent, qcText(name), v); });
  }
  HRESULT Exists(LONG id) override { return catalog_.categories().exists(id) ? S_OK : S_FALSE; }
  HRESULT GetTopLevel(LONG* id) override {
    if (!id) return E_POINTER;
    std::vector<Category> top = catalog_.categories().children(0);
    // S_FALSE is a success code and leaves *id untouched, so a caller has to tell it from S_OK
    // before using the ID.
    if (top.empty()) return S_FALSE;
    *id = top.front().id;
    return S_OK;
  }
  HRESULT GetRecords(LONG id, IUnknown** records) override {
    if (!records) return E_POINTER;
    *records = nullptr;
    if (!catalog_.categories().exists(id)) return E_INVALIDARG;
    std::vector<int32_t> found = catalog_.categories().recordsIn(id, false);
    // Callers get the IDs in ascending order, whatever order the catalog returns them in.
    std::sort(found.begin(), found.end());
    return giveIds(std::vector<LONG>(found.begin(), found.end()), records);
  }
  HRESULT CountChildren(LONG id, LONG* count) override {
    if (!count) return E_POINTER;
    // 0 is let through without a lookup, so the top-level categories can be counted as well.
    if (id && !catalog_.categories().exists(id)) return E_INVALIDARG;
    *count = static_cast<LONG>(catalog_.categories().children(id).size());
    return S_OK;
  }
  HRESULT GetTooltip(LONG id, WCHAR** tip) override {
    std::string p;
    if (Status st = catalog_.categories().path(id, &p); !st) return qcHresult(st);
    return qcGiveString(tip, p);
  }
  HRESULT ChildAt(LONG id, LONG index, LONG* child) override {
    if (!child) return E_POINTER;
    std::vector<Category> kids = catalog_.categories().children(id);
    if (index < 0 || static_cast<size_t>(index) >= kids.size()) return E_INVALIDARG;
    *child = kids[static_cast<size_t>(index)].id;
    return S_OK;
  }
  HRESULT GetParent(LONG id, LONG* parent) override {
    return read(id, parent, [](const Category& c) { return LONG{c.parent}; });
  }
  // The tree is read from the catalog on each call; nothing is cached to renew.
  HRESULT ParentChanged(LONG id) override { return catalog_.categories().exists(id) ? S_OK : E_INVALIDARG; }
  HRESULT GetFlags(LONG id, DWORD* flags) override {
    // kNodeRelated is worked out from the kind here. SetFlags strips it again, so a caller can
    // write back what GetFlags returned without storing the bit.
    return read(id, flags, [](const Category& c) {
      return DWORD{c.flags | (c.kind == CategoryKind::Related ? kNodeRelated : 0)};
    });
  }
  HRESULT SetFlags(LONG id, DWORD flags) override { return qcHresult(catalog_.categories().setFlags(id, flags & ~kNodeRelated)); }
  HRESULT GetName(LONG id, WCHAR** name) override {
    Category c;
    if (Status st = catalog_.categories().get(id, &c); !st) return qcHresult(st);
    return qcGiveString(name, c.name);
  }
  HRESULT GetPath(LONG id, WCHAR** path) override { return GetTooltip(id, path); }
  HRESULT FindByPath(const WCHAR* path, LONG* id) override {
    return out(id, [&](int32_t* v) { return catalog_.categories().findByPath(qcText(path), v); });
  }
  HRESULT GetLevel(LONG id, LONG* level) override {
    return out(level, [&](int32_t* v) { return catalog_.categories().level(id, v); });
  }
  HRESULT GetDisplayText(LONG id, WCHAR** display) override { return GetName(id, display); }
  HRESULT GetFolder(LONG id, WCHAR** volume, WCHAR** directory) override {
    if (!volume || !directory) return E_POINTER;
    Category c;
    if (Status st = catalog_.categories().get(id, &c); !st) return qcHresult(st);
    // For any other kind S_FALSE comes back with both string pointers untouched.
    if (c.kind != CategoryKind::Folder) return S_FALSE;
    *volume = qcStringNew(c.volume);
    *directory = qcStringNew(c.directory);
    return S_OK;
  }
  HRESULT FindFolder(const WCHAR* volume, const WCHAR* directory, LONG* id) override {
    return out(id, [&](int32_t* v) { return catalog_.categories().findFolder(qcText(volume), qcText(directory), v); });
  }
  HRESULT Assign(LONG record, LONG id) override { return qcHresult(catalog_.categories().assign(record, id)); }
  HRESULT Unassign(LONG record, LONG id) override { return qcHresult(catalog_.categories().unassign(record, id)); }
  HRESULT CountRecords(LONG id, LONG withSub, LONG* count) override {
    if (!count) return E_POINTER;
    if (!catalog_.categories().exists(id)) return E_INVALIDARG;
    *count = static_cast<LONG>(catalog_.categories().recordsIn(id, withSub != 0).size());
    return S_OK;
  }
  HRESULT IsExpanded(LONG id, LONG* expanded) override {
    if (!expanded) return E_POINTER;
    *expanded = expanded_.count(id) ? 1 : 0;
    return S_OK;
  }
  HRESULT Reserved43() override { return E_NOTIMPL; }
  HRESULT Reserved44() override { return E_NOTIMPL; }
  HRESULT Reserved45() override { return E_NOTIMPL; }
  HRESULT Reserved46() override { return E_NOTIMPL; }
  HRESULT Reserved47() override { return E_NOTIMPL; }
  HRESULT Reserved48() override { return E_NOTIMPL; }
  HRESULT Collapse(LONG id) override {
    if (!catalog_.categories().exists(id)) return E_INVALIDARG;
    // Only this ID is dropped. Expanded categories below it stay in expanded_, so they show open
    // again once this one is expanded.
    expanded_.erase(id);
    ++state_;
    return S_OK;
  }
  HRESULT CollapseAll() override {
    expanded_.clear();
    ++state_;
    return S_OK;
  }
  HRESULT Expand(LONG id) override {
    if (!catalog_.categories().exists(id)) return E_INVALIDARG;
    expanded_.insert(id);
    ++state_;
    return S_OK;
  }
  HRESULT ExpandAll() override {
    // Takes the IDs that exist now; a category created later starts collapsed.
    for (const Category& c : catalog_.categories().all()) expanded_.insert(c.id);
    ++state_;
    return S_OK;
  }
  HRESULT Reserved53() override { return E_NOTIMPL; }
  HRESULT Reserved54() override { return E_NOTIMPL; }
  HRESULT Reserved55() override { return E_NOTIMPL; }
  // Every change is stored when it is made.
  HRESULT Save() override { return S_OK; }
  HRESULT LetGo() override {
    // Only the expansion is dropped; a filter set by SetMasterQuery stays in force.
    expanded_.clear();
    ++state_;
    return S_OK;
  }

  // ICategories2: the mark is kept in the catalog with the category's flags.
  HRESULT SetMark(LONG id, LONG mark) override {
    if (mark != 0 && mark != 1) return E_INVALIDARG;
    Category c;
    if (Status st = catalog_.categories().get(id, &c); !st) return qcHresult(st);
    const uint32_t flags = mark ? c.flags | kCategoryReservedMark : c.flags & ~kCategoryReservedMark;
    // Unchanged flags are not written, which avoids moving the change count and rebuilding the
    // cached nodes for nothing.
    return flags == c.flags ? S_OK : qcHresult(catalog_.categories().setFlags(id, flags));
  }

  // IMasterCategories: with a name, this object's tree shows only the top-level
  // categories the query finds, with everything below them; without one, the
  // query's enterprise categories are only noted and the tree stays whole.
  HRESULT SetMasterQuery(IQuery* query, const WCHAR* name) override {
    const qcore::Query* q = qcQueryOf(query);
    if (!q || q->table() != TableKind::Categories) return E_INVALIDARG;
    std::vector<int32_t> found;
    // A failing query returns before any member is touched, so the earlier filter and enterprise
    // list stay.
    if (Status st = qcRunQuery(catalog_, *q, &found); !st) return qcHresult(st);
    std::set<LONG> tops;
    for (int32_t id : found) {
      Category c;
      if (catalog_.categories().get(id, &c) && c.parent == 0 && (c.flags & kCategoryEnterprise)) tops.insert(id);
    }
    ++state_;
    if (name && *name) {
      // filtered_ is kept apart from filter_ because a named query may find nothing: the filter is
      // then on with an empty set, and the tree shows no nodes.
      filtered_ = true;
      filter_ = std::move(tops);
    } else {
      filtered_ = false;
      filter_.clear();
      enterprise_ = std::move(tops);
    }
    return S_OK;
  }
  HRESULT CountEnterprise(LONG* count) override {
    if (!count) return E_POINTER;
    *count = static_cast<LONG>(enterprise_.size());
    return S_OK;
  }

  // IEnterpriseCategories: the enterprise categories among those a query finds.
  HRESULT Query(IQuery* query, LONG* ids, LONG* count) override {
    if (!count || (!ids && *count)) return E_POINTER;
    const qcore::Query* q = qcQueryOf(query);
    if (!q || q->table() != TableKind::Categories) return E_INVALIDARG;
    std::vector<int32_t> found;
    if (Status st = qcRunQuery(catalog_, *q, &found); !st) return qcHresult(st);
    LONG n = 0;
    for (int32_t id : found) {
      Category c;
      // Unlike in FindByName, the count comes back as the number of IDs written: with room for 2
      // and 4 matches it is 2. Enterprise categories at any level are taken, not just top-level
      // ones.
      if (catalog_.categories().get(id, &c) && (c.flags & kCategoryEnterprise) && n < *count) ids[n++] = id;
    }
    *count = n;
    return S_OK;
  }

 private:
  // The list goes out with its one reference, which the caller must release.
  static HRESULT giveIds(std::vector<LONG> ids, IUnknown** out) {
    IIdList* list = qcNewIdList(std::move(ids));
    if (!list) return E_OUTOFMEMORY;
    *out = list;
    return S_OK;
  }

  // Runs fn on a local int32_t and copies it to the caller's LONG only on success, so a failed
  // call leaves *result as it was. The pointer is checked before fn runs, so a null result creates
  // nothing.
  template <typename Fn>
  HRESULT out(LONG* result, Fn fn) {
    if (!result) return E_POINTER;
    int32_t v = 0;
    Status st = fn(&v);
    if (st) *result = v;
    return qcHresult(st);
  }

  // Fetches the category once and lets fn pick or combine its fields; T follows the caller's
  // pointer, LONG for GetParent and DWORD for GetFlags.
  template <typename T, typename Fn>
  HRESULT read(LONG id, T* result, Fn fn) {
    if (!result) return E_POINTER;
    Category c;
    if (Status st = catalog_.categories().get(id, &c); !st) return qcHresult(st);
    *result = fn(c);
    return S_OK;
  }

  // The tree in depth-first sibling order (from one read of the table); node
  // flags carry kNodeExpanded and kNodeHasChildren besides the category's own.
  // The nodes as walk() makes them, kept until the catalog or this object's
  // expansion or filter changes (every change of the catalog's rows moves the
  // connection's change count; the catalog has no other writer).
  const std::vector<tCategoryNode>& walk(bool visibleOnly) const { return *snapshot(visibleOnly); }

  // Slot 1 of cache_ holds the visible nodes, slot 0 those at any depth of expansion. A rebuild
  // puts a new vector in the slot and leaves the old one alone, so Enumerate can go on reading its
  // list while the visitor expands or renames something. Callers of walk hold only a reference,
  // which a later rebuild of the same slot may end.
  std::shared_ptr<const std::vector<tCategoryNode>> snapshot(bool visibleOnly) const {
    // A cataloging thread may be writing the catalog meanwhile.
    CatalogLock lock(CatalogHub::instance().idOf(&catalog_));
    // The count is taken under the lock and before the rows are read, so a later write gives a
    // different count and forces a new read.
    const int64_t stamp = catalog_.db().totalChanges();
    Cache& c = cache_[visibleOnly ? 1 : 0];
    if (!c.valid || c.stamp != stamp || c.state != state_) {
      if (!rows_.valid || rows_.stamp != stamp) {
        // The table is read again only when its rows changed, not for a new
        // expansion or filter.
        rows_.all = catalog_.categories().all();
        rows_.parents.clear();
        for (const Category& r : rows_.all) rows_.parents.insert(r.parent);
        rows_.stamp = stamp;
        rows_.valid = true;
      }
      c.nodes = std::make_shared<const std::vector<tCategoryNode>>(build(visibleOnly));
      // The index belongs to this exact vector and must be refilled with it, or nodeOf would pick
      // the wrong node.
      c.positions.clear();
      c.positions.reserve(c.nodes->size());
      for (size_t i = 0; i < c.nodes->size(); ++i) c.positions.emplace((*c.nodes)[i].id, i);
      c.stamp = stamp;
      c.state = state_;
      c.valid = true;
    }
    return c.nodes;
  }

  // The nodes of the rows last read (walk() keeps them current).
  std::vector<tCategoryNode> build(bool visibleOnly) const {
    const std::vector<Category>& all = rows_.all;
    const std::set<int32_t>& parents = rows_.parents;
    std::vector<tCategoryNode> out;
    out.reserve(all.size());
    // Levels and visibility by the chain of open ancestors, kept on a stack.
    struct Open {
      int32_t id;
      bool shown;  // this node shows and is expanded: its children show
    };
    std::vector<Open> chain;
    LONG row = 0;
    bool skipping = false;
    // Rows come parent first, so popping back to the parent leaves exactly the ancestors. Take 1
    // at the top and expanded, 2 below 1, 3 below 2 and 4 below 1. Node 1 gets level 1 and row 0,
    // node 2 level 2 and row 1, and node 3 level 3 and row -1 because 2 is collapsed. Node 4 pops
    // 3 and 2 and gets level 2 and row 2.
    for (const Category& c : all) {
      while (!chain.empty() && chain.back().id != c.parent) chain.pop_back();
      if (c.parent == 0) chain.clear();
      // Set only at top-level rows, so the decision holds for everything below until the next one.
      if (c.parent == 0) skipping = filtered_ && !filter_.count(c.id);
      const LONG level = static_cast<LONG>(chain.size()) + 1;
      const bool visible = chain.empty() || chain.back().shown;
      const bool expanded = expanded_.count(c.id) != 0;
      const bool hasKids = parents.count(c.id) != 0;
      // Pushed before the skip, so that hidden and filtered nodes still count as ancestors for the
      // levels and visibility of those below.
      chain.push_back({c.id, visible && expanded});
      if (skipping || (visibleOnly && !visible)) continue;
      tCategoryNode& n = out.emplace_back();
      n.id = c.id;
      n.parent = c.parent;
      n.row = visible ? row++ : -1;
      n.level = level;
      n.flags = c.flags | (expanded ? kNodeExpanded : 0) | (hasKids ? kNodeHasChildren : 0) |
                (c.kind == CategoryKind::Related ? kNodeRelated : 0);
      const std::u16string name = utf8ToUtf16(c.name);
      // A long name is cut to leave room for the terminating zero; the limit counts UTF-16 units.
      const size_t length = std::min<size_t>(name.size(), std::size(n.name) - 1);
      std::copy_n(name.begin(), length, n.name);
      n.name[length] = 0;
    }
    return out;
  }

  // A node of walk(visibleOnly) by its ID, or null.
  const tCategoryNode* nodeOf(bool visibleOnly, LONG id) const {
    const std::vector<tCategoryNode>& nodes = walk(visibleOnly);
    // walk has to run first: it refreshes the slot whose positions are read here. The returned
    // pointer lasts until that slot is rebuilt.
    const Cache& c = cache_[visibleOnly ? 1 : 0];
    auto at = c.positions.find(id);
    return at == c.positions.end() ? nullptr : &nodes[at->second];
  }

  LONG rowOf(LONG id) const {
    const tCategoryNode* n = nodeOf(true, id);
    return n ? n->row : -1;
  }

  Catalog& catalog_;
  std::set<LONG> expanded_;
  // A slot is current while valid is set, stamp equals the catalog's change count and state equals
  // state_.
  struct Cache {
    bool valid = false;
    int64_t stamp = 0;
    uint64_t state = 0;
    std::shared_ptr<const std::vector<tCategoryNode>> nodes;
    std::unordered_map<LONG, size_t> positions;  // of each node in `nodes`, by ID
  };
  mutable Cache cache_[2];
  struct Rows {
    bool valid = false;
    int64_t stamp = 0;
    std::vector<Category> all;
    std::set<int32_t> parents;
  };
  mutable Rows rows_;  // the table's rows in depth-first order, by change count
  uint64_t state_ = 0;  // moves with every change of expansion or filter
  bool filtered_ = false;
  // Top-level IDs that stay shown; consulted only while filtered_ is set.
  std::set<LONG> filter_;
  // Filled by SetMasterQuery without a name and read by CountEnterprise; it doesn't affect the
  // tree.
  std::set<LONG> enterprise_;
};

// Holds its own list of IDs, so later changes of the catalog don't alter a list already handed
// out.
class IdListObject final : public ComObject<IdListObject, Implements<IIdList, IID_IIdList>> {
 public:
  explicit IdListObject(std::vector<LONG> ids) : ids_(std::move(ids)) {}
  HRESULT Count(LONG* count) override {
    if (!count) return E_POINTER;
    *count = static_cast<LONG>(ids_.size());
    return S_OK;
  }
  HRESULT At(LONG index, LONG* id) override {
    if (!id) return E_POINTER;
    if (index < 0 || static_cast<size_t>(index) >= ids_.size()) return E_INVALIDARG;
    *id = ids_[static_cast<size_t>(index)];
    return S_OK;
  }

 private:
  std::vector<LONG> ids_;
};

}  // namespace

// Null comes back when the object can't be allocated, which giveIds turns into E_OUTOFMEMORY.
IIdList* qcNewIdList(std::vector<LONG> ids) { return new (std::nothrow) IdListObject(std::move(ids)); }

ICategories* qcNewCategories(Catalog& catalog) { return new (std::nothrow) CategoriesObject(catalog); }

}  // namespace qcore
