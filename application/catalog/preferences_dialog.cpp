#include "application/catalog/preferences_dialog.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "application/catalog/catalog_view.h"
#include "application/base/command_words.h"
#include "application/base/start_state.h"
#include "application/catalog/field_format.h"
#include "application/categories/category_pane.h"
#include "application/categories/category_tab.h"
#include "platform/orvik/interface_ptr.h"
#include "platform/orvik/xml_text.h"
#include "platform/qcore/qcore_module.h"
#include "platform/qcore/preferences.h"
#include "platform/qcore/session.h"
#include "platform/qcore/view_sets.h"

namespace {

// A word as the arguments field shows it: quoted when it holds a blank or a quote.
std::string quotedWord(const std::string& word) {
  if (!word.empty() && word.find_first_of(" \t\"") == std::string::npos) return word;
  std::string out = "\"";
  for (char c : word) {
    if (c == '"') out += '\\';
    out += c;
  }
  return out + "\"";
}

// The view a sub-page edits; an unknown one edits the thumbnails.
const char* viewKeyOfSubPage(const std::string& subPage) {
  static const std::pair<const char*, const char*> kKeys[] = {
      {"DETAILS_VIEW", "com.orvik.recordviewsets.views.DetailsView"},
      {"THUMBNAIL_VIEW", "com.orvik.recordviewsets.views.ThumbnailView"},
      {"PALETTE_MODE", "com.orvik.recordviewsets.views.PaletteMode"},
      {"INFO_VIEW", "com.orvik.recordviewsets.views.InfoView"},
      {"INFO_WINDOW", "com.orvik.recordviewsets.views.InfoWindow"},
      {"PREVIEW_VIEW", "com.orvik.recordviewsets.views.PreviewView"},
      {"PREVIEW_WINDOW", "com.orvik.recordviewsets.views.PreviewWindow"}};
  for (const auto& [page, key] : kKeys)
    if (subPage == page) return key;
  return kKeys[1].second;
}

// The information and preview views show a field small and as text at first.
bool isInfoOrPreviewKey(const std::string& key) {
  return key.find(".InfoView") != std::string::npos || key.find(".InfoWindow") != std::string::npos ||
         key.find(".PreviewView") != std::string::npos || key.find(".PreviewWindow") != std::string::npos;
}

// Six hex digits at most, nothing else.
bool parseRGB(const std::string& text, uint32_t* rgb) {
  if (text.size() > 6) return false;
  char* end = nullptr;
  const unsigned long value = std::strtoul(text.c_str(), &end, 16);
  if (*end || !std::isxdigit(static_cast<unsigned char>(text[0]))) return false;
  *rgb = static_cast<uint32_t>(value);
  return true;
}

// The fields of the category tables of the window's catalogs, each once, in
// the catalogs' order.
void categoryTableFields(CCatalogView* window, std::vector<GUID>* uids, std::vector<std::string>* names) {
  CSuperCollection* collection = window->getCollection();
  for (long i = 0; collection && i < collection->countCatalogs(); ++i) {
    CCatalogCollection* cc = collection->getIndCatalog(i);
    qcore::ICatalog* catalog = cc ? cc->peekICatalog() : nullptr;
    CInterfacePtr<qcore::ITableLayout> layout;
    if (!catalog || FAILED(catalog->GetCategoryLayout(layout.put())) || !layout) continue;
    LONG count = 0;
    if (FAILED(layout->CountFields(&count))) continue;
    for (LONG f = 0; f < count; ++f) {
      qcore::tFieldDesc desc{};
      WCHAR* name = nullptr;
      if (FAILED(layout->GetFieldAt(f, &desc)) || std::find(uids->begin(), uids->end(), desc.uid) != uids->end()) continue;
      if (FAILED(layout->GetFieldName(desc.uid, CQuorvel::g_LanguageID, &name))) continue;
      uids->push_back(desc.uid);
      names->push_back(takeString(name).getUTF8());
    }
  }
}

const char* const kBitTitles[4] = {"Search the categories too", "Every word in one field", "Also in keywords",
                                   "Case matters"};

}  // namespace

std::string viewSetsSubPage(bool paletteMode, bool infoWindowInFront, bool previewWindowInFront, long lastPaneMode) {
  if (paletteMode) return "PALETTE_MODE";
  if (infoWindowInFront) return "INFO_WINDOW";
  if (previewWindowInFront) return "PREVIEW_WINDOW";
  switch (lastPaneMode) {
    case 65: return "DETAILS_VIEW";
    case 305: return "PREVIEW_VIEW";
    case 306: return "INFO_VIEW";
    default: return "THUMBNAIL_VIEW";
  }
}

