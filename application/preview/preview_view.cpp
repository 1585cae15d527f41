/*
 * Navigation and display are split in two: moveTo looks up a record and leaves it as a pending
 * request, and OnIdleSelf hands that request to loadAsset, which finds the file and offers it to
 * the panes in turn. The pane that takes it becomes m_activeView, and that pointer then steers
 * status text, preferred size, fitting and the command target. createToolbar has to run before a
 * load, because it stores the owner and collection and builds the panes. Commands and keys end in
 * the still image, in moveTo, in the owner or in the base commander. Full screen borrows the
 * still-image pane and puts the earlier active view and zoom back at its end.
 */
#include "application/preview/preview_view.h"

#include <algorithm>
#include <new>

#include "application/base/start_state.h"
#include "application/preview/asset_version_dialog.h"
#include "application/preview/preview_support.h"
#include "platform/orvik/error_state.h"
#include "platform/orvik/ui/ui_canvas.h"
#include "platform/orvik/ui/ui_menu.h"
#include "platform/orvik/ustring.h"
#include "platform/orvik/widgets/wdg_toolbar.h"
#include "platform/qcore/app_env.h"
#include "platform/qcore/catalog_interfaces.h"
#include "platform/qcore/field_value.h"
#include "platform/qcore/preferences.h"
#include "platform/qcore/session.h"
#include "platform/qcore/standard_fields.h"
#include "platform/qcore/super_collection_object.h"

namespace {

// Three places depend on this height: the sub-views' frame, the separator line in OnDrawSelf and
// the sum in getPreferredSize.
constexpr long kToolbarHeight = 28;
constexpr long kErrQuickTimeMissing = 36016;

// The array is a function-local static, so it is constructed on the first call, even when a maker
// is registered during static initialization. The kind is the index, so a third SubViewKind needs
// a larger array.
COrvikPreviewView::SubViewMaker& maker(COrvikPreviewView::SubViewKind kind) {
  static COrvikPreviewView::SubViewMaker makers[2];
  return makers[kind];
}

using preview::menuText;

}  // namespace

// createToolbar reads the makers once, so a maker set later has no effect on containers that are
// already built.
void COrvikPreviewView::setSubViewMaker(SubViewKind kind, SubViewMaker make) { maker(kind) = std::move(make); }

// Idling starts before createToolbar has run, which is why OnIdleSelf tests m_toolbar and
// m_loadPending before it does anything.
COrvikPreviewView::COrvikPreviewView(CP_Pane* superView, CP_M_Commander* superCommander, const CP_Rect& frame)
    : CP_View(superView, frame), CP_M_Commander(superCommander) {
  StartIdling();
}

COrvikPreviewView::~COrvikPreviewView() {
  // Idle calls and sound stop first, so that neither goes on using the members taken down below.
  StopIdling();
  stopAudio();
  // The menus leave the menu bar before they are deleted; otherwise the bar would still list freed
  // menus.
  if (CUI_MenuBar* bar = CUI_MenuBar::Instance()) {
    if (m_contextMenu) bar->removeContextMenu(m_contextMenu);
    if (m_fullScreenContextMenu) bar->removeContextMenu(m_fullScreenContextMenu);
  }
  delete m_contextMenu;
  delete m_fullScreenContextMenu;
  // The framework owns the sub-panes; the movie sub-views' objects are ours.
  delete m_directShowView;
  // These objects go while the container's base classes still exist, since their panes are
  // sub-panes of it.
  delete m_quickTimeView;
  m_toolbar = nullptr;
  m_stillImageScroller = nullptr;
}

// Reads m_inWindow to decide on item 297, so createToolbar must have set that flag first. A menu
// that cannot be loaded gives null, and the container then works without it.
CUI_Menu* COrvikPreviewView::loadContextMenu(const char* name) {
  CUI_Menu* menu = loadMenuFromXML(name, applicationResourceModule());
  if (!menu) return nullptr;
  if (!m_inWindow) menu->removeMenuItemByID(297);
  if (CUI_MenuBar* bar = CUI_MenuBar::Instance()) bar->addContextMenu(menu);
  return menu;
}

