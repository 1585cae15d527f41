// The find window: building it from its layout, its rows, views, commands and keys.
#include "application/find/find_window.h"

#include <algorithm>

#include "application/catalog/catalog_view.h"
#include "application/categories/category_pane.h"
#include "application/categories/tree_view.h"
#include "application/find/find_controls.h"
#include "application/find/find_text.h"
#include "platform/orvik/app_folders.h"
#include "platform/orvik/app_help.h"
#include "platform/orvik/ui/ui_application.h"
#include "platform/orvik/ui/ui_layout_xml.h"
#include "platform/orvik/widgets/wdg_tabs.h"
#include "platform/qcore/super_collection.h"
#include "platform/win32/user/user.h"

namespace {

// The view button carries text 47001 while the complex view is on and text 47000 while the simple
// view is on.
constexpr long kTextRecordTitle = 45358, kTextCategoryTitle = 45361;
constexpr long kTextSimpleView = 47000, kTextComplexView = 47001;
constexpr long kTextFieldInserter = 47002, kTextOperatorInserter = 47003;
constexpr long kQueryButtonPicture = 381;

// The places of the first row's connector, field, operator and value.
constexpr long kTemplateItems[4] = {11, 12, 13, 14};

// Drops each '&', because findText() keeps the menu mark and the buttons' titles are set without
// it: "&Find" becomes "Find".
CXString withoutMarks(const CXString& text) {
  std::u16string out;
  for (char16_t c : text.str16())
    if (c != u'&') out += c;
  return CXString(out);
}

}  // namespace

// One "item" element of the layout. All items are read and checked before the first control is
// made, so a faulty layout leaves no half-built set of controls.
struct CFindWindow::LayoutItem {
  long id = 0;
  std::string kind;
  CXString title;
  CP_Rect frame;
  bool isDefault = false;
};

// The tab group is made here because buildWindow() hands it to the controls as it creates them.
// The collection is kept with a reference of its own, which the destructor gives back; the owner
// is kept as a plain pointer.
CFindWindow::CFindWindow(CCatalogView* owner, CSuperCollection* collection, long categoryFlag,
                         const CP_S_WindowProperty& property)
    : CP_Window(CP_Application::gApplication, property, CXString(), 1, owner),
      m_owner(owner),
      m_collection(collection),
      m_categoryFlag(categoryFlag) {
  m_tabGroup = std::make_unique<CP_TabGroup>(this);
  if (m_collection) m_collection->AddRef();
}

// Writes the place and settings first, while the controls they are read from still exist, then
// takes the rows down and gives up the collection last. The query rows and the complex text are
// not written here.
CFindWindow::~CFindWindow() {
  if (m_owner) m_owner->setFindWindow(nullptr, m_categoryFlag);
  if (m_collection) {
    const CP_Rect place = GetSavableLocation();
    m_collection->setIntLRU(kFindPreferenceDomain,
                            key("com.orvik.quorvel.find.window.pos.x", "com.orvik.quorvel.cat_find.window.pos.x"),
                            place.left);
    m_collection->setIntLRU(kFindPreferenceDomain,
                            key("com.orvik.quorvel.find.window.pos.y", "com.orvik.quorvel.cat_find.window.pos.y"),
                            place.top);
    saveSettings();
  }
  // The rows were given pointers to m_fieldDescs and m_fieldNames, so they are deleted in this
  // body, while those members still exist.
  while (!m_rows.empty()) {
    delete m_rows.front();
    m_rows.erase(m_rows.begin());
  }
  m_currentRow = nullptr;
  // The window itself never is the target: nothing of it may stay the target.
  if (CP_M_Commander::gCurrentTarget && (m_tabGroup->IsOnDuty() || CP_M_Commander::gCurrentTarget == this))
    CP_M_Commander::SwitchTarget(nullptr);
  if (m_collection) m_collection->Release();
}

// Finds only items that became controls; the row templates 11 to 14 give null.
CP_Pane* CFindWindow::item(long id) const {
  for (const auto& [itemId, pane] : m_items)
    if (itemId == id) return pane;
  return nullptr;
}

// Ids 15, 16 and 17 are slots 0, 1 and 2; any other id gives null.
CPicturePane* CFindWindow::pictureButton(long id) const {
  return id >= 15 && id <= 17 ? m_pictures[id - 15] : nullptr;
}

// Shows the message in the counter and keeps it for lastError(). Before the counter is built the
// text is only kept.
void CFindWindow::reportError(const std::string& text) {
  m_lastError = text;
  if (m_counter) m_counter->SetText(CXString::fromUTF8(text));
}

