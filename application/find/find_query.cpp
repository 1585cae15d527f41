// The find window's query: its field list, the conditions of its rows for
// each catalog, the search, show all, the counters and the kept queries.
#include <algorithm>
#include <cstring>
#include <filesystem>

#include "application/catalog/catalog_view.h"
#include "application/categories/category_pane.h"
#include "application/categories/category_wrapper.h"
#include "application/categories/tree_view.h"
#include "application/find/find_controls.h"
#include "application/find/find_text.h"
#include "application/find/find_window.h"
#include "application/find/query_dialogs.h"
#include "application/find/query_store.h"
#include "platform/orvik/interface_ptr.h"
#include "platform/orvik/ui/ui_dialog.h"
#include "platform/orvik/widgets/wdg_file_dialogs.h"
#include "platform/qcore/catalog.h"
#include "platform/qcore/catalog_fields.h"
#include "platform/qcore/category_tree.h"
#include "platform/qcore/preferences.h"
#include "platform/qcore/query_interface.h"
#include "platform/qcore/query_text.h"
#include "platform/qcore/session.h"
#include "platform/qcore/super_collection.h"
#include "platform/qcore/utf16.h"
#include "platform/win32/user/user.h"

using qcore::Error;
using qcore::Status;

namespace {

// The record and category texts come in threes, for none, one and several; the two counter methods
// pick one by the count and pass it to formatCount.
constexpr long kTextNoRecords = 45390, kTextOneRecord = 45356, kTextRecords = 45357;
constexpr long kTextNoCategories = 45362, kTextOneCategory = 45363, kTextCategories = 45364;
constexpr long kTextOpenPrompt = 44104, kTextSavePrompt = 44109, kTextFileDialogTitle = 46034;
constexpr long kTextDefaultName = 46037, kTextDefaultNameEnd = 45393, kTextReplaceQuestion = 46005;
// Index kinds: bit 1 serves comparisons, bit 2 words.
constexpr uint32_t kIndexCompare = 1, kIndexWords = 2;
// The date of a value without time of day is passed at noon.
constexpr uint32_t kNoon = 43200;

// The masked bits are the answer, nonzero meaning served. Operators 1 and 2 need the word index,
// 11 and 12 are content with either index, and the rest need the comparison index. A field with
// kinds 1 thus refuses operator 1 (1 & 2 is 0) but takes operator 11 (1 & 3 is 1).
bool operatorServed(long op, uint32_t indexKinds) {
  if (op == 1 || op == 2) return indexKinds & kIndexWords;
  if (op == 11 || op == 12) return indexKinds & (kIndexCompare | kIndexWords);
  return indexKinds & kIndexCompare;
}

qcore::TableKind tableOf(long categoryFlag) {
  return categoryFlag ? qcore::TableKind::Categories : qcore::TableKind::Records;
}

// The count goes in by plain text replacement, never through a printf call, so a text without a
// placeholder comes back unchanged. With a count of 12, "%ld found" becomes "12 found".
std::string formatCount(long number, long count) {
  std::string text = findTextUTF8(number);
  if (const size_t at = text.find("%ld"); at != std::string::npos) text.replace(at, 3, std::to_string(count));
  else if (const size_t d = text.find("%d"); d != std::string::npos) text.replace(d, 2, std::to_string(count));
  return text;
}

// The one category of `catalog` named `name` wherever it lies, for a name
// typed without the path of the categories above it; -1 when none or more
// than one is named so (a path tells those apart).
int32_t namedCategory(qcore::Catalog& catalog, const std::string& name) {
  // A text of several parts is a path, and the caller has already looked for it with findByPath;
  // only a bare name is worth comparing with the names of all categories.
  if (qcore::catSplitPath(name).size() != 1) return -1;
  int32_t found = -1;
  for (const qcore::Category& c : catalog.categories().all()) {
    if (c.name != name) continue;
    if (found != -1) return -1;
    found = c.id;
  }
  return found;
}

}  // namespace

// ---- the field list

