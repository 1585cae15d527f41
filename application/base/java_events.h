#pragma once
// What the client's libraries below the Java host tell the Java plug-ins. The
// Java event manager implements it and is registered while the application
// serves Java (setJavaEvents); without one there is nobody to tell.

class CCatalogCollection;
class CThreadAction;

class CJavaEvents {
 public:
  // A cataloging run of thread `runID` started.
  virtual long postCatalogingStarted(long runID, CCatalogCollection* catalogCollection) = 0;
  // The run ended; `completion` completes it on the main thread once the
  // plug-ins heard of it (the events take it over).
  virtual long postCatalogingFinished(long runID, CCatalogCollection* catalogCollection,
                                      CThreadAction* completion) = 0;

 protected:
  ~CJavaEvents() = default;
};

// The registered events, or null; safe from any thread.
CJavaEvents* javaEvents();
void setJavaEvents(CJavaEvents* events);