// Works in a fixed order: field list, layout check, controls, measurements, rows, then the view.
// The rows need the field list and the measured row height, and the view switch needs the rows and
// the complex text. After a false return the window is of no use and openFindWindow() closes it.
bool CFindWindow::buildWindow() {
  SetBackgroundColor(CP_RGBColor::From8(0xEC, 0xE9, 0xD8));
  // Comes before any row, since insertCondition() passes the rows the addresses of the field
  // vectors and reads m_defaultFieldIndex.
  buildFieldList();
  CUI_XmlDocument doc;
  CUI_LayoutError error;
  if (!uilLoadLayout("Dlg Find", nullptr, doc, error)) {
    uilReportLayoutError(error);
    return false;
  }
  // Both sizes start at 0, so one that is not read fails the check below just like a malformed
  // one.
  long width = 0, height = 0;
  bool bad = false;
  uilNumberAttribute(*doc.root, "width", width, bad);
  uilNumberAttribute(*doc.root, "height", height, bad);
  if (bad || width <= 0 || height <= 0) return false;
  std::vector<LayoutItem> layout;
  for (const auto& child : doc.root->children) {
    if (child->name != "item") continue;
    LayoutItem it;
    long x = 0, y = 0, w = 0, h = 0;
    if (!uilNumberAttribute(*child, "id", it.id, bad) || !uilNumberAttribute(*child, "x", x, bad) ||
        !uilNumberAttribute(*child, "y", y, bad) || !uilNumberAttribute(*child, "width", w, bad) ||
        !uilNumberAttribute(*child, "height", h, bad) || bad)
      return false;
    // CP_Rect takes top, left, bottom, right: x 10, y 20, width 100 and height 15 give (20, 10,
    // 35, 110).
    it.frame = CP_Rect(y, x, y + h, x + w);
    if (const std::string* k = child->Attribute("kind")) it.kind = *k;
    if (const std::string* t = child->Attribute("title")) it.title = CXString::fromUTF8(*t);
    if (const std::string* d = child->Attribute("default")) it.isDefault = *d == "1";
    layout.push_back(std::move(it));
  }
  // Returns a pointer into the layout vector, which stays valid because nothing is added to the
  // vector from here on.
  auto find = [&](long id) -> const LayoutItem* {
    for (const LayoutItem& it : layout)
      if (it.id == id) return &it;
    return nullptr;
  };
  // The results of find() are used further down without a null test, so an id looked up there has
  // to be in this list.
  for (long id : {10000L, 10001L, 10002L, 10003L, 10010L, 10011L, 10012L, 10013L, 11001L, 11002L, 11003L, 11004L,
                  11005L, 11006L, 11L, 12L, 13L, 14L, 15L, 16L, 17L})
    if (!find(id)) {
      m_lastError = "the layout \"Dlg Find\" has no item " + std::to_string(id);
      return false;
    }
  // This is the height with one row; arrange() adds the height of the further rows to it.
  m_layoutHeight = height;
  SetSize(CP_Size(width, height));

  CXString title = findText(m_categoryFlag ? kTextCategoryTitle : kTextRecordTitle);
  if (m_owner) title = CXString(title.str16() + u" '" + m_owner->GetTitle().str16() + u"'");
  SetTitle(title);

  // The groups, the radio buttons and the counter.
  m_methodGroup = std::make_unique<CP_RadioButtonGroup>();
  m_resultGroup = std::make_unique<CP_RadioButtonGroup>();
  for (const LayoutItem& it : layout) {
    CP_Pane* pane = nullptr;
    if (it.kind == "group") {
      pane = new CUI_PrimaryGroupBox(this, it.frame, it.title, it.id);
    } else if (it.kind == "radio") {
      // Radio ids below 10010 join the search method group and the others the result group, so a
      // choice in one group leaves the other alone.
      auto* radio = new CP_CheckBox(this, it.frame, it.title, it.id);
      (it.id < kFindItemResultGroup ? m_methodGroup : m_resultGroup)->AddButton(radio);
      pane = radio;
    } else if (it.kind == "text") {
      pane = m_counter = new CP_StaticText(this, it.frame, CXString(), it.id);
    } else if (it.kind == "button") {
      auto* button = new CP_Button(this, it.frame, it.title, it.id);
      button->AddListener(this);
      pane = button;
    } else if (it.kind == "picture") {
      // The id less 15 is the slot in m_pictures. arrange() shows and hides the pictures by slot,
      // so the ids in the layout decide which picture follows which rule.
      auto* picture = new CPicturePane(this, m_tabGroup.get(), it.frame, it.id);
      picture->AddListener(this);
      m_pictures[it.id - 15] = picture;
      pane = picture;
    } else {
      continue;  // the row templates are only places
    }
    m_items.emplace_back(it.id, pane);
  }
  const long newWindow = m_collection ? m_collection->getIntLRU(kFindPreferenceDomain,
                                                               key("com.orvik.quorvel.cat_find.new.collection",
                                                                   "com.orvik.quorvel.find.new.collection"),
                                                               0)
                                      : 0;
  m_resultGroup->SetCurrent(newWindow ? kFindItemIntoNewWindow : kFindItemIntoOwner);
  const long method = m_collection ? m_collection->getIntLRU(kFindPreferenceDomain,
                                                            key("com.orvik.quorvel.cat_find.search.method",
                                                                "com.orvik.quorvel.find.search.method"),
                                                            0)
                                   : 0;
  // The reverse of searchMethod(): 0 is a new search, 1 adds to the found records, and any other
  // stored number narrows them.
  m_methodGroup->SetCurrent(method == 0 ? kFindItemNewSearch : method == 1 ? kFindItemAddTo : kFindItemNarrow);

  // The complex text and the buttons' places.
  const CP_Rect field = find(12)->frame;
  // Starts as a box of one by one pixel at the corner of the field template; setComplexView()
  // gives it its real size and place when it is shown.
  m_complexText = new CComplexTextField(this, CP_Rect(field.top - 1, field.left - 1, field.top, field.left),
                                        m_tabGroup.get(), 0, 32000);
  // isComplexView() asks only whether this field is shown, so hiding it is what makes the window
  // start in the simple view.
  m_complexText->Hide();
  // The view button takes the horizontal place of the Save button, which is hidden just below, and
  // keeps its own top.
  if (CP_Pane* view = item(kFindItemView)) view->DoMove(find(kFindItemSave)->frame.left, view->GetFrame().top);
  item(kFindItemChoose)->Hide();
  item(kFindItemSave)->Hide();

  // Left and right come from each template, but top and bottom from item 11 for all four, so that
  // the boxes of a row line up even if the layout places them unevenly.
  for (int i = 0; i < 4; ++i) {
    const CP_Rect& r = find(kTemplateItems[i])->frame;
    m_templates[i] = CP_Rect(find(11)->frame.top, r.left, find(11)->frame.bottom, r.right);
  }
  // The distance from the first row to the group under it is the row height: a connector at 32 and
  // a group at 60 make rows of 28.
  m_rowHeight = find(kFindItemMethodGroup)->frame.top - find(11)->frame.top;
  const CP_Rect connector = find(11)->frame;
  // Sits in the connector's place of the first row and is shown only in the simple view.
  m_queryButton = new CFindQueryButton(
      this, CP_Rect(connector.top, connector.left, connector.bottom - 2, connector.right - 2), kQueryButtonPicture);
  // The two inserters stand one and two row heights below the first row, inside the space of three
  // rows that the complex view takes.
  const CP_Rect inserter(connector.top + m_rowHeight, connector.left, connector.bottom + m_rowHeight, connector.right);
  m_fieldInserter = new CComplexButton(this, inserter, withoutMarks(findText(kTextFieldInserter)), true);
  m_operatorInserter = new CComplexButton(
      this, CP_Rect(inserter.top + m_rowHeight, inserter.left, inserter.bottom + m_rowHeight, inserter.right),
      withoutMarks(findText(kTextOperatorInserter)), false);
  m_fieldInserter->Hide();
  m_operatorInserter->Hide();

  // Everything below the layout's one row moves with the number of rows.
  const long rowsBottom = find(11)->frame.top + m_rowHeight;
  // Keeps the tops as the layout gives them. arrange() works from these and not from the current
  // places, so repeated calls do not add up.
  for (const auto& [id, pane] : m_items)
    if (pane->GetFrame().top >= rowsBottom) m_lowerPanes.emplace_back(pane, pane->GetFrame().top);

  m_tabGroup->AddSubcommander(m_complexText);

  // The rows as they were after the last search, or one default row.
  const std::string stored =
      m_collection ? m_collection->getStringLRU(kFindPreferenceDomain,
                                                key("com.orvik.quorvel.find.window.query",
                                                    "com.orvik.quorvel.cat_find.window.query"))
                   : std::string();
  // A stored query that fails part way leaves the rows read before the error. They are thrown away
  // here for one default row, and a window that cannot get even that row is not built.
  if (stored.empty() || !loadQueryText(stored)) {
    while (!m_rows.empty()) removeCondition(static_cast<long>(m_rows.size()) - 1);
    if (!insertCondition(0, nullptr, nullptr)) return false;
  }
  // Has to be set before the switch to the complex view below: setComplexView() fills an empty
  // text from the rows, and the remembered text would not count as the one to keep.
  if (m_collection)
    m_complexText->SetText(CXString::fromUTF8(m_collection->getStringLRU(
        kFindPreferenceDomain,
        key("com.orvik.quorvel.find.window.complex.query", "com.orvik.quorvel.cat_find.window.complex.query"))));
  const long complex = m_collection ? m_collection->getIntLRU(kFindPreferenceDomain,
                                                             key("com.orvik.quorvel.find.window.view.complex",
                                                                 "com.orvik.quorvel.cat_find.window.view.complex"),
                                                             0)
                                    : 0;
  // Only a stored 1 means the complex view. The other branch sets just the button title, since
  // setComplexView(false) would return at once in a window already in the simple view.
  if (complex == 1) setComplexView(true);
  else setViewButtonTitle(kTextSimpleView);
  arrange();
  Select();
  m_tabGroup->SwitchToFirstTarget();
  return true;
}