bool CFindWindow::buildFieldList() {
  // m_fieldNames and m_fieldDescs run in parallel: entry i of one belongs to entry i of the other,
  // so they are cleared together here and inserted into at the same position below. The default
  // index stays -1 until the default field is listed.
  m_fieldNames.clear();
  m_fieldDescs.clear();
  m_defaultFieldIndex = -1;
  if (!m_collection) return false;
  const GUID defaultField = m_categoryFlag ? qcore::kFieldCategoryName : qcore::kFieldRecordName;
  // The list is the union of the fields of all catalogs, matched by UID. A field that only one
  // catalog has is offered too; the other catalogs then fail with NotFound while composing and
  // find nothing.
  for (long c = 0; c < m_collection->countCatalogs(); ++c) {
    const CCatalogFields fields(m_collection->getIndCatalog(c)->getCatalogID(), tableOf(m_categoryFlag));
    // The thumbnail is searched by likeness where both its statistics are indexed.
    const CFieldDef* thumbnail = fields.getFieldByUID(qcore::kFieldThumbnail);
    const CFieldDef* mean = fields.getFieldByUID(qcore::kFieldThumbnailMean);
    const CFieldDef* deviation = fields.getFieldByUID(qcore::kFieldThumbnailDeviation);
    // Records are also searched by their categories, which no field stores.
    std::vector<CFieldDef> extra;
    if (!m_categoryFlag) extra.push_back(CFieldDef::initializeCategories());
    if (!m_categoryFlag && thumbnail && mean && deviation && mean->getIndexKinds() && deviation->getIndexKinds())
      extra.push_back(CFieldDef::initializeSimilarity(*thumbnail));
    // One index runs over the catalog's own fields and then over the extra ones: with 20 fields, i
    // = 20 is extra[0]. def points into extra, so nothing may be added to it inside this loop.
    for (long i = 0; i < fields.countFields() + static_cast<long>(extra.size()); ++i) {
      const CFieldDef* def =
          i < fields.countFields() ? fields.getIndField(i) : &extra[static_cast<size_t>(i - fields.countFields())];
      // The statistics of the thumbnails are never offered themselves, and
      // the thumbnail only as the likeness field.
      if (def->getUID() == qcore::kFieldThumbnailMean || def->getUID() == qcore::kFieldThumbnailDeviation) continue;
      // The index test lets the likeness entry through, as it lies in the extra part; without the
      // test it would be dropped together with the catalog's own thumbnail field.
      if (i < fields.countFields() && def->getUID() == qcore::kFieldThumbnail) continue;
      // Only the low ten bits count as index kinds here. A field with none of them set has no
      // index to search and is not offered.
      const uint32_t kinds = static_cast<uint32_t>(def->getIndexKinds()) & 0x3FF;
      if (!kinds) continue;
      tFieldDesc d{def->getUID(), static_cast<uint32_t>(def->getType()), static_cast<uint32_t>(def->getInterpretation()),
                   kinds};
      const auto listed = std::find_if(m_fieldDescs.begin(), m_fieldDescs.end(),
                                       [&](const tFieldDesc& e) { return e.uid == d.uid; });
      // A field already listed from an earlier catalog gains the kinds of this one, so 1 and 2
      // become 3. With another type the entry stays as the first catalog gave it. Because kinds
      // are merged, addConditionToQuery must check the operator again for each catalog.
      if (listed != m_fieldDescs.end()) {
        if (listed->type == d.type) listed->indexKinds |= d.indexKinds;
        continue;
      }
      const CXString name = CXString::fromUTF8(def->getName(0));
      // A nameless field is skipped before it is recorded, so a later catalog that has a name for
      // the same UID can still list it.
      if (name.isEmpty()) continue;
      // Insertion keeps the names sorted. The comparison passes over equal names, so a field with
      // the same name as another lands behind it, in the order of the catalogs.
      size_t at = 0;
      while (at < m_fieldNames.size() && m_fieldNames[at].compareTo(name, 0) <= 0) ++at;
      m_fieldNames.insert(m_fieldNames.begin() + static_cast<long>(at), name);
      m_fieldDescs.insert(m_fieldDescs.begin() + static_cast<long>(at), d);
      // An insertion at or before the default field pushes it one place on: with the default at 3,
      // a new field at 1 or 3 moves it to 4, and one at 5 leaves it. While the index is -1 no
      // position can match, so it stays -1.
      if (d.uid == defaultField) m_defaultFieldIndex = static_cast<long>(at);
      else if (m_defaultFieldIndex >= static_cast<long>(at)) ++m_defaultFieldIndex;
    }
  }
  return true;
}

// ---- composing

