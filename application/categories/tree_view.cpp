#include "application/categories/tree_view.h"

#include <algorithm>
#include <cstdlib>

#include "application/base/start_state.h"
#include "platform/orvik/error_state.h"
#include "platform/orvik/time_utils.h"
#include "platform/orvik/ui/ui_mdi.h"
#include "platform/orvik/ui/ui_menu.h"
#include "platform/orvik/widgets/wdg_mouse_tracker.h"
#include "platform/orvik/widgets/wdg_pictures.h"
#include "platform/orvik/widgets/wdg_printer.h"
#include "platform/orvik/widgets/wdg_text_field.h"
#include "platform/win32/controls/clipboard_api.h"
#include "platform/win32/controls/control_messages.h"
#include "platform/win32/controls/resource_api.h"
#include "platform/win32/controls/scroll_api.h"
#include "platform/win32/gdi/gdi.h"
#include "platform/win32/kernel/module.h"
#include "platform/win32/user/system_metrics.h"
#include "platform/win32/user/timer_api.h"
#include "platform/win32/user/user.h"

bool gTreeDragDropped = false;

namespace {
constexpr UINT kFileListFormat = 15;  // CF_HDROP
}  // namespace

namespace {

constexpr long kIndent = 18;
constexpr long kExpander = 16;
constexpr long kTopInset = 2;
constexpr UINT_PTR kRenameTimerID = 1;

UINT g_treeDragFormat = 0;
double g_lastTypeAheadTime = 0;
bool g_inEndRename = false;

struct Modifiers {
  bool shift = false;
  bool control = false;
};

// The modifiers of the key being handled (keys carry their own).
const Modifiers* g_keyModifiers = nullptr;

Modifiers modifiersOf(CP_Event* event) {
  if (g_keyModifiers) return *g_keyModifiers;
  Modifiers m;
  if (event && event->HasMessage()) {
    const UINT code = event->MessageCode();
    if (code >= WM_MOUSEFIRST && code <= WM_MOUSELAST) {
      const WPARAM w = event->GetMessage().wParam;
      m.shift = (w & MK_SHIFT) != 0;
      m.control = (w & MK_CONTROL) != 0;
      return m;
    }
  }
  m.shift = CP_IsKeyDown(VK_SHIFT);
  m.control = CP_IsKeyDown(VK_CONTROL);
  return m;
}

// The expander bitmaps of the resources: 1000 none, 1001 collapsed, 1002 expanded.
HBITMAP expanderBitmap(int id) {
  static HBITMAP bitmaps[3] = {};
  static bool loaded[3] = {};
  const int i = id - 1000;
  if (i < 0 || i > 2) return nullptr;
  if (!loaded[i]) {
    loaded[i] = true;
    bitmaps[i] = LoadBitmapA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(id));
  }
  return bitmaps[i];
}

CXString nameOf(const unsigned char* pascal) {
  CXString s;
  s.setPStr(pascal);
  return s;
}

}  // namespace

void setTreeDragFormat() { g_treeDragFormat = RegisterClipboardFormatA("Cat6"); }
UINT CTreeView::getTreeDragFormat() {
  if (!g_treeDragFormat) setTreeDragFormat();
  return g_treeDragFormat;
}

// ---- construction ----

CTreeView::CTreeView(CP_Pane* superView, CP_M_Commander* superCommander, const CP_S_PaneInfo& info,
                     long noRenameField)
    : CP_View(info), CP_M_Commander(superCommander), m_noRenameField(noRenameField) {
  if (superView && !info.superView) PutInside(superView);
  CreatePaneChildWindow(WS_VSCROLL | WS_HSCROLL);
  SetBackgroundColor(m_background);
  Init_SmallSystem_CP_Font(m_font);
  const CP_StringMetrics metrics = GetStringMetrics(nullptr, "Xg");
  m_textHeight = metrics.ascent + metrics.descent;
  m_rowHeight = std::max(16L, m_textHeight + 4);
  if (!noRenameField) {
    m_renameField = new CP_TextField_SingleLine(this, CP_Rect(0, 0, m_rowHeight, 100), this);
    m_renameField->Hide();
    m_renameField->AddListener(this);
  }
}

CTreeView::~CTreeView() {
  killRenameTimer();
  SetDestPane(nullptr);
  if (m_model) detachModel();
  if (m_emptyMenu) m_emptyMenu->Release();
  if (m_selectionMenu) m_selectionMenu->Release();
}

void CTreeView::setModel(CTreeBase* model) {
  if (m_model) detachModel();
  m_model = model;
  if (model) model->setView(this);
  m_dropRow = -1;
  m_visibleRows = std::max(0L, (GetFrameSize().height - kTopInset) / m_rowHeight);
  if (!model) return;
  recountRows();
  updateScrollBars();
  for (long kind = 0; kind < 2; ++kind) {
    CUI_Menu* menu = model->getContextMenu(kind);
    CUI_Menu*& slot = kind ? m_selectionMenu : m_emptyMenu;
    if (slot) slot->Release();
    slot = menu;
    if (!menu) continue;
    menu->AddRef();
    if (CUI_MenuBar* bar = CUI_MenuBar::Instance()) bar->addContextMenu(menu);
    menu->cleanZABItems();
  }
  AttachContextMenu(m_emptyMenu);
  SetDestPane(this);
}

void CTreeView::detachModel() {
  endRename(true, true);
  for (CUI_Menu** slot : {&m_emptyMenu, &m_selectionMenu}) {
    if (!*slot) continue;
    if (CUI_MenuBar* bar = CUI_MenuBar::Instance()) bar->removeContextMenu(*slot);
    (*slot)->Release();
    *slot = nullptr;
  }
  AttachContextMenu(nullptr);
  if (m_model) {
    m_model->releaseRecords();
    m_model->setView(nullptr);
  }
  m_model = nullptr;
  m_rowCount = 0;
  m_focusRow = m_anchorRow = -1;
}

// ---- geometry ----

CP_Rect CTreeView::localBounds() const { return CP_Rect(0, 0, GetFrameSize().height, GetFrameSize().width); }

long CTreeView::rowArea(CP_Rect* area) const {
  CP_Rect r = localBounds();
  if (m_vBar) r.right -= GetSystemMetrics(SM_CXVSCROLL);
  if (m_hBar) r.bottom -= GetSystemMetrics(SM_CYHSCROLL);
  if (area) *area = r;
  return r.Width();
}