// Brings the window in line with the number of rows, the current row and the view. Call it after a
// change to any of these.
void CFindWindow::arrange() {
  // The complex view takes the space of three rows whatever the row count. With rows of 28, four
  // rows shift the lower panes by 84 and the complex view by 56. While loadQueryText() has emptied
  // the list the shift is briefly -28, until the next row is inserted.
  const long shown = isComplexView() ? 3 : static_cast<long>(m_rows.size());
  const long shift = (shown - 1) * m_rowHeight;
  for (auto& [pane, top] : m_lowerPanes) pane->DoMove(pane->GetFrame().left, top + shift);
  // The picture buttons stand beside the current row.
  const long rowTop = m_templates[0].top + std::max(0L, m_currentIndex) * m_rowHeight;
  for (CPicturePane* p : m_pictures)
    if (p) p->DoMove(p->GetFrame().left, rowTop);
  const bool complex = isComplexView();
  if (m_pictures[0]) complex ? m_pictures[0]->Hide() : m_pictures[0]->Show();
  if (m_pictures[1]) complex ? m_pictures[1]->Hide() : m_pictures[1]->Show();
  // The third picture shows only when there are at least two rows.
  if (m_pictures[2]) (!complex && m_rows.size() > 1) ? m_pictures[2]->Show() : m_pictures[2]->Hide();
  SetSize(CP_Size(GetFrameSize().width, m_layoutHeight + shift));
  DoRefresh();
}