Status addConditionToQuery(qcore::Catalog& catalog, long categoryFlag, long connector, const tFieldDesc& field,
                           long op, const tConditionValue& value, uint32_t flags, long meanRange, long deviationRange,
                           qcore::IQuery* query) {
  // Turns one row into a condition for one catalog, in three ways: likeness of thumbnails,
  // categories, or a stored field. Rows know fields by UID, whereas the query wants the short ID
  // this catalog gave the field, so each catalog needs its own lookup.
  const qcore::TableKind table = tableOf(categoryFlag);
  if (field.uid == qcore::kFieldThumbnail) {
    const qcore::FieldDef* mean = catalog.fields().byUid(table, qcore::kFieldThumbnailMean);
    const qcore::FieldDef* deviation = catalog.fields().byUid(table, qcore::kFieldThumbnailDeviation);
    // Likeness is a matter of records only and compares the two statistics fields, not the
    // picture. Both must exist before their short IDs are read below.
    if (categoryFlag || !mean || !deviation) return qcore::fail(Error::NotFound, "the catalog has no such field");
    if (FAILED(query->AddSimilarityCondition(connector, mean->shortId, deviation->shortId, "AssetRecords", op,
                                             value.thumbnailMean, value.thumbnailDeviation, meanRange,
                                             deviationRange, flags)))
      return qcore::fail(Error::InvalidArgument, "the thumbnail likeness cannot be searched");
    return Status::ok();
  }
  if (field.uid == qcore::kFieldCategories) {
    if (categoryFlag) return qcore::fail(Error::InvalidArgument, "categories have no categories field");
    // Operators 1 and 2 look at the names of categories; the others at one
    // category, by its ID where it is this catalog's, else by its path (-1:
    // this catalog has no such category, which holds no record).
    int32_t category = -1;
    // Operators 11 and 12 read no value from the row, so for them the category stays -1 and this
    // text stays empty.
    std::string text;
    if (op == 1 || op == 2) {
      text = value.categoryText.getUTF8();
    } else if (op != 11 && op != 12) {
      text = value.categoryPath.getUTF8();
      // The order goes from exact to loose: a known ID, then the full path, then a bare name if
      // exactly one category bears it. A name typed without its parents, such as "Oak" for a
      // category below "Trees", is found by the last step.
      if (value.categoryId != -1) category = value.categoryId;  // the catalog is checked by the caller
      else if (!catalog.categories().findByPath(text, &category)) category = namedCategory(catalog, text);
    }
    if (FAILED(query->AddCategoryCondition(connector, "AssetRecords", "Categories", "RecordCategoryRelations", op,
                                           category, text.c_str(), flags)))
      return qcore::fail(Error::InvalidArgument, "the category condition cannot be searched");
    return Status::ok();
  }
  const qcore::FieldDef* def = catalog.fields().byUid(table, field.uid);
  if (!def) return qcore::fail(Error::NotFound, "the catalog has no such field");
  // The window offers an operator if some catalog indexes the field for it; this catalog may not,
  // and is then refused here rather than asked for an index it lacks.
  if (!operatorServed(op, qcore::fieldIndexKind(def->flags)))
    return qcore::fail(Error::InvalidArgument, "the field \"" + def->name(0) + "\" is not indexed for that operator");
  HRESULT hr = E_INVALIDARG;
  // These two operators carry no data, so they are handled before the types are told apart and
  // also work for a field whose type the switch below would refuse.
  if (op == 11 || op == 12) {
    hr = query->AddFieldCondition(connector, def->shortId, 0, op, qcore::kValueText, nullptr, 0, flags);
  } else {
    switch (def->type) {
      case qcore::FieldType::Text: {
        // The length is given in bytes and each UTF-16 unit takes two, so "Oak" is passed with 6.
        // The local string has to live until the call returns, since the call gets a pointer into
        // it.
        const std::u16string text = value.text.str16();
        hr = query->AddFieldCondition(connector, def->shortId, 0, op, qcore::kValueUnicode, text.data(),
                                      static_cast<ULONG>(text.size() * 2), flags);
        break;
      }
      // From here on the length is the byte size of the value pointed to and must fit the value
      // kind: 1 for a truth value, 4 for a long or a date, 8 for a double.
      case qcore::FieldType::Boolean:
        hr = query->AddFieldCondition(connector, def->shortId, 0, op, qcore::kValueBool, &value.boolean, 1, flags);
        break;
      case qcore::FieldType::Integer:
        hr = query->AddFieldCondition(connector, def->shortId, 0, op, qcore::kValueLong, &value.integer, 4, flags);
        break;
      case qcore::FieldType::Real:
        hr = query->AddFieldCondition(connector, def->shortId, 0, op, qcore::kValueDouble, &value.real, 8, flags);
        break;
      case qcore::FieldType::Date: {
        // A date alone stands for the middle of its day.
        const uint32_t seconds = value.dateTime + ((flags & 1) ? 0 : kNoon);
        hr = query->AddFieldCondition(connector, def->shortId, 0, op, qcore::kValueDate, &seconds, 4, flags);
        break;
      }
      case qcore::FieldType::StringList: {
        const int32_t id = value.listItemId;
        hr = query->AddFieldCondition(connector, def->shortId, 0, op, qcore::kValueLong, &id, 4, flags);
        break;
      }
      default: return qcore::fail(Error::InvalidArgument, "the field \"" + def->name(0) + "\" cannot be searched");
    }
  }
  if (FAILED(hr)) return qcore::fail(Error::InvalidArgument, "the condition on \"" + def->name(0) + "\" cannot be searched");
  return Status::ok();
}

