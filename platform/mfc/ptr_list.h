/*
 * Each element sits in its own heap node, and a POSITION is that node's address seen through an
 * empty base, so reaching an element from its position needs no search and a position dies with
 * its node. The list deletes its nodes but not what the stored pointers point at.
 */
#pragma once
// CPtrList: a doubly linked list of pointers, walked by POSITION.

#include <cstddef>

#include "platform/win32/types.h"

struct __POSITION {};
using POSITION = __POSITION*;

class CPtrList {
 public:
  // blockSize is accepted and ignored; nodes are allocated one at a time.
  explicit CPtrList(int blockSize = 10) { (void)blockSize; }
  ~CPtrList() { RemoveAll(); }
  // A copied list would share the nodes, and both destructors would delete them.
  CPtrList(const CPtrList&) = delete;
  CPtrList& operator=(const CPtrList&) = delete;

  int GetCount() const { return m_count; }
  int GetSize() const { return m_count; }
  BOOL IsEmpty() const { return m_count == 0; }

  void*& GetHead();
  void*& GetTail();
  void* RemoveHead();  // the list must not be empty
  void* RemoveTail();
  POSITION AddHead(void* p);
  POSITION AddTail(void* p);
  void RemoveAll();

  POSITION GetHeadPosition() const { return as(m_head); }
  POSITION GetTailPosition() const { return as(m_tail); }
  void*& GetNext(POSITION& pos);  // the element at pos; pos moves on (null at the end)
  void*& GetPrev(POSITION& pos);
  void*& GetAt(POSITION pos);
  void SetAt(POSITION pos, void* p) { GetAt(pos) = p; }
  void RemoveAt(POSITION pos);
  POSITION InsertBefore(POSITION pos, void* p);
  POSITION InsertAfter(POSITION pos, void* p);
  POSITION Find(void* p, POSITION startAfter = nullptr) const;
  POSITION FindIndex(int index) const;

 private:
  struct Node : __POSITION {
    Node* prev;
    Node* next;
    void* data;
  };
  static POSITION as(Node* n) { return n; }
  static Node* node(POSITION p) { return static_cast<Node*>(p); }

  Node* m_head = nullptr;
  Node* m_tail = nullptr;
  int m_count = 0;
};
