#pragma once
// COleApplication: the automation object "Quorvel6.Application". In the
// process it is a command target with a dispatch map: the read-only property
// "Name" (the localised program name) and the method "CallZAB" (two texts in,
// one out, a call of the Java plug-in manager). Its event (dispatch ID 1,
// five 32-bit values) goes to every connected sink.
//
// Other programs reach it on the user's session bus (CAutomationBus): the
// name "com.orvik.Quorvel6", object "/Application", interface
// "com.orvik.Quorvel6.Application" with the property "Name", the method
// "CallZAB" (ss → s; the empty text stands for no result, and a plug-in that
// failed answers the error "com.orvik.Quorvel6.Error.PlugIn" with its
// message) and the signal
// "Event" (iiiii). Only processes of the user get an answer.

#include <cstdint>
#include <map>

#include "platform/com/bstr.h"
#include "platform/com/guid.h"
#include "platform/mfc/dispatch.h"
#include "platform/orvik/xstring.h"

// {11CB62B6-0CC8-42BB-86BF-5BF98DD9A117}
constexpr CLSID CLSID_QuorvelApplication = {0x11CB62B6, 0x0CC8, 0x42BB, {0x86, 0xBF, 0x5B, 0xF9, 0x8D, 0xD9, 0xA1, 0x17}};
// {9D39A0DE-B812-4412-87D5-A725B33FD33C}
constexpr IID IID_IQuorvelApplication = {0x9D39A0DE, 0xB812, 0x4412, {0x87, 0xD5, 0xA7, 0x25, 0xB3, 0x3F, 0xD3, 0x3C}};
// {A7B8BB20-F987-11D2-A68D-0000C05CF0F8}
constexpr IID IID_IQuorvelApplicationEvents = {0xA7B8BB20, 0xF987, 0x11D2, {0xA6, 0x8D, 0x00, 0x00, 0xC0, 0x5C, 0xF0, 0xF8}};

inline constexpr char kAutomationBusName[] = "com.orvik.Quorvel6";
inline constexpr char kAutomationObjectPath[] = "/Application";
inline constexpr char kAutomationInterface[] = "com.orvik.Quorvel6.Application";
// The numbered text of the program's name.
inline constexpr long kStrApplicationName = 2000;

class COleApplication : public CCmdTarget {
  DECLARE_DYNCREATE(COleApplication)

 public:
  // Registers the object in the event helper and keeps the program alive
  // until its final release.
  COleApplication();
  ~COleApplication() override;

  BSTR GetName();
  // Null when there is no Java host, the call failed or it reported an error text.
  BSTR CallZAB(const char16_t* first, const char16_t* second);
  // The same, with what the plug-in reported when it failed (null result).
  BSTR CallZABReporting(const char16_t* first, const char16_t* second, CXString* error);
  void OnFinalRelease() override;

  // The event's sinks (the connection point): a cookie from 1, 0 for none.
  DWORD advise(IDispatch* sink);
  bool unadvise(DWORD cookie);
  // Invokes dispatch ID 1 with the five values on every sink; a sink that
  // fails or throws does not keep the others from it.
  void fireEvent(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e);

  DECLARE_DISPATCH_MAP()

 private:
  std::map<DWORD, IDispatch*> m_sinks;
  DWORD m_nextCookie = 1;
};

struct sd_bus;
struct sd_bus_slot;

class CAutomationBus {
 public:
  CAutomationBus() = default;
  ~CAutomationBus();
  CAutomationBus(const CAutomationBus&) = delete;
  CAutomationBus& operator=(const CAutomationBus&) = delete;

  // Offers `object` on the user's session bus under the name; false (and
  // nothing offered) when there is no session bus or the name is taken.
  bool open(COleApplication* object);
  void close();
  bool isOpen() const { return m_bus != nullptr; }
  // Serves what arrived, without waiting; the main loop's idle turns call it.
  void process();
  // The descriptor to wait on, or -1.
  int descriptor() const;
  // Sends the event signal with the five values.
  bool emitEvent(const int32_t values[5]);

  // The one bus of the program (the application's object on it).
  static CAutomationBus& instance();

 private:
  sd_bus* m_bus = nullptr;
  sd_bus_slot* m_slot = nullptr;
  COleApplication* m_object = nullptr;
};
