/*
 * Does the linking behind CPtrList. InsertBefore, InsertAfter and RemoveAt keep m_head, m_tail and
 * m_count in step, and the other calls that add or remove one element go through them. GetHead,
 * GetTail and the removals at either end need a list with elements.
 */
#include "platform/mfc/ptr_list.h"

void*& CPtrList::GetHead() { return m_head->data; }
void*& CPtrList::GetTail() { return m_tail->data; }

void* CPtrList::RemoveHead() {
  void* p = m_head->data;
  RemoveAt(m_head);
  return p;
}

void* CPtrList::RemoveTail() {
  void* p = m_tail->data;
  RemoveAt(m_tail);
  return p;
}

// InsertBefore sends a null position back here, so an empty list must go to InsertAfter or the two
// would call each other without end.
POSITION CPtrList::AddHead(void* p) { return m_head ? InsertBefore(m_head, p) : InsertAfter(nullptr, p); }
POSITION CPtrList::AddTail(void* p) { return InsertAfter(m_tail, p); }

void CPtrList::RemoveAll() {
  for (Node* n = m_head; n;) {
    Node* next = n->next;
    delete n;
    n = next;
  }
  m_head = m_tail = nullptr;
  m_count = 0;
}

void*& CPtrList::GetNext(POSITION& pos) {
  Node* n = node(pos);
  pos = n->next;
  return n->data;
}

void*& CPtrList::GetPrev(POSITION& pos) {
  Node* n = node(pos);
  pos = n->prev;
  return n->data;
}

void*& CPtrList::GetAt(POSITION pos) { return node(pos)->data; }

void CPtrList::RemoveAt(POSITION pos) {
  Node* n = node(pos);
  (n->prev ? n->prev->next : m_head) = n->next;
  (n->next ? n->next->prev : m_tail) = n->prev;
  delete n;
  --m_count;
}

POSITION CPtrList::InsertBefore(POSITION pos, void* p) {
  if (!pos) return AddHead(p);
  Node* at = node(pos);
  Node* n = new Node;
  n->data = p;
  n->next = at;
  n->prev = at->prev;
  (at->prev ? at->prev->next : m_head) = n;
  at->prev = n;
  ++m_count;
  return n;
}

POSITION CPtrList::InsertAfter(POSITION pos, void* p) {
  Node* at = node(pos);
  Node* n = new Node;
  n->data = p;
  n->prev = at;
  n->next = at ? at->next : nullptr;
  if (at) {
    (at->next ? at->next->prev : m_tail) = n;
    at->next = n;
  } else {
    m_head = m_tail = n;
  }
  ++m_count;
  return n;
}

// The search begins behind startAfter, so passing the last hit back finds the next duplicate.
POSITION CPtrList::Find(void* p, POSITION startAfter) const {
  for (Node* n = startAfter ? node(startAfter)->next : m_head; n; n = n->next)
    if (n->data == p) return n;
  return nullptr;
}

// In a list of three, index 2 steps twice to the tail and index 3 runs off to null.
POSITION CPtrList::FindIndex(int index) const {
  if (index < 0) return nullptr;
  Node* n = m_head;
  while (n && index-- > 0) n = n->next;
  return n;
}
