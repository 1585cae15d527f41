// The automation object and its place on the session bus.

#include "application/shell/automation.h"

#include <systemd/sd-bus.h>
#include <unistd.h>

#include <new>

#include "application/shell/event_helper.h"
#include "platform/mfc/ole_app.h"
#include "platform/mfc/ole_factory.h"
#include "application/shell/application.h"
#include "application/base/start_state.h"
#include "platform/orvik/xstring.h"

// Exposes the application's name and its plug-in call to other programs along two routes, the
// dispatch map and the user's D-Bus session, and sends events out along both. Either way in, a
// plug-in call ends in CallZABReporting, which passes it to the CApplication object. Outgoing
// events start in fireEvent, which serves the sinks registered through advise and then emits a bus
// signal. The bus handlers receive the COleApplication given to open as a raw pointer, so that
// object has to stay alive until close, and incoming calls are handled only while process is being
// called.
IMPLEMENT_DYNCREATE(COleApplication, CCmdTarget)

BEGIN_DISPATCH_MAP(COleApplication, CCmdTarget)
  DISP_PROPERTY_EX(COleApplication, "Name", GetName, SetNotSupported, VT_BSTR)
  DISP_FUNCTION(COleApplication, "CallZAB", CallZAB, VT_BSTR, VTS_BSTR VTS_BSTR)
END_DISPATCH_MAP()

namespace {

// The class factory of the automation object, registered at start
// (COleObjectFactory::RegisterAll); not multi-instance.
COleObjectFactory gAutomationFactory(CLSID_QuorvelApplication, RUNTIME_CLASS(COleApplication), FALSE,
                                     "Quorvel6.Application");

// Falls back to the product name when the string resource is missing or empty. Both GetName and
// the bus property use it, so the two routes report the same name.
CXString applicationName() {
  CXString name;
  if (!name.loadRsrc("Strings", kStrApplicationName, 0) || name.isEmpty()) name = CXString::getProductName();
  return name;
}

// The Java plug-in manager's answer, or false (with the plug-in's message in
// *error when it failed).
bool callPlugInManager(const CXString& first, const CXString& second, CXString* result, CXString* error) {
  CApplication* app = getApplication();
  // A nonzero return alone is not success: the error text must be empty too. Without an
  // application object the call is skipped and *error keeps its old value, which lets callers tell
  // "nobody answered" from "the plug-in failed".
  return app && app->CallZAB(first, second, *result, *error) != 0 && error->isEmpty();
}

}  // namespace

// The application lock taken here is given back in OnFinalRelease, not in the destructor.
COleApplication::COleApplication() {
  EnableConnections();
  EnableAutomation();
  CEventHelper::instance().add(this);
  AfxOleLockApp();
}

COleApplication::~COleApplication() {
  CEventHelper::instance().remove(this);
  for (auto& [cookie, sink] : m_sinks) sink->Release();
}

// The unlock comes first because the base implementation deletes the object.
void COleApplication::OnFinalRelease() {
  AfxOleUnlockApp();
  CCmdTarget::OnFinalRelease();
}

BSTR COleApplication::GetName() { return SysAllocString(applicationName().getUChars()); }

BSTR COleApplication::CallZAB(const char16_t* first, const char16_t* second) {
  CXString error;
  return CallZABReporting(first, second, &error);
}

// Null texts count as empty ones. `error` must not be null; the returned string belongs to the
// caller, and null means that there was no answer.
BSTR COleApplication::CallZABReporting(const char16_t* first, const char16_t* second, CXString* error) {
  CXString result;
  if (!callPlugInManager(CXString(first ? first : u""), CXString(second ? second : u""), &result, error)) return nullptr;
  return SysAllocString(result.getUChars());
}

// Holds one reference per registration until unadvise or the destructor releases it. A null sink
// gets cookie 0 and is not stored.
DWORD COleApplication::advise(IDispatch* sink) {
  if (!sink) return 0;
  sink->AddRef();
  const DWORD cookie = m_nextCookie++;
  m_sinks[cookie] = sink;
  return cookie;
}

bool COleApplication::unadvise(DWORD cookie) {
  auto it = m_sinks.find(cookie);
  if (it == m_sinks.end()) return false;
  it->second->Release();
  m_sinks.erase(it);
  return true;
}

void COleApplication::fireEvent(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e) {
  const int32_t values[5] = {a, b, c, d, e};
  // A sink may unadvise while it is served: a copy of the list is walked.
  std::map<DWORD, IDispatch*> sinks = m_sinks;
  // The extra reference keeps a sink alive until its turn, even if an earlier sink's handler
  // unadvises it and so drops the reference held by m_sinks.
  for (auto& [cookie, sink] : sinks) sink->AddRef();
  for (auto& [cookie, sink] : sinks) {
    VARIANT args[5];
    for (int i = 0; i < 5; ++i) {
      VariantInit(&args[i]);
      args[i].vt = VT_I4;
      // Dispatch arguments are passed in reverse: for fireEvent(1, 2, 3, 4, 5), args[0] holds 5
      // and args[4] holds 1. The bus signal below takes the same values in natural order.
      args[i].lVal = values[4 - i];  // last argument first
    }
    DISPPARAMS params = {args, nullptr, 5, 0};
    try {
      sink->Invoke(1, GUID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr);
    } catch (...) {
      // The next sink is served all the same.
    }
    sink->Release();
  }
  CAutomationBus& bus = CAutomationBus::instance();
  if (bus.isOpen() && CEventHelper::instance().count() > 0) bus.emitEvent(values);
}

