// The automation object: its event reaches every registered object and sink,
// also while one is removed during the sending; on a private session bus
// another connection reads "Name", calls "CallZAB" (no Java host: the empty
// text) and receives the event signal.

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "application/data/orvik_target.h"
#include "application/shell/automation.h"
#include "application/shell/event_helper.h"

// Checks an automation object twice over, first by direct calls and then across D-Bus. In the
// direct tests, sinks on the stack record what the shared CEventHelper sends through the
// registered objects. For the bus test, the fixture starts a daemon and puts its address in the
// environment before either connection opens. Service and client then share one thread, so calls
// are sent asynchronously and a pump serves both ends in turn until the callbacks have filled the
// test's local variables.
extern char** environ;

namespace {

// A sink that records the events it gets and may act while it is served.
class RecordingSink final : public IDispatch {
 public:
  std::vector<std::vector<LONG>> events;
  std::function<void()> onEvent;
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override { return *out = this, S_OK; }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
  ULONG STDMETHODCALLTYPE Release() override { return --refs; }
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, void**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* p, VARIANT*, EXCEPINFO*, UINT*) override {
    if (throws) throw 1;
    std::vector<LONG> v;
    v.push_back(id);
    // COM passes arguments last first, so they are read backwards: with five, i = 0 takes
    // rgvarg[4], the first parameter.
    for (UINT i = 0; i < p->cArgs; ++i) v.push_back(p->rgvarg[p->cArgs - 1 - i].lVal);
    events.push_back(v);
    if (onEvent) onEvent();
    return S_OK;
  }
  // Starts at 1 for the test's own hold. Release deletes nothing, so a sink can live on the stack,
  // and a final 1 shows that each AddRef was matched.
  ULONG refs = 1;
  bool throws = false;
};

TEST(EventHelper, ARemovalWhileSendingClearsTheEntryAndTheNextRemovalUnlinksIt) {
  CEventHelper& helper = CEventHelper::instance();
  // The helper is one instance for the whole process, so counts are compared with this start
  // value, not with zero.
  const int before = helper.count();
  auto* first = new COleApplication;
  auto* second = new COleApplication;
  EXPECT_EQ(helper.count(), before + 2);
  RecordingSink a, b, thrower;
  thrower.throws = true;
  first->advise(&thrower);  // fails first: the others are still served
  first->advise(&a);
  second->advise(&b);
  // While the first object's sink is served, the second object goes.
  a.onEvent = [&] { helper.remove(second); };
  helper.fire(1, 2, 3, 4, 5);
  ASSERT_EQ(a.events.size(), 1u);
  EXPECT_EQ(a.events[0], (std::vector<LONG>{1, 1, 2, 3, 4, 5})) << "dispatch ID 1 and the five values in order";
  EXPECT_TRUE(b.events.empty()) << "a cleared entry is skipped";
  // Both entries still count here, though the second is already cleared; removing the first then
  // drops the count by two.
  EXPECT_EQ(helper.count(), before + 2) << "not unlinked under the loop";
  a.onEvent = nullptr;
  helper.remove(first);
  EXPECT_EQ(helper.count(), before) << "the cleared entry went with the next removal";
  helper.fire(9, 9, 9, 9, 9);
  EXPECT_EQ(a.events.size(), 1u);
  second->ExternalRelease();
  first->ExternalRelease();
  EXPECT_EQ(a.refs, 1u) << "the sinks are let go";
}

