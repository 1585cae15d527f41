#include "platform/orvik/widgets/wdg_drag.h"

#include <algorithm>

#include "platform/orvik/ui/ui_pane.h"
#include "platform/orvik/ui/ui_window.h"
#include "platform/win32/kernel/memory.h"
#include "platform/win32/user/drag_out.h"
#include "platform/win32/user/user.h"
#include "platform/win32/user/x11_clipboard.h"
#include "platform/win32/user/x11_exchange_text.h"

bool CP_M_DragSource::s_dragging = false;

namespace {
std::vector<CP_M_DragTarget*>& targets() {
  static std::vector<CP_M_DragTarget*> list;
  return list;
}
}  // namespace

std::vector<uint8_t> cpPackLongs(const std::vector<long>& values) {
  std::vector<uint8_t> out;
  out.reserve(values.size() * 4);
  for (long v : values) {
    const uint32_t u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(u >> (8 * i)));
  }
  return out;
}

std::vector<long> cpUnpackLongs(const std::vector<uint8_t>& bytes) {
  std::vector<long> out;
  out.reserve(bytes.size() / 4);
  for (size_t i = 0; i + 4 <= bytes.size(); i += 4)
    out.push_back(static_cast<int32_t>(bytes[i] | bytes[i + 1] << 8 | bytes[i + 2] << 16 | uint32_t(bytes[i + 3]) << 24));
  return out;
}

void CP_DragData::AddLong(UINT format, const std::vector<long>& values) { Add(format, cpPackLongs(values)); }

std::vector<UINT> CP_DragData::Formats() const {
  std::vector<UINT> out;
  for (auto& [f, _] : m_items) out.push_back(f);
  for (auto& [f, _] : m_promised)
    if (!m_items.count(f)) out.push_back(f);
  return out;
}

const std::vector<uint8_t>* CP_DragData::Find(UINT format) const {
  auto it = m_items.find(format);
  return it == m_items.end() ? nullptr : &it->second;
}

bool CDropTarget::HasFormat(UINT format) const {
  if (m_data && m_data->Find(format)) return true;
  return m_data && m_data->Has(format) && m_source && m_source->OnQueryGetData(format);
}

bool CDropTarget::GetData(UINT format, std::vector<uint8_t>& out) const {
  if (!m_data) return false;
  if (const auto* bytes = m_data->Find(format)) {
    out = *bytes;
    return true;
  }
  return m_data->Has(format) && m_source && m_source->OnGetData(format, out);
}

bool CDropTarget::IsFromSamePane(const CP_Pane* pane) const {
  return m_source && pane && m_source->GetDragSourcePane() == pane;
}

CP_M_DragSource::~CP_M_DragSource() = default;