bool COrvikPreviewView::createToolbar(CPreviewOwner* owner, bool inWindow) {
  m_owner = owner;
  m_collection = CInterfacePtr<qcore::IAssetTagSuperCollection>(owner ? owner->previewCollection() : nullptr);
  m_inWindow = inWindow;
  // The size is for the sub-views' frame further down, given as top, left, bottom, right. It
  // starts at 29, one below the line at 28, and its bottom is never less than 29: a pane only 10
  // high gives an empty frame, not one turned upside down.
  const CP_Size size = GetFrameSize();
  m_toolbar = new (std::nothrow) CUI_Toolbar(this, CP_Rect(0, 0, kToolbarHeight, 16000), this);
  // A failure here or at the scroller returns false and leaves what was already built to the
  // destructor.
  if (!m_toolbar) {
    uerNoError_func(kErrOutOfMemory, 0, 0, 0, "PreviewView", __LINE__);
    return false;
  }
  m_toolbar->SetBindings(true, true, false, true);
  m_toolbar->LoadLayout(inWindow ? "PreviewWindowToolbar" : "PreviewToolbar", applicationResourceModule());
  // The sub-views share the pane below the toolbar's separator line.
  const CP_Rect frame(kToolbarHeight + 1, 0, std::max(kToolbarHeight + 1, size.height), size.width);
  // An empty std::function tests false, so an unregistered kind leaves its pointer null. The code
  // below checks the pointer before using the sub-view.
  if (const SubViewMaker& make = maker(kDirectShow)) {
    m_directShowView = make(this, owner, frame);
    // A sub-view whose own set-up fails is dropped at once and its slot set back to null, so
    // loadAsset passes on to the next one.
    if (m_directShowView && !m_directShowView->createControls()) {
      delete m_directShowView;
      m_directShowView = nullptr;
    }
  }
  CApplicationHost* host = getApplicationHost();
  // This slot needs a host that reports QuickTime as available as well as a registered maker.
  if (host && host->quickTimeAvailable())
    if (const SubViewMaker& make = maker(kQuickTime)) {
      m_quickTimeView = make(this, owner, frame);
      if (m_quickTimeView && !m_quickTimeView->createControls()) {
        delete m_quickTimeView;
        m_quickTimeView = nullptr;
      }
    }
  // Both movie panes start hidden; loadAsset shows one when it takes a record. Listening to their
  // broadcasters brings their change messages to ListenForMessage.
  for (CPreviewSubView* sub : {m_directShowView, m_quickTimeView})
    if (sub) {
      sub->pane()->SetBindings(true, true, true, true);
      sub->pane()->Hide();
      if (CP_M_Broadcaster* b = sub->broadcaster()) b->AddListener(this);
    }
  m_stillImageScroller = new (std::nothrow) CPreviewPixmapScrollView(owner, this, this, frame, this);
  if (!m_stillImageScroller) {
    uerNoError_func(kErrOutOfMemory, 0, 0, 0, "PreviewView", __LINE__);
    return false;
  }
  m_stillImageScroller->SetBindings(true, true, true, true);
  if (!m_stillImageScroller->createPixmapView()) return false;
  m_stillImageScroller->Hide();
  m_contextMenu = loadContextMenu("Menu Context Preview");
  m_fullScreenContextMenu = loadContextMenu("Menu Context Preview Full");
  if (m_contextMenu) AttachContextMenu(m_contextMenu);
  return true;
}

CP_RGBColor COrvikPreviewView::getBackgroundColor() {
  return m_owner ? m_owner->previewBackground(m_inWindow ? 1 : 0) : CP_RGB_WHITE;
}

void COrvikPreviewView::OnIdleSelf(CP_Event*) {
  // The refresh waits for idle time, so any number of menu updates that set the flag in between
  // cost one refresh.
  if (m_toolbar && m_tooltipsPending) {
    m_toolbar->RefreshTooltips();
    m_tooltipsPending = 0;
  }
  if (m_loadPending) {
    // The flag is cleared before the load, and the request is copied to locals, so a new request
    // made while loadAsset runs is kept for the next idle time and cannot alter the load in
    // progress.
    m_loadPending = 0;
    // Asking for the loaded record again, as moveTo(-1, 0) and beginFullScreen do, gives 0, which
    // tells the still image that the record is the same one.
    const long changed = (m_requestedRef == m_loadedRef) ? 0 : 1;
    PreviewRecordRef ref = m_requestedRef;
    CInterfacePtr<qcore::IAssetTag> tag = m_requestedTag;
    loadAsset(&ref, tag.get(), nullptr, changed);
  }
}

