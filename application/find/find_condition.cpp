// One condition row of the find window: its boxes, its value and its text forms.
#include "application/find/find_condition.h"

#include <charconv>
#include <cstdio>
#include <ctime>
#include <map>

#include "application/catalog/quick_search_history.h"
#include "application/find/find_controls.h"
#include "application/find/find_text.h"
#include "application/find/find_window.h"
#include "platform/orvik/interface_ptr.h"
#include "platform/orvik/ui/ui_window.h"
#include "platform/orvik/widgets/wdg_tabs.h"
#include "platform/qcore/app_env.h"
#include "platform/qcore/asset_formats.h"
#include "platform/qcore/catalog.h"
#include "platform/qcore/catalog_hub.h"
#include "platform/qcore/category_tree.h"
#include "platform/qcore/guid_text.h"
#include "platform/qcore/session.h"
#include "platform/qcore/catalog_fields.h"
#include "platform/qcore/query_text.h"
#include "platform/qcore/super_collection.h"
#include "platform/win32/user/user.h"

namespace {

constexpr long kTextTrue = 36031, kTextFalse = 36032;
// The user-interface languages whose labels a stored line may be written in.
constexpr long kLanguageCount = 32;

// Operators 11 and 12 work without a value. Rows that use them hide both value editors, pass
// validation without their value being read, and store an empty value.
bool takesValue(long op) { return op != 11 && op != 12; }

// The field's UID decides, not its type, so callers must ask this before they switch on the type;
// otherwise a category field would be treated as whatever type its description carries.
bool isCategoryField(const tFieldDesc& d) { return d.uid == qcore::kFieldCategories; }

// The label of a text number in every language that has a strings file of
// its own, the default language first.
template <class Match>
bool anyLanguage(long number, Match match) {
  // The default label is tried once. A language that returns the same text is skipped further
  // down, because the match has already refused it.
  const std::string base = findTextUTF8(number, 0);
  if (match(base)) return true;
  for (long language = 1; language < kLanguageCount; ++language) {
    const std::string label = findTextUTF8(number, language);
    if (label != base && match(label)) return true;
  }
  return false;
}

}  // namespace

// ---- values as text

bool findParseDate(const std::string& text, uint32_t* seconds, bool* timePart) {
  // Accepts "2024-05-31" or "2024-05-31 14:30:00" and counts in UTC, so the second gives
  // 1717165800 whatever the local time zone. Both outputs are written only on success.
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
  char tail = 0;
  // The last conversion exists to catch trailing text: anything after the seconds raises the count
  // to 7, which is refused. A time that stops after the hour or the minutes gives 4 or 5 and is
  // refused too.
  const int n = std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &s, &tail);
  if (!(n == 3 || n == 6)) return false;
  // A count of 3 only says that the date was read, not that the text ended there. The length test
  // turns away "2024-05-31x" and the unpadded "2024-5-3".
  if (n == 3 && text.size() != 10) return false;
  if (y < 1970 || mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 59) return false;
  std::tm tm{};
  tm.tm_year = y - 1900, tm.tm_mon = mo - 1, tm.tm_mday = d, tm.tm_hour = h, tm.tm_min = mi, tm.tm_sec = s;
  const time_t t = timegm(&tm);
  // A day the month does not have rolls over in timegm.
  std::tm back{};
  gmtime_r(&t, &back);
  // 2023-02-30 comes back as 2 March, so the day differs and the date is refused. The upper bound
  // is what fits 32 unsigned bits, which ends early in 2106.
  if (back.tm_mday != d || t < 0 || t > 0xFFFFFFFFll) return false;
  *seconds = static_cast<uint32_t>(t);
  *timePart = n == 6;
  return true;
}

// The counterpart of findParseDate, also in UTC: what it writes, with or without the time, can be
// parsed again to the same seconds, except that leaving out the time drops the part of the day.
std::string findFormatDate(uint32_t seconds, bool timePart) {
  const time_t t = seconds;
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, timePart ? "%Y-%m-%d %H:%M:%S" : "%Y-%m-%d", &tm);
  return buf;
}

// The whole text must be the number. Leading spaces, a plus sign, trailing characters as in "12a"
// and values beyond 32 bits such as 2147483648 all fail, and the output then keeps its old value.
bool findParseInteger(const std::string& text, int32_t* out) {
  int32_t v = 0;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
  if (text.empty() || r.ec != std::errc() || r.ptr != text.data() + text.size()) return false;
  *out = v;
  return true;
}

// Independent of the system's locale: the decimal sign is a point, so "2,5" stops at the comma and
// is refused. The output is untouched on failure.
bool findParseReal(const std::string& text, double* out) {
  double v = 0;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
  if (text.empty() || r.ec != std::errc() || r.ptr != text.data() + text.size()) return false;
  *out = v;
  return true;
}

// Gives the shortest text that parses back to exactly the same double, so storing and reloading a
// condition does not change its number. The result has no terminator, hence the explicit end.
std::string findFormatReal(double value) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, r.ptr);
}

// ---- the row