CP_Rect CTreeView::rowRect(long row) const {
  if (m_printing) {
    const long h = m_hScale * m_vScale * m_rowHeight;
    const long top = (row - m_firstPrintedRow) * h;
    return CP_Rect(top, 0, top + h, 32767);
  }
  CP_Rect area;
  rowArea(&area);
  const long top = kTopInset + (row - m_firstRow) * m_rowHeight;
  return CP_Rect(top, area.left - m_hOffset, top + m_rowHeight, std::max(area.right, m_contentWidth) - m_hOffset);
}

CP_Rect CTreeView::expanderRect(long row, long level) const {
  const CP_Rect r = rowRect(row);
  if (m_printing) {
    const long left = (kIndent * level - kIndent) * m_hScale + m_pageOffset.h;
    const long size = kExpander * m_vScale;
    const long top = r.top + (r.Height() - size) / 2 + m_pageOffset.v;
    return CP_Rect(top, left, top + size, left + size);
  }
  const long left = kIndent * level - kIndent - m_hOffset;
  const long top = r.top + (m_rowHeight - kExpander) / 2;
  return CP_Rect(top, left, top + kExpander, left + kExpander);
}

CP_Rect CTreeView::nameRect(long row, long level, const CXString& name) {
  CP_Rect r = rowRect(row);
  const long start = r.left + kIndent * level + 2;
  CP_Font font = m_printFont && m_printing ? *m_printFont : m_font;
  if (level == 1) font.SetStyle(kCP_FontBold);
  CP_Canvas* canvas = m_drawCanvas;
  long width = 0;
  if (canvas) {
    font.UseInCanvas(canvas);
    width = canvas->MeasureText(name).width;
    m_font.UseInCanvas(canvas);
  } else {
    width = GetStringMetrics(nullptr, name).width + (level == 1 ? name.length() / 2 : 0);
  }
  if (m_printing) return CP_Rect(r.top, start, r.bottom, start + width + 2);
  const long inset = (m_rowHeight - m_textHeight) / 2 - 1;
  long right = start + width + 2;
  if (m_vBar) right = std::min(right, localBounds().right - 16);
  return CP_Rect(r.top + inset, start, r.bottom - inset, right);
}

long CTreeView::levelOf(long row) { return m_model ? m_model->getRowLevel(row) : 1; }

long CTreeView::rowAtPoint(const CP_Point& p) {
  if (p.v < 0 || !m_model) return -1;
  const long row = (p.v - kTopInset) / m_rowHeight + m_firstRow;
  if (p.v < kTopInset || row >= m_rowCount || row >= m_firstRow + m_visibleRows) return -1;
  const long level = levelOf(row);
  CXString name;
  m_model->getRowName(row, name);
  const CP_Rect expander = expanderRect(row, level);
  const CP_Rect label = nameRect(row, level, name);
  const CP_Rect hit(rowRect(row).top, expander.left, rowRect(row).bottom, label.right);
  return hit.Contains(p) ? row : -1;
}

// ---- counts and scroll bars ----

long CTreeView::recountRows() {
  m_rowCount = m_model ? m_model->countRows() : 0;
  m_firstRow = std::min(m_firstRow, std::max(0L, m_rowCount - m_visibleRows));
  m_firstRow = std::max(0L, m_firstRow);
  BroadcastMessage(0, kTreeMsgRowsCounted);
  return 1;
}

namespace {
struct Measure {
  CTreeView* view;
  long width = 0;
};
}  // namespace

void CTreeView::updateScrollBars() {
  HWND hwnd = GetPlatformWindow();
  const long height = GetFrameSize().height;
  const bool oldV = m_vBar, oldH = m_hBar;
  if (!m_inNonClientTracking) {
    m_visibleRows = std::max(0L, (height - kTopInset) / m_rowHeight);
    m_vBar = m_rowCount - m_visibleRows > 0;
    // Content width over the visible rows only.
    m_contentWidth = 0;
    if (m_model && m_rowCount > 0) {
      struct Ctx {
        CTreeView* view;
        long width;
      } ctx{this, 0};
      m_model->enumerateRows(
          1, m_firstRow, m_visibleRows,
          [](CTreeNode node, long, const unsigned char* name, void* c) {
            auto* x = static_cast<Ctx*>(c);
            const long level = x->view->getModel()->getNodeLevel(node);
            const CXString text = nameOf(name);
            const long w = GetStringMetrics(nullptr, text).width + (level == 1 ? static_cast<long>(text.length()) / 2 : 0);
            x->width = std::max(x->width, kIndent * level + 2 + w);
            return true;
          },
          &ctx);
      m_contentWidth = ctx.width;
    }
    m_rowAreaWidth = GetFrameSize().width - (m_vBar ? GetSystemMetrics(SM_CXVSCROLL) : 0);
    m_hOverflow = m_contentWidth - m_rowAreaWidth;
    m_hOffset = std::clamp(m_hOffset, 0L, std::max(0L, m_hOverflow));
    m_hBar = m_hOverflow > 0;
    if (oldH && !m_hBar && m_firstRow + m_visibleRows >= m_rowCount && m_firstRow > 0) {
      --m_firstRow;
      DoRefresh();
    }
    m_visibleRows = std::max(0L, (height - (m_hBar ? 16 : 0) - kTopInset) / m_rowHeight);
    m_vBar = m_rowCount - m_visibleRows > 0;
    if (hwnd) {
      SCROLLINFO v{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE, 0, static_cast<int>(std::max(0L, m_rowCount - 1)),
                   static_cast<UINT>(m_visibleRows), 0, 0};
      SetScrollInfo(hwnd, SB_VERT, &v, FALSE);
      ShowScrollBar(hwnd, SB_VERT, m_vBar);
      SCROLLINFO h{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE, 0, static_cast<int>(m_contentWidth),
                   static_cast<UINT>(std::max(0L, m_rowAreaWidth)), 0, 0};
      SetScrollInfo(hwnd, SB_HORZ, &h, FALSE);
      ShowScrollBar(hwnd, SB_HORZ, m_hBar);
    }
    m_scrollBarsChanged = oldV != m_vBar || oldH != m_hBar;
  }
  if (hwnd) {
    SetScrollPos(hwnd, SB_HORZ, static_cast<int>(m_hOffset), TRUE);
    SetScrollPos(hwnd, SB_VERT, static_cast<int>(m_firstRow), TRUE);
  }
}

// ---- drawing ----

void CTreeView::redrawRow(long row) { invalidateRow(row); }

void CTreeView::invalidateRow(long row) {
  if (row < 0) {
    DoRefresh();
    return;
  }
  if (row < m_firstRow || row >= m_firstRow + m_visibleRows + 1) return;
  CP_Rect r = rowRect(row);
  r.left = 0;
  r.right = localBounds().right;
  InvalPortRect(CP_Rect(LocalToPort(r.TopLeft()), r.Size()));
}