// Computes the new row from m_position but does not change m_position; loadAsset does that once it
// finds the record's row in the collection.
void COrvikPreviewView::moveTo(long command, long wrap) {
  LONG count = 0;
  if (!m_collection || FAILED(m_collection->GetRecordCount(&count)) || count <= 0) return;
  long position = m_position;
  switch (command) {
    case 307: position = 0; break;
    case 308: position = std::max(0L, position - 1); break;
    // With 5 records and position 4, wrap gives 0. Without wrap, min(5, 4) gives 4 again, and the
    // test below ends the call without a load.
    case 309: position = (wrap && position >= count - 1) ? 0 : std::min(position + 1, long(count) - 1); break;
    case 310: position = count - 1; break;
    default: break;
  }
  // Command -1 leaves the position as it is and has to get past this test, or the current record
  // could not be loaded again.
  if (command != -1 && position == m_position) return;
  LONG catalogId = 0, recordId = 0;
  CInterfacePtr<qcore::IAssetTag> tag;
  // The request is stored only when both lookups succeed; otherwise an earlier pending request
  // stays as it was.
  if (SUCCEEDED(m_collection->GetRecordAt(LONG(position), &catalogId, &recordId)) &&
      SUCCEEDED(m_collection->GetRecordByIDs(catalogId, recordId, 0, tag.put())) && tag) {
    m_requestedRef = {catalogId, recordId};
    m_requestedTag = tag;
    m_loadPending = 1;
  }
  CP_M_Commander::UpdateMenus();
}

// False means the name could not be read. A record without a name is a success with an empty
// string, so callers can tell the two apart.
bool COrvikPreviewView::recordName(qcore::IAssetTag* tag, CXString& out) {
  out = CXString();
  CInterfacePtr<qcore::IAssetInformation> info;
  if (!tag || FAILED(tag->QueryInterface(qcore::IID_IAssetInformation, info.putVoid())) || !info) return false;
  LONG has = 0;
  if (FAILED(info->HasValue(qcore::kFieldRecordName, &has))) return false;
  if (!has) return true;
  WCHAR* name = nullptr;
  if (FAILED(info->GetString(qcore::kFieldRecordName, &name))) return false;
  if (name) {
    out = CXString(name);
    // GetString hands over a string the caller must dispose of; out has its own CXString by then.
    uStringDispose(name);
  }
  return true;
}

bool COrvikPreviewView::chooseVersion(qcore::IAssetTag* tag, qcore::IAssetAccess* access) {
  CInterfacePtr<qcore::IAssetAccessVersions> versions;
  // An access without the versions interface belongs to a store that keeps none, so this counts as
  // success.
  if (FAILED(access->QueryInterface(qcore::IID_IAssetAccessVersions, versions.putVoid())) || !versions) return true;
  // Reports the text and returns false in one step. loadAsset is collecting errors at that time
  // and can show the text as its message.
  auto refuse = [](const char* text, long line) {
    uerNoModuleErr_func(kErrComponent, "", text, 0, 0, getProductName(), "PreviewView", line);
    return false;
  };
  // The handling sets have no setting to take the newest version without
  // asking, so with several versions the user chooses.
  LONG count = 0, chosen = 0;
  if (FAILED(versions->CountVersions(&count))) return refuse("the asset's versions cannot be read", __LINE__);
  if (count > 1) {
    CXString name;
    if (!recordName(tag, name)) return refuse("the record's name cannot be read", __LINE__);
    CAssetVersionDlg dialog(name, tag, versions.get(), 0, 0, nullptr);
    const long answer = dialog.DoModal();
    // 0: the dialog could not be shown, which it reported.
    if (answer == 0) return false;
    // Any answer but 1 counts as no choice and makes the load fail with this message, so the
    // record is not shown in some other version.
    if (answer != 1) return refuse("no version of the asset was chosen", __LINE__);
    chosen = dialog.getSelectedVersion();
  } else if (count == 1) {
    if (FAILED(versions->GetVersion(0, &chosen))) return refuse("the asset's version cannot be read", __LINE__);
  } else {
    return refuse("the asset has no version", __LINE__);
  }
  // A chosen value of 0 is not passed to SelectVersion; the access is then used as it stands.
  if (chosen != 0 && FAILED(versions->SelectVersion(chosen)))
    return refuse("the chosen version of the asset is not kept", __LINE__);
  return true;
}