CPreferencesDialog::CPreferencesDialog(CCatalogView* window, const std::string& page, const std::string& subPage,
                                       const std::string& set)
    : CUI_Dialog(applicationCommander(), "Dlg Preferences", applicationResourceModule()),
      m_window(window),
      m_viewSets(page == "RECORD_VIEW_SETS" || page == "CATEGORY_VIEW_SETS"),
      m_categorySets(page == "CATEGORY_VIEW_SETS"),
      m_templatesPage(page == "METADATA_TEMPLATES"),
      m_actionsPage(page == "ASSET_ACTIONS"),
      m_viewKey(page == "CATEGORY_VIEW_SETS" ? qcore::kCategoryInfoViewKey : viewKeyOfSubPage(subPage)),
      m_set(set) {
  if (m_window && m_categorySets) {
    categoryTableFields(m_window, &m_uids, &m_names);
  } else if (m_window) {
    m_window->rebuildSortMenu(1);
    for (const SortFieldEntry& e : m_window->sorting().sortFieldTable()) {
      m_uids.push_back(e.uid);
      m_names.push_back(e.name.getUTF8());
    }
  }
  if (m_window) {
    if (m_templatesPage)
      if (CQuorvelSession* session = m_window->getCollection() ? m_window->getCollection()->peekQuorvelSession() : nullptr) {
        CMetadataTemplates* templates = session->getPreferences()->getMetadataTemplates();
        MetadataTemplate t;
        for (long i = 0, n = templates->count(); i < n; ++i)
          if (templates->get(i, &t)) m_templates.push_back(t.name);
      }
    if (m_actionsPage) {
      if (CQuorvelSession* session = m_window->getCollection() ? m_window->getCollection()->peekQuorvelSession() : nullptr)
        m_actions = session->getPreferences()->getAssetActions()->load();
      // Seeing them is enough to run them; changing them takes the managing right.
      m_mayEdit = m_window->permissions().hasUserPermission("$ManageUserAssetActions");
    }
    // Sets are shared: changing them takes one of the view-set rights.
    if (m_viewSets)
      m_mayEdit = m_window->permissions().hasUserPermission("$ViewSharedRecordViewSet") ||
                  m_window->permissions().hasUserPermission("$ManageUserRecordViewSet");
  }
}

qcore::CViewSetList& CPreferencesDialog::viewSets() {
  if (m_categorySets) return m_categorySetList;
  return m_recordSetList;
}