long CP_M_DragSource::DoDrag(const CP_Point& startGlobal) {
  if (s_dragging) return kCP_DropNone;
  CP_DragData data;
  OnAddDragData(data);
  if (data.Formats().empty()) return kCP_DropNone;
  s_dragging = true;
  CDropTarget drop;
  drop.SetDataSource(this, &data);
  CP_M_DragTarget* current = nullptr;
  long effect = kCP_DropNone;
  auto localOf = [](CP_M_DragTarget* t, const CP_Point& global) {
    CP_Pane* pane = t->GetDestPane();
    return pane->PortToLocal(pane->GlobalToPort(global));
  };
  // Moves the drag to `global`: the targets left and entered are told.
  auto moveTo = [&](const CP_Point& global) {
    CP_M_DragTarget* under = CP_M_DragTarget::FindTargetAt(global);
    if (under && !under->OnCanAcceptDrag(drop)) under = nullptr;
    if (under != current) {
      if (current) current->OnDragLeave(drop);
      current = under;
      effect = current ? current->OnDragEnter(drop, localOf(current, global)) : kCP_DropNone;
    } else if (current) {
      effect = current->OnDragOver(drop, localOf(current, global));
    }
  };
  // Outside our panes a drag of files, or of a picture (as PNG), may go to
  // another program's window.
  bool outsideRead = false, outside = false;
  std::vector<std::string> files;
  std::vector<uint8_t> png;
  auto moveOutside = [&](const CP_Point& global) {
    if (current) {
      if (outside) usrDragOutLeave();
      outside = false;
      return;
    }
    if (!outsideRead) {
      outsideRead = true;
      std::vector<uint8_t> block;
      if (drop.GetData(15 /* CF_HDROP */, block)) files = xexReadHDrop(block.data(), block.size());
      else if (drop.GetData(8 /* CF_DIB */, block)) png = wm::x11DibToPng(block);
    }
    const int over = !files.empty() ? usrDragOutOver(global.h, global.v, files)
                     : !png.empty() ? usrDragOutDataOver(global.h, global.v, "image/png", png)
                                    : 0;
    outside = over != 0;
    if (outside) effect = over == 2 ? kCP_DropCopy : kCP_DropNone;
  };
  moveTo(startGlobal);
  moveOutside(startGlobal);
  long result = kCP_DropNone;
  for (bool running = true; running;) {
    MSG msg{};
    if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (GetKeyState(VK_LBUTTON) >= 0) break;  // the button went up unseen
      WaitMessage();
      continue;
    }
    switch (msg.message) {
      case WM_MOUSEMOVE:
        moveTo(CP_Point(msg.pt));
        moveOutside(CP_Point(msg.pt));
        break;
      case WM_LBUTTONUP:
        moveTo(CP_Point(msg.pt));
        moveOutside(CP_Point(msg.pt));
        if (current && effect != kCP_DropNone) result = current->OnDrop(drop, localOf(current, CP_Point(msg.pt)));
        else if (current) current->OnDragLeave(drop);
        else if (outside) result = usrDragOutDrop() ? kCP_DropCopy : kCP_DropNone;
        outside = false;
        current = nullptr;
        running = false;
        break;
      case WM_KEYDOWN:
        if (msg.wParam == VK_ESCAPE) running = false;
        break;
      case WM_QUIT:
        PostQuitMessage(static_cast<int>(msg.wParam));
        running = false;
        break;
      default:
        if (msg.message < WM_MOUSEFIRST || msg.message > WM_MOUSELAST) {
          TranslateMessage(&msg);
          DispatchMessageW(&msg);
        }
    }
  }
  if (current) current->OnDragLeave(drop);
  if (outside) usrDragOutLeave();
  s_dragging = false;
  OnDragFinished(result);
  return result;
}

namespace {
constexpr UINT kHDropFormat = 15;  // CF_HDROP

// Files another program dropped on a window: the target under the drop point
// is offered a drag of the CF_HDROP block and takes it when it accepts it.
void dropFiles(HWND window, HGLOBAL memory) {
  std::vector<uint8_t> block;
  if (const void* p = memory ? GlobalLock(memory) : nullptr) {
    const auto* bytes = static_cast<const uint8_t*>(p);
    block.assign(bytes, bytes + GlobalSize(memory));
    GlobalUnlock(memory);
  }
  if (memory) GlobalFree(memory);
  if (block.size() < 20) return;
  auto le32 = [&](size_t at) {
    return static_cast<int32_t>(block[at] | block[at + 1] << 8 | block[at + 2] << 16 |
                                static_cast<uint32_t>(block[at + 3]) << 24);
  };
  POINT at{le32(4), le32(8)};
  ClientToScreen(window, &at);
  const CP_Point global(at);
  CP_M_DragTarget* target = CP_M_DragTarget::FindTargetAt(global);
  if (!target) return;
  CP_DragData data;
  data.Add(kHDropFormat, std::move(block));
  CDropTarget drop;
  drop.SetDataSource(nullptr, &data);
  if (!target->OnCanAcceptDrag(drop)) return;
  CP_Pane* pane = target->GetDestPane();
  const CP_Point local = pane->PortToLocal(pane->GlobalToPort(global));
  if (target->OnDragEnter(drop, local) != kCP_DropNone) target->OnDrop(drop, local);
  else target->OnDragLeave(drop);
}
}  // namespace

CP_M_DragTarget::~CP_M_DragTarget() { SetDestPane(nullptr); }

void CP_M_DragTarget::SetDestPane(CP_Pane* pane) {
  static const bool installed = (cpSetFileDropHandler(dropFiles), true);
  (void)installed;
  auto& list = targets();
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
  m_pane = pane;
  if (pane) list.push_back(this);
}

CP_M_DragTarget* CP_M_DragTarget::FindTargetAt(const CP_Point& global) {
  HWND under = WindowFromPoint(global.ToPOINT());
  if (!under) return nullptr;
  auto& list = targets();
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    CP_Pane* pane = (*it)->GetDestPane();
    if (!pane->IsVisible() || pane->GetPortWindow() != under) continue;
    if (pane->GetPortBoundsRect().Contains(pane->GlobalToPort(global))) return *it;
  }
  return nullptr;
}