// Builds the query for one catalog, either by parsing the complex text against it or by adding the
// rows one after another. The same input can succeed for one catalog and fail for the next,
// because fields, indexes and categories are looked up in each.
Status CFindWindow::composeCatalogQuery(CCatalogCollection* entry, qcore::Query* out) {
  qcore::Catalog* catalog = entry->getCatalog();
  if (!catalog) return qcore::fail(Error::NotFound, "the catalog is not open");
  if (isComplexView()) {
    std::string text = m_complexText->GetText().getUTF8();
    return qcore::quFromString(text, 0, *catalog, tableOf(m_categoryFlag), out);
  }
  CInterfacePtr<qcore::IQuery> query(qcore::qcNewQuery());
  if (!query || FAILED(query->SetTable(m_categoryFlag ? "Categories" : "AssetRecords")))
    return qcore::fail(Error::InvalidArgument, "no query can be made");
  CQuorvelSession* session = m_collection->peekQuorvelSession();
  CApplicationPreferences* prefs =
      session && session->getPreferences() ? session->getPreferences()->getApplicationPreferences() : nullptr;
  // Bit 1 is taken out of the preference because it marks a time of day and is decided per row
  // below. A preference of 5 gives 4 here, and a row with a time part then searches with 5.
  const uint32_t searchFlags = prefs ? static_cast<uint32_t>(prefs->getSearchFlags()) & ~1u : 0;
  // Without a session or preferences the ranges fall back to 10 and 30, as the flags above fall
  // back to 0.
  const long meanRange = prefs ? prefs->getSearchThumbnailSimilarityMeanValueRange() : 10;
  const long deviationRange = prefs ? prefs->getSearchThumbnailSimilarityStdDevRange() : 30;
  for (CFindCondition* row : m_rows) {
    const tFieldDesc* d = row->fieldDesc();
    if (!d) return qcore::fail(Error::InvalidArgument, "a row has no field");
    // The value is copied since the category ID may be reset for this catalog alone; the row
    // itself must keep it for the catalog the category came from.
    tConditionValue value = *row->getValue();
    // A dropped category of another catalog is looked for by its path here.
    if (value.categoryCatalogId != entry->getCatalogID()) value.categoryId = -1;
    // One failing row fails the whole catalog. Searching with the remaining rows would answer a
    // different question from the one the window shows.
    QCORE_TRY(addConditionToQuery(*catalog, m_categoryFlag, row->getConnector(), *d, row->getOperator(), value,
                                  searchFlags | (row->hasTimePart() ? 1u : 0u), meanRange, deviationRange,
                                  query.get()));
  }
  // The result is written to out only after this check, so rows that form no query leave out as
  // the caller made it.
  const qcore::Query* composed = qcore::qcQueryOf(query.get());
  if (!composed) return qcore::fail(Error::InvalidArgument, "the query is not complete");
  *out = *composed;
  return Status::ok();
}