CFindCondition::CFindCondition(CP_Pane* parent, CFindWindow* window, const CP_Rect panes[4],
                               const std::vector<tFieldDesc>* fieldDescs, const std::vector<CXString>* fieldNames)
    : CP_M_Commander(window ? static_cast<CP_M_Commander*>(window->tabGroup()) : nullptr),
      m_window(window),
      m_fieldDescs(fieldDescs),
      m_fieldNames(fieldNames) {
  // Each box is created only if the one before it was, so a non-null value edit proves that all
  // five exist. The value box and the value edit share the fourth rectangle, and setVisible shows
  // at most one of them.
  m_connectorBox = new (std::nothrow) CFindComboBox(parent, this, panes[0]);
  m_fieldBox = m_connectorBox ? new (std::nothrow) CFindComboBox(parent, this, panes[1]) : nullptr;
  m_operatorBox = m_fieldBox ? new (std::nothrow) CFindComboBox(parent, this, panes[2]) : nullptr;
  m_valueBox = m_operatorBox ? new (std::nothrow) CFindComboBox(parent, this, panes[3]) : nullptr;
  m_valueEdit = m_valueBox ? new (std::nothrow) CFindValueEdit(parent, this, panes[3]) : nullptr;
  if (m_valueBox) m_valueBox->acceptDrops();
  if (!m_valueEdit) return;
  // The row listens to all its boxes; ListenForMessage tells them apart by the sender.
  for (CP_M_Broadcaster* box : {static_cast<CP_M_Broadcaster*>(m_connectorBox), static_cast<CP_M_Broadcaster*>(m_fieldBox),
                                static_cast<CP_M_Broadcaster*>(m_operatorBox), static_cast<CP_M_Broadcaster*>(m_valueBox),
                                static_cast<CP_M_Broadcaster*>(m_valueEdit)})
    box->AddListener(this);
  // The order matters: connector 0 is item 1 and connector 1 is item 2, and both setConnector and
  // ListenForMessage convert by adding or subtracting one.
  m_connectorBox->appendItem(findText(kTextAnd));
  m_connectorBox->appendItem(findText(kTextOr));
  if (m_fieldNames)
    for (const CXString& name : *m_fieldNames) m_fieldBox->appendItem(name);
  m_valueBox->Hide();
  // Set last, after every box exists and is filled. The methods that test this flag may then use
  // the boxes without checking each pointer.
  m_complete = true;
}

CFindCondition::~CFindCondition() {
  if (m_window) {
    // The keyboard target, the window's latent target and the tab group may all still refer to the
    // value edit. They are detached before the edit is deleted below, or they would be left with a
    // dangling pointer.
    if (CP_M_Commander::gCurrentTarget == m_valueEdit) CP_M_Commander::SwitchTarget(m_window->tabGroup());
    if (m_window->GetLatentTarget() == m_valueEdit) m_window->SetLatentTarget(nullptr);
    if (m_window->tabGroup()) m_window->tabGroup()->RemoveSubcommander(m_valueEdit);
  }
  for (CP_Pane* box : {static_cast<CP_Pane*>(m_connectorBox), static_cast<CP_Pane*>(m_fieldBox),
                       static_cast<CP_Pane*>(m_operatorBox), static_cast<CP_Pane*>(m_valueBox),
                       static_cast<CP_Pane*>(m_valueEdit)})
    if (box) {
      // A box that has a parent pane is removed through it; one that has none is deleted directly.
      // Boxes that were never created are null and skipped.
      if (CP_Pane* parent = box->GetSuperView()) parent->DeleteSubPane(box);
      else delete box;
    }
}

// The value edit is the row's only keyboard target, so it is both the first and the last one.
CP_M_Commander* CFindCondition::getFirstTarget() { return m_valueEdit; }
CP_M_Commander* CFindCondition::getLastTarget() { return m_valueEdit; }

// Null when there is no list or the index lies past its end. Callers take null as "this row has no
// field", so every use needs the check.
const tFieldDesc* CFindCondition::fieldDesc() const {
  return m_fieldDescs && m_fieldIndex < m_fieldDescs->size() ? &(*m_fieldDescs)[m_fieldIndex] : nullptr;
}

void CFindCondition::setConnector(long connector) {
  // Any non-zero connector becomes 1, which keeps the item number within the two entries of the
  // box.
  m_connector = connector ? 1 : 0;
  if (m_connectorBox) m_connectorBox->selectItem(m_connector + 1);
}

long CFindCondition::setField(unsigned long index) {
  // Stored before anything is checked or selected. An index out of range therefore leaves the row
  // without a field, and a change message for this same index is ignored by ListenForMessage.
  m_fieldIndex = index;
  const tFieldDesc* d = fieldDesc();
  if (!d || !m_complete) return 0;
  m_fieldBox->selectItem(static_cast<long>(index) + 1);
  const long result = qcore::CCondition::getOperationTable(d->uid, d->type, d->indexKinds, &m_operators, &m_operatorCount);
  // Clearing both keeps the loops over the operators from running on the previous field's table.
  if (!result) m_operators = nullptr, m_operatorCount = 0;
  // Falls back to the new field's first operator, but the loop below restores the current one if
  // the new field offers it too. With an empty table the current operator number simply stays.
  long keep = m_operatorCount ? static_cast<long>(m_operators[0].op) : m_operatorId;
  m_operatorBox->removeAllItems();
  for (uint32_t k = 0; k < m_operatorCount; ++k) {
    std::string label;
    getOperatorLabel(k, d->type, &label);
    m_operatorBox->appendItem(CXString::fromUTF8(label));
    if (static_cast<long>(m_operators[k].op) == m_operatorId) keep = m_operatorId;
  }
  // Must follow the filling of the box, since it selects an item there.
  setOperator(keep);
  // Drops the old field's value, then tries to read the text still shown as a value of the new
  // type: "12" typed for a text field carries over to a whole-number field. The result is ignored
  // because unsuitable text just leaves the default, which updateValueEditor then shows.
  readValue(true);
  updateValueEditor();
  return result;
}