// ---- the session bus ----

namespace {

COleApplication* objectOf(void* userdata) { return static_cast<COleApplication*>(userdata); }

// Answers only the user's own processes.
bool fromThisUser(sd_bus_message* m) {
  if (!m) return false;
  sd_bus_creds* creds = nullptr;
  uid_t uid = static_cast<uid_t>(-1);
  // Both steps must succeed; a sender whose user cannot be determined is refused like a stranger.
  const bool known = sd_bus_query_sender_creds(m, SD_BUS_CREDS_EUID, &creds) >= 0 &&
                     sd_bus_creds_get_euid(creds, &uid) >= 0;
  if (creds) sd_bus_creds_unref(creds);
  return known && uid == geteuid();
}

int getName(sd_bus* bus, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error* error) {
  if (!fromThisUser(sd_bus_get_current_message(bus))) return sd_bus_error_set(error, SD_BUS_ERROR_ACCESS_DENIED, "not a process of this user");
  return sd_bus_message_append(reply, "s", applicationName().getUTF8().c_str());
}

int callZAB(sd_bus_message* m, void* userdata, sd_bus_error* error) {
  if (!fromThisUser(m)) return sd_bus_error_set(error, SD_BUS_ERROR_ACCESS_DENIED, "not a process of this user");
  const char* first = nullptr;
  const char* second = nullptr;
  // The two strings belong to the message and are not freed here.
  int r = sd_bus_message_read(m, "ss", &first, &second);
  if (r < 0) return r;
  CXString failure;
  BSTR result =
      objectOf(userdata)->CallZABReporting(CXString::fromUTF8(first).getUChars(), CXString::fromUTF8(second).getUChars(), &failure);
  // A plug-in that failed: its message is the call's error.
  if (!result && !failure.isEmpty())
    return sd_bus_error_set(error, "com.orvik.Quorvel6.Error.PlugIn", failure.getUTF8().c_str());
  // A null result without a message, as when there is no application object, is answered with an
  // empty string rather than an error. The text is copied out before the BSTR is freed.
  const std::string text = result ? CXString(result).getUTF8() : std::string();
  SysFreeString(result);
  return sd_bus_reply_method_return(m, "s", text.c_str());
}

// sd-bus keeps a pointer to this table, so it needs static lifetime. The unprivileged flag lifts
// the library's own privilege check on the method, leaving the decision to fromThisUser in the
// handler.
const sd_bus_vtable kVtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_PROPERTY("Name", "s", getName, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_METHOD("CallZAB", "ss", "s", callZAB, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_SIGNAL("Event", "iiiii", 0),
    SD_BUS_VTABLE_END};

}  // namespace

CAutomationBus& CAutomationBus::instance() {
  static CAutomationBus bus;
  return bus;
}

CAutomationBus::~CAutomationBus() { close(); }

// Reopening drops the earlier connection first. With flags 0 the name request neither queues nor
// replaces, so open fails while another process owns the name. The members m_bus and m_object are
// set only once every step has succeeded.
bool CAutomationBus::open(COleApplication* object) {
  close();
  sd_bus* bus = nullptr;
  if (sd_bus_open_user(&bus) < 0) return false;
  if (sd_bus_add_object_vtable(bus, &m_slot, kAutomationObjectPath, kAutomationInterface, kVtable, object) < 0 ||
      sd_bus_request_name(bus, kAutomationBusName, 0) < 0) {
    if (m_slot) m_slot = sd_bus_slot_unref(m_slot);
    sd_bus_flush_close_unref(bus);
    return false;
  }
  m_bus = bus;
  m_object = object;
  return true;
}

// Can be called repeatedly or without an open bus: the unref calls return null, which resets the
// members.
void CAutomationBus::close() {
  if (m_slot) m_slot = sd_bus_slot_unref(m_slot);
  if (m_bus) {
    sd_bus_release_name(m_bus, kAutomationBusName);
    m_bus = sd_bus_flush_close_unref(m_bus);
  }
  m_object = nullptr;
}

// Handles at most 64 steps per call and stops early when nothing is pending or an error occurs;
// what remains waits for the next call.
void CAutomationBus::process() {
  // Bounded: a flood of calls cannot hold the main loop.
  for (int i = 0; m_bus && i < 64; ++i)
    if (sd_bus_process(m_bus, nullptr) <= 0) break;
}

// Gives -1 while the bus is closed, so a caller that polls it has to check first.
int CAutomationBus::descriptor() const { return m_bus ? sd_bus_get_fd(m_bus) : -1; }

bool CAutomationBus::emitEvent(const int32_t v[5]) {
  if (!m_bus) return false;
  const bool sent = sd_bus_emit_signal(m_bus, kAutomationObjectPath, kAutomationInterface, "Event", "iiiii", v[0], v[1],
                                       v[2], v[3], v[4]) >= 0;
  // Pushes the signal out now instead of leaving it queued until the next process call.
  sd_bus_flush(m_bus);
  return sent;
}