// Yields exactly one query per catalog, in the order of the collection, so that query c belongs to
// catalog c. A catalog that fails therefore still gets an entry.
Status CFindWindow::composeQueries(std::vector<qcore::Query>* queries) {
  queries->clear();
  if (!m_collection) return qcore::fail(Error::NotFound, "the window has no collection");
  Status firstSyntaxError;
  long syntaxErrors = 0;
  for (long c = 0; c < m_collection->countCatalogs(); ++c) {
    qcore::Query q(tableOf(m_categoryFlag));
    Status st = composeCatalogQuery(m_collection->getIndCatalog(c), &q);
    if (!st) {
      // A catalog that cannot take part finds nothing; the others search.
      if (st.code() == Error::Syntax) {
        // The counter is tested before it is raised, so only the first syntax error is kept for
        // the message.
        if (!syntaxErrors++) firstSyntaxError = st;
      }
      // A fresh query replaces whatever the failed attempt left behind, and is then marked to find
      // nothing.
      q = qcore::Query(tableOf(m_categoryFlag));
      q.setFindsNothing(true);
    }
    queries->push_back(std::move(q));
  }
  // Complex text that no catalog reads is the user's mistake, not a catalog's lack.
  if (isComplexView() && syntaxErrors == m_collection->countCatalogs() && syntaxErrors > 0) {
    // Text that reads well but names a field or category no catalog has is not reported: the
    // search runs and finds nothing. The two cases are told apart by the wording of the first
    // message, so these phrases must match what the parser writes. The test above for more than 0
    // errors keeps an empty collection out, where 0 would equal 0.
    const std::string message = firstSyntaxError.message();
    bool missingField = message.find("has no field") != std::string::npos ||
                        message.find("has no category") != std::string::npos;
    if (!missingField) return firstSyntaxError;
  }
  return Status::ok();
}

// ---- running

long CFindWindow::findInView(CCatalogView* view) {
  // Returns 1 after a search that ran, even if it found nothing, and 0 if none ran or it failed;
  // runFind closes its new window on 0.
  if (!view || !m_collection) return 0;
  m_lastError.clear();
  if (!isComplexView() && !isQueryComplete()) return 0;
  std::vector<qcore::Query> queries;
  if (Status st = composeQueries(&queries); !st) {
    MessageBeep(0);
    reportError(st.message());
    return 0;
  }
  CSuperCollection* collection = view->getCollection();
  if (!collection) return 0;
  // The queries were composed over the catalogs of m_collection but run on the collection of the
  // view, which may be another object when runFind has opened a new window.
  const auto method = static_cast<qcore::SearchMethod>(searchMethod());
  Status ran;
  if (m_categoryFlag) {
    ran = collection->findCategories(queries, method, 0);
    if (ran)
      if (CCategoryPane* pane = view->getCategoryPane())
        if (CCategoryWrapper* model = pane->getCurrentCategoryModel()) model->refreshRowCounts(0);
    showCategoryCount(view);
  } else {
    // The cached records are dropped before the search replaces the result. The list is refilled
    // only on success, while the sort header and the counter are updated either way and so show
    // what the collection holds now.
    view->rows().clearRecordCache();
    ran = collection->findRecords(queries, method);
    if (ran) view->refillRecordList();
    view->sorting().updateSortHeader(1);
    showRecordCount(view);
  }
  if (!ran) {
    reportError(ran.message());
    return 0;
  }
  // Rows and complex text are both remembered, whichever view was searched, and only past the
  // failure return above, so a query that failed does not replace the last one that ran.
  m_collection->setStringLRU(kFindPreferenceDomain,
                             key("com.orvik.quorvel.find.window.query", "com.orvik.quorvel.cat_find.window.query"),
                             buildQueryText(false));
  m_collection->setStringLRU(kFindPreferenceDomain,
                             key("com.orvik.quorvel.find.window.complex.query",
                                 "com.orvik.quorvel.cat_find.window.complex.query"),
                             m_complexText->GetText().getUTF8());
  return 1;
}