void COrvikPreviewView::hideSubViews() {
  if (m_stillImageScroller) m_stillImageScroller->Hide();
  if (m_directShowView) m_directShowView->pane()->Hide();
  if (m_quickTimeView) m_quickTimeView->pane()->Hide();
}

// The other panes are hidden before the wanted one is shown, so two never overlap in the shared
// frame. A null view hides all three.
void COrvikPreviewView::showOnly(CP_Pane* view) {
  for (CP_Pane* p : {static_cast<CP_Pane*>(m_stillImageScroller),
                     m_directShowView ? static_cast<CP_Pane*>(m_directShowView->pane()) : nullptr,
                     m_quickTimeView ? static_cast<CP_Pane*>(m_quickTimeView->pane()) : nullptr})
    if (p && p != view) p->Hide();
  if (view) view->Show();
}

// Runs through to the end without an early return, because the cursor, the error collecting and
// the change broadcast must be settled whether or not the asset is shown.
bool COrvikPreviewView::loadAsset(const PreviewRecordRef* record, qcore::IAssetTag* givenTag,
                                  qcore::IAssetAccess* givenAccess, long changed) {
  const long cursor = CP_Cursor::GetCurrentID();
  CP_Cursor::SetWatch();
  CInterfacePtr<qcore::IAssetTag> tag(givenTag);
  // The reference is kept even if the load fails later, so record commands and a repeated load
  // apply to the record that was asked for.
  if (record) m_loadedRef = *record;
  uerBeginCollectingErrors();
  LONG row = 0;
  // A record that is not in the collection leaves m_position alone, and stepping goes on from the
  // old row.
  if (m_collection && SUCCEEDED(m_collection->GetRecordIndex(m_loadedRef.catalogId, m_loadedRef.recordId, &row)) &&
      row >= 0)
    m_position = row;
  bool ok = true;
  if (!tag)
    ok = m_collection && SUCCEEDED(m_collection->GetRecordByIDs(m_loadedRef.catalogId, m_loadedRef.recordId, 0,
                                                                tag.put())) &&
         tag;
  CInterfacePtr<qcore::IAssetAccess> access(givenAccess);
  // A caller that passes its own access skips this whole block, and with it the version choice.
  if (ok && !access) {
    // The record's catalog environment gives the store manager that makes accesses.
    CAppEnv* env = nullptr;
    {
      // The scope ends before the report below, so a failed environment lookup stays quiet while
      // an unreachable file is still reported.
      preview::ErrorMode silent(kErrModeSilent, "PreviewView");
      CQuorvelSession* session = m_owner ? m_owner->previewSession() : nullptr;
      if (!session || !session->getDefaultAppEnvByICatalog(int32_t(m_loadedRef.catalogId), &env, 0, 0)) env = nullptr;
    }
    ok = env && env->getAssetStoreMgr();
    if (ok) {
      qcore::IAssetStoreMgr* manager = env->getAssetStoreMgr();
      CInterfacePtr<qcore::IAsset> asset;
      CInterfacePtr<qcore::IAssetAccess> first;
      // Three steps lead to the file: the tag gives the asset, the asset its access, and the
      // manager resolves that into the access the sub-views open. Each needs the one before, so
      // the chain stops at the first failure.
      ok = SUCCEEDED(tag->GetAsset(manager, asset.put())) && asset &&
           SUCCEEDED(asset->GetAccess(1, first.put())) && first &&
           SUCCEEDED(manager->ResolveAccess(first.get(), 0, access.put())) && access;
      if (!ok) uerNoModuleErr_func(kErrComponent, "", "the asset's file cannot be reached", 0, 0, getProductName(),
                                   "PreviewView", __LINE__);
    }
    // Of an asset whose store keeps versions, the version to show.
    if (ok && !m_fullScreen) ok = chooseVersion(tag.get(), access.get());
    // The lookup gave a reference that has to be released. It is held until here because the store
    // manager comes from this environment.
    if (env) env->Release();
  }
  bool shown = false;
  if (ok) {
    // The sub-views in their order: DirectShow, QuickTime, the still image.
    if (m_directShowView && !m_fullScreen) {
      // Refusing an asset is a normal answer from a movie view, so its errors are silenced and the
      // next view is tried. In full screen both movie views are passed over.
      preview::ErrorMode silent(kErrModeSilent, "PreviewView");
      if (m_directShowView->openPreview(m_loadedRef, access.get())) {
        m_activeView = m_directShowView->pane();
        showOnly(m_activeView);
        shown = true;
      }
    }
    if (!shown && m_quickTimeView && !m_fullScreen) {
      preview::ErrorMode silent(kErrModeSilent, "PreviewView");
      if (m_quickTimeView->openPreview(m_loadedRef, access.get())) {
        m_activeView = m_quickTimeView->pane();
        showOnly(m_activeView);
        shown = true;
      }
    }
    if (!shown && m_stillImageScroller) {
      m_activeView = m_stillImageScroller;
      // No silent scope here: this is the last view to try, and its error is what the user should
      // get to read.
      shown = m_stillImageScroller->setAsset(m_loadedRef, tag.get(), access.get(), 0, changed != 0);
      if (shown) showOnly(m_stillImageScroller);
    }
    becomeTarget();
    // The pane of a catalog window follows with the window's selection; a
    // preview window leaves it alone.
    if (shown && m_owner && !m_inWindow) m_owner->previewSelectRecord(m_position);
  }
  CXString message, title;
  if (!shown) {
    CXString name;
    recordName(tag.get(), name);
    // Ending the collection yields the errors so far. A new one starts at once, so that the
    // closing uerEndCollectingErrors below still has its partner.
    std::vector<uerError> errors = uerEndCollectingErrors(false);
    uerBeginCollectingErrors();
    uerError last;
    CXString error;
    // The first error is taken because later ones tend to follow from it; with none collected, the
    // last error serves instead.
    if (!errors.empty()) error = errors.front().text;
    else if (uerGetLastError(last)) error = last.text;
    if (error.length() > 255) error = CXString(error.getUChars(), 255);
    message = name;
    // The separator appears only between two texts: "Photo" and "no file" give "Photo : no file",
    // while a record without a name gives just "no file".
    if (!name.isEmpty() && !error.isEmpty()) message += CXString(" : ");
    message += error;
    title = name;
  }
  if (CPreviewPixmapView* view = getPixmapView()) {
    // Also called after a success, where both texts are empty and so clear the message of an
    // earlier failure.
    view->setMessageTexts(message, title);
    if (!shown) {
      // The still-image pane carries the message, so it becomes the active view even though it has
      // no image to show.
      m_activeView = m_stillImageScroller;
      BroadcastMessage(0, kPreviewChanged);
      showOnly(m_stillImageScroller);
      view->DoRefresh();
    }
  }
  if (shown) playFirstAudioField();
  uerEndCollectingErrors(false);
  BroadcastMessage(0, kPreviewChanged);
  if (m_owner) m_owner->previewUpdateCounts();
  CP_Cursor::Set(cursor);
  return shown;
}