// Puts a row at an index from 0 to the row count, where the count itself means after the last row.
// With a model it copies that row's settings, otherwise it takes defaults. On a false return the
// existing rows are unchanged, because both failures come before anything is moved. The new row
// belongs to m_rows; *out only points to it.
bool CFindWindow::insertCondition(long index, const CFindCondition* model, CFindCondition** out) {
  if (index < 0 || index > static_cast<long>(m_rows.size())) return false;
  CP_Rect panes[4];
  for (int i = 0; i < 4; ++i)
    panes[i] = CP_Rect(m_templates[i].top + index * m_rowHeight, m_templates[i].left,
                       m_templates[i].bottom + index * m_rowHeight, m_templates[i].right);
  auto* row = new (std::nothrow) CFindCondition(this, this, panes, &m_fieldDescs, &m_fieldNames);
  if (!row || !row->isComplete()) {
    delete row;  // a row without all its boxes is no row
    reportError("a condition row could not be made");
    return false;
  }
  // Rows from the index on move down one row height to make room: inserting at 1 among three rows
  // moves the old rows 1 and 2.
  for (size_t i = static_cast<size_t>(index); i < m_rows.size(); ++i) m_rows[i]->moveBy(m_rowHeight);
  // In the tab order in front of the row now at that index, else before the radio buttons.
  CP_M_Commander* anchor = index < static_cast<long>(m_rows.size()) ? m_rows[index]->getFirstTarget() : nullptr;
  if (anchor) {
    m_tabGroup->InsertSubcommanderBehind(row->getFirstTarget(), nullptr);
    m_tabGroup->RemoveSubcommander(row->getFirstTarget());
    long position = 0;
    for (CFindCondition* r : m_rows) {
      if (r->getFirstTarget() == anchor) break;
      ++position;
    }
    m_tabGroup->InsertSubcommander(row->getFirstTarget(), 1 + position);
  } else {
    m_tabGroup->InsertSubcommander(row->getFirstTarget(), 1 + static_cast<long>(m_rows.size()));
  }
  if (model) {
    row->setConnector(model->getConnector());
    row->setField(model->getField());
    row->setOperator(model->getOperator());
    row->setValue(*model->getValue());
  } else {
    row->setConnector(1);
    // Without a default field (-1) the first field of the list is taken.
    row->setField(m_defaultFieldIndex >= 0 ? static_cast<unsigned long>(m_defaultFieldIndex) : 0);
    // Keeps a positive operator that the row already has after its field was set, and falls back
    // to 1 otherwise.
    row->setOperator(row->getOperator() > 0 ? row->getOperator() : 1);
  }
  // The window listens only once the row is filled, so messages the setters might send to
  // listeners do not arrive here for a row not yet in m_rows.
  row->AddListener(this);
  row->setFirstRow(index == 0);
  m_rows.insert(m_rows.begin() + index, row);
  // The row that was first is now second and has to be told so, since it needs a connector from
  // now on.
  if (index == 0 && m_rows.size() > 1) m_rows[1]->setFirstRow(false);
  // In the complex view the rows exist but stay hidden, and a new one must not appear over the
  // text.
  if (isComplexView()) row->setVisible(false);
  // The current row has moved down one place if the new row came at or above it: with row 2
  // current, inserting at 1 makes it row 3.
  if (m_currentRow && m_currentIndex >= index) ++m_currentIndex;
  arrange();
  if (out) *out = row;
  return true;
}