std::string CPreferencesDialog::layoutText() const {
  const long rows = static_cast<long>(m_uids.size());
  long y = 10;
  std::string items;
  auto item = [&](long id, const char* kind, const std::string& title, long x, long width, long value = -1) {
    items += "  <item id=\"" + std::to_string(id) + "\" kind=\"" + kind + "\" title=\"" + xmlEscape(title) + "\" x=\"" +
             std::to_string(x) + "\" y=\"" + std::to_string(y) + "\" width=\"" + std::to_string(width) +
             "\" height=\"20\"" + (value >= 0 ? " value=\"" + std::to_string(value) + "\"" : "") + "/>\n";
  };
  std::vector<qcore::ViewSetField> shown;
  std::vector<GUID> searched;
  long bits = 0;
  if (m_viewSets) {
    item(3, "text", "View set:", 10, 70);
    items += "  <item id=\"" + std::to_string(kItemSetName) + "\" kind=\"edit\" text=\"" + xmlEscape(m_set) +
             "\" x=\"90\" y=\"" + std::to_string(y) + "\" width=\"200\" height=\"22\" maxlength=\"255\"/>\n";
    y += 30;
    const qcore::CViewSetList& sets = m_categorySets ? static_cast<const qcore::CViewSetList&>(m_categorySetList)
                                                     : static_cast<const qcore::CViewSetList&>(m_recordSetList);
    // The category information shows its default fields while the set names none.
    if (!sets.getViewFields(m_set, m_viewKey.c_str(), &shown) && m_categorySets) shown = qcore::defaultCategoryInfoFields();
    qcore::ViewSetLook look;
    const bool own = sets.getViewLook(m_set, m_viewKey.c_str(), &look);
    char background[8] = "", text[8] = "";
    if (own) {
      snprintf(background, sizeof background, "%06X", static_cast<unsigned>(look.background));
      snprintf(text, sizeof text, "%06X", static_cast<unsigned>(look.textColour));
    }
    const std::pair<long, std::string> edits[] = {
        {kItemFontName, own ? look.fontName : ""},
        {kItemFontSize, own && look.fontSize ? std::to_string(look.fontSize) : ""},
        {kItemBackground, background},
        {kItemTextColour, text}};
    const char* labels[] = {"Font:", "Size:", "Background:", "Text:"};
    for (size_t e = 0; e < 4; ++e) {
      item(4 + long(e), "text", labels[e], 10, 70);
      items += "  <item id=\"" + std::to_string(edits[e].first) + "\" kind=\"edit\" text=\"" + xmlEscape(edits[e].second) +
               "\" x=\"90\" y=\"" + std::to_string(y) + "\" width=\"200\" height=\"22\" maxlength=\"63\"/>\n";
      y += 30;
    }
    if (!m_categorySets) {
      item(kItemCategorySets, "button", "Category View Sets...", 90, 200);
      y += 30;
    }
  } else if (m_templatesPage) {
    for (size_t i = 0; i < m_templates.size(); ++i) {
      const long id = kItemTemplateFirst + 2 * static_cast<long>(i);
      items += "  <item id=\"" + std::to_string(id) + "\" kind=\"edit\" text=\"" + xmlEscape(m_templates[i]) +
               "\" x=\"10\" y=\"" + std::to_string(y) + "\" width=\"190\" height=\"22\" maxlength=\"255\"/>\n";
      item(id + 1, "checkbox", "Remove", 210, 80, 0);
      y += 30;
    }
  } else if (m_actionsPage) {
    // One row an action, and an empty row for a new one: name, program, arguments.
    for (size_t i = 0; i <= m_actions.size(); ++i) {
      const long id = kItemActionFirst + 4 * static_cast<long>(i);
      const AssetActionEntry none;
      const AssetActionEntry& a = i < m_actions.size() ? m_actions[i] : none;
      std::string arguments;
      for (const std::string& word : a.arguments) arguments += (arguments.empty() ? "" : " ") + quotedWord(word);
      const std::pair<long, std::string> edits[] = {{id, a.name}, {id + 1, a.program}, {id + 2, arguments}};
      long x = 10;
      for (const auto& [item, text] : edits) {
        items += "  <item id=\"" + std::to_string(item) + "\" kind=\"edit\" text=\"" + xmlEscape(text) + "\" x=\"" +
                 std::to_string(x) + "\" y=\"" + std::to_string(y) + "\" width=\"90\" height=\"22\" maxlength=\"4095\"/>\n";
        x += 95;
      }
      y += 28;
      if (i < m_actions.size()) {
        item(id + 3, "checkbox", "Remove", 10, 80, 0);
        y += 26;
      }
    }
  } else if (m_window && m_window->getCollection()) {
    if (CQuorvelSession* session = m_window->getCollection()->peekQuorvelSession()) {
      searched = session->getPreferences()->getApplicationPreferences()->getSearchFieldList();
      bits = session->getPreferences()->getApplicationPreferences()->getSearchFlags();
    }
    for (long b = 0; b < 4; ++b) {
      item(kItemBitFirst + b, "checkbox", kBitTitles[b], 10, 280, (bits & kOptionBits[b]) ? 1 : 0);
      y += 24;
    }
    y += 6;
  }
  // The fields' check boxes go into columns of at most kFieldsPerColumn, so
  // that a catalog with many fields still gives a page whose buttons are on a
  // 768-pixel screen.
  const long fields = m_templatesPage || m_actionsPage ? 0 : rows;
  const long top = y;
  for (long i = 0; i < fields; ++i) {
    const GUID& uid = m_uids[size_t(i)];
    const bool on = m_viewSets ? std::any_of(shown.begin(), shown.end(), [&](const auto& f) { return f.uid == uid; })
                               : std::find(searched.begin(), searched.end(), uid) != searched.end();
    y = top + (i % kFieldsPerColumn) * 24;
    item(kItemFieldFirst + i, "checkbox", m_names[size_t(i)], 10 + (i / kFieldsPerColumn) * kFieldColumnWidth, 280,
         on ? 1 : 0);
  }
  y = top + std::min(fields, long(kFieldsPerColumn)) * 24;
  const long columns = std::max(1L, (fields + kFieldsPerColumn - 1) / kFieldsPerColumn);
  y += 8;
  item(2, "button", "Cancel", 120, 80);
  std::string ok = "  <item id=\"1\" kind=\"button\" title=\"OK\" default=\"1\" x=\"210\" y=\"" + std::to_string(y) +
                   "\" width=\"80\" height=\"24\"/>\n";
  const char* title = m_categorySets    ? "Category View Sets"
                      : m_viewSets      ? "Record View Sets"
                      : m_templatesPage ? "Metadata Templates"
                      : m_actionsPage   ? "Asset Actions"
                                        : "Search";
  const long width = 300 + (columns - 1) * kFieldColumnWidth;
  return "<dialog title=\"" + std::string(title) + "\" width=\"" + std::to_string(width) + "\" height=\"" +
         std::to_string(y + 36) + "\">\n" + items +
         ok + "</dialog>\n";
}

