#pragma once
// Start and end of the core classes. initModule starts the component framework
// (when the program has not), takes the component factory and the user
// interface language; exitModule closes every open catalog and gives them back.
// The calls nest: only the last exitModule ends the module.

#include <atomic>
#include <cstdint>
#include <string>

#include "platform/orvik/components_factory.h"

class CQuorvel {
 public:
  // Nonzero when the module is ready.
  static long initModule();
  static long exitModule();
  // The text of a token of the query language by its number (the operators,
  // 1-12); 0 for another number.
  static long findToken(long number, std::string* text);

  static IComponentsFactory* g_pIComFac;  // the component factory; null outside the module
  static uint8_t g_LanguageID;            // the current user-interface language
  static bool g_bInited;
};

// The object heaps of the core classes: objects of each class are counted, so
// that the module's end can tell what is still alive. stop(name) ends the heap
// of one class (new objects of it are refused); exit() ends every heap.
class CObjectHeap {
 public:
  // The count and the state of one class's heap, kept for the process: a
  // class that makes objects by the thousand keeps it and counts without a
  // lookup or a lock.
  struct Class {
    std::atomic<long> live{0};
    std::atomic<bool> stopped{false};
  };
  static Class& classOf(const char* className);
  static bool enter(Class& heap);
  static void leave(Class& heap);

  static void stop(const char* className);
  static void exit();
  // Whether objects of the class may still be made.
  static bool isOpen(const char* className);
  // The objects of a class now alive.
  static long liveObjects(const char* className);
  // Called by the classes' constructors and destructors.
  static bool enter(const char* className);
  static void leave(const char* className);
};