// Deletes the row and closes the gap; an index out of range does nothing. It may remove the last
// remaining row, so callers that need at least one row see to that themselves.
void CFindWindow::removeCondition(long index) {
  if (index < 0 || index >= static_cast<long>(m_rows.size())) return;
  CFindCondition* row = m_rows[index];
  // Taken out of the list before it is deleted, so that rowTargeted() would not find it any more
  // and would ignore it.
  m_rows.erase(m_rows.begin() + index);
  if (row == m_currentRow) m_currentRow = nullptr;
  delete row;
  for (size_t i = static_cast<size_t>(index); i < m_rows.size(); ++i) {
    // Only the row at index 0 becomes the first row, which matters when the old first row was
    // removed.
    m_rows[i]->setFirstRow(i == 0);
    m_rows[i]->moveBy(-m_rowHeight);
  }
  // Keeps the index on the same row, or on the new last row. With four rows and row 2 current,
  // removing row 1 gives 1; with row 3 current, removing row 3 gives 2. Removing the current row
  // from the middle leaves the index on the row that moved up.
  if (m_currentIndex > index || m_currentIndex >= static_cast<long>(m_rows.size()))
    m_currentIndex = std::max(0L, m_currentIndex - 1);
  arrange();
}

bool CFindWindow::isComplexView() const { return m_complexText && m_complexText->IsShown(); }

// Switches between the rows and the typed text; asking for the view already shown does nothing.
// Going back to the simple view does not turn the text into rows: the rows reappear as they were,
// and the text is kept for the next switch.
void CFindWindow::setComplexView(bool complex) {
  if (!m_complexText || isComplexView() == complex) return;
  for (CFindCondition* row : m_rows) row->setVisible(!complex);
  if (complex) {
    const CP_Pane* methods = item(kFindItemMethodGroup);
    const CP_Pane* results = item(kFindItemResultGroup);
    // Reaches from the left edge of the method group to the right edge of the result group: groups
    // at 10 and 200, the second 150 wide, give 340.
    const long width = results->GetFrame().left - methods->GetFrame().left + results->GetFrame().Width();
    const CP_Rect at = m_complexText->GetFrame();
    // Three rows high, to match the space that arrange() sets aside for this view, less a small
    // gap.
    m_complexText->ResizeFrameTo(width, 3 * m_rowHeight - 5);
    m_complexText->DoMove(methods->GetFrame().left, at.top);
    m_complexText->Show();
    m_fieldInserter->Show();
    m_operatorInserter->Show();
    m_queryButton->Hide();
    // The rows are translated only into an empty text, so a query typed earlier is not
    // overwritten.
    if (m_complexText->GetText().isEmpty()) {
      std::string text = buildQueryText(true);
      // buildQueryText() parts the rows with carriage returns, while the text field gets line
      // feeds.
      std::replace(text.begin(), text.end(), '\r', '\n');
      m_complexText->SetText(CXString::fromUTF8(text));
    }
    m_complexText->SelectAll();
    setViewButtonTitle(kTextComplexView);
    for (CFindCondition* row : m_rows) row->setVisible(false);
  } else {
    m_complexText->Hide();
    m_complexText->ResizeFrameTo(1, 1);
    m_fieldInserter->Hide();
    m_operatorInserter->Hide();
    m_queryButton->Show();
    setViewButtonTitle(kTextSimpleView);
  }
  arrange();
  m_tabGroup->SwitchToFirstTarget();
}