void CTreeView::redrawSelectedRows() {
  if (!m_model) return;
  if (m_model->countSelected() > kTreeBulkRows) {
    DoRefresh();
    return;
  }
  for (long i = 0; i < m_model->countSelected(); ++i) invalidateRow(m_model->getSelectedRow(i, nullptr, nullptr, nullptr));
}

bool CTreeView::drawRowCallback(CTreeNode node, long, const unsigned char* name, void* context) {
  static_cast<CTreeView*>(context)->drawRow(node, name);
  return true;
}

void CTreeView::drawRow(CTreeNode node, const unsigned char* pascalName) {
  CP_Canvas* canvas = m_drawCanvas;
  if (!canvas || !m_model) return;
  const long row = m_model->getRowOfNode(node);
  const long level = m_model->getNodeLevel(node);
  const CP_Rect r = rowRect(row);
  if (!m_printing) {
    CP_Rect area;
    rowArea(&area);
    if (r.top < area.top || r.bottom > area.bottom) return;
    if (m_updateRect && r.Intersection(*m_updateRect).IsEmpty()) return;
  }
  // Expander.
  int bitmap = 1000;
  if (m_model->isExpanded(row, node)) bitmap = 1002;
  else if (m_model->hasChildren(row, node, nullptr)) bitmap = 1001;
  if (HBITMAP b = expanderBitmap(bitmap)) {
    CP_Rect e = expanderRect(row, level);
    if (!m_printing) {
      CP_Rect area;
      rowArea(&area);
      canvas->SetClipRect(area);
    }
    CP_Picture::DrawFromNativeBitmap(canvas, b, e);
    canvas->ClearClip();
  }
  // Name.
  const CXString name = nameOf(pascalName);
  const bool renaming = isRenaming();
  const bool selected = m_model->isNodeSelected(node);
  if (renaming && selected) return;
  const CP_Rect label = nameRect(row, level, name);
  CP_Font font = m_printing && m_printFont ? *m_printFont : m_font;
  font.SetStyle(m_model->getTextFace(row, node));
  font.UseInCanvas(canvas);
  const bool highlighted = row == m_dropRow || selected;
  CP_RGBColor color = CP_RGB_BLACK;
  if (!m_printing) {
    if (highlighted) {
      const CP_RGBColor fill = (m_active || m_inNonClientTracking) ? GetSelectionColor() : CP_RGB_GRAY_4_COLOR;
      canvas->FillRect(label, fill);
      color = m_background;
    } else {
      canvas->FillRect(label, m_background);
    }
  }
  if (m_printing || !highlighted) {
    if (level > 1 && (m_model->isNodeDimmed(node, 0))) color = CP_RGB_GRAY_5_COLOR;
    else if (m_model->getNodeFlags(node) & 0x40) color = CP_RGB_BLUE_COLOR;
  }
  canvas->SetForegroundColor(color);
  CP_Rect textRect = label;
  textRect.right = 32767;
  if (!m_printing) canvas->SetClipRect(label);
  CP_ImgShape_Text::DrawSingleLine(canvas, name, textRect);
  canvas->ClearClip();
  if (!m_printing && row == m_focusRow) {
    HDC dc = canvas->GetDC();
    CP_Rect f = label;
    f.Offset(canvas->GetOrigin().h, canvas->GetOrigin().v);
    const RECT fr = f.ToRECT();
    DrawFocusRect(dc, &fr);
  }
  m_font.UseInCanvas(canvas);
}

void CTreeView::drawVisibleRows() {
  if (!m_model || m_rowCount == 0) return;
  m_model->enumerateRows(1, m_firstRow, std::min(m_visibleRows + 1, m_rowCount - m_firstRow), drawRowCallback, this);
}

void CTreeView::OnDrawSelf() {
  if (m_drawingSuspended) {
    m_refreshPending = true;
    return;
  }
  m_hasDrawn = true;
  if (m_refreshPending) {
    m_refreshPending = false;
    DoRefresh();
    return;
  }
  CP_Canvas* canvas = GetCanvas();
  if (!IsVisible() || !canvas) return;
  CP_Rect update = m_updateRect ? *m_updateRect : localBounds();
  bool offscreen = m_offscreenRequest;
  auto* main = dynamic_cast<CUI_MDIMainWindow*>(CP_MDIMainWindow::gInstance);
  if (!m_offscreenRequest) {
    m_bandErase = false;
    if (m_shrinkAmount) {
      update.bottom -= m_shrinkAmount;
      m_shrinkAmount = 0;
      offscreen = false;
    }
  }
  if (main && main->m_bForceNextDrawTreeView) {
    main->m_bForceNextDrawTreeView = false;
    m_bandErase = false;
  }
  if (main && main->m_bMainframeResizing) {
    m_bandErase = main->m_bMainframeGettingSmaller;
    offscreen = true;
  }
  if (m_bandErase) {
    CP_Rect band = rowRect(m_firstRow + m_visibleRows);
    band.left = 0;
    band.right = localBounds().right;
    canvas->FillRect(band, m_background);
    m_bandErase = false;
    return;
  }
  const CP_Rect* savedUpdate = m_updateRect;
  m_updateRect = &update;
  if (offscreen) {
    const CP_Rect bounds = localBounds();
    CP_OffscreenPortCanvas off(bounds.Size(), canvas->GetDC());
    m_font.UseInCanvas(&off);
    m_drawCanvas = &off;
    off.FillRect(update, m_background);
    drawVisibleRows();
    m_drawCanvas = nullptr;
    m_font.UseInCanvas(canvas);
    off.CopyImage(canvas, bounds, bounds.TopLeft());
  } else {
    m_drawCanvas = canvas;
    m_font.UseInCanvas(canvas);
    canvas->FillRect(update, m_background);
    drawVisibleRows();
    m_drawCanvas = nullptr;
  }
  m_updateRect = savedUpdate;
}

void CTreeView::beginPrinting(CP_Font* font, long rowHeight, const CP_Point& pageOffset, long hScale, long vScale) {
  m_savedRowHeight = m_rowHeight;
  m_savedTextHeight = m_textHeight;
  m_rowHeight = m_textHeight = rowHeight;
  m_printFont = font;
  m_pageOffset = pageOffset;
  m_hScale = hScale;
  m_vScale = vScale;
  m_printing = true;
}

void CTreeView::drawRows(CP_Canvas* canvas, long firstRow, long count) {
  if (!m_model || !canvas) return;
  m_firstPrintedRow = firstRow;
  CP_Canvas* saved = m_drawCanvas;
  m_drawCanvas = canvas;
  m_model->enumerateRows(1, firstRow, count, drawRowCallback, this);
  m_drawCanvas = saved;
}