bool CFindCondition::getOperatorLabel(uint32_t k, uint32_t type, std::string* out) const {
  if (k >= m_operatorCount) return false;
  const uint32_t op = m_operators[k].op;
  // Date fields word operators 3 and 8 as before and after. If the strings lack those words, the
  // general label is used. parseOperator repeats this choice when it reads labels back, so the two
  // must change together.
  if (type == static_cast<uint32_t>(qcore::FieldType::Date) && (op == 3 || op == 8)) {
    *out = findTextUTF8(op == 3 ? kTextBefore : kTextAfter);
    if (!out->empty()) return true;
  }
  // The client's own wording first; the core's when the strings lack it.
  *out = findTextUTF8(m_operators[k].code);
  if (!out->empty()) return true;
  return qcore::CCondition::getOperationString(0, m_operators[k].code, out) != 0;
}

void CFindCondition::setOperator(long op) {
  // An operator that the table lacks is still stored, but the box keeps its selection.
  for (uint32_t k = 0; k < m_operatorCount; ++k)
    if (static_cast<long>(m_operators[k].op) == op && m_operatorBox) m_operatorBox->selectItem(static_cast<long>(k) + 1);
  m_operatorId = op;
  // Run again because the value editors depend on the operator. Passing the field box's present
  // state keeps a hidden row hidden.
  setVisible(m_valueEdit && m_fieldBox && m_fieldBox->IsShown());
}

bool CFindCondition::usesValueList() const {
  const tFieldDesc* d = fieldDesc();
  // A category field uses the edit whatever its type says; otherwise only Boolean and StringList
  // fields take their value from the box.
  return d && !isCategoryField(*d) &&
         (d->type == static_cast<uint32_t>(qcore::FieldType::Boolean) ||
          d->type == static_cast<uint32_t>(qcore::FieldType::StringList));
}

CXString CFindCondition::valueText() const {
  // An incomplete row may lack either control, so it has no text.
  if (!m_complete) return CXString();
  return usesValueList() ? m_valueBox->GetText() : m_valueEdit->GetText();
}

void CFindCondition::setValue(const tConditionValue& value) {
  // The value has to be shown as well as stored, because readValue later takes it from the control
  // again.
  m_value = value;
  updateValueEditor();
}

bool CFindCondition::readValue(bool clearFirst, std::string* expected) {
  // Without clearing, parts that the control cannot show, such as a category's IDs or a
  // thumbnail's numbers, survive as long as the text is unchanged.
  if (clearFirst) m_value = tConditionValue();
  const tFieldDesc* d = fieldDesc();
  // A row with no field or with missing boxes has nothing to read, which does not count as an
  // error here; validate refuses the missing field itself.
  if (!d || !m_complete) return true;
  const CXString shown = valueText();
  const std::string text = shown.getUTF8();
  auto refuse = [&](const char* what) {
    if (expected) *expected = what;
    return false;
  };
  if (isCategoryField(*d)) {
    // A dropped category shows only its name, while its path and IDs are kept beside it. They stay
    // valid as long as the text does; once it is edited, the text serves as the path and both IDs
    // become -1.
    if (!shown.equals(m_value.categoryText)) {
      m_value.categoryText = m_value.categoryPath = shown;
      m_value.categoryCatalogId = m_value.categoryId = -1;
    }
    return true;
  }
  switch (static_cast<qcore::FieldType>(d->type)) {
    case qcore::FieldType::Text: m_value.text = shown; return true;
    // Whatever is not the "true" label in the current language counts as false, so this type is
    // never refused.
    case qcore::FieldType::Boolean: m_value.boolean = shown.equals(findText(kTextTrue)) ? 1 : 0; return true;
    case qcore::FieldType::Integer:
      // The parser writes only on success, so after a refusal the earlier number is still in the
      // value.
      if (text.empty() || !findParseInteger(text, &m_value.integer)) return refuse("a whole number");
      return true;
    case qcore::FieldType::Real: {
      std::string number = text;
      // updateValueEditor adds this four-character unit to some fields: "300 dpi" is cut to "300"
      // before parsing. Text without the unit passes unchanged.
      if (number.ends_with(" dpi")) number.resize(number.size() - 4);
      if (!findParseReal(number, &m_value.real)) return refuse("a number such as 2.5");
      return true;
    }
    case qcore::FieldType::Date: {
      bool timePart = false;
      if (!findParseDate(text, &m_value.dateTime, &timePart))
        return refuse("a date such as 2024-05-31, or 2024-05-31 14:30:00 with the time");
      // Remembers which form was typed, so that a midnight time entered in full is not shortened
      // to a bare date when it is shown or stored.
      m_hasTimePart = timePart ? 1 : 0;
      return true;
    }
    case qcore::FieldType::Pixmap:
      // Only a changed name starts a lookup. Numbers that came from a dropped record or a stored
      // line are kept, even if another record has the same name.
      if (!shown.equals(m_value.thumbnailName)) {
        m_value.thumbnailName = shown;
        // -1 marks the numbers as unknown. The lookup's own result is not used: the test below
        // sees whether they were filled in.
        m_value.thumbnailMean = m_value.thumbnailDeviation = -1;
        lookupThumbnailReference(shown);
      }
      if (m_value.thumbnailMean < 0 || m_value.thumbnailDeviation < 0)
        return refuse("the name of a record with a thumbnail");
      return true;
    case qcore::FieldType::StringList: {
      // Items count from 1, so anything lower means that nothing is chosen.
      const long chosen = m_valueBox->GetControlVal();
      if (chosen < 1) return refuse("one of the listed entries");
      // The item's data is the entry's ID, put there by updateValueEditor; the item number itself
      // depends on how the list was merged.
      m_value.listItemId = m_valueBox->GetItemData(chosen);
      m_value.text = shown;
      return true;
    }
    default: return true;
  }
}

