#pragma once
// The tree list: an outline of nodes over a list box, whose entries hold the
// node id in decimal (followed by "o" when the node is expanded).

#include "viewer/base/memory.h"
#include "viewer/base/result.h"
#include "viewer/dialogs/control_record.h"

// TreeNode states.
constexpr uint32_t kNodeCollapsed = 1;
constexpr uint32_t kNodeExpanded = 2;

struct TreeNode {
  Handle next;        // the next sibling
  Handle reserved;
  Handle firstChild;
  Handle parent;
  Handle text;        // a 16-bit string
  uint32_t id;        // unique in the tree
  uint32_t icon;      // bitmap resource id, 0 none
  uint32_t state;
  int32_t level;      // depth from 0, set when the list is filled
};

inline TreeNode* dlgNode(Handle node) { return memHandleAs<TreeNode>(node); }

// Gives the tree list its first top-level node; the list owns the nodes from now on.
void dlgSetTreeRoot(HWND window, Handle root);
Handle dlgGetTreeRoot(HWND window);
// (id, state) pairs (u32 each) that the next refill stores into the nodes.
void dlgSetTreeSavedStates(HWND window, Handle pairs);
Result dlgRefillTreeList(HWND window);
Result dlgFreeTreeList(HWND window);
Handle dlgFindTreeNode(Handle root, uint32_t id);
// action bit 1 collapses expanded nodes, bit 2 expands collapsed ones;
// allSiblings continues along next; depth >= 1 recurses into children,
// a negative depth into parents.
void dlgSetTreeState(Handle node, uint32_t action, bool allSiblings, int32_t depth);