void CTreeView::endPrinting() {
  if (!m_printing) return;
  m_rowHeight = m_savedRowHeight;
  m_textHeight = m_savedTextHeight;
  m_hScale = m_vScale = 1;
  m_printFont = nullptr;
  m_pageOffset = {};
  m_printing = false;
}

// ---- scrolling ----

void CTreeView::ScrollViewByLong(int64_t dx, int64_t dyRows, bool refresh) {
  if (!refresh || (dx == 0 && dyRows == 0)) return;
  const long newFirst = static_cast<long>(std::max<int64_t>(
      0, std::min<int64_t>(m_firstRow + dyRows, std::max(0L, m_rowCount - m_visibleRows))));
  const long newOffset = static_cast<long>(std::clamp<int64_t>(m_hOffset + dx, 0, std::max(0L, m_hOverflow)));
  const long dy = newFirst - m_firstRow;
  const long realDx = newOffset - m_hOffset;
  if (dy == 0 && realDx == 0) return;
  if (IsVisible()) endRename(true, true);
  m_firstRow = newFirst;
  m_hOffset = newOffset;
  m_scrolled = true;
  if (std::labs(realDx) < GetFrameSize().width && std::labs(dy) < m_visibleRows && realDx == 0) {
    ScrollViewSelf(0, dy);
  } else {
    DoRefresh();
  }
  if (realDx && GetPlatformWindow()) UpdateWindow(GetPlatformWindow());
  if (HWND hwnd = GetPlatformWindow()) {
    SetScrollPos(hwnd, SB_HORZ, static_cast<int>(m_hOffset), TRUE);
    SetScrollPos(hwnd, SB_VERT, static_cast<int>(m_firstRow), TRUE);
  }
}

void CTreeView::ScrollViewSelf(int64_t, int64_t dyRows) {
  HWND hwnd = GetPlatformWindow();
  if (!hwnd) {
    DoRefresh();
    return;
  }
  CP_Rect area;
  rowArea(&area);
  const RECT r = area.ToRECT();
  ScrollWindowEx(hwnd, 0, static_cast<int>(-dyRows * m_rowHeight), &r, &r, nullptr, nullptr, SW_INVALIDATE);
}

void CTreeView::scrollToRow(long row) {
  if (row < 0 || row >= m_rowCount) return;
  if (row >= m_firstRow + m_visibleRows) ScrollViewBy(0, row - (m_firstRow + m_visibleRows - 1));
  else if (row < m_firstRow) ScrollViewBy(0, row - m_firstRow);
}

void CTreeView::autoScrollAt(const CP_Point& p) {
  CP_Rect area;
  rowArea(&area);
  long step = 0;
  if (p.v < area.top + m_rowHeight / 2 && p.v >= area.top - 1000 && m_firstRow > 0) step = -1;
  else if (p.v > area.bottom - m_rowHeight / 2 && p.v <= area.bottom + 1000 && m_firstRow + m_visibleRows < m_rowCount)
    step = 1;
  if (!step) return;
  const long before = m_firstRow;
  ScrollViewBy(0, step);
  if (m_firstRow != before) m_bandStart.v -= m_rowHeight * (m_firstRow - before);
}

// ---- selection ----

void CTreeView::deselectAll(bool broadcast) {
  if (!m_model) return;
  const long n = m_model->countSelected();
  if (n > kTreeBulkRows) {
    m_model->deselectAll();
    DoRefresh();
  } else {
    for (long i = n - 1; i >= 0; --i) {
      const long row = m_model->getSelectedRow(i, nullptr, nullptr, nullptr);
      if (row >= 0) {
        m_model->deselectRow(row);
        invalidateRow(row);
      } else {
        m_model->deselectAll();
        DoRefresh();
        break;
      }
    }
  }
  if (broadcast) broadcastSelectionChanged();
}

void CTreeView::selectRangeTo(long row) {
  if (!m_model) return;
  const long anchor = m_anchorRow < 0 ? row : m_anchorRow;
  const long first = std::min(anchor, row), last = std::max(anchor, row);
  if (last - first + 1 > kTreeBulkRows) {
    m_model->selectRange(first, last);
    return;
  }
  deselectAll(false);
  const bool skip = m_model->skipsDimmedRows();
  for (long r = first; r <= last; ++r) {
    if (skip && m_model->isRowDimmed(r, 1)) continue;
    m_model->selectRow(r);
    invalidateRow(r);
  }
}

void CTreeView::selectWithModifiers(long row, CP_Event* event, long focusOnly, long noExtend) {
  if (!m_model) return;
  const Modifiers mods = modifiersOf(event);
  const long oldFocus = m_focusRow;
  m_focusRow = row;
  invalidateRow(oldFocus);
  if (focusOnly) {
    invalidateRow(row);
    broadcastSelectionChanged();
    return;
  }
  if (mods.shift && !noExtend) {
    selectRangeTo(row);
    broadcastSelectionChanged();
    return;
  }
  if (!mods.control) {
    if (m_model->countSelected() == 1 && m_model->isRowSelected(row)) {
      m_anchorRow = row;
    } else {
      deselectAll(false);
      m_model->selectRow(row);
      invalidateRow(row);
      m_anchorRow = row;
    }
  } else {
    if (m_model->isRowSelected(row)) m_model->deselectRow(row);
    else m_model->selectRow(row);
    m_anchorRow = row;
    invalidateRow(row);
  }
  broadcastSelectionChanged();
}

void CTreeView::selectRowByKey(long row, CP_Event* event, bool control, bool shift) {
  if (!m_model) return;
  if (m_model->isRowDimmed(row, 1)) {
    const long old = m_focusRow;
    m_focusRow = row;
    invalidateRow(old);
    invalidateRow(row);
    if (!control && !shift) deselectAll(true);
    return;
  }
  selectWithModifiers(row, event, control ? 1 : 0, 0);
}

void CTreeView::updateMenusAfterSelection(long countBefore) {
  if (!m_model) return;
  if (m_model->countSelected() != countBefore) {
    CP_M_Commander::UpdateMenus();
    return;
  }
  if (m_model->countSelected() > 0) {
    if (CUI_MenuBar* bar = CUI_MenuBar::Instance())
      if (CUI_MenuItem* item = bar->getMenuItemByCommand(kTreeCmdRowCommand))
        item->setEnabled(m_model->isRowCommandEnabled(m_model->getSelectedRow(0, nullptr, nullptr, nullptr)));
  }
}

// ---- mouse ----