void CFindCondition::updateValueEditor() {
  const tFieldDesc* d = fieldDesc();
  if (!d || !m_complete) return;
  // Cleared for every field type, so entries of the previous field cannot remain in the box.
  m_valueBox->removeAllItems();
  CXString text;
  if (isCategoryField(*d)) {
    text = m_value.categoryText;
  } else {
    switch (static_cast<qcore::FieldType>(d->type)) {
      case qcore::FieldType::Text: text = m_value.text; break;
      case qcore::FieldType::Boolean:
        m_valueBox->appendItem(findText(kTextTrue));
        m_valueBox->appendItem(findText(kTextFalse));
        // Follows the order of the two lines above: item 1 is true, item 2 is false.
        m_valueBox->selectItem(m_value.boolean ? 1 : 2);
        break;
      case qcore::FieldType::Integer: text = CXString::fromUTF8(std::to_string(m_value.integer)); break;
      case qcore::FieldType::Real:
        text = CXString::fromUTF8(findFormatReal(m_value.real) + (d->interpretation == 2 ? " dpi" : ""));
        break;
      case qcore::FieldType::Date:
        // The time is also shown when the seconds do not fall on midnight, or it would be lost on
        // the next read: 86400 gives "1970-01-02", 90000 gives "1970-01-02 01:00:00".
        text = CXString::fromUTF8(findFormatDate(m_value.dateTime, m_hasTimePart || m_value.dateTime % 86400));
        break;
      case qcore::FieldType::Pixmap: text = m_value.thumbnailName; break;
      case qcore::FieldType::StringList: {
        // The entries of every catalog of the collection, once per ID.
        std::map<int32_t, std::string> merged;
        // The map is sorted by ID, so this list keeps the order in which the entries were first
        // met.
        std::vector<int32_t> order;
        CSuperCollection* collection = m_window ? m_window->collection() : nullptr;
        for (long i = 0; collection && i < collection->countCatalogs(); ++i) {
          qcore::Catalog* c = collection->getIndCatalog(i)->getCatalog();
          // The same UID is looked up among the category fields or the record fields, depending on
          // what the window searches. A catalog without the field or without a list for it adds
          // nothing.
          const qcore::FieldDef* def =
              c ? c->fields().byUid(m_window->categoryFlag() ? qcore::TableKind::Categories : qcore::TableKind::Records, d->uid)
                : nullptr;
          std::vector<qcore::StringListEntry> entries;
          if (!def || !def->stringList || !c->stringLists().entries(def->stringList, &entries)) continue;
          // The first catalog that has an ID supplies its text, and later ones with the same ID
          // are ignored. An entry without a text under key 0 gets an empty label.
          for (const qcore::StringListEntry& e : entries)
            if (merged.emplace(e.id, e.texts.count(0) ? e.texts.at(0) : std::string()).second) order.push_back(e.id);
        }
        for (int32_t id : order) {
          const long item = m_valueBox->appendItem(CXString::fromUTF8(merged[id]));
          m_valueBox->SetItemData(item, id);
          if (id == m_value.listItemId) m_valueBox->selectItem(item);
        }
        // If the value's ID is not among the entries, the first one is selected; its ID reaches
        // the value with the next readValue.
        if (m_valueBox->GetControlVal() < 1 && m_valueBox->CountMenuItems() > 0) m_valueBox->selectItem(1);
        break;
      }
      default: break;
    }
  }
  // For fields that use the box the edit is left alone, so its text is still there when a later
  // field uses the edit again.
  if (!usesValueList()) m_valueEdit->SetText(text);
  // The new field may need the other editor; this swaps them without showing a hidden row.
  setVisible(m_fieldBox->IsShown());
}

long CFindCondition::validate(std::string* expected) {
  const tFieldDesc* d = fieldDesc();
  if (!d) return 0;
  // The value is not even read here, so unusable text left in a hidden editor cannot block the
  // search.
  if (!takesValue(m_operatorId)) return 1;
  std::string why;
  // Read without clearing, so that a dropped category or picture keeps its IDs and numbers. Empty
  // texts pass readValue and are refused by the two tests that follow.
  bool usable = readValue(false, &why);
  if (usable && isCategoryField(*d) && m_value.categoryText.isEmpty()) usable = false, why = "a category";
  if (usable && !isCategoryField(*d) && d->type == static_cast<uint32_t>(qcore::FieldType::Text) &&
      m_value.text.isEmpty())
    usable = false, why = "a text to look for";
  // Only accepted texts are remembered. The format field is left out because valueChoices offers
  // it the names of the known formats instead of a history.
  if (usable && !isCategoryField(*d) && d->type == static_cast<uint32_t>(qcore::FieldType::Text) &&
      d->uid != qcore::kFieldFormat)
    rememberValue(d->uid, m_value.text);
  if (usable) return 1;
  MessageBeep(0);
  if (expected) *expected = why;
  // Puts the keyboard into the edit so the value can be corrected at once; when the box is in use,
  // the target stays where it is.
  if (!usesValueList()) CP_M_Commander::SwitchTarget(m_valueEdit);
  return 0;
}