void COrvikPreviewView::stopAudio() {
  // Makes the call harmless when nothing was started, so the destructor and HideSelf need no test
  // of their own. The flag means started and not yet stopped through here; a sound that ends by
  // itself does not clear it.
  if (!m_audioPlaying) return;
  m_audio.stopPlaying();
  m_audioPlaying = false;
}

void COrvikPreviewView::playFirstAudioField() {
  // Comes before every early return, so the sound of the record shown before ends even when the
  // preference is off or this record has none.
  stopAudio();
  CQuorvelSession* session = m_owner ? m_owner->previewSession() : nullptr;
  if (!session || !session->getPreferences() ||
      !session->getPreferences()->getModulePreferences()->getPlayFirstAudioField(m_inWindow ? 3 : 4))
    return;
  // Sounds play through the media engine (the same one the movie view uses).
  CApplicationHost* host = getApplicationHost();
  if (!host || !host->mediaAvailable()) {
    // Reported before the silent scope begins. Past that point a missing field or unreadable data
    // just means that no sound plays.
    uerNoModuleErr_func(kErrQuickTimeMissing, getStringsResourceName(), nullptr, 0, 0, getProductName(),
                        "PreviewView", __LINE__);
    return;
  }
  preview::ErrorMode silent(kErrModeSilent, "PreviewView");
  CInterfacePtr<qcore::IAssetTag> tag;
  CInterfacePtr<qcore::IAssetInformation> info;
  if (!m_collection ||
      FAILED(m_collection->GetRecordByIDs(m_loadedRef.catalogId, m_loadedRef.recordId, 0, tag.put())) || !tag ||
      FAILED(tag->QueryInterface(qcore::IID_IAssetInformation, info.putVoid())) || !info)
    return;
  // The record's catalog and its layout.
  CInterfacePtr<qcore::ITableLayout> layout;
  LONG catalogs = 0;
  if (FAILED(m_collection->GetCatalogCount(&catalogs))) return;
  // A collection can span several catalogs, so the one with the loaded record's id is searched
  // for; its layout tells which fields the record can have.
  for (LONG i = 0; i < catalogs && !layout; ++i) {
    CInterfacePtr<qcore::ICatalog> catalog;
    LONG id = 0;
    if (SUCCEEDED(m_collection->GetCatalogAt(i, catalog.put(), &id)) && catalog && id == m_loadedRef.catalogId)
      catalog->GetRecordLayout(layout.put());
  }
  if (!layout) return;
  GUID field = qcore::kFieldSound;
  // Compared with S_OK because S_FALSE also passes SUCCEEDED. Any other answer starts a search in
  // layout order for the first field of type Sound.
  if (layout->HasField(field) != S_OK) {
    LONG count = 0;
    bool found = false;
    if (FAILED(layout->CountFields(&count))) return;
    for (LONG i = 0; i < count && !found; ++i) {
      qcore::tFieldDesc desc{};
      if (SUCCEEDED(layout->GetFieldAt(i, &desc)) && desc.type == DWORD(qcore::FieldType::Sound)) {
        field = desc.uid;
        found = true;
      }
    }
    if (!found) return;
  }
  LONG has = 0;
  ULONGLONG size = 0;
  // The size is 64 bits wide, and in a 32-bit build a larger value would be cut short when
  // converted to size_t, so it is refused first.
  if (FAILED(info->HasValue(field, &has)) || !has || FAILED(info->GetDataSize(field, &size)) || size == 0 ||
      size > SIZE_MAX)
    return;
  std::vector<uint8_t> bytes;
  try {
    bytes.resize(size_t(size));
  } catch (const std::bad_alloc&) {
    return;
  }
  m_audioLoaded = SUCCEEDED(info->GetData(field, bytes.data(), size)) && m_audio.setData(bytes.data(), bytes.size()) &&
                  m_audio.hasData();
  // After stopAudio the playing flag is false, and it turns true only when the data loaded and
  // playback really started.
  if (m_audioLoaded) m_audioPlaying = m_audio.startPlaying() != 0;
}