bool CPreferencesDialog::CreateDialogUI() {
  if (!CreateDialogUIFromText(layoutText(), "Dlg Preferences.xml")) return false;
  if (!m_mayEdit)
    for (long i = 0; i < static_cast<long>(m_uids.size()); ++i) EnableItem(kItemFieldFirst + i, false);
  return true;
}

bool CPreferencesDialog::apply() {
  if (!m_mayEdit) return false;
  if (m_viewSets) {
    const std::string name = GetItemText(kItemSetName).getUTF8();
    if (name.empty()) return false;
    std::vector<qcore::ViewSetField> old;
    if (!viewSets().getViewFields(name, m_viewKey.c_str(), &old) && m_categorySets) old = qcore::defaultCategoryInfoFields();
    // Fields of the set this window does not offer stay as they are.
    std::vector<qcore::ViewSetField> fields;
    for (const qcore::ViewSetField& o : old)
      if (std::find(m_uids.begin(), m_uids.end(), o.uid) == m_uids.end()) fields.push_back(o);
    for (long i = 0; i < static_cast<long>(m_uids.size()); ++i) {
      if (!GetCheckValue(kItemFieldFirst + i)) continue;
      qcore::ViewSetField f;
      f.uid = m_uids[size_t(i)];
      f.name = m_names[size_t(i)];
      if (isInfoOrPreviewKey(m_viewKey)) {
        f.displayKind = 1;
        f.size = 64;
      }
      // A field the set had keeps its display kind and size.
      for (const qcore::ViewSetField& o : old)
        if (o.uid == f.uid) f = o;
      fields.push_back(f);
    }
    if (!viewSets().setViewFields(name, m_viewKey.c_str(), fields)) return false;
    const std::string font = GetItemText(kItemFontName).getUTF8(), size = GetItemText(kItemFontSize).getUTF8(),
                      background = GetItemText(kItemBackground).getUTF8(), text = GetItemText(kItemTextColour).getUTF8();
    if (font.empty() && size.empty() && background.empty() && text.empty()) return true;
    qcore::ViewSetLook look;
    viewSets().getViewLook(name, m_viewKey.c_str(), &look);
    look.fontName = font;
    char* end = nullptr;
    if (!size.empty()) {
      const long points = std::strtol(size.c_str(), &end, 10);
      if (*end || points < 1 || points > 200) return false;  // kept open: the size is not a number of points
      look.fontSize = points;
    }
    uint32_t rgb = 0;
    if (!background.empty()) {
      if (!parseRGB(background, &rgb)) return false;
      look.background = rgb;
    }
    if (!text.empty()) {
      if (!parseRGB(text, &rgb)) return false;
      look.textColour = rgb;
    }
    return viewSets().setViewLook(name, m_viewKey.c_str(), look) != 0;
  }
  if (m_templatesPage) return applyTemplates();
  if (m_actionsPage) return applyActions();
  CQuorvelSession* session = m_window && m_window->getCollection() ? m_window->getCollection()->peekQuorvelSession() : nullptr;
  if (!session) return false;
  std::vector<GUID> fields;
  for (long i = 0; i < static_cast<long>(m_uids.size()); ++i)
    if (GetCheckValue(kItemFieldFirst + i)) fields.push_back(m_uids[size_t(i)]);
  long bits = session->getPreferences()->getApplicationPreferences()->getSearchFlags();
  for (long b = 0; b < 4; ++b) {
    if (GetCheckValue(kItemBitFirst + b)) bits |= kOptionBits[b];
    else bits &= ~kOptionBits[b];
  }
  auto* prefs = session->getPreferences()->getApplicationPreferences();
  return prefs->setSearchFieldList(fields) != 0 && prefs->setSearchFlags(bits) != 0;
}