TEST(OrvikTarget, ForeignInterfacesAreRefusedWithoutCounting) {
  auto* target = static_cast<COrvikTarget*>(COrvikTarget::CreateObject());
  ASSERT_TRUE(target);
  EXPECT_STREQ(target->GetRuntimeClass()->m_lpszClassName, "COrvikTarget");
  EXPECT_EQ(COrvikTarget::AddRef(target), 2u);
  // Starts non-null, so the null check below proves that the refused query wrote to it.
  void* out = reinterpret_cast<void*>(1);
  EXPECT_EQ(COrvikTarget::QueryInterface(target, IID_IQuorvelApplication, &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(COrvikTarget::Release(target), 1u);
  EXPECT_EQ(COrvikTarget::Release(target), 0u);
}

TEST(Automation, CallZABWithoutAJavaHostIsNull) {
  auto* object = new COleApplication;
  EXPECT_EQ(object->CallZAB(u"a", u"b"), nullptr);
  BSTR name = object->GetName();
  ASSERT_TRUE(name);
  EXPECT_FALSE(std::u16string(name).empty());
  SysFreeString(name);
  object->ExternalRelease();
}

// A session bus of this test only.
class PrivateBus : public ::testing::Test {
 public:
  static void SetUpTestSuite() {
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    const char* argv[] = {"dbus-daemon", "--session", "--nofork", "--print-address=1", nullptr};
    // With --nofork the spawned pid is the daemon itself, which the teardown can signal and reap.
    ASSERT_EQ(posix_spawnp(&daemon_, "dbus-daemon", &actions, nullptr, const_cast<char**>(argv), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write end must go before the read: were it open, a daemon that died without
    // printing a line would leave read() waiting forever.
    close(out[1]);
    std::string address;
    char c;
    while (read(out[0], &c, 1) == 1 && c != '\n') address += c;
    close(out[0]);
    ASSERT_FALSE(address.empty());
    setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
  }
  static void TearDownTestSuite() {
    // A pid of 0 would make kill() signal the test's own process group.
    if (daemon_ > 0) {
      kill(daemon_, SIGTERM);
      waitpid(daemon_, nullptr, 0);
    }
  }
  static pid_t daemon_;
};
pid_t PrivateBus::daemon_ = 0;

int onSignal(sd_bus_message* m, void* userdata, sd_bus_error*) {
  auto* got = static_cast<std::vector<int32_t>*>(userdata);
  int32_t v[5];
  // A signal with other argument types leaves the vector empty, so the test's wait runs out and
  // its comparison fails.
  if (sd_bus_message_read(m, "iiiii", &v[0], &v[1], &v[2], &v[3], &v[4]) >= 0) got->assign(v, v + 5);
  return 0;
}

TEST_F(PrivateBus, AnotherProgramReadsTheNameCallsAndHearsTheEvent) {
  auto* object = new COleApplication;
  CAutomationBus& bus = CAutomationBus::instance();
  ASSERT_TRUE(bus.open(object));
  sd_bus* client = nullptr;
  ASSERT_GE(sd_bus_open_user(&client), 0);
  std::vector<int32_t> heard;
  // Subscribed before the event is fired, because D-Bus keeps no signals for later listeners. No
  // slot is taken, so the match lasts as long as the client and heard must outlive it.
  ASSERT_GE(sd_bus_match_signal(client, nullptr, kAutomationBusName, kAutomationObjectPath, kAutomationInterface, "Event",
                                onSignal, &heard),
            0);

  // Both ends are served in turns, as the main loop serves ours.
  auto pump = [&](const std::function<bool()>& done) {
    // At most 2000 rounds with a 1 ms sleep, so about two seconds or more. Running out is not
    // reported here; the checks after each call find it.
    for (int i = 0; i < 2000 && !done(); ++i) {
      bus.process();
      while (sd_bus_process(client, nullptr) > 0) {
      }
      usleep(1000);
    }
  };
  struct Reply {
    // Kept apart from the text because an empty text is a valid answer.
    bool done = false;
    std::string text;
    std::string error;
  } nameReply, callReply;
  auto onReply = [](sd_bus_message* m, void* userdata, sd_bus_error*) -> int {
    auto* r = static_cast<Reply*>(userdata);
    r->done = true;
    if (sd_bus_message_is_method_error(m, nullptr)) {
      r->error = sd_bus_message_get_error(m)->name;
      return 0;
    }
    const char* text = nullptr;
    // Properties.Get wraps its string in a variant while CallZAB returns it bare; entering fails
    // on the bare one, which is then read directly.
    if (sd_bus_message_enter_container(m, 'v', "s") > 0) {
      sd_bus_message_read(m, "s", &text);
      sd_bus_message_exit_container(m);
    } else {
      sd_bus_message_read(m, "s", &text);
    }
    // The string belongs to the message, so it is copied before the handler returns.
    r->text = text ? text : "";
    return 0;
  };
  // A blocking call would wait for an answer that only bus.process() on this same thread can send.
  ASSERT_GE(sd_bus_call_method_async(client, nullptr, kAutomationBusName, kAutomationObjectPath,
                                     "org.freedesktop.DBus.Properties", "Get", onReply, &nameReply, "ss",
                                     kAutomationInterface, "Name"),
            0);
  ASSERT_GE(sd_bus_call_method_async(client, nullptr, kAutomationBusName, kAutomationObjectPath, kAutomationInterface,
                                     "CallZAB", onReply, &callReply, "ss", "first", "second"),
            0);
  pump([&] { return nameReply.done && callReply.done; });
  ASSERT_TRUE(nameReply.done);
  EXPECT_EQ(nameReply.error, "");
  EXPECT_FALSE(nameReply.text.empty());
  ASSERT_TRUE(callReply.done);
  EXPECT_EQ(callReply.error, "");
  EXPECT_EQ(callReply.text, "") << "no Java host: nothing was forwarded";

  // A negative value and the largest 32-bit one show that sign and full width survive the trip.
  object->fireEvent(10, -20, 30, 40, 2147483647);
  pump([&] { return !heard.empty(); });
  EXPECT_EQ(heard, (std::vector<int32_t>{10, -20, 30, 40, 2147483647}));

  sd_bus_flush_close_unref(client);
  bus.close();
  object->ExternalRelease();
}

}  // namespace