void COrvikPreviewView::becomeTarget() {
  if (m_activeView == m_stillImageScroller && getPixmapView()) getPixmapView()->SetTargetSelf();
  else if (m_activeView == (m_directShowView ? m_directShowView->pane() : nullptr))
    CP_M_Commander::SwitchTarget(m_directShowView->commander());
  else if (m_activeView == (m_quickTimeView ? m_quickTimeView->pane() : nullptr))
    CP_M_Commander::SwitchTarget(m_quickTimeView->commander());
  else
    SetTargetSelf();
}

CXString COrvikPreviewView::getStatusText() {
  if (!m_activeView) return CXString();
  if (m_activeView == m_stillImageScroller) return m_stillImageScroller->getStatusText();
  if (m_directShowView && m_activeView == m_directShowView->pane()) return m_directShowView->getStatusText();
  if (m_quickTimeView && m_activeView == m_quickTimeView->pane()) return m_quickTimeView->getStatusText();
  return CXString();
}

CP_Size COrvikPreviewView::getPreferredSize() {
  if (!m_activeView) return {1, kToolbarHeight};
  if (m_activeView == m_stillImageScroller) {
    CPreviewPixmapView* view = getPixmapView();
    const CP_Size image = view->GetImageSize(), own = view->GetFrameSize(), scroller = m_stillImageScroller->GetFrameSize();
    // Scroller size minus view size is the room taken by the scroller's surroundings. An 800 x 600
    // image in a 480 x 360 view inside a 500 x 380 scroller asks for 820 x 648, with 28 for the
    // toolbar.
    return {image.width - own.width + scroller.width, image.height - own.height + scroller.height + kToolbarHeight};
  }
  CPreviewSubView* sub = (m_directShowView && m_activeView == m_directShowView->pane()) ? m_directShowView : m_quickTimeView;
  const CP_Size s = sub ? sub->getPreferredSize() : CP_Size{1, 0};
  return {s.width, s.height + kToolbarHeight};
}