void CTreeView::HandleClickSelf(const CP_Point& local, CP_Event* event) {
  if (m_suppressNextClick) {
    m_suppressNextClick = false;
    return;
  }
  endRename(true, true);
  SetTargetSelf();
  CP_Pane::SetFocus();
  m_doubleClicked = false;
  if (!m_model) return;
  const long countBefore = m_model->countSelected();
  const long row = rowAtPoint(local);
  bool onExpander = false;
  if (row >= 0) {
    const CP_Rect e = expanderRect(row, levelOf(row));
    onExpander = e.Contains(local);
    if (onExpander && m_model->canExpandRow(row)) {
      if (m_model->isRowExpanded(row)) collapseRow(row, true);
      else expandRow(row, true);
      updateMenusAfterSelection(countBefore);
      CP_Cursor::SetArrow();
      return;
    }
  }
  if (row >= 0) {
    if (m_anchorRow < 0) m_anchorRow = row;
    CXString name;
    m_model->getRowName(row, name);
    CP_Rect label = nameRect(row, levelOf(row), name);
    label.top -= 1;
    if (label.Contains(local) || onExpander) clickRow(row, onExpander, event, local);
    else clickEmptyArea(local, event);
  } else {
    clickEmptyArea(local, event);
  }
  updateMenusAfterSelection(countBefore);
  CP_Cursor::SetArrow();
}

void CTreeView::clickSelectRow(long row, bool onExpander, CP_Event* event) {
  const Modifiers mods = modifiersOf(event);
  if (m_model->isRowDimmed(row, 1) && !mods.shift) {
    const long old = m_focusRow;
    m_focusRow = row;
    invalidateRow(old);
    invalidateRow(row);
    if (!mods.control) deselectAll(true);
    return;
  }
  if (m_model->isRowSelected(row) && !mods.control && !mods.shift) {
    const long old = m_focusRow;
    m_focusRow = row;
    invalidateRow(old);
    invalidateRow(row);
    return;
  }
  if (onExpander) return;
  selectWithModifiers(row, event, 0, 0);
}

void CTreeView::clickRow(long row, bool onExpander, CP_Event* event, const CP_Point& local) {
  const Modifiers mods = modifiersOf(event);
  const bool candidate = !mods.shift && !mods.control && !onExpander && m_model->countSelected() == 1 &&
                         m_model->isRowSelected(row) && m_renameField && !m_renameField->IsShown();
  if (candidate) {
    const long old = m_focusRow;
    m_focusRow = row;
    invalidateRow(old);
    invalidateRow(row);
  } else {
    clickSelectRow(row, onExpander, event);
  }
  bool dragged = false;
  if (m_model->isRowSelected(row) && !m_model->blocksDrag() && !mods.control) {
    POINT pt = LocalToPort(local).ToPOINT();
    ClientToScreen(GetPortWindow(), &pt);
    const CP_Point start(pt.x, pt.y);
    if (CP_DragStartsFrom(start)) {
      CErrorModeScope quiet(2, "TreeView", __LINE__);
      m_model->beginDrag();
      m_fileListGiven = false;
      // A file list handed out during the drag (to another program) gets the
      // categories' assets once the drag is dropped.
      if (DoDrag(start) != kCP_DropNone && m_fileListGiven) {
        gTreeDragDropped = true;
        std::vector<uint8_t> files;
        m_model->getDragData(kFileListFormat, files);
        gTreeDragDropped = false;
      }
      dragged = true;
    }
  }
  if (candidate && !dragged) startRenameTimer();
}

void CTreeView::clickEmptyArea(const CP_Point& local, CP_Event* event) {
  const long old = m_focusRow;
  m_focusRow = -1;
  invalidateRow(old);
  if (m_model->countSelected() > 0) deselectAll(true);
  if (modifiersOf(event).shift || !CP_IsKeyDown(VK_LBUTTON)) return;
  m_bandStart = local;
  m_bandStartRow = (local.v - kTopInset) / m_rowHeight + m_firstRow;
  m_bandCurrentRow = m_bandStartRow;
  m_bandChanged = false;
  CP_FunctionTracker tracker(
      [this](const CP_Point& global) {
        const CP_Point p = PortToLocal(GlobalToPort(global));
        autoScrollAt(p);
        const long current = (p.v - kTopInset) / m_rowHeight + m_firstRow;
        const long lo = std::max(0L, std::min({m_bandStartRow, m_bandCurrentRow, current}));
        const long hi = std::min(m_rowCount - 1, std::max({m_bandStartRow, m_bandCurrentRow, current}));
        const long from = std::min(m_bandStartRow, current), to = std::max(m_bandStartRow, current);
        for (long r = lo; r <= hi; ++r) {
          const bool want = r >= from && r <= to;
          if (m_model->isRowSelected(r) == want) continue;
          if (want) m_model->selectRow(r);
          else m_model->deselectRow(r);
          invalidateRow(r);
          m_bandChanged = true;
        }
        m_bandCurrentRow = current;
        if (m_bandChanged && current >= 0 && current < m_rowCount) {
          const long oldFocus = m_focusRow;
          m_focusRow = current;
          invalidateRow(oldFocus);
          invalidateRow(current);
        }
      },
      [this](const CP_Point&, bool) {
        if (m_bandChanged) broadcastSelectionChanged();
      });
  POINT pt = LocalToPort(local).ToPOINT();
  ClientToScreen(GetPortWindow(), &pt);
  tracker.Track(CP_Point(pt.x, pt.y));
}

void CTreeView::OnDoubleClick(const CP_Point& local, CP_Event* event) {
  m_suppressNextClick = true;
  if (!m_model) return;
  const long row = rowAtPoint(local);
  if (row < 0 || expanderRect(row, levelOf(row)).Contains(local)) return;
  m_doubleClicked = true;
  killRenameTimer();
  if (m_model->isRowDimmed(row, 1)) return;
  if (!m_model->isRowSelected(row)) selectWithModifiers(row, event, 0, 0);
  m_model->openSelection();
}

// From the keyboard the menu opens under the first selected row in view.
CP_Point CTreeView::GetKeyboardContextPoint() {
  const long n = m_model ? m_model->countSelected() : 0;
  for (long i = 0; i < n; ++i) {
    const long row = m_model->getSelectedRow(i, nullptr, nullptr, nullptr);
    if (row >= m_firstRow && row < m_firstRow + std::max(1L, m_visibleRows)) {
      const CP_Rect r = rowRect(row);
      return PortToGlobal(LocalToPort(CP_Point(std::max(0L, r.left) + kIndent, r.bottom)));
    }
  }
  return CP_View::GetKeyboardContextPoint();
}