bool CPreferencesDialog::applyTemplates() {
  CQuorvelSession* session = m_window && m_window->getCollection() ? m_window->getCollection()->peekQuorvelSession() : nullptr;
  if (!session) return false;
  CMetadataTemplates* templates = session->getPreferences()->getMetadataTemplates();
  // Read every template before changing any: a rename may take a name another gives up.
  std::vector<MetadataTemplate> kept;
  for (size_t i = 0; i < m_templates.size(); ++i) {
    const long id = kItemTemplateFirst + 2 * static_cast<long>(i);
    if (GetCheckValue(id + 1)) continue;
    MetadataTemplate t;
    if (!templates->getByName(m_templates[i], &t)) return false;
    t.name = GetItemText(id).getUTF8();
    kept.push_back(std::move(t));
  }
  // Templates made elsewhere while the page was open stay.
  for (long i = 0, n = templates->count(); i < n; ++i) {
    MetadataTemplate t;
    if (templates->get(i, &t) && std::find(m_templates.begin(), m_templates.end(), t.name) == m_templates.end())
      kept.push_back(std::move(t));
  }
  // Names stay unique and not empty; one write keeps all or nothing.
  if (!templates->replaceAll(kept)) return false;
  m_templates.clear();
  for (const MetadataTemplate& t : kept) m_templates.push_back(t.name);
  return true;
}

bool CPreferencesDialog::applyActions() {
  CQuorvelSession* session = m_window && m_window->getCollection() ? m_window->getCollection()->peekQuorvelSession() : nullptr;
  if (!session) return false;
  CAssetActions* actions = session->getPreferences()->getAssetActions();
  std::vector<AssetActionEntry> rows;
  for (size_t i = 0; i <= m_actions.size(); ++i) {
    const long id = kItemActionFirst + 4 * static_cast<long>(i);
    if (i < m_actions.size() && GetCheckValue(id + 3)) {
      actions->remove(m_actions[i].name);
      continue;
    }
    AssetActionEntry a;
    a.name = GetItemText(id).getUTF8();
    a.program = GetItemText(id + 1).getUTF8();
    for (const std::u16string& word : splitCommandWords(GetItemText(id + 2).getUChars()))
      a.arguments.push_back(CXString(word).getUTF8());
    if (i == m_actions.size() && a.name.empty() && a.program.empty()) continue;  // the empty row stayed empty
    if (a.name.empty() || a.program.empty()) return false;  // kept open: an action needs both
    if (i < m_actions.size() && a.name != m_actions[i].name) actions->remove(m_actions[i].name);
    rows.push_back(std::move(a));
  }
  for (const AssetActionEntry& a : rows)
    if (!actions->add(a)) return false;
  m_actions = actions->load();
  return true;
}

void CPreferencesDialog::ListenForMessage(const CP_Message& message) {
  if (message.code == kCP_MsgClicked && MessageItemID(message) == kItemCategorySets && m_window) {
    // The set of the tab the window shows.
    std::string set = qcore::kAllCategoriesViewSetName;
    if (CCategoryPane* pane = m_window->getCategoryPane(); pane && pane->getCategoryTab())
      if (const CCategoryTabProperty* tab = pane->getCategoryTab()->getSelectedTabProperty(); tab && tab->tabID != kMainTabID)
        set = tab->name.getUTF8();
    showPreferences(m_window, "CATEGORY_VIEW_SETS", "", set);
    return;
  }
  CUI_Dialog::ListenForMessage(message);
}

bool CPreferencesDialog::ExitDialog(bool accepted) { return !accepted || apply() || !m_mayEdit; }

long showPreferences(CCatalogView* window, const std::string& page, const std::string& subPage, const std::string& set) {
  const bool search = page == "USER_SETTINGS" && (subPage.empty() || subPage == "TAB_SEARCH");
  if (page != "RECORD_VIEW_SETS" && page != "CATEGORY_VIEW_SETS" && page != "METADATA_TEMPLATES" && page != "ASSET_ACTIONS" && !search) return 0;
  CPreferencesDialog dialog(window, page, page == "USER_SETTINGS" ? "TAB_SEARCH" : subPage, set);
  if (!dialog.CreateDialogUI()) return 0;
  return dialog.DoModalDialog() == 1 ? 1 : 0;
}