void CFindCondition::setFirstRow(bool first) {
  m_isFirstRow = first;
  if (!m_connectorBox) return;
  // The first row has nothing before it to connect to. Any other row shows its connector only
  // while the row itself is shown.
  if (first) m_connectorBox->Hide();
  else if (m_fieldBox->IsShown()) m_connectorBox->Show();
}

void CFindCondition::setVisible(bool show) {
  if (!m_complete) return;
  auto showIf = [](CP_Pane* p, bool on) { on ? p->Show() : p->Hide(); };
  showIf(m_fieldBox, show);
  showIf(m_operatorBox, show);
  showIf(m_connectorBox, show && !m_isFirstRow);
  // Both the operator and the field type decide: operators 11 and 12 hide both editors, and
  // otherwise exactly one of them appears with the row.
  const bool value = show && takesValue(m_operatorId);
  showIf(m_valueBox, value && usesValueList());
  showIf(m_valueEdit, value && !usesValueList());
}

void CFindCondition::moveBy(long distance) {
  // Hidden boxes move too, so the value box and the value edit keep the same place and can be
  // swapped afterwards. Missing boxes are skipped, which makes this usable on an incomplete row.
  for (CP_Pane* box : {static_cast<CP_Pane*>(m_connectorBox), static_cast<CP_Pane*>(m_fieldBox),
                       static_cast<CP_Pane*>(m_operatorBox), static_cast<CP_Pane*>(m_valueBox),
                       static_cast<CP_Pane*>(m_valueEdit)})
    if (box) box->MoveBy(0, distance);
}

std::string CFindCondition::storedValueText() const {
  const tFieldDesc* d = fieldDesc();
  if (!d) return std::string();
  // The path is stored rather than the displayed name, which alone could fit several categories.
  if (isCategoryField(*d)) return m_value.categoryPath.getUTF8();
  switch (static_cast<qcore::FieldType>(d->type)) {
    // No unit is added here, unlike in the editor, because setFromStoredText parses this text as a
    // bare number.
    case qcore::FieldType::Real: return findFormatReal(m_value.real);
    case qcore::FieldType::Integer: return std::to_string(m_value.integer);
    case qcore::FieldType::Date: return findFormatDate(m_value.dateTime, m_hasTimePart != 0);
    case qcore::FieldType::Pixmap:
      // With mean 120 and deviation 35 a record "a" gives "a:120:35". setFromStoredText splits it
      // from the right, so the two numbers must stay last.
      return m_value.thumbnailName.getUTF8() + ":" + std::to_string(m_value.thumbnailMean) + ":" +
             std::to_string(m_value.thumbnailDeviation);
    case qcore::FieldType::Binary: case qcore::FieldType::Sound: return std::string();
    // Text, Boolean and list fields store what the control shows. A Boolean is thus stored as a
    // label in the current language, which is why it is compared with all languages when it is
    // read back.
    default: return valueText().getUTF8();
  }
}

std::string CFindCondition::getQueryText(bool queryLanguage) {
  // Takes over what was typed last and brings the time flag up to date for storedValueText. A
  // number or date that cannot be parsed leaves the last good one in use; validate is the method
  // that reports it.
  readValue(false);
  const std::string connector = m_isFirstRow ? std::string() : m_connectorBox->GetText().getUTF8();
  const std::string field = m_fieldBox->GetText().getUTF8();
  const std::string opLabel = m_operatorBox->GetText().getUTF8();
  const std::string value = takesValue(m_operatorId) ? storedValueText() : std::string();
  if (!queryLanguage) return storedLineOf({connector, field, opLabel, value});
  std::string token = operatorLabelToToken(opLabel);
  // A label that comes back unchanged has no token of its own. The operator's number then supplies
  // one, provided the core knows that number.
  if (token == opLabel && qcore::isOperator(static_cast<uint32_t>(m_operatorId)))
    token = qcore::quOperatorToken(static_cast<qcore::Operator>(m_operatorId));
  return queryLanguageOf(m_isFirstRow, connector, field, token, value, takesValue(m_operatorId));
}

// Fills in the mean and deviation of the first record found with this name. A result of 1 does not
// mean that one was found: with no match the numbers stay as they were, so the caller must look at
// them. 0 means no collection, a failed query or a failed read.
long CFindCondition::lookupThumbnailReference(const CXString& name) {
  CSuperCollection* collection = m_window ? m_window->collection() : nullptr;
  if (!collection) return 0;
  for (long c = 0; c < collection->countCatalogs(); ++c) {
    qcore::Catalog* catalog = collection->getIndCatalog(c)->getCatalog();
    if (!catalog) continue;
    const qcore::FieldDef* nameField = catalog->fields().byUid(qcore::TableKind::Records, qcore::kFieldRecordName);
    const qcore::FieldDef* mean = catalog->fields().byUid(qcore::TableKind::Records, qcore::kFieldThumbnailMean);
    const qcore::FieldDef* deviation =
        catalog->fields().byUid(qcore::TableKind::Records, qcore::kFieldThumbnailDeviation);
    // A catalog lacking one of the three fields cannot answer, so the search goes on with the next
    // one.
    if (!nameField || !mean || !deviation) continue;
    qcore::Query query;
    query.addField(qcore::Connector::And, nameField->shortId, qcore::Operator::Equal, qcore::Value(name.getUTF8()));
    std::vector<int32_t> ids;
    if (!qcore::qcRunQuery(*catalog, query, &ids)) return 0;
    for (int32_t id : ids) {
      qcore::Value m, d;
      if (!catalog->records().getValue(qcore::TableKind::Records, id, mean->shortId, &m) ||
          !catalog->records().getValue(qcore::TableKind::Records, id, deviation->shortId, &d))
        return 0;
      // A record without a computed thumbnail may hold other values here; the next record of the
      // same name is tried then.
      if (std::holds_alternative<int32_t>(m) && std::holds_alternative<int32_t>(d)) {
        m_value.thumbnailMean = std::get<int32_t>(m);
        m_value.thumbnailDeviation = std::get<int32_t>(d);
        return 1;
      }
    }
  }
  return 1;
}

