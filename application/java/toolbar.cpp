/*
 * Gives Java the application's main toolbar and its buttons as counted adapter objects whose work
 * is handed to the user-interface thread. Adapter operations that look up or change buttons go
 * through onToolbar, which finds the toolbar on that thread and turns the work's answer into 1 or
 * 0. Button operations go through readButton, or onUIThread directly, on the framework button
 * held. A framework button that is found gets a new CToolbarButton, which keeps a count on both
 * the button and the adapter. Pictures arrive as packs that are checked before decoding, and a
 * button's command travels back to Java through fireToolbarButtonAction.
 */
#include "application/java/toolbar.h"

#include <new>
#include <vector>

#include "application/base/start_state.h"
#include "application/java/java_event_manager.h"
#include "application/java/java_wrapper.h"
#include "application/java/ui_thread.h"
#include "platform/orvik/error_state.h"
#include "platform/orvik/interface_ptr.h"
#include "platform/orvik/java_bridge.h"
#include "platform/orvik/pack.h"
#include "platform/orvik/pixmap.h"
#include "platform/orvik/ui/ui_menu.h"
#include "platform/orvik/widgets/wdg_pictures.h"
#include "platform/orvik/ui/ui_geometry.h"
#include "platform/orvik/widgets/wdg_toolbar.h"
#include "platform/win32/picture_budget.h"

namespace {

constexpr const char* kSource = "QuorvelToolbar";

// Runs `work(toolbar)` on the user-interface thread with the main toolbar:
// its result, or 0 with error 3003 (reported on the calling thread, which hands
// it to Java) when the application has none.
template <class Work>
long onToolbar(Work&& work) {
  // Three answers come back: -1 for no toolbar, 0 for work that failed, 1 for work done. The -1
  // keeps a missing toolbar apart from a refused operation, so error 3003 is not reported for an
  // index that merely finds no button.
  const long done = onUIThread([&]() -> long {
    CUI_Toolbar* toolbar = CUI_Toolbar::Main();
    if (!toolbar) return -1;
    return work(toolbar) ? 1 : 0;
  });
  if (done < 0) uerNoError_func(kErrComponent, 0, 0, 0, kSource, __LINE__);
  return done > 0 ? 1 : 0;
}

// A button on a toolbar is drawn again with its change.
void redraw(CUI_ToolbarButton* button) {
  // A button without a pane has nothing on the screen to repaint; its changed state is enough.
  if (button->pane) button->pane->DoRefresh();
}

}  // namespace

// ---- the adapter ----

long CQuorvelToolbar::Release() {
  // The count is atomic, so when two holders let go at once just one of them sees 0 and deletes.
  // The destructor is private, which makes this the way an adapter ends.
  const long left = --m_count;
  if (left == 0) delete this;
  return left;
}

long CQuorvelToolbar::initialize(CApplicationHost* application) {
  // Kept as a plain pointer with no count taken, so the host has to outlive its use through
  // application().
  m_application = application;
  return 1;
}

long CQuorvelToolbar::countButtons(long* count) const {
  *count = 0;
  // The comma expression makes the work true whatever the count is, so an empty toolbar answers 1
  // with *count 0, not a failure.
  return onToolbar([&](CUI_Toolbar* toolbar) { return *count = toolbar->countButtons(), true; });
}

// Makes the Java-side object for a framework button already found. It is called from work running
// on the user-interface thread, because attach touches the framework button's count directly. *out
// is written last, so it stays null when memory runs out.
long CQuorvelToolbar::wrap(CUI_ToolbarButton* found, CToolbarButton** out) {
  auto* button = new (std::nothrow) CToolbarButton;
  if (!button) return uerNoError_func(kErrOutOfMemory, 0, 0, 0, kSource, __LINE__), 0;
  // A new object starts at count 0; this one count belongs to the caller, who must release it.
  button->AddRef();
  button->attach(this, found);
  *out = button;
  return 1;
}

