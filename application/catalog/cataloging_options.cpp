/*
 * Shows a modal dialog with two tabs, one listing the asset storages and one the asset formats of
 * the collection's environment, and lets the user inspect, set up, switch, add or remove them.
 * InitDialog() gets the data and builds the lists; ListenForMessage() then sends button clicks to
 * pressButton(), which acts on the one selected row. After each click or change of selection
 * EnableButtons() works out afresh which buttons apply. A row number is also the index of its
 * storage or format, so the format list has to be refilled whenever formats are added or removed.
 */
#include "application/catalog/cataloging_options.h"

#include "application/catalog/catalog_view.h"
#include "application/base/start_state.h"
#include "platform/orvik/widgets/wdg_listview.h"
#include "platform/orvik/widgets/wdg_tabs.h"
#include "platform/qcore/app_env.h"
#include "platform/qcore/asset_formats.h"
#include "platform/qcore/asset_storages.h"
#include "platform/qcore/session.h"
#include "platform/qcore/super_collection.h"

namespace {
// ListenForMessage() treats the ids from kItemFormatAbout (8) to kItemFormatRemove (17) as one
// unbroken range of buttons. A button numbered outside it would not reach pressButton().
enum : long {
  kItemHelp = 3,
  kItemTabs = 4,
  kItemStorages = 5,
  kItemFormats = 7,
  kItemFormatAbout = 8,
  kItemFormatSetup = 9,
  kItemStorageAbout = 10,
  kItemStorageSetup = 11,
  kItemStorageOn = 12,
  kItemStorageOff = 13,
  kItemFormatAdd = 14,
  kItemFormatOn = 15,
  kItemFormatOff = 16,
  kItemFormatRemove = 17,
};
// The dialog's own names for its tabs, not positions: selectTab() and selectedTab() translate them
// to and from the tab view's 0 and 1.
constexpr long kTabStorages = 2, kTabFormats = 3;
constexpr long kFormatColumns = 5;
constexpr long kStringNoFormatToAdd = 44120;

// The selected row when there is exactly one, else -1: for no list, no selection, and several rows
// alike. Callers therefore need only test for a row of 0 or more.
long onlySelected(const CUI_Listview* list) {
  if (!list || list->CountSelected() != 1) return -1;
  return list->GetNextSelect(-1);
}
}  // namespace

CCatalogingOptionsDialog::CCatalogingOptionsDialog(CSuperCollection* collection, const char* resourcePath)
    : CUI_Dialog(nullptr, "Dlg CatalogingOptions", resourcePath, nullptr, nullptr, 1), m_collection(collection) {
  if (m_collection) m_collection->AddRef();
}

// ExitDialog() is called here too, so the storages are freed even if the dialog was never closed
// in the usual way. A second call finds a null pointer and deletes nothing.
CCatalogingOptionsDialog::~CCatalogingOptionsDialog() {
  ExitDialog(false);
  if (m_collection) m_collection->Release();
}

void CCatalogingOptionsDialog::InitDialog() {
  SetHelpAnchor(CXString("-1"));
  CQuorvelSession* session = m_collection ? m_collection->peekQuorvelSession() : nullptr;
  // Without a session the environment stays null; the formats list is then empty and its buttons
  // stay disabled, while the storages, which come from the registry, are still listed.
  if (session) session->getAppEnv("", m_env.put(), 0);
  m_storages = new qcore::CAssetStorages(qcore::CAssetStorages::fromRegistry());

  CP_Pane* frame = GetItemPaneByID(kItemTabs);
  if (!frame) return;
  const CP_Rect area = frame->GetFrame();
  // The frame's area is moved to its own origin, height before width: top 40, left 10, bottom 340,
  // right 510 gives (0, 0, 300, 500).
  m_tabs = new CP_TabbedView(frame, CP_Rect(0, 0, area.bottom - area.top, area.right - area.left), kItemTabs);
  m_tabs->InsertTab(-1, CXString("Asset Storages"));
  m_tabs->InsertTab(-1, CXString("Asset Formats"));
  m_tabs->AddListener(this);
  const CP_Rect content = m_tabs->GetContentRect();
  // Both lists fill the same content area, each under its own tab, and report to this dialog,
  // which is how a changed selection reaches EnableButtons().
  auto makeList = [&](long id, long tabIndex) {
    auto* list = new CUI_Listview(m_tabs, content, this, id);
    list->SetNonVirtual(true);
    list->AddListener(this);
    m_tabs->AddSubPane(tabIndex, list);
    return list;
  };
  m_storageList = makeList(kItemStorages, 0);
  m_storageList->InsertColumn(0, CXString("Name"), 0, content.right - content.left);
  for (long i = 0; i < m_storages->countAssetStorage(); ++i) {
    const qcore::CAssetStorage* storage = m_storages->getAssetStorage(i);
    const std::string name = storage ? storage->getName(0) : std::string();
    // A storage that is missing or has no name still gets a row; leaving it out would shift the
    // rows after it away from their storage indexes.
    m_storageList->InsertTextItem(i, CXString::fromUTF8(name.empty() ? "???" : name));
  }
  m_formatsList = makeList(kItemFormats, 1);
  const long widths[kFormatColumns] = {60, 70, 70, 70, 200};
  const char* titles[kFormatColumns] = {"", "Format", "Extension", "Type", "Name"};
  for (long c = 0; c < kFormatColumns; ++c) m_formatsList->InsertColumn(c, CXString(titles[c]), 0, widths[c]);
  fillFormats();
  selectTab(kTabFormats);
  EnableButtons();
}

