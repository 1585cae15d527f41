#pragma once
// Drag and drop between panes of this process. A drag source offers its data
// in formats (clipboard format numbers; private formats are registered by
// name) as bytes, never as pointers; drop targets are panes that registered
// themselves and are found under the mouse while the drag runs.

#include <cstdint>
#include <map>
#include <vector>

#include "platform/orvik/ui/ui_geometry.h"
#include "platform/win32/types.h"

class CP_Pane;
class CP_M_DragSource;
class CP_M_DragTarget;

// Results of a drag (what the target did with the data).
enum : long { kCP_DropNone = 0, kCP_DropCopy = 1, kCP_DropMove = 2 };

// The data of a drag: bytes per format, given at once or on request.
class CP_DragData {
 public:
  void Add(UINT format, std::vector<uint8_t> bytes) { m_items[format] = std::move(bytes); }
  void AddLong(UINT format, const std::vector<long>& values);
  // A format whose bytes the source gives only when a target asks (OnGetData).
  void Promise(UINT format) { m_promised[format] = true; }
  bool Has(UINT format) const { return m_items.count(format) || m_promised.count(format); }
  std::vector<UINT> Formats() const;
  const std::vector<uint8_t>* Find(UINT format) const;
  void Clear() { m_items.clear(), m_promised.clear(); }

 private:
  std::map<UINT, std::vector<uint8_t>> m_items;
  std::map<UINT, bool> m_promised;
};

// 32-bit little-endian values to and from a byte block.
std::vector<uint8_t> cpPackLongs(const std::vector<long>& values);
std::vector<long> cpUnpackLongs(const std::vector<uint8_t>& bytes);

// What a drop target sees of the drag under way.
class CDropTarget {
 public:
  void SetDataSource(CP_M_DragSource* source, CP_DragData* data) { m_source = source, m_data = data; }
  CP_M_DragSource* GetSource() const { return m_source; }
  bool HasFormat(UINT format) const;
  // The bytes of `format`; false when the source has none.
  bool GetData(UINT format, std::vector<uint8_t>& out) const;
  bool IsFromSamePane(const CP_Pane* pane) const;

 private:
  CP_M_DragSource* m_source = nullptr;
  CP_DragData* m_data = nullptr;
};

class CP_M_DragSource {
 public:
  virtual ~CP_M_DragSource();
  // Runs the drag from `startGlobal` (screen point) until the left button goes
  // up or Escape is pressed: the targets under the mouse are told, and the one
  // under the button's release gets OnDrop. The drop's effect.
  long DoDrag(const CP_Point& startGlobal);
  // Fills the data the drag offers.
  virtual void OnAddDragData(CP_DragData& data) = 0;
  // A promised format asked for by a target.
  virtual bool OnQueryGetData(UINT format) { (void)format; return false; }
  virtual bool OnGetData(UINT format, std::vector<uint8_t>& out) { (void)format, (void)out; return false; }
  // The pane the drag comes from (a target may refuse its own drags).
  virtual CP_Pane* GetDragSourcePane() { return nullptr; }
  virtual void OnDragFinished(long effect) { (void)effect; }
  static bool IsDragging() { return s_dragging; }

 private:
  static bool s_dragging;
};

class CP_M_DragTarget {
 public:
  virtual ~CP_M_DragTarget();
  // The pane whose area takes drops (null unregisters).
  void SetDestPane(CP_Pane* pane);
  CP_Pane* GetDestPane() const { return m_pane; }
  virtual bool OnCanAcceptDrag(CDropTarget& drop) { (void)drop; return true; }
  // Points are local to the destination pane. Enter and Over answer the effect
  // a drop there would have (kCP_DropNone refuses).
  virtual long OnDragEnter(CDropTarget& drop, const CP_Point& local) { (void)drop, (void)local; return kCP_DropCopy; }
  virtual long OnDragOver(CDropTarget& drop, const CP_Point& local) { (void)drop, (void)local; return kCP_DropCopy; }
  virtual void OnDragLeave(CDropTarget& drop) { (void)drop; }
  virtual long OnDrop(CDropTarget& drop, const CP_Point& local) = 0;

  // The registered target whose pane lies under `global` (topmost), or null.
  static CP_M_DragTarget* FindTargetAt(const CP_Point& global);

 private:
  CP_Pane* m_pane = nullptr;
};