long CFindWindow::runFind() {
  // A name being edited in the category tree is ended first, as the search may change the rows the
  // tree shows.
  if (m_owner && m_owner->getCategoryPane())
    if (CTreeView* tree = m_owner->getCategoryPane()->getCurrentCategoryTree()) tree->endRename(true, true);
  saveSettings();
  if (!resultsIntoNewWindow()) return findInView(m_owner);
  if (!m_owner) return 0;
  CCatalogView* window = m_owner->commands().newWindowFromSelection(m_owner->countSelected() == 0);
  if (!window) return 0;
  // The search runs while m_collection is still the old one; if it fails, the new window is closed
  // and this window keeps the collection it had.
  if (!findInView(window)) {
    window->DoClose();
    return 0;
  }
  window->Select();
  CSuperCollection* found = window->getCollection();
  // The new reference is taken before the old one is released. Should both be the same object,
  // releasing first could destroy it. From here on, queries are composed over the collection of
  // the new window.
  found->AddRef();
  m_collection->Release();
  m_collection = found;
  return 1;
}

// Shows everything without a query, in the same steps as findInView: lists are refreshed only on
// success, counters in any case. The find window is optional and serves only for its counter; a
// view without a collection is left alone.
void runFindOnCollection(long categoryFlag, CCatalogView* view, CFindWindow* window) {
  CSuperCollection* collection = view ? view->getCollection() : nullptr;
  if (!collection) return;
  if (!categoryFlag) {
    view->rows().clearRecordCache();
    if (collection->findAllRecords()) view->refillRecordList();
    view->sorting().updateSortHeader(1);
    if (window) window->showRecordCount(view);
    return;
  }
  CCategoryPane* pane = view->getCategoryPane();
  if (CTreeView* tree = pane ? pane->getCurrentCategoryTree() : nullptr) tree->endRename(true, true);
  if (collection->findAllCategories(0))
    if (CCategoryWrapper* model = pane ? pane->getCurrentCategoryModel() : nullptr) model->refreshRowCounts(0);
  if (window) window->showCategoryCount(view);
}

// A missing view or collection counts as 0. A count of 1 has its own text, so 0, 1 and 7 take
// three different ones, and the last shows the 7 where it has a placeholder.
void CFindWindow::showRecordCount(CCatalogView* view) {
  const long count = view && view->getCollection() ? view->getCollection()->getCount() : 0;
  if (m_counter)
    m_counter->SetText(CXString::fromUTF8(formatCount(count == 0 ? kTextNoRecords : count == 1 ? kTextOneRecord : kTextRecords, count)));
}

// Unlike records, categories are counted by the model of the category pane, which knows the found
// ones; without a pane or model the count is 0.
void CFindWindow::showCategoryCount(CCatalogView* view) {
  CCategoryWrapper* model =
      view && view->getCategoryPane() ? view->getCategoryPane()->getCurrentCategoryModel() : nullptr;
  const long count = model ? model->countFoundCategories() : 0;
  if (m_counter)
    m_counter->SetText(CXString::fromUTF8(
        formatCount(count == 0 ? kTextNoCategories : count == 1 ? kTextOneCategory : kTextCategories, count)));
}

// ---- kept queries

std::string CFindWindow::queryTextToKeep(bool* complex) {
  *complex = isComplexView();
  if (*complex) return m_complexText->GetText().getUTF8();
  isQueryComplete();  // a row that does not read beeps, and is kept as it shows
  return buildQueryText(false);
}

// In a button title an ampersand marks the access key and is not shown, so "&Save" gives "Save"
// for use as ordinary text. Without the button the result is empty.
CXString CFindWindow::getSaveButtonTitle() const {
  CP_Button* save = dynamic_cast<CP_Button*>(item(kFindItemSave));
  std::u16string out;
  for (char16_t c : save ? save->GetTitle().str16() : std::u16string())
    if (c != u'&') out += c;
  return CXString(out);
}

// The file is read completely before anything in the window changes, so an unreadable one leaves
// the present query standing. The view is switched before the text is put in. The name is kept as
// the proposal for the next save to a file.
bool CFindWindow::loadQueryFile(const std::string& path) {
  std::string text, name;
  bool complex = false;
  if (Status st = readQueryFile(path, &text, &complex, &name); !st) {
    reportError(st.message());
    return false;
  }
  m_queryFileName = name;
  setComplexView(complex);
  if (complex) {
    m_complexText->SetText(CXString::fromUTF8(text));
    return true;
  }
  return loadQueryText(text);
}