long CTreeView::DoContextMenu(const CP_Point& globalPoint) {
  SetTargetSelf();
  if (!m_model) return 0;
  const CP_Point local = PortToLocal(GlobalToPort(globalPoint));
  const long row = rowAtPoint(local);
  if (row >= 0 && !m_model->isRowDimmed(row, 1) && !m_model->isRowSelected(row)) {
    deselectAll(false);
    selectWithModifiers(row, nullptr, 0, 0);
  }
  if (m_model->countSelected() == 0) {
    AttachContextMenu(m_emptyMenu);
  } else {
    if (m_selectionMenu) m_model->prepareSelectionMenu(m_selectionMenu);
    AttachContextMenu(m_selectionMenu);
  }
  return CP_Pane::DoContextMenu(globalPoint);
}

// ---- expansion ----

void CTreeView::collapseRow(long row, bool refresh) {
  if (!m_model) return;
  const long level = levelOf(row);
  m_collapseLevel = level;
  for (long r = row + 1; r < m_rowCount; ++r) {
    if (levelOf(r) <= level) break;
    if (m_model->isRowSelected(r)) {
      m_model->deselectRow(r);
      invalidateRow(r);
    }
  }
  m_model->collapseRow(row);
  if (refresh) afterExpandCollapse(row);
}

void CTreeView::expandRow(long row, bool refresh) {
  if (!m_model) return;
  m_model->expandRow(row);
  if (refresh) afterExpandCollapse(row);
}

void CTreeView::expandNode(long row, bool refresh) {
  if (!m_model) return;
  if (m_model->canExpandRow(row) && !m_model->isRowExpanded(row)) m_model->expandRow(row);
  if (refresh) afterExpandCollapse(row);
}

void CTreeView::collapseNode(long row, bool refresh) {
  if (!m_model) return;
  if (m_model->isRowExpanded(row)) collapseRow(row, false);
  if (refresh) afterExpandCollapse(row);
}

void CTreeView::afterExpandCollapse(long row) {
  recountRows();
  if (m_focusRow > row) {
    m_focusRow = m_model->countSelected() > 0 ? m_model->getSelectedRow(0, nullptr, nullptr, nullptr) : -1;
    if (m_model->countSelected() > 0) {
      long first = m_focusRow;
      for (long i = 1; i < m_model->countSelected(); ++i) {
        const long r = m_model->getSelectedRow(i, nullptr, nullptr, nullptr);
        if (r >= 0 && (first < 0 || r < first)) first = r;
      }
      m_focusRow = first;
    }
  }
  updateScrollBars();
  DoRefresh();
}

// ---- keys ----

bool CTreeView::OnKeyDown(long key, CP_Event* event) {
  const long code = key & 0xFFFF;
  const bool isChar = (key & kCP_CharacterKey) != 0;
  const bool control = (key & kCP_ControlKey) != 0;
  const bool shift = (key & kCP_ShiftKey) != 0;
  if (!m_model) return CP_M_Commander::OnKeyDown(key, event);
  const Modifiers keyMods{shift, control};
  struct Scope {
    explicit Scope(const Modifiers* m) : saved(g_keyModifiers) { g_keyModifiers = m; }
    ~Scope() { g_keyModifiers = saved; }
    const Modifiers* saved;
  } scope(&keyMods);
  const long countBefore = m_model->countSelected();
  m_scrolled = false;
  bool handled = true;
  auto moveTo = [&](long row, long scrollTo) {
    if (m_rowCount == 0) return;
    row = std::clamp(row, 0L, m_rowCount - 1);
    selectRowByKey(row, event, control, shift);
    if (scrollTo == 1) scrollToRow(row);
    else ScrollViewBy(0, scrollTo);
  };
  if (isChar && code == 27 && isRenaming()) {
    endRename(true, false);  // the field's cancel
  } else if (isChar && code == 13) {
    endRename(true, true);
  } else if (isChar && code == 9) {
    endRename(false, true);
    return CP_M_Commander::OnKeyDown(key, event);
  } else if (isChar && code == 32) {
    if (m_focusRow >= 0 && !m_model->isRowDimmed(m_focusRow, 1)) {
      if (control && m_model->isRowSelected(m_focusRow)) m_model->deselectRow(m_focusRow);
      else m_model->selectRow(m_focusRow);
      invalidateRow(m_focusRow);
      broadcastSelectionChanged();
    }
  } else if (isChar && (code == 8 || code == 127)) {
    m_model->deleteSelection(control);
  } else if (!isChar) {
    switch (code) {
      case kCP_KeyDown: moveTo(m_focusRow + 1, 1); break;
      case kCP_KeyUp: moveTo(m_focusRow - 1, 1); break;
      case kCP_KeyPageDown: moveTo(m_focusRow + m_visibleRows, m_visibleRows); break;
      case kCP_KeyPageUp: moveTo(m_focusRow - m_visibleRows, -m_visibleRows); break;
      case kCP_KeyHome: moveTo(0, -m_rowCount); break;
      case kCP_KeyEnd: moveTo(m_rowCount - 1, m_rowCount); break;
      case kCP_KeyLeft:
        if (m_focusRow >= 0) {
          if (m_model->isRowExpanded(m_focusRow)) {
            collapseRow(m_focusRow, true);
          } else {
            const long parent = m_model->getParentRow(m_focusRow);
            if (parent != -1) moveTo(parent, 1);
          }
        }
        break;
      case kCP_KeyRight:
        if (m_focusRow >= 0 && m_model->canExpandRow(m_focusRow)) {
          if (!m_model->isRowExpanded(m_focusRow)) expandRow(m_focusRow, true);
          else moveTo(m_focusRow + 1, 1);
        }
        break;
      case kCP_KeyRename: beginRename(false); break;
      case kCP_KeyDelete: m_model->deleteSelection(control); break;
      default: handled = false;
    }
  } else if (!control) {
    handled = typeAhead(code);
  } else {
    handled = false;
  }
  if (!handled) return CP_M_Commander::OnKeyDown(key, event);
  if (m_scrolled) updateScrollBars();
  updateMenusAfterSelection(countBefore);
  return true;
}