void CFindWindow::setViewButtonTitle(long number) {
  if (auto* button = dynamic_cast<CP_Button*>(item(kFindItemView))) button->SetTitle(withoutMarks(findText(number)));
}

// Stops at the first row that refuses its value and reports it counted from 1: a failure at index
// 1 reads "Row 2 needs a value." when the row names nothing more precise.
bool CFindWindow::isQueryComplete() {
  for (size_t i = 0; i < m_rows.size(); ++i) {
    std::string expected;
    if (!m_rows[i]->validate(&expected)) {
      reportError("Row " + std::to_string(i + 1) + " needs " + (expected.empty() ? "a value" : expected) + ".");
      return false;
    }
  }
  return true;
}

// Gives 0, 1 or 2 as saveSettings() stores it; 0 also when the group has not been built.
long CFindWindow::searchMethod() const {
  const long current = m_methodGroup ? m_methodGroup->GetCurrent() : kFindItemNewSearch;
  return current == kFindItemNewSearch ? 0 : current == kFindItemAddTo ? 1 : 2;
}

bool CFindWindow::resultsIntoNewWindow() const {
  return m_resultGroup && m_resultGroup->GetCurrent() == kFindItemIntoNewWindow;
}

void CFindWindow::saveSettings() {
  if (!m_collection) return;
  m_collection->setIntLRU(kFindPreferenceDomain,
                          key("com.orvik.quorvel.cat_find.search.method", "com.orvik.quorvel.find.search.method"),
                          searchMethod());
  m_collection->setIntLRU(kFindPreferenceDomain,
                          key("com.orvik.quorvel.cat_find.new.collection", "com.orvik.quorvel.find.new.collection"),
                          resultsIntoNewWindow() ? 1 : 0);
  m_collection->setIntLRU(kFindPreferenceDomain,
                          key("com.orvik.quorvel.find.window.view.complex", "com.orvik.quorvel.cat_find.window.view.complex"),
                          isComplexView() ? 1 : 0);
}

// Calls readValue() on the rows before asking any of them for its text. The stored form of the
// result can be read back by loadQueryText().
std::string CFindWindow::buildQueryText(bool queryLanguage) {
  for (CFindCondition* row : m_rows) row->readValue(false);
  std::string text;
  for (size_t i = 0; i < m_rows.size(); ++i) {
    // The carriage return stands between rows and not after the last one, so three rows give two
    // of them and splitQueryLines() finds three lines.
    if (i) text += '\r';
    text += m_rows[i]->getQueryText(queryLanguage);
  }
  return text;
}

// Replaces the rows with those of the text. At the first line that cannot be read it stops, keeps
// the rows before it and returns false, so a caller that wants all or nothing has to clear them.
// An empty text has no lines and gives one default row and true.
bool CFindWindow::loadQueryText(const std::string& text, std::string* error) {
  while (!m_rows.empty()) removeCondition(static_cast<long>(m_rows.size()) - 1);
  m_currentRow = nullptr;
  // With no current row, insertCondition() leaves the index alone, so it stays at 0 while the rows
  // are added.
  m_currentIndex = 0;
  const std::vector<std::string> lines = splitQueryLines(text);
  for (size_t i = 0; i < lines.size(); ++i) {
    CFindCondition* row = nullptr;
    std::string why;
    if (!insertCondition(static_cast<long>(m_rows.size()), nullptr, &row)) return false;
    if (!row->setFromStoredText(lines[i], &why)) {
      // The row was inserted before its line was read, so a line that fails must take its row with
      // it.
      removeCondition(static_cast<long>(m_rows.size()) - 1);
      const std::string message = "Row " + std::to_string(i + 1) + " of the query cannot be restored: " + why + ".";
      if (error) *error = message;
      reportError(message);
      // An error in the first line leaves no row at all, and the window has to keep at least one.
      if (m_rows.empty()) insertCondition(0, nullptr, nullptr);
      return false;
    }
  }
  if (m_rows.empty()) insertCondition(0, nullptr, nullptr);
  return true;
}