void COrvikPreviewView::fitToWindow(long flag) {
  if (m_activeView == m_stillImageScroller && getPixmapView()) getPixmapView()->applyFitMode(flag != 0);
  else if (m_directShowView && m_activeView == m_directShowView->pane()) m_directShowView->fitToWindow(0);
  else if (m_quickTimeView && m_activeView == m_quickTimeView->pane()) m_quickTimeView->fitToWindow(0);
}

// Needs one endFullScreen for each call: a second begin in between would overwrite the saved view
// with the still-image scroller.
void COrvikPreviewView::beginFullScreen() {
  m_savedActiveView = m_activeView;
  m_activeView = m_stillImageScroller;
  m_fullScreen = true;
  if (CPreviewPixmapView* view = getPixmapView()) view->saveZoom();
  // The loaded record is requested again without a tag, so at idle time loadAsset looks it up and,
  // with m_fullScreen set, gives it to the still image even if a movie view had it.
  m_requestedRef = m_loadedRef;
  m_requestedTag.release();
  m_loadPending = 1;
}

void COrvikPreviewView::drawFullScreen(const CP_Region& region) {
  if (stillImageActive()) getPixmapView()->drawFullScreen(region);
}

void COrvikPreviewView::endFullScreen() {
  if (CPreviewPixmapView* view = getPixmapView()) view->restoreZoom();
  m_activeView = m_savedActiveView;
  m_fullScreen = false;
}

// ---- commands and keys

long COrvikPreviewView::recordCommand(long command) {
  // On the shown record alone.
  if (!m_owner) return 0;
  m_owner->previewRecordCommand(command, m_loadedRef);
  return 0;
}

namespace {
// The still image's own commands: zoom, fit, pages and quarter turns.
bool stillImageCommand(long command) {
  switch (command) {
    case 71:
    case 312:
    case 313:
    case 314:
    case 315:
    case 316:
    case 317:
    case 342:
    case 344:
    case 345:
    case 514:
    case 515:
    case 516: return true;
    default: return false;
  }
}
}  // namespace

CPreviewPixmapView* COrvikPreviewView::stillImageTarget() const {
  return (m_fullScreen || stillImageActive()) ? getPixmapView() : nullptr;
}

long COrvikPreviewView::DoMenuCommand(long command) {
  // False without an owner, and for a preview window in full screen; the record commands below
  // then do nothing. A catalog window's pane keeps them in full screen.
  const bool normal = m_owner && !(m_inWindow && m_fullScreen);
  // The toolbar's buttons and the context menu's items reach the shown
  // still image here, whichever commander has the keys.
  if (stillImageCommand(command))
    if (CPreviewPixmapView* still = stillImageTarget()) return still->DoMenuCommand(command);
  switch (command) {
    case 4:
    case 5:
    case 7:
    case 8:
    case 90:
    case 93:
    case 96:
    case 97:
    case 98:
    case 99: return normal ? recordCommand(command) : 0;
    // Returning 0 ends these commands here, so they do not travel on to the base commander.
    // UpdateMenuStatus disables the same ids.
    case 10:
    case 12:
    case 13:
    case 14: return 0;
    // Reached only when no still image takes commands, as with a movie view active; the image
    // commands missing from this list go on to the base commander.
    case 71:
    case 316:
    case 317:
    case 342:
    case 344:
    case 345: return 0;
    case 307:
    case 308:
    case 309:
    case 310: moveTo(command, 0); return 0;
    default: break;
  }
  if (command >= 1100 && command <= 1219) {
    const long base = CP_M_Commander::DoMenuCommand(command);
    // The base class gets the first chance at this range; a result of -1 or 1 passes the command
    // on to the owner for the shown record.
    if (base != -1 && base != 1) return base;
    return recordCommand(command);
  }
  return CP_M_Commander::DoMenuCommand(command);
}