namespace {

// Where a text field's remembered values are kept in the collection's preferences.
std::string rememberedValuesKey(const GUID& field) {
  // The field's GUID in the key gives each field a history of its own. rememberValue and
  // valueChoices both build their key here, so they meet at the same entry.
  return "com.orvik.quorvel.find.window.fieldvalue." + guidToString(field);
}

}  // namespace

void CFindCondition::rememberValue(const GUID& field, const CXString& text) {
  CSuperCollection* collection = m_window ? m_window->collection() : nullptr;
  // The history lives in the collection's preferences, so without a collection there is nowhere to
  // keep it.
  if (!collection || text.isEmpty()) return;
  addQuickSearchHistory(rememberedValuesKey(field).c_str(), text, collection, kFindWindowSearchBound);
}

std::vector<CXString> CFindCondition::valueChoices() const {
  std::vector<CXString> choices;
  const tFieldDesc* d = fieldDesc();
  CSuperCollection* collection = m_window ? m_window->collection() : nullptr;
  // Only text fields offer choices; for all others, and for category fields, the list stays empty.
  if (!d || !collection || isCategoryField(*d) || d->type != static_cast<uint32_t>(qcore::FieldType::Text))
    return choices;
  if (d->uid == qcore::kFieldFormat) {
    // The formats of the filters the collection's environment knows, each name once.
    CQuorvelSession* session = collection->peekQuorvelSession();
    CInterfacePtr<CAppEnv> env;
    // A missing session or environment gives an empty list, not an error.
    if (!session || !session->getAppEnv("", env.put(), 0) || !env) return choices;
    qcore::CAssetFormats& formats = env->getAssetFormats();
    for (long i = 0; i < formats.countAssetFormat(); ++i) {
      const CXString name = CXString::fromUTF8(formats.getAssetFormat(i)->getName());
      if (name.isEmpty()) continue;
      // Several filters can share a format name; comparing with those already taken keeps the
      // first and preserves their order.
      if (std::none_of(choices.begin(), choices.end(), [&](const CXString& c) { return c.equals(name); }))
        choices.push_back(name);
    }
    return choices;
  }
  Handle list = nullptr;
  if (!loadQuickSearchHistory(rememberedValuesKey(d->uid).c_str(), collection, &list) || !list) return choices;
  std::vector<CXString> oldestFirst = quickSearchHistoryEntries(list);
  // The entries have been copied out by now, and the list belongs to this method, so it is freed
  // here.
  ommDisposeHdl(list);
  // Turned round so the latest value comes first: stored A, B, C is offered as C, B, A.
  choices.assign(oldestFirst.rbegin(), oldestFirst.rend());
  return choices;
}

bool CFindCondition::canAcceptCategoryDrop() const {
  const tFieldDesc* d = fieldDesc();
  return d && (isCategoryField(*d) || static_cast<qcore::FieldType>(d->type) == qcore::FieldType::Text);
}

long CFindCondition::acceptCategoryDrop(int32_t catalogId, int32_t categoryId) {
  qcore::Catalog* catalog = qcore::CatalogHub::instance().catalog(catalogId);
  if (!catalog) return 0;
  std::string path;
  qcore::Category category;
  {
    // One lock covers both calls, so the name and the path describe the same state of the
    // category. It ends before the boxes are updated.
    qcore::CatalogLock lock(catalogId);
    if (!catalog->categories().get(categoryId, &category) || !catalog->categories().path(categoryId, &path)) return 0;
  }
  // Name, path and both IDs are set together. The editor then shows this same name, so readValue
  // finds it unchanged and keeps the path and IDs.
  m_value.categoryText = CXString::fromUTF8(category.name);
  m_value.categoryPath = CXString::fromUTF8(path);
  m_value.categoryCatalogId = catalogId;
  m_value.categoryId = categoryId;
  // A text field takes the category's name as its value.
  if (const tFieldDesc* d = fieldDesc(); d && !isCategoryField(*d)) m_value.text = m_value.categoryText;
  updateValueEditor();
  return 1;
}