long CQuorvelToolbar::getButton(long index, CToolbarButton** out) {
  *out = nullptr;
  // Lookup and wrapping share one hand-over, so the framework button has its new count before
  // other work on that thread can remove it from the toolbar.
  return onToolbar([&](CUI_Toolbar* toolbar) {
    CUI_ToolbarButton* found = toolbar->getButton(index);
    return found && wrap(found, out);
  });
}

long CQuorvelToolbar::getButtonByID(long command, CToolbarButton** out) {
  *out = nullptr;
  return onToolbar([&](CUI_Toolbar* toolbar) {
    CUI_ToolbarButton* found = toolbar->getButtonByID(command);
    return found && wrap(found, out);
  });
}

// The button object and the toolbar end up with separate counts on the same framework button, so
// the Java object can go away while the button stays on the toolbar. A null button object, or one
// without a framework button, is refused before the hand-over and reports no error.
long CQuorvelToolbar::addButton(long index, CToolbarButton* button) {
  CUI_ToolbarButton* framework = button ? button->frameworkButton() : nullptr;
  if (!framework) return 0;
  return onToolbar([&](CUI_Toolbar* toolbar) {
    button->setToolbar(this);
    // The toolbar's own count on the button.
    framework->AddRef();
    // When the insertion is refused, the count taken for the toolbar is given back, since nobody
    // else would release it.
    if (!toolbar->addButton(index, framework)) {
      framework->Release();
      return false;
    }
    toolbar->UpdateButtonStates();
    // A visible toolbar is shown again after the change; a hidden one stays hidden.
    if (toolbar->IsVisible()) toolbar->Show();
    return true;
  });
}

long CQuorvelToolbar::removeButtonAt(long index) {
  return onToolbar([&](CUI_Toolbar* toolbar) {
    if (!toolbar->removeButtonAt(index)) return false;
    if (toolbar->IsVisible()) toolbar->Show();
    return true;
  });
}

long CQuorvelToolbar::addSeparator(long index) {
  auto* made = new (std::nothrow) CToolbarButton;
  if (!made) return uerNoError_func(kErrOutOfMemory, 0, 0, 0, kSource, __LINE__), 0;
  // Holds the object for the length of this call. The framework separator outlives it through the
  // count addButton takes for the toolbar.
  const CInterfacePtr<CToolbarButton> separator(made);
  return separator->initializeSeparator() && addButton(index, separator.get());
}

long CQuorvelToolbar::hashCode() const {
  const auto address = reinterpret_cast<uintptr_t>(CUI_Toolbar::Main());
  // Unsigned 32-bit arithmetic lets the product wrap without undefined behaviour. An address of
  // 4096 gives 4096 * 17 + 13 = 69645; without a main toolbar the address is 0 and the hash 13.
  return static_cast<long>(static_cast<int32_t>(static_cast<uint32_t>(address) * 17u + 13u));
}

// ---- buttons ----

CToolbarButton::~CToolbarButton() {
  // The last Release may happen on a different thread, so the framework button's count is dropped
  // on the user-interface thread and waited for. The adapter's count is atomic and needs no
  // hand-over.
  if (m_button) onUIThread([&] { return m_button->Release(), 1L; });
  if (m_toolbar) m_toolbar->Release();
}

long CToolbarButton::Release() {
  const long left = --m_count;
  if (left == 0) delete this;
  return left;
}

// For an object that holds no framework button yet: m_button is set without releasing an earlier
// one. The same goes for initializeSeparator.
long CToolbarButton::initialize(long command) {
  auto* button = new (std::nothrow) CUI_ToolbarButton;
  if (!button) return uerNoError_func(kErrOutOfMemory, 0, 0, 0, kSource, __LINE__), 0;
  button->initialize(kTB_KindButton, command, -1);
  m_button = button;  // the maker's count is this object's
  return 1;
}

long CToolbarButton::initializeSeparator() {
  auto* button = new (std::nothrow) CUI_ToolbarButton;
  if (!button) return uerNoError_func(kErrOutOfMemory, 0, 0, 0, kSource, __LINE__), 0;
  // A separator carries the command -1 in place of one of its own.
  button->initialize(1, -1, -1);
  m_button = button;
  return 1;
}