void COrvikPreviewView::UpdateMenuStatus(long command, CP_M_MenuEnabler* enabler) {
  const bool normal = m_owner && !(m_inWindow && m_fullScreen);
  if (stillImageCommand(command))
    if (CPreviewPixmapView* still = stillImageTarget()) {
      still->UpdateMenuStatus(command, enabler);
      return;
    }
  LONG count = 0;
  const bool counted = m_collection && SUCCEEDED(m_collection->GetRecordCount(&count));
  switch (command) {
    case 4:
    case 5:
    case 7:
    case 8:
    case 90:
    case 93:
    case 96:
    case 97:
    case 98:
    case 99:
      // Enables but never disables, so an item that is not allowed keeps the state it came with.
      if (normal && m_owner->previewCommandAllowed(command)) enabler->EnableItem(command);
      return;
    case 10:
    case 12:
    case 13:
    case 14: enabler->DisableItem(command); return;
    case 71:
    case 316:
    case 317:
    case 342:
    case 344:
    case 345: enabler->DisableItem(command); return;
    case 307:
    case 308:
      enabler->SetItemText(command, menuText(command == 307 ? 52136 : 52137));
      // With 3 records and position 2, first and previous are enabled, while next and last are
      // not, because 2 < 2 fails. An unreadable count disables all four.
      if (m_position > 0 && counted && count > 0) enabler->EnableItem(command);
      else enabler->DisableItem(command);
      return;
    case 309:
    case 310:
      enabler->SetItemText(command, menuText(command == 309 ? 52138 : 52139));
      if (counted && count > 0 && m_position < count - 1) enabler->EnableItem(command);
      else enabler->DisableItem(command);
      if (m_toolbar) m_tooltipsPending = 1;
      return;
    case 323: enabler->EnableItem(command); return;
    default: break;
  }
  if (command >= 1100 && command <= 1219) {
    // The base class sets the state first, and the owner can then enable what the base left
    // disabled.
    CP_M_Commander::UpdateMenuStatus(command, enabler);
    if (m_owner && m_owner->previewCommandAllowed(command)) enabler->EnableItem(command);
    return;
  }
  CP_M_Commander::UpdateMenuStatus(command, enabler);
}

bool COrvikPreviewView::OnKeyDown(long key, CP_Event* event) {
  // Character keys go straight to the base class; the codes compared below are special keys, held
  // in the low 16 bits.
  if (key & kCP_CharacterKey) return CP_M_Commander::OnKeyDown(key, event);
  switch (key & 0xFFFF) {
    case 27:
    case 32:
      // In a catalog window's pane Escape and space are the window's.
      return CP_M_Commander::OnKeyDown(key, event);
    case kCP_KeyLeft:
    case kCP_KeyRight:
    case kCP_KeyUp:
    // Arrow keys count as handled though they do nothing here, which keeps them from reaching the
    // commander above.
    case kCP_KeyDown: return true;
    case kCP_KeyHome: moveTo(307, 0); return true;
    case kCP_KeyEnd: moveTo(310, 0); return true;
    case kCP_KeyPageUp: moveTo(308, 0); return true;
    case kCP_KeyPageDown: moveTo(309, 0); return true;
    default: return CP_M_Commander::OnKeyDown(key, event);
  }
}

void COrvikPreviewView::ListenForMessage(const CP_Message& message) {
  if (message.kind != 0 || !message.sender) return;
  if (message.code == kPreviewCommandsChanged && m_toolbar) m_tooltipsPending = 1;
  // Changes in a sub-view are passed on as the container's own. Its own messages are left out,
  // since answering them with the same broadcast would never end.
  if (message.code == kPreviewChanged && message.sender != this) {
    BroadcastMessage(0, kPreviewChanged);
    if (m_owner) m_owner->previewUpdateCounts();
  }
}

void COrvikPreviewView::Show() {
  CP_View::Show();
  if (m_owner) m_owner->previewUpdateCounts();
}

// Clears the view but keeps m_loadedRef and m_position. Show does not load anything, so a caller
// that wants the record back asks for it, for example with moveTo(-1, 0).
void COrvikPreviewView::HideSelf() {
  stopAudio();
  hideSubViews();
  if (CPreviewPixmapView* view = getPixmapView()) view->releasePixmap();
  m_activeView = nullptr;
}

void COrvikPreviewView::OnDrawSelf() {
  if (CP_Canvas* canvas = GetCanvas()) {
    canvas->SetForegroundColor(CP_RGBColor::From8(160, 160, 160));
    // Draws in the one row left free between the toolbar, which ends at 28, and the sub-views,
    // which start at 29.
    canvas->DrawLine({0, kToolbarHeight}, {32000, kToolbarHeight});
  }
}

long COrvikPreviewView::DoContextMenu(const CP_Point& globalPoint) {
  // The shown sub-view takes the commands, as its keys do.
  becomeTarget();
  // The menu is attached on each call because full screen can have begun or ended since the last
  // one.
  AttachContextMenu(m_fullScreen ? m_fullScreenContextMenu : m_contextMenu);
  return CP_View::DoContextMenu(globalPoint);
}