// Works like loadQueryFile, but the name goes to m_savedQueryName, which the next save by name
// proposes. A false result can also come from loadQueryText, after the view has already been
// switched.
bool CFindWindow::loadNamedQuery(const std::string& name) {
  std::string text;
  bool complex = false;
  if (Status st = readNamedQuery(name, m_collection ? m_collection->peekQuorvelSession() : nullptr, m_categoryFlag,
                                 &text, &complex);
      !st) {
    reportError(st.message());
    return false;
  }
  m_savedQueryName = name;
  if (complex != isComplexView()) setComplexView(complex);
  if (complex) {
    m_complexText->SetText(CXString::fromUTF8(text));
    return true;
  }
  return loadQueryText(text);
}

// Cancelling either dialog loads nothing. The results of the loaders are not looked at, as they
// report their own failures.
void CFindWindow::openQuery(bool fromFile) {
  if (fromFile) {
    const CP_FileSpec folder(getQueryFolderPath(m_categoryFlag));
    CP_SelectFile_Dialog dialog;
    if (dialog.AskForFile(findText(kTextOpenPrompt), &folder, -1, false, nullptr, CXString("cqe"), kSF_MustExist,
                          findText(kTextFileDialogTitle)) &&
        dialog.GetFileCount() > 0)
      loadQueryFile(dialog.GetNthFileSpec(0).Path());
  } else {
    CXString name;
    if (showChooseQueryDialog(this, &name, 0) == 1) loadNamedQuery(name.getUTF8());
  }
  if (m_queryButton) m_queryButton->DoRefresh();
}

// The name is remembered only after the file is written, and without its folder: "queries/oak.cqe"
// leaves "oak.cqe".
Status CFindWindow::saveQueryFile(const std::string& path) {
  bool complex = false;
  const std::string text = queryTextToKeep(&complex);
  QCORE_TRY(writeQueryFile(path, text));
  m_queryFileName = std::filesystem::path(path).filename().string();
  return Status::ok();
}

Status CFindWindow::saveNamedQuery(const std::string& name, bool shared) {
  bool complex = false;
  const std::string text = queryTextToKeep(&complex);
  // The leading :: reaches the free function. Without it the name would find this method itself,
  // whose parameters do not fit the call.
  QCORE_TRY(::saveNamedQuery(name, m_collection ? m_collection->peekQuorvelSession() : nullptr, m_categoryFlag, shared,
                             text, complex));
  m_savedQueryName = name;
  return Status::ok();
}

void CFindWindow::saveQuery(bool toFile) {
  Status st;
  if (toFile) {
    CXString name = CXString::fromUTF8(m_queryFileName);
    // A query already loaded from or saved to a file keeps its name; otherwise one is made from
    // the title of the owner window and two texts.
    if (name.isEmpty() && m_owner) {
      m_owner->getSafeTitle(name, 1);
      name = CXString(name.str16() + findText(kTextDefaultName).str16() + findText(kTextDefaultNameEnd).str16());
    }
    const CP_FileSpec folder(getQueryFolderPath(m_categoryFlag));
    CP_FileSaveAs_Dialog dialog;
    if (!dialog.AskForFileName(findText(kTextSavePrompt), name, &folder, CXString("cqe"))) return;
    st = saveQueryFile(dialog.GetFileSpec().Path());
  } else {
    CXString name = CXString::fromUTF8(m_savedQueryName);
    if (name.isEmpty() && m_owner) m_owner->getSafeTitle(name, 1);
    long shared = 1;
    if (showSaveQueryDialog(this, &name, &shared) != 1) return;
    CQuorvelSession* session = m_collection ? m_collection->peekQuorvelSession() : nullptr;
    // The question is asked only if the preferences already hold a query of that name. Record and
    // category queries are kept in separate sets, so the same name in the other set does not
    // count.
    if (session && session->getPreferences() &&
        session->getPreferences()->getNamedSets(m_categoryFlag ? kNamedSetCategoryQueries : kNamedSetRecordQueries)
            .exists(name.getUTF8())) {
      std::string question = findTextUTF8(kTextReplaceQuestion);
      if (const size_t at = question.find("%s"); at != std::string::npos) question.replace(at, 2, name.getUTF8());
      // Any answer but 1 leaves before saving, so the kept query and m_savedQueryName both stay as
      // they were.
      if (dlgShowDialog(3, CXString::fromUTF8(question), 1, 2) != 1) return;
    }
    st = saveNamedQuery(name.getUTF8(), shared != 0);
  }
  if (!st) {
    reportError(st.message());
    dlgMessageBox(CXString::fromUTF8(st.message()), this);
  }
}