long CToolbarButton::attach(CQuorvelToolbar* toolbar, CUI_ToolbarButton* button) {
  setToolbar(toolbar);
  // The new button is counted before the old one is released, so attaching the button already held
  // cannot destroy it in between.
  if (button) button->AddRef();
  if (m_button) m_button->Release();
  m_button = button;
  return 1;
}

long CToolbarButton::setToolbar(CQuorvelToolbar* toolbar) {
  // Takes the new count first for the same reason as attach. The button counts its adapter but the
  // adapter holds no buttons, so the two cannot keep each other alive.
  if (toolbar) toolbar->AddRef();
  if (m_toolbar) m_toolbar->Release();
  m_toolbar = toolbar;
  return 1;
}

namespace {

// A read of the framework button on the user-interface thread.
template <class Read>
long readButton(CUI_ToolbarButton* button, Read&& read) {
  // Serves the setters too. Without a framework button it answers 0 with no hand-over; otherwise
  // the comma gives 1 once the read has run. The callers' lambdas capture by reference, which
  // works because onUIThread waits for the work to finish.
  return button && onUIThread([&] { return read(button), 1L; });
}

}  // namespace

long CToolbarButton::getCommand(long* command) const {
  return readButton(m_button, [&](CUI_ToolbarButton* b) { *command = b->command; });
}

long CToolbarButton::isSeparator(long* answer) const {
  // The kind is a set of bits, so it is tested with a mask and not compared for equality.
  return readButton(m_button, [&](CUI_ToolbarButton* b) { *answer = (b->kind & kTB_KindSeparator) ? 1 : 0; });
}

long CToolbarButton::isText(long* answer) const {
  return readButton(m_button, [&](CUI_ToolbarButton* b) { *answer = (b->kind & kTB_KindTextField) ? 1 : 0; });
}

long CToolbarButton::enable(bool on) {
  return readButton(m_button, [&](CUI_ToolbarButton* b) {
    // Changes just the enabled bit and leaves the other state bits as they were, then redraws so
    // that the screen follows.
    b->state = on ? (b->state | kTB_StateEnabled) : (b->state & ~kTB_StateEnabled);
    redraw(b);
  });
}

long CToolbarButton::isEnabled(long* answer) const {
  return readButton(m_button, [&](CUI_ToolbarButton* b) { *answer = (b->state & kTB_StateEnabled) ? 1 : 0; });
}

long CToolbarButton::setActionCommand(const CXString& text) {
  return readButton(m_button, [&](CUI_ToolbarButton* b) { b->actionCommand = text; });
}

long CToolbarButton::getActionCommand(CXString* text) const {
  return readButton(m_button, [&](CUI_ToolbarButton* b) { *text = b->actionCommand; });
}

long CToolbarButton::setTooltip(const CXString& text) {
  return readButton(m_button, [&](CUI_ToolbarButton* b) {
    // A separator or text field still answers 1, with nothing set, so callers cannot tell from the
    // result that the tooltip was ignored.
    if (!(b->kind & (kTB_KindSeparator | kTB_KindTextField))) b->setTooltipText(text);
  });
}

long CToolbarButton::getTooltip(CXString* text) const {
  // Emptied before the hand-over, so the caller gets an empty text also when there is no framework
  // button or the kind has no tooltip.
  text->setEmpty();
  return readButton(m_button, [&](CUI_ToolbarButton* b) {
    if (!(b->kind & (kTB_KindSeparator | kTB_KindTextField))) *text = b->getTooltip();
  });
}

long CToolbarButton::getText(CXString* text, long* isField) const {
  *isField = 0;
  return readButton(m_button, [&](CUI_ToolbarButton* b) {
    // For other kinds *text is left untouched; *isField has to be looked at first.
    if (!(b->kind & kTB_KindTextField)) return;
    *isField = 1;
    *text = b->getFieldText();
  });
}

long CToolbarButton::getPixmapPack(long style, CPack* out, long* has) const {
  *has = 0;
  // Starts at 1 so that a button without a picture of this style succeeds with *has 0. It becomes
  // 0 when packing an existing picture fails, and then the whole call fails.
  long made = 1;
  const long read = readButton(m_button, [&](CUI_ToolbarButton* b) {
    CUI_Picture* picture = b->getPicture(style);
    if (!picture) return;
    made = opmPixmapPackOfPixels(picture->Pixels().data(), picture->GetSize().width, picture->GetSize().height, out);
    *has = made;
  });
  return read && made;
}