bool CTreeView::typeAhead(long key) {
  if (key < 32 || isRenaming()) {
    m_typed.setEmpty();
    return false;
  }
  const double now = oiuCurrentPreciseTime();
  if (now - g_lastTypeAheadTime > 0.5) m_typed.setEmpty();
  const char16_t ch = static_cast<char16_t>(key);
  m_typed.append(CXString(std::u16string(1, ch)));
  m_typed.stripUpper();
  struct Ctx {
    CTreeView* view;
    const CXString* typed;
    long row = 0;
    long found = -1;
    long best = -1;
    CXString bestName;
  } ctx{this, &m_typed, 0, -1, -1, CXString()};
  m_model->enumerateRows(
      1, 0, m_rowCount,
      [](CTreeNode, long, const unsigned char* name, void* c) {
        auto* x = static_cast<Ctx*>(c);
        CXString upper = nameOf(name);
        upper.stripUpper();
        const long row = x->row++;
        if (upper.startsWith(*x->typed)) {
          x->found = row;
          return false;
        }
        if (upper.compareTo(*x->typed) >= 0 && (x->best < 0 || upper.compareTo(x->bestName) < 0)) {
          x->best = row;
          x->bestName = upper;
        }
        return true;
      },
      &ctx);
  m_typeMatch = ctx.found >= 0 ? ctx.found : ctx.best;
  m_typeBest = ctx.bestName;
  g_lastTypeAheadTime = now;
  if (m_typeMatch >= 0) {
    selectRowByKey(m_typeMatch, nullptr, false, false);
    if (m_typeMatch >= m_firstRow + m_visibleRows) ScrollViewBy(0, m_typeMatch - (m_firstRow + m_visibleRows - 1));
    else if (m_typeMatch < m_firstRow) ScrollViewBy(0, m_typeMatch - m_firstRow);
  }
  return true;
}

// ---- renaming ----

bool CTreeView::isRenaming() const { return m_renameField && m_renameField->IsShown(); }

void CTreeView::startRenameTimer() {
  if (m_renameTimer || !GetPlatformWindow()) return;
  m_renameTimer = SetTimer(GetPlatformWindow(), kRenameTimerID, GetDoubleClickTime(), nullptr);
}

void CTreeView::killRenameTimer() {
  if (!m_renameTimer) return;
  if (GetPlatformWindow()) KillTimer(GetPlatformWindow(), kRenameTimerID);
  m_renameTimer = 0;
}

void CTreeView::fireRenameTimer() {
  killRenameTimer();
  if (!m_doubleClicked) beginRename(false);
}

bool CTreeView::beginRename(bool force) {
  if (!m_renameField || !m_model || m_model->countSelected() != 1 || !m_renameAllowed) return false;
  const long row = m_model->getSelectedRow(0, nullptr, nullptr, nullptr);
  if (row < 0) return false;
  if (!force && !m_model->canRenameRow(row, 0, 0)) return false;
  scrollToRow(row);
  CXString name;
  m_model->getRowName(row, name);
  const long level = levelOf(row);
  const CP_Rect label = nameRect(row, level, name);
  CP_Rect erase = label;
  erase.right += 100;
  invalidateRow(row);
  CP_Rect field(label.top, label.left, label.bottom, localBounds().right - 3 - (m_vBar ? 16 : 0));
  field.Inset(-3, -2);
  field.Offset(-1, -1);
  m_renameField->ResizeFrameTo(field.Width(), field.Height(), false);
  m_renameField->DoMove(field.left, field.top, false);
  m_renameField->SetText(name);
  m_renameField->SelectAll();
  m_renameField->Show();
  m_renameField->SetTargetSelf();
  CP_Pane::SetFocus();
  DoRefresh();
  return true;
}

bool CTreeView::endRename(bool retarget, bool commit) {
  if (g_inEndRename) return true;
  if (!m_renameField) return false;
  if (!m_renameField->IsShown()) return false;
  g_inEndRename = true;
  if (commit && m_model && m_model->countSelected() == 1) {
    const long row = m_model->getSelectedRow(0, nullptr, nullptr, nullptr);
    CXString old;
    if (row >= 0) m_model->getRowName(row, old);
    const CXString typed = m_renameField->GetText();
    if (row >= 0 && !typed.equals(old, 0)) m_model->renameRow(row, typed);
    else commit = false;
  }
  m_renameField->Hide();
  m_renameField->DoMove(0, 0, false);
  if (retarget) SetTargetSelf();
  DoRefresh();
  if (commit) updateScrollBars();
  g_inEndRename = false;
  return true;
}

// The field tells of Return (commit, back to the tree) and of losing the
// keyboard (commit, the target moves elsewhere); Escape reaches the view as a
// key and cancels.
void CTreeView::ListenForMessage(const CP_Message& message) {
  if (message.sender != m_renameField || !isRenaming()) return;
  if (message.code == kTF_MsgReturn) endRename(true, true);
  else if (message.code == kCP_MsgFocusLost) endRename(false, true);
}

// ---- sizes ----

void CTreeView::ResizeFrameTo(long width, long height, bool refresh) {
  const long oldWidth = GetFrameSize().width;
  CP_View::ResizeFrameTo(width, height, refresh);
  if (m_renameField && m_renameField->IsShown()) {
    const CP_Size s = m_renameField->GetFrameSize();
    m_renameField->ResizeFrameTo(s.width + (width - oldWidth), s.height, refresh);
  }
  updateScrollBars();
}

void CTreeView::OnSetSize(const CP_Size& newSize) {
  (void)newSize;
  updateScrollBars();
}

// ---- commands ----

long CTreeView::DoMenuCommand(long command) {
  // Every command is the Java plug-ins' first.
  if (CApplicationHost* host = getApplicationHost(); host && host->dispatchJavaCommand(command)) return 0;
  if (!m_model) return CP_M_Commander::DoMenuCommand(command);
  long result = 0;
  switch (command) {
    case kTreeCmdRowCommand: m_model->runRowCommand(); break;
    case kTreeCmdSelectAll:
      if (m_rowCount > 0) m_model->selectRange(0, m_rowCount - 1);
      break;
    case kTreeCmdDeselectAll: deselectAll(true); break;
    case kTreeCmdPreviewSelection: m_model->print(1, 1); break;
    case kTreeCmdPreviewAll: m_model->print(1, 0); break;
    case kTreeCmdPrintSelection: m_model->print(0, 1); break;
    case kTreeCmdPrintAll: m_model->print(0, 0); break;
    default: result = CP_M_Commander::DoMenuCommand(command);
  }
  CP_Cursor::SetArrow();
  return result;
}