long CFindCondition::acceptRecordDrop(int32_t catalogId, int32_t recordId) {
  const tFieldDesc* d = fieldDesc();
  CSuperCollection* collection = m_window ? m_window->collection() : nullptr;
  // Only a record of the catalogs this window searches.
  if (!d || !collection || collection->getCatalogIndex(catalogId) < 0) return 0;
  qcore::Catalog* catalog = qcore::CatalogHub::instance().catalog(catalogId);
  if (!catalog) return 0;
  // False when the catalog lacks the field, the read fails or the value is empty. It reads the
  // catalog, so it is called only inside the locked block below.
  auto valueOf = [&](const GUID& uid, qcore::Value* out) {
    const qcore::FieldDef* f = catalog->fields().byUid(qcore::TableKind::Records, uid);
    return f && catalog->records().getValue(qcore::TableKind::Records, recordId, f->shortId, out).isOk() &&
           !std::holds_alternative<std::monostate>(*out);
  };
  qcore::Value v, mean, deviation, name;
  bool taken = false;
  {
    qcore::CatalogLock lock(catalogId);
    if (static_cast<qcore::FieldType>(d->type) == qcore::FieldType::Pixmap) {
      // All three values must be present and of the expected type before any is used, so the
      // std::get calls below cannot throw and a picture is never taken over half filled.
      taken = valueOf(qcore::kFieldThumbnailMean, &mean) && valueOf(qcore::kFieldThumbnailDeviation, &deviation) &&
              valueOf(qcore::kFieldRecordName, &name) && std::holds_alternative<int32_t>(mean) &&
              std::holds_alternative<int32_t>(deviation) && std::holds_alternative<std::string>(name);
    } else {
      // A category field takes no value from a record, so the drop is refused.
      taken = !isCategoryField(*d) && valueOf(d->uid, &v);
    }
  }
  if (taken) {
    switch (static_cast<qcore::FieldType>(d->type)) {
      case qcore::FieldType::Pixmap:
        m_value.thumbnailMean = std::get<int32_t>(mean);
        m_value.thumbnailDeviation = std::get<int32_t>(deviation);
        m_value.thumbnailName = CXString::fromUTF8(std::get<std::string>(name));
        break;
      case qcore::FieldType::Text:
        // In each of these cases a value of another type clears the flag and leaves the
        // condition's value unchanged.
        if (const auto* text = std::get_if<std::string>(&v)) m_value.text = CXString::fromUTF8(*text);
        else taken = false;
        break;
      case qcore::FieldType::Boolean:
        if (const auto* b = std::get_if<bool>(&v)) m_value.boolean = *b ? 1 : 0;
        else taken = false;
        break;
      case qcore::FieldType::Integer:
        if (const auto* i = std::get_if<int32_t>(&v)) m_value.integer = *i;
        else taken = false;
        break;
      case qcore::FieldType::Real:
        if (const auto* r = std::get_if<double>(&v)) m_value.real = *r;
        else taken = false;
        break;
      case qcore::FieldType::Date:
        // The time flag is not touched; updateValueEditor shows the time by itself when the
        // seconds are not at midnight.
        if (const auto* date = std::get_if<qcore::DateValue>(&v)) m_value.dateTime = date->seconds;
        else taken = false;
        break;
      case qcore::FieldType::StringList:
        if (const auto* entry = std::get_if<qcore::ListEntry>(&v)) m_value.listItemId = entry->id;
        else taken = false;
        break;
      default: taken = false; break;
    }
  }
  // Refusals from here on beep, while a drop from a catalog outside the collection was turned down
  // silently above.
  if (!taken) {
    MessageBeep(0);
    return 0;
  }
  updateValueEditor();
  return 1;
}

bool CFindCondition::parseConnector(const std::string& label) {
  // The stored line may have been written under another interface language, so every language's
  // label is accepted.
  if (anyLanguage(kTextAnd, [&](const std::string& l) { return l == label; })) return setConnector(0), true;
  if (anyLanguage(kTextOr, [&](const std::string& l) { return l == label; })) return setConnector(1), true;
  return false;
}

bool CFindCondition::parseField(const std::string& name) {
  // The names and the descriptions run in parallel: an index found in either list is passed to
  // setField as the same field. The names on display are tried first, since they need no catalog.
  if (!m_fieldNames) return false;
  for (size_t i = 0; i < m_fieldNames->size(); ++i)
    if ((*m_fieldNames)[i].getUTF8() == name) return setField(static_cast<unsigned long>(i)), true;
  // A name in another language, as a catalog of the collection gives it.
  CSuperCollection* collection = m_window ? m_window->collection() : nullptr;
  const qcore::TableKind table =
      m_window && m_window->categoryFlag() ? qcore::TableKind::Categories : qcore::TableKind::Records;
  for (long c = 0; collection && c < collection->countCatalogs(); ++c) {
    qcore::Catalog* catalog = collection->getIndCatalog(c)->getCatalog();
    if (!catalog) continue;
    for (size_t i = 0; i < m_fieldDescs->size(); ++i) {
      const qcore::FieldDef* def = catalog->fields().byUid(table, (*m_fieldDescs)[i].uid);
      if (!def) continue;
      for (const auto& [language, text] : def->names)
        if (text == name) return setField(static_cast<unsigned long>(i)), true;
    }
  }
  return false;
}

bool CFindCondition::parseOperator(const std::string& label, uint32_t type) {
  // The first pass compares the labels as the row shows them. Only then are other languages tried,
  // so a word that means a different operator elsewhere cannot win over the current language. The
  // table comes from setField, so the field must be parsed first.
  for (uint32_t k = 0; k < m_operatorCount; ++k) {
    std::string own;
    if (getOperatorLabel(k, type, &own) && own == label) return setOperator(static_cast<long>(m_operators[k].op)), true;
  }
  for (uint32_t k = 0; k < m_operatorCount; ++k) {
    const uint32_t op = m_operators[k].op;
    // The same wording rule for dates as in getOperatorLabel, here as text numbers that can be
    // looked up in each language.
    const long number = type == static_cast<uint32_t>(qcore::FieldType::Date) && (op == 3 || op == 8)
                            ? (op == 3 ? kTextBefore : kTextAfter)
                            : static_cast<long>(m_operators[k].code);
    if (anyLanguage(number, [&](const std::string& l) { return l == label; }))
      return setOperator(static_cast<long>(op)), true;
  }
  return false;
}