long CToolbarButton::setPixmapPack(long style, const CPack& pack) {
  if (!m_button) return 0;
  if (style < 0 || style > 2) {
    uerNoModuleErr_func(kErrComponent, "", ("no picture style " + std::to_string(style)).c_str(), 0, 0, "", kSource,
                        __LINE__);
    return 0;
  }
  // Filled on the user-interface thread and reported after the wait, on the calling thread, as
  // with the missing toolbar in onToolbar.
  std::string why;
  const long done = onUIThread([&] {
    CUI_Toolbar* toolbar = CUI_Toolbar::Main();
    // The picture is made on the toolbar's background colour, or on white when there is no main
    // toolbar to ask.
    CUI_Picture* picture = toolbarPictureFromPack(pack, toolbar ? toolbar->GetBackgroundColor() : CP_RGB_WHITE, &why);
    if (!picture) return 0L;
    m_button->setPicture(style, picture);
    // The new picture came with one count for this code, which is given up once the button has
    // been handed the picture.
    picture->RemoveReference();
    return 1L;
  });
  if (!done) uerNoModuleErr_func(kErrComponent, "", why.c_str(), 0, 0, "", kSource, __LINE__);
  return done;
}

// Registration goes by command number, so buttons that share a command share the handler. Without
// an application host or an event manager there is nothing to register with, and the call counts
// as done.
long CToolbarButton::useCustomActionHandler(bool flag) {
  long command = 0;
  if (!getCommand(&command)) return 0;
  CJavaEventManager* manager = getApplicationHost() ? javaEventManager() : nullptr;
  // A number the manager refuses is this native's failure.
  return !manager || manager->setToolbarButtonListener(command, flag ? 1 : 0);
}

long CToolbarButton::hashCode() const {
  const auto address = reinterpret_cast<uintptr_t>(m_button);
  // Based on the framework button, so two objects wrapping the same button hash alike, in step
  // with equals. Without a framework button the hash is 0, and equals is false even for the object
  // itself.
  return m_button ? static_cast<long>(static_cast<int32_t>(static_cast<uint32_t>(address) * 17u + 13u)) : 0;
}

// ---- the action ----

long CToolbarAction::doAction() {
  // The action takes no counts on the toolbar or button, so its maker keeps both alive until run
  // returns. The operations called here find themselves on the user-interface thread already and
  // run at once.
  if (!m_toolbar) return 0;
  switch (m_opcode) {
    case 0: return m_toolbar->addButton(static_cast<long>(m_index), m_button);
    case 1: return m_toolbar->removeButtonAt(static_cast<long>(m_index));
    case 2: return m_toolbar->addSeparator(static_cast<long>(m_index));
    default: return 0;
  }
}

// ---- pictures ----