void CTreeView::UpdateMenuStatus(long command, CP_M_MenuEnabler* enabler) {
  CErrorModeScope quiet(2, "TreeView", __LINE__);
  if (!m_model || !enabler) return CP_M_Commander::UpdateMenuStatus(command, enabler);
  const long selected = m_model->countSelected();
  auto printer = [] { return CP_Printer::Instance().IsPrinterAvailable(); };
  auto set = [&](bool on) { on ? enabler->EnableItem(command) : enabler->DisableItem(command); };
  switch (command) {
    case kTreeCmdRowCommand:
      set(selected > 0 && m_model->isRowCommandEnabled(m_model->getSelectedRow(0, nullptr, nullptr, nullptr)));
      return;
    case kTreeCmdSelectAll: set(m_rowCount > 0 && m_rowCount > selected); return;
    case kTreeCmdDeselectAll: set(selected > 0); return;
    case kTreeCmdPageSetup:
    case kTreeCmdPrintSetup:
    case kTreeCmdPreviewAll:
    case kTreeCmdPrintAll: set(printer()); return;
    case kTreeCmdPreviewSelection:
    case kTreeCmdPrintSelection: set(printer() && selected > 0); return;
    default: break;
  }
  CP_M_Commander::UpdateMenuStatus(command, enabler);
}

void CTreeView::BeTargetSelf() {
  m_active = true;
  CP_Pane::SetFocus();
  if (!m_skipSelectionRedraw) redrawSelectedRows();
}

void CTreeView::StopBeingTargetSelf() {
  if (m_renameField && gCurrentTarget == m_renameField) return;
  m_active = false;
  if (IsVisible()) redrawSelectedRows();
}

void CTreeView::idle() {
  if (!m_hasDrawn) DoRefresh();
}

void CTreeView::setDropRow(long row) {
  if (row == m_dropRow) return;
  invalidateRow(m_dropRow);
  m_dropRow = row;
  invalidateRow(row);
}

// ---- window messages ----

bool CTreeView::HandleWinProcMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps{};
      HDC dc = BeginPaint(hwnd, &ps);
      if (dc) {
        CP_Canvas canvas(dc);
        m_font.UseInCanvas(&canvas);
        const CP_Rect update(ps.rcPaint);
        m_updateRect = &update;
        Draw(&canvas, update);
        m_updateRect = nullptr;
        ClearLastPrepareDrawPane();
      }
      EndPaint(hwnd, &ps);
      result = 0;
      return true;
    }
    case WM_VSCROLL: {
      long dy = 0;
      switch (LOWORD(wParam)) {
        case SB_LINEUP: dy = -1; break;
        case SB_LINEDOWN: dy = 1; break;
        case SB_PAGEUP: dy = 1 - m_visibleRows; break;
        case SB_PAGEDOWN: dy = m_visibleRows - 1; break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK: dy = static_cast<short>(HIWORD(wParam)) - m_firstRow; break;
        default: break;
      }
      if (dy) ScrollViewBy(0, dy);
      result = static_cast<LRESULT>(0x80000000);
      return true;
    }
    case WM_HSCROLL: {
      long dx = 0;
      switch (LOWORD(wParam)) {
        case SB_LINEUP: dx = -10; break;
        case SB_LINEDOWN: dx = 10; break;
        case SB_PAGEUP: dx = -m_rowAreaWidth; break;
        case SB_PAGEDOWN: dx = m_rowAreaWidth; break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK: dx = static_cast<short>(HIWORD(wParam)) - m_hOffset; break;
        default: break;
      }
      if (dx) ScrollViewBy(dx, 0);
      result = static_cast<LRESULT>(0x80000000);
      return true;
    }
    case WM_MOUSEWHEEL: {
      // The user's lines a notch (a row each); a part notch waits for the rest.
      const long rows = usrWheelLines(static_cast<short>(HIWORD(wParam)), m_wheelCarry, std::max(1L, m_visibleRows));
      if (rows) ScrollViewBy(0, rows);
      result = 0;
      return true;
    }
    case WM_TIMER:
      if (wParam == kRenameTimerID) {
        fireRenameTimer();
        result = 0;
        return true;
      }
      return false;
    case WM_NCLBUTTONDOWN: {
      m_inNonClientTracking = true;
      const bool handled = CP_View::HandleWinProcMessage(hwnd, msg, wParam, lParam, result);
      if (!handled) result = DefaultWinProc(hwnd, msg, wParam, lParam);
      m_inNonClientTracking = false;
      return true;
    }
    case WM_KEYDOWN:
    case WM_CHAR: {
      long key = msg == WM_CHAR ? static_cast<long>(wParam & 0xFFFF) | kCP_CharacterKey
                                : cpKeyCodeFromVirtualKey(static_cast<unsigned>(wParam));
      if (!key) return false;
      if (CP_IsKeyDown(VK_SHIFT)) key |= kCP_ShiftKey;
      if (CP_IsKeyDown(VK_CONTROL)) key |= kCP_ControlKey;
      if (CP_IsKeyDown(VK_MENU)) key |= kCP_AltKey;
      MSG m{hwnd, msg, wParam, lParam, static_cast<DWORD>(GetMessageTime()), {}};
      CP_Event event(m);
      CP_M_Commander* target = gCurrentTarget ? gCurrentTarget : this;
      if (target->OnKeyDown(key, &event)) {
        result = 0;
        return true;
      }
      return false;
    }
    default:
      return CP_View::HandleWinProcMessage(hwnd, msg, wParam, lParam, result);
  }
}

// ---- drag and drop ----

// What the model takes it decides: also files another program drops (no source here).
bool CTreeView::OnCanAcceptDrag(CDropTarget&) { return m_model != nullptr; }

long CTreeView::OnDragEnter(CDropTarget& drop, const CP_Point& local) { return OnDragOver(drop, local); }

long CTreeView::OnDragOver(CDropTarget& drop, const CP_Point& local) {
  if (!m_model) return kCP_DropNone;
  autoScrollAt(local);
  long effect = kCP_DropNone;
  m_model->canAcceptDrag(drop, 0, local, &effect);
  return effect;
}

void CTreeView::OnDragLeave(CDropTarget&) { setDropRow(-1); }

long CTreeView::OnDrop(CDropTarget& drop, const CP_Point& local) {
  setDropRow(-1);
  return m_model ? m_model->drop(drop, local) : kCP_DropNone;
}

void CTreeView::OnAddDragData(CP_DragData& data) {
  if (!m_model) return;
  for (UINT format : {getTreeDragFormat(), UINT{1}}) {
    std::vector<uint8_t> bytes;
    if (m_model->getDragData(format, bytes)) data.Add(format, std::move(bytes));
    else if (m_model->queryDragData(format)) data.Promise(format);
  }
  // The file list makes folders: rendered only when a target asks for it.
  if (m_model->queryDragData(kFileListFormat)) data.Promise(kFileListFormat);
}

bool CTreeView::OnQueryGetData(UINT format) { return m_model && m_model->queryDragData(format); }

bool CTreeView::OnGetData(UINT format, std::vector<uint8_t>& out) {
  if (!m_model || !m_model->getDragData(format, out)) return false;
  if (format == kFileListFormat) m_fileListGiven = true;
  return true;
}