// Makes the row the current one. The pictures and the tab order are redone only when the index
// changes; a row that is not in the list is ignored.
void CFindWindow::rowTargeted(CFindCondition* row) {
  const auto it = std::find(m_rows.begin(), m_rows.end(), row);
  if (it == m_rows.end()) return;
  const long index = static_cast<long>(it - m_rows.begin());
  m_currentRow = row;
  if (index != m_currentIndex) {
    m_currentIndex = index;
    arrange();
    updateTabOrder(row);
  }
}

// Takes the pictures out of the tab order and puts them back one behind the other after the row's
// last box, so that Tab goes from the current row to its pictures.
void CFindWindow::updateTabOrder(CFindCondition* row) {
  for (CPicturePane* p : m_pictures) m_tabGroup->RemoveSubcommander(p);
  CP_M_Commander* behind = row->getLastTarget();
  for (CPicturePane* p : m_pictures) {
    m_tabGroup->InsertSubcommanderBehind(p, behind);
    behind = p;
  }
}

// Rows are told apart by the type of the sender and panes by their id. The picture buttons go
// through DoMenuCommand(), so a click and the menu command do the same.
void CFindWindow::ListenForMessage(const CP_Message& message) {
  if (auto* row = dynamic_cast<CFindCondition*>(message.sender)) {
    // Losing the focus clears the row but not m_currentIndex, from which DoMenuCommand() finds the
    // row again.
    if (message.code == kFindMsgRowTargeted) rowTargeted(row);
    else if (message.code == kFindMsgRowUntargeted) m_currentRow = nullptr;
    return;
  }
  auto* pane = dynamic_cast<CP_Pane*>(message.sender);
  if (!pane || message.code != kCP_MsgClicked) return;
  switch (pane->GetPaneID()) {
    case kFindItemFind: runFind(); return;
    case kFindItemShowAll: runFindOnCollection(m_categoryFlag, m_owner, this); return;
    case kFindItemChoose: openQuery(false); return;
    case kFindItemSave: saveQuery(false); return;
    case kFindItemView: setComplexView(!isComplexView()); return;
    case kFindItemHelp: CApplicationMgr::ShowHelp(isComplexView() ? "d_FindWindowA" : "d_FindWindow", ospGetProgramDir()); return;
    case CPicturePane::kInsertBefore: DoMenuCommand(kFindCmdInsertBefore); return;
    case CPicturePane::kInsertAfter: DoMenuCommand(kFindCmdInsertAfter); return;
    case CPicturePane::kRemove: DoMenuCommand(kFindCmdRemoveRow); return;
    default: return;
  }
}

long CFindWindow::DoMenuCommand(long command) {
  // The current row may have been cleared when it lost the focus, for instance to another control,
  // so the row commands take it back from the index that was kept.
  if ((command == kFindCmdInsertBefore || command == kFindCmdInsertAfter || command == kFindCmdRemoveRow) &&
      !m_currentRow && m_currentIndex >= 0 && m_currentIndex < static_cast<long>(m_rows.size()))
    m_currentRow = m_rows[m_currentIndex];
  switch (command) {
    case kFindCmdClose:
    case kFindCmdCloseWindow: DoClose(); return 0;
    // Answered here without doing anything, so that it does not go on to the owner window.
    case kFindCmdCategoryFind: return 0;
    // Always asks for the categories, whereas the Show All button follows the kind of this window.
    case kFindCmdShowAllCategories: runFindOnCollection(1, m_owner, this); return 0;
    case kFindCmdInsertBefore:
    case kFindCmdInsertAfter: {
      if (!m_currentRow) return 0;
      // With row 1 current, "before" inserts at 1 and "after" at 2.
      const long at = m_currentIndex + (command == kFindCmdInsertAfter ? 1 : 0);
      CFindCondition* row = nullptr;
      // The current row is the model, so the new row starts as a copy of it.
      if (insertCondition(at, m_currentRow, &row)) {
        if (at == 0) m_tabGroup->SwitchToFirstTarget();
        else CP_M_Commander::SwitchTarget(row->getFirstTarget());
        // Sets the current row and index to the new row directly, without relying on the change of
        // target to report it. Inserting before row 1 had moved the index to 2; this brings it
        // back to 1.
        rowTargeted(row);
      }
      return 0;
    }
    case kFindCmdRemoveRow: {
      if (!m_currentRow || m_rows.size() < 2) return 0;
      // Copied first, because the change of target below can reach rowTargeted() and change
      // m_currentIndex.
      const long index = m_currentIndex;
      // The target goes to a neighbour before the row is deleted, so that it does not stay in a
      // deleted row: the next row, or the previous one for the last. Of three rows, removing row 1
      // targets row 2 and removing row 2 targets row 1.
      CP_M_Commander::SwitchTarget(m_rows[index == static_cast<long>(m_rows.size()) - 1 ? index - 1 : index + 1]
                                       ->getFirstTarget());
      m_currentRow = nullptr;
      removeCondition(index);
      return 0;
    }
    default: return m_owner ? m_owner->DoMenuCommand(command) : CP_Window::DoMenuCommand(command);
  }
}