bool CFindCondition::setFromStoredText(const std::string& line, std::string* error) {
  // Works from left to right, because each part depends on the one before: the field fills the
  // operator table, and the operator decides whether a value is needed. A failure later in the
  // line leaves the parts already applied in place. The error text is written without a null
  // check, so the caller must supply one.
  tStoredRow row;
  if (!readStoredLine(line, &row, error)) return false;
  if (!m_isFirstRow && !parseConnector(row.connector)) {
    *error = "the connector \"" + row.connector + "\" is not known";
    return false;
  }
  if (!parseField(row.field)) {
    *error = "the field \"" + row.field + "\" is not offered";
    return false;
  }
  const tFieldDesc* d = fieldDesc();
  if (!parseOperator(row.op, d->type)) {
    *error = "the operator \"" + row.op + "\" is not known for the field \"" + row.field + "\"";
    return false;
  }
  if (!takesValue(m_operatorId)) return true;
  // The value is built apart and assigned only once it has parsed, so a bad number or date does
  // not damage the present one.
  tConditionValue v;
  const std::string& text = row.value;
  auto bad = [&](const char* what) {
    *error = "the value \"" + text + "\" is not " + what;
    return false;
  };
  // Reset here so that a time flag from an earlier date does not carry over; the date case sets it
  // again if the line has a time.
  m_hasTimePart = 0;
  if (isCategoryField(*d)) {
    // Both get the stored path, so the editor shows the path, and an unchanged row stores the same
    // text again.
    v.categoryText = v.categoryPath = CXString::fromUTF8(text);
  } else {
    switch (static_cast<qcore::FieldType>(d->type)) {
      case qcore::FieldType::Text: v.text = CXString::fromUTF8(text); break;
      case qcore::FieldType::Boolean:
        // Any text that is not a "true" label in some language becomes false without an error.
        v.boolean = anyLanguage(kTextTrue, [&](const std::string& l) { return l == text; }) ? 1 : 0;
        break;
      case qcore::FieldType::Integer:
        if (!findParseInteger(text, &v.integer)) return bad("a whole number");
        break;
      case qcore::FieldType::Real:
        if (!findParseReal(text, &v.real)) return bad("a number");
        break;
      case qcore::FieldType::Date: {
        bool timePart = false;
        if (!findParseDate(text, &v.dateTime, &timePart)) return bad("a date");
        m_hasTimePart = timePart ? 1 : 0;
        break;
      }
      case qcore::FieldType::Pixmap: {
        // name:mean:deviation, the name itself may hold colons.
        const size_t second = text.rfind(':');
        // Searches backwards from just before the last colon: "a:b:12:5" gives the name "a:b",
        // mean 12 and deviation 5. A last colon at position 0 is ruled out first, because
        // subtracting one from it would wrap.
        const size_t first = second == std::string::npos || second == 0 ? std::string::npos : text.rfind(':', second - 1);
        if (first == std::string::npos || !findParseInteger(text.substr(first + 1, second - first - 1), &v.thumbnailMean) ||
            !findParseInteger(text.substr(second + 1), &v.thumbnailDeviation))
          return bad("a reference picture (name:mean:deviation)");
        v.thumbnailName = CXString::fromUTF8(text.substr(0, first));
        break;
      }
      // Only the text is known at this point. Its ID is found further down, once the box holds the
      // field's entries.
      case qcore::FieldType::StringList: v.text = CXString::fromUTF8(text); break;
      default: break;
    }
  }
  m_value = v;
  updateValueEditor();
  if (d->type == static_cast<uint32_t>(qcore::FieldType::StringList) && !isCategoryField(*d)) {
    // Relies on updateValueEditor having just filled the box. The selection it made is replaced by
    // the entry with the stored text, whose ID then becomes the value.
    const long item = m_valueBox->FindMenuItem_Unicode(CXString::fromUTF8(text).getUChars());
    if (item < 1) return bad("an entry of the field's list");
    m_valueBox->selectItem(item);
    m_value.listItemId = m_valueBox->GetItemData(item);
  }
  return true;
}

void CFindCondition::ListenForMessage(const CP_Message& message) {
  if (message.code == kCP_MsgFocusGained) {
    // Focus changes in any of the boxes are passed on as changes of the whole row, so listeners
    // need not know the single boxes.
    BroadcastMessage(0, kFindMsgRowTargeted);
    return;
  }
  if (message.code == kCP_MsgFocusLost) {
    BroadcastMessage(0, kFindMsgRowUntargeted);
    return;
  }
  if (message.code != kCP_MsgValueChanged) return;
  if (message.sender == m_connectorBox) {
    // Item numbers start at 1, connectors at 0.
    m_connector = m_connectorBox->GetControlVal() - 1;
  } else if (message.sender == m_fieldBox) {
    const long chosen = m_fieldBox->GetControlVal() - 1;
    // Choosing the current field again does nothing; calling setField would discard the value. A
    // negative number means that no item is selected.
    if (chosen >= 0 && static_cast<unsigned long>(chosen) != m_fieldIndex) setField(static_cast<unsigned long>(chosen));
  } else if (message.sender == m_operatorBox) {
    const long k = m_operatorBox->GetControlVal() - 1;
    if (k >= 0 && static_cast<uint32_t>(k) < m_operatorCount) setOperator(static_cast<long>(m_operators[k].op));
  }
  // A choice in one of the boxes also marks the row as targeted. Typing in the value edit does
  // not, since the edit's focus is already covered by the focus messages above.
  if (message.sender != m_valueEdit) BroadcastMessage(0, kFindMsgRowTargeted);
}