// The argument is ignored: the buttons act as they are pressed, so there are no pending edits to
// keep or drop.
bool CCatalogingOptionsDialog::ExitDialog(bool) {
  m_env.release();
  delete m_storages;
  m_storages = nullptr;
  return true;
}

// Any value but kTabStorages brings up the formats. The buttons follow, as those of the tab behind
// are disabled.
void CCatalogingOptionsDialog::selectTab(long tab) {
  if (m_tabs) m_tabs->SelectTab(tab == kTabStorages ? 0 : 1);
  EnableButtons();
}

long CCatalogingOptionsDialog::selectedTab() const {
  return m_tabs && m_tabs->GetSelectedTab() == 0 ? kTabStorages : kTabFormats;
}

// The first cell of a format's row: a mark and the row number counted from 1. An active format in
// row 0 reads "(a) 1", an inactive but available one in row 2 "(i) 3", and anything else gets
// "(n/a)". Active is tested first, so availability is asked only of inactive formats.
CXString CCatalogingOptionsDialog::formatRowStatus(long row) {
  qcore::CAssetFormat* format = m_env ? m_env->getAssetFormats().getAssetFormat(row) : nullptr;
  const char* prefix = "(n/a) ";
  if (format && format->getIsActive()) prefix = "(a) ";
  else if (format && m_env->getAssetFormats().getIsAvailable(*format)) prefix = "(i) ";
  return CXString::fromUTF8(prefix + std::to_string(row + 1));
}

// Rebuilds the list from nothing, which also loses the selection. It is emptied before the
// environment is checked, so no old rows stay behind without one.
void CCatalogingOptionsDialog::fillFormats() {
  if (!m_formatsList) return;
  m_formatsList->DeleteAllItems();
  if (!m_env) return;
  qcore::CAssetFormats& formats = m_env->getAssetFormats();
  for (long i = 0; i < formats.countAssetFormat(); ++i) {
    const qcore::CAssetFormat* f = formats.getAssetFormat(i);
    m_formatsList->InsertTextItem(i, formatRowStatus(i));
    m_formatsList->SetItemText(i, 1, CXString::fromUTF8(f->getFileFormat()));
    m_formatsList->SetItemText(i, 2, CXString::fromUTF8(f->getExtension()));
    m_formatsList->SetItemText(i, 4, CXString::fromUTF8(f->getName()));
  }
}

long CCatalogingOptionsDialog::selectedFormat() const { return onlySelected(m_formatsList); }