// Follows the conditions of DoMenuCommand(), except that the insert and remove items need a
// current row at this moment and do not fall back on the index.
void CFindWindow::UpdateMenuStatus(long command, CP_M_MenuEnabler* enabler) {
  if (!IsVisible() || !enabler) return;
  // The items of the menus of the window's own controls.
  if (command >= kFindMenuCommandBase && command < kFindMenuCommandEnd) {
    // The range is half open: kFindMenuCommandEnd itself is no command of the controls.
    findMenuItemDisabled(command) ? enabler->DisableItem(command) : enabler->EnableItem(command);
    return;
  }
  switch (command) {
    case kFindCmdClose:
    case kFindCmdCloseWindow:
    case kFindCmdCategoryFind:
    case kFindCmdShowAllCategories: enabler->EnableItem(command); return;
    case kFindCmdInsertBefore:
    case kFindCmdInsertAfter:
      m_currentRow ? enabler->EnableItem(command) : enabler->DisableItem(command);
      return;
    case kFindCmdRemoveRow:
      m_currentRow && m_rows.size() > 1 ? enabler->EnableItem(command) : enabler->DisableItem(command);
      return;
    default:
      if (m_owner) m_owner->UpdateMenuStatus(command, enabler);
      else CP_Window::UpdateMenuStatus(command, enabler);
  }
}

// The low 16 bits hold the key code and the bits above them the flags. Enter searches, Shift+Enter
// shows everything, Escape closes and Tab moves within the tab group; other keys go to the base
// window.
bool CFindWindow::OnKeyDown(long key, CP_Event* event) {
  const long code = key & 0xFFFF;
  if (key & kCP_CharacterKey) {
    if (code == 13) {
      if (key & kCP_ShiftKey) runFindOnCollection(m_categoryFlag, m_owner, this);
      else runFind();
      return true;
    }
    if (code == 27) {
      DoClose();
      return true;
    }
    if (code == 9) return m_tabGroup->OnKeyDown(key, event);
  }
  return CP_Window::OnKeyDown(key, event);
}

// Opens the window at its remembered place. The owner learns of it only after it has been built
// completely, and gets no pointer to one that failed.
CFindWindow* openFindWindow(CCatalogView* owner, CSuperCollection* collection, long categoryFlag) {
  if (!owner || !collection) return nullptr;
  const long x = collection->getIntLRU(kFindPreferenceDomain,
                                       categoryFlag ? "com.orvik.quorvel.cat_find.window.pos.x" : "com.orvik.quorvel.find.window.pos.x",
                                       100);
  const long y = collection->getIntLRU(kFindPreferenceDomain,
                                       categoryFlag ? "com.orvik.quorvel.cat_find.window.pos.y" : "com.orvik.quorvel.find.window.pos.y",
                                       100);
  CP_S_PaneInfo pane;
  // A provisional size; buildWindow() sets the real one from the layout.
  pane.width = 100;
  pane.height = 100;
  // On the screen, whatever screen the place was taken on.
  pane.left = std::clamp<long>(x, 0, std::max(0, GetSystemMetrics(SM_CXSCREEN) - 100));
  // On a screen 1080 high a stored 1500 becomes 980 and a negative place becomes 0. The inner max
  // keeps the upper bound from falling below the lower one, which std::clamp does not allow.
  pane.top = std::clamp<long>(y, 0, std::max(0, GetSystemMetrics(SM_CYSCREEN) - 100));
  CP_S_WindowProperty property(pane, kCP_WindowTopmost);
  auto* window = new (std::nothrow) CFindWindow(owner, collection, categoryFlag, property);
  if (!window) return nullptr;
  if (!window->buildWindow()) {
    window->DoClose();
    return nullptr;
  }
  owner->setFindWindow(window, categoryFlag);
  return window;
}