CUI_Picture* toolbarPictureFromPack(const CPack& pack, const CP_RGBColor& background, std::string* why) {
  auto refuse = [&](const std::string& reason) -> CUI_Picture* {
    *why = "the toolbar picture's pack is no pixmap pack: " + reason;
    return nullptr;
  };
  if (pack.isList()) return refuse("a list");
  int32_t compression = -1, width = 0, height = 0, depth = 0;
  if (!pack.getInt32(fourCC("TCom"), compression)) return refuse("no 'TCom'");
  if (compression != 0 && compression != 2) return refuse("unknown 'TCom' " + std::to_string(compression));
  const PackItem* data = pack.find(fourCC("TDat"));
  // An item that holds a nested pack in place of bytes is refused like a missing one.
  if (!data || data->pack) return refuse("no 'TDat'");
  if (compression == 0) {
    if (!pack.getInt32(fourCC("TWid"), width) || !pack.getInt32(fourCC("THei"), height) ||
        !pack.getInt32(fourCC("TBpp"), depth))
      return refuse("no 'TWid', 'THei' or 'TBpp'");
    if (width <= 0 || height <= 0 || width > kPixmapMaxSide || height > kPixmapMaxSide)
      return refuse("a size of " + std::to_string(width) + " x " + std::to_string(height));
    if (depth != 1 && depth != 8 && depth != 24 && depth != 32) return refuse("a depth of " + std::to_string(depth));
    // Rows are rounded up to whole bytes: 10 pixels of depth 1 need (10 + 7) / 8 = 2 bytes, so 3
    // rows need 6. The sides were bounded above, and size_t keeps the product from being computed
    // in 32-bit int.
    const size_t needed = (size_t(depth) * size_t(width) + 7) / 8 * size_t(height);
    if (data->data.size() < needed)
      return refuse(std::to_string(data->data.size()) + " pixel bytes of " + std::to_string(needed));
  }
  // The pixmap and the picture made of it, 4 bytes a pixel each, within the
  // decoding budget (a JPEG's header gives its sides).
  if (compression == 2) {
    JpegHeader header;
    if (opmReadJPEGHeader(data->data.data(), data->data.size(), &header)) width = header.width, height = header.height;
  }
  // The 8 is two copies of 4 bytes: a 1000 x 500 picture is weighed as 4,000,000 bytes. This comes
  // before decoding, so an oversized picture is refused before its memory is asked for.
  if (std::string over; width > 0 && height > 0 && !pictureFitsBudget(uint64_t(width), uint64_t(height), 8, &over))
    return refuse(over);
  CInterfacePtr<IPixmap> pixmap;
  pixmap.attach(opmPixmapFromPack(pack));
  if (!pixmap) return refuse("JPEG data that does not decode");
  LONG d = 0, w = 0, h = 0;
  const uint32_t* pixels = nullptr;
  CUI_Picture* picture = nullptr;
  if (SUCCEEDED(pixmap->GetInfo(&d, &w, &h)) && SUCCEEDED(pixmap->GetNativePixels(&pixels))) {
    picture = new (std::nothrow) CUI_Picture;
    if (picture && !picture->initialize(pixels, CP_Size(w, h), background)) {
      // A picture that fails to initialize gives back its count here, and the null pointer leads
      // to the refusal below.
      picture->RemoveReference();
      picture = nullptr;
    }
  }
  pixmap.release();
  return picture ? picture : refuse("a picture that cannot be made");
}

// ---- delivery ----

long fireToolbarButtonAction(JNIEnv* env, long command) {
  auto* made = new (std::nothrow) CQuorvelToolbar;
  if (!made) return uerNoError_func(kErrOutOfMemory, 0, 0, 0, kSource, __LINE__), 0;
  // The adapter lives for this call; the button object found through it holds its own count on it.
  const CInterfacePtr<CQuorvelToolbar> adapter(made);
  adapter->initialize(getApplicationHost());
  CInterfacePtr<CToolbarButton> button;
  long done = 0;
  if (adapter->getButtonByID(command, button.put())) {
    jobject javaButton = nullptr;
    JToolbarButton* wrapper = JToolbarButton::create(button.get());
    if (wrapper && !to_jobject(env, "ui/ToolbarButton", wrapper, &javaButton)) {
      // No Java object took the wrapper over, so its count is dropped here.
      wrapper->Release();
      javaButton = nullptr;
    }
    // From here a null at one step makes the next null as well, so no JNI call is made on a
    // missing object or class.
    jclass c = javaButton ? env->GetObjectClass(javaButton) : nullptr;
    jmethodID m = c ? env->GetMethodID(c, "fireHandleAction", "()V") : nullptr;
    if (m) {
      env->CallVoidMethod(javaButton, m);
      done = 1;  // the call was made, whatever Java threw
    }
    // Also needed when the method lookup failed: GetMethodID leaves an exception pending then, and
    // further JNI calls must not run into it.
    javaDescribeAndClear(env);
    // Local references on a thread that does not return to Java would pile up with each delivery,
    // so they are deleted here.
    if (c) env->DeleteLocalRef(c);
    if (javaButton) env->DeleteLocalRef(javaButton);
  }
  return done;
}