void CCatalogingOptionsDialog::pressButton(long id) {
  const long row = selectedFormat();
  // Null unless exactly one row is selected, so each case tests it before acting. A format implies
  // an environment, hence `formats` is not null wherever `format` is not.
  qcore::CAssetFormat* format = m_env && row >= 0 ? m_env->getAssetFormats().getAssetFormat(row) : nullptr;
  const long storageRow = onlySelected(m_storageList);
  qcore::CAssetStorage* storage = m_storages && storageRow >= 0 ? m_storages->getAssetStorage(storageRow) : nullptr;
  qcore::CAssetFormats* formats = m_env ? &m_env->getAssetFormats() : nullptr;
  switch (id) {
    case kItemStorageAbout:
      // When the storage shows no about dialog of its own, a plain message with its name and
      // program ID takes its place.
      if (storage && !storage->showAboutDialog(GetPlatformWindow()))
        dlgMessageBox(CXString::fromUTF8(storage->getName(0) + " (" + storage->getProgID() + ")"), this);
      break;
    case kItemStorageSetup:
      if (storage && storage->hasSetup()) storage->showSetupDialog();
      break;
    case kItemStorageOn:
    case kItemStorageOff:
      if (storage) storage->setActive(id == kItemStorageOn);
      break;
    case kItemFormatAbout:
      if (format && !formats->showAboutDialog(*format, GetPlatformWindow()))
        dlgMessageBox(CXString::fromUTF8(format->getName() + " (." + format->getExtension() + ")"), this);
      break;
    case kItemFormatSetup:
      if (format && formats->hasSetup(*format) && formats->showSetupDialog(*format)) fillFormats();
      break;
    case kItemFormatAdd:
      if (formats) {
        // Adding needs no selected row. A result of 0 or less means nothing was added, and the
        // user is told so, in built-in English if the string resource cannot be loaded.
        if (formats->addNewAssetFormat() > 0) fillFormats();
        else {
          CXString text;
          if (!text.loadRsrc("Strings", kStringNoFormatToAdd, 0)) text = CXString("Every format is listed.");
          dlgMessageBox(text, this);
        }
      }
      break;
    case kItemFormatOn:
    case kItemFormatOff:
      if (format) {
        format->setIsActive(id == kItemFormatOn);
        // No row moves here, so rewriting the status cell is enough and the selection survives,
        // ready for the opposite button.
        m_formatsList->SetItemText(row, 0, formatRowStatus(row));
      }
      break;
    case kItemFormatRemove:
      // The formats behind the removed one move up: with row 2 gone, the former row 3 is row 2.
      // Only a refill brings rows and indexes together again.
      if (format && formats->removeAssetFormat(row)) fillFormats();
      break;
    default:
      break;
  }
  EnableButtons();
}

void CCatalogingOptionsDialog::ListenForMessage(const CP_Message& message) {
  if (message.kind == 3) {  // a list's selection changed
    EnableButtons();
    return;
  }
  const long id = MessageItemID(message);
  // Help, the tabs and the lists have ids below this range and go on to the base class.
  if (message.code == kCP_MsgClicked && id >= kItemFormatAbout && id <= kItemFormatRemove) {
    pressButton(id);
    return;
  }
  CUI_Dialog::ListenForMessage(message);
}

void CCatalogingOptionsDialog::EnableButtons() {
  EnableItem(kItemHelp, true);
  // Storage tab: with exactly one storage selected (no storage has a setup).
  const long storageRow = selectedTab() == kTabStorages ? onlySelected(m_storageList) : -1;
  const qcore::CAssetStorage* storage =
      m_storages && storageRow >= 0 ? m_storages->getAssetStorage(storageRow) : nullptr;
  EnableItem(kItemStorageAbout, storage != nullptr);
  EnableItem(kItemStorageSetup, storage && storage->hasSetup());
  EnableItem(kItemStorageOn, storage && !storage->getActive());
  EnableItem(kItemStorageOff, storage && storage->getActive());
  bool available = false, active = false, setup = false;
  const long row = selectedTab() == kTabFormats ? selectedFormat() : -1;
  if (qcore::CAssetFormat* f = m_env && row >= 0 ? m_env->getAssetFormats().getAssetFormat(row) : nullptr) {
    active = f->getIsActive();
    // An active format counts as available without being asked, so it can always be switched off.
    available = active || m_env->getAssetFormats().getIsAvailable(*f);
    setup = m_env->getAssetFormats().hasSetup(*f);
  }
  const bool one = row >= 0;
  EnableItem(kItemFormatAbout, one && available);
  EnableItem(kItemFormatSetup, one && setup && available);
  EnableItem(kItemFormatAdd, m_env && selectedTab() == kTabFormats);
  EnableItem(kItemFormatOn, one && !active && available);
  EnableItem(kItemFormatOff, one && active && available);
  // Remove is offered just for the formats marked "(n/a)"; one that is active or available can
  // only be switched on or off.
  EnableItem(kItemFormatRemove, one && !available);
}

long showCatalogingOptionsDialog(CCatalogView* window) {
  // Without a window or a running application nothing is shown and the result is 0. Otherwise the
  // call returns once the dialog is closed, and the dialog gives its reference to the collection
  // back on leaving this function.
  if (!window || !getApplicationHost()) return 0;
  CCatalogingOptionsDialog dialog(window->getCollection(), applicationResourceModule());
  return dialog.DoModalDialog();
}
