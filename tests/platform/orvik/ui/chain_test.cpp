// The command chain, broadcasts and idle turns.

#include <gtest/gtest.h>

#include <vector>

#include "platform/orvik/ui/ui_broadcast.h"
#include "platform/orvik/ui/ui_commander.h"
#include "platform/orvik/ui/ui_idler.h"

namespace {

// A commander that handles one command and enables it, and records what passed.
class Handler : public CP_M_Commander {
 public:
  Handler(CP_M_Commander* super, long handled) : CP_M_Commander(super), m_handled(handled) {}
  // Each command is recorded before it is compared with m_handled, so seen also lists commands
  // that only pass through. A result of 0 means handled; otherwise the base class passes the
  // command on, and its result goes back to the caller.
  long DoMenuCommand(long command) override {
    seen.push_back(command);
    if (command == m_handled) return 0;
    return CP_M_Commander::DoMenuCommand(command);
  }
  void UpdateMenuStatus(long command, CP_M_MenuEnabler* enabler) override {
    if (command == m_handled) {
      enabler->EnableItem(command);
      enabler->MarkItem(command, kCP_MarkCheck, true);
      enabler->SetItemText(command, "Renamed");
      // Returning here without the base call ends the search, so the commanders above cannot
      // change the states just set.
      return;
    }
    CP_M_Commander::UpdateMenuStatus(command, enabler);
  }
  bool OnKeyDown(long key, CP_Event* event) override {
    keys.push_back(key);
    // The mask keeps the low 16 bits, which hold the key code, so the comparison ignores flags
    // above them. The recorded value keeps all its bits.
    return (key & 0xFFFF) == kCP_KeyDelete ? true : CP_M_Commander::OnKeyDown(key, event);
  }
  bool CanBecomeTarget() override { return targetable; }
  void BeTargetSelf() override { ++became; }
  void StopBeingTargetSelf() override { ++stopped; }

  std::vector<long> seen;
  std::vector<long> keys;
  bool targetable = true;
  int became = 0, stopped = 0;

 private:
  long m_handled;
};

struct ChainTest : ::testing::Test {
  // The current target is static, so it would carry over from one test to the next. TearDown runs
  // after the commanders local to the test body have been destroyed.
  void TearDown() override { CP_M_Commander::SwitchTarget(nullptr); }
};

TEST_F(ChainTest, CommandsTravelUpFromTheTargetUntilOneHandlesThem) {
  // Each commander is declared after its super. Locals are destroyed in reverse order, so a super
  // outlives the commanders below it.
  Handler app(nullptr, 1);
  Handler window(&app, 2);
  Handler field(&window, 3);
  CP_M_Commander::SwitchTarget(&field);

  // Command 1 is unknown to field and window, so both record it and pass it up until app answers
  // 0.
  EXPECT_EQ(CP_M_Commander::DispatchCommand(1), 0);
  EXPECT_EQ(field.seen, std::vector<long>{1});
  EXPECT_EQ(window.seen, std::vector<long>{1});
  EXPECT_EQ(app.seen, std::vector<long>{1});

  EXPECT_EQ(CP_M_Commander::DispatchCommand(3), 0);
  // The one entry is still command 1 from the first dispatch; command 3 stopped at field.
  EXPECT_EQ(window.seen.size(), 1u) << "handled below, never passed on";

  EXPECT_NE(CP_M_Commander::DispatchCommand(99), 0) << "nobody handles it: the chain's end says so";
}

TEST_F(ChainTest, MenuStatusComesFromTheFirstCommanderThatKnowsTheCommand) {
  Handler app(nullptr, 1);
  Handler window(&app, 2);
  CP_M_Commander::SwitchTarget(&window);
  // window does not know command 1, so the same enabler travels up to app, which enables, checks
  // and renames the item. The answer therefore shows app's changes although the query started at
  // window.
  CP_MenuStatus status = CP_M_Commander::QueryStatus(1);
  EXPECT_TRUE(status.enabled);
  EXPECT_TRUE(status.checked);
  EXPECT_TRUE(status.textSet);
  EXPECT_EQ(status.text.getUTF8(), "Renamed");
  EXPECT_FALSE(CP_M_Commander::QueryStatus(42).enabled) << "unknown commands stay disabled";
}

TEST_F(ChainTest, SwitchingTargetsTellsBothAndRemembersTheLatentTarget) {
  Handler app(nullptr, 1);
  Handler window(&app, 2);
  Handler a(&window, 3), b(&window, 4);
  CP_M_Commander::SwitchTarget(&a);
  CP_M_Commander::SwitchTarget(&b);
  EXPECT_EQ(a.became, 1);
  EXPECT_EQ(a.stopped, 1);
  EXPECT_EQ(b.became, 1);
  // The latent target is the commander that was switched to, not the next one down the chain, so
  // window and app both name b.
  EXPECT_EQ(window.GetLatentTarget(), &b);
  EXPECT_EQ(app.GetLatentTarget(), &b);
  // A commander is on duty while the target lies below it in the chain; a is only a sibling of the
  // target b.
  EXPECT_TRUE(window.IsOnDuty());
  EXPECT_FALSE(a.IsOnDuty());

  b.targetable = false;
  CP_M_Commander::SwitchTarget(&a);
  a.targetable = false;
  // Neither commander accepts the target by now, yet a keeps it: a refused switch leaves the
  // present target in place.
  CP_M_Commander::SwitchTarget(&b);
  EXPECT_EQ(CP_M_Commander::gCurrentTarget, &a) << "a commander that cannot be the target is refused";
}

TEST_F(ChainTest, AGoneCommanderIsNeitherTargetNorLatentTarget) {
  Handler app(nullptr, 1);
  Handler window(&app, 2);
  {
    Handler field(&window, 3);
    CP_M_Commander::SwitchTarget(&field);
  }
  // When field is destroyed the target moves to its super, and window forgets field both as latent
  // target and as subcommander. A pointer left in any of these places would dangle.
  EXPECT_EQ(CP_M_Commander::gCurrentTarget, &window);
  EXPECT_EQ(window.GetLatentTarget(), nullptr);
  EXPECT_EQ(window.GetSubCommanders().size(), 0u);
}

TEST_F(ChainTest, KeysGoToTheTargetThenUpTheChain) {
  Handler app(nullptr, 1);
  Handler window(&app, 2);
  CP_M_Commander::SwitchTarget(&window);
  EXPECT_TRUE(CP_M_Commander::gCurrentTarget->OnKeyDown(kCP_KeyDelete, nullptr));
  EXPECT_TRUE(app.keys.empty());
  // The key is not Delete, so window passes it to app. The base class at the chain's end answers
  // false, and app has recorded the key with its shift flag intact.
  EXPECT_FALSE(CP_M_Commander::gCurrentTarget->OnKeyDown(kCP_KeyRename | kCP_ShiftKey, nullptr));
  EXPECT_EQ(app.keys, std::vector<long>{kCP_KeyRename | kCP_ShiftKey});
}

TEST(KeyCodes, VirtualKeysMapToTheFrameworkCodes) {
  // The last row is the letter A: a key without a framework code gives 0.
  const std::pair<unsigned, long> table[] = {{0x25, 193}, {0x27, 194}, {0x26, 195}, {0x28, 196}, {0x24, 197},
                                             {0x23, 198}, {0x21, 199}, {0x22, 200}, {0x2E, 203}, {0x71, 205},
                                             {0x41, 0}};
  for (auto [vk, code] : table) EXPECT_EQ(cpKeyCodeFromVirtualKey(vk), code) << vk;
}

// ---- broadcasts ----

class Listener : public CP_M_Listener {
 public:
  void ListenForMessage(const CP_Message& m) override {
    messages.push_back(m);
    // The callback may delete other listeners, so the message is stored before it runs.
    if (onMessage) onMessage();
  }
  std::vector<CP_Message> messages;
  std::function<void()> onMessage;
};

TEST(Broadcast, EveryListenerGetsTheMessageOnceWithItsSender) {
  CP_M_Broadcaster b;
  Listener one, two;
  b.AddListener(&one);
  b.AddListener(&two);
  b.AddListener(&one);  // once only
  int data = 5;
  b.BroadcastMessage(3, -23, &data);
  ASSERT_EQ(one.messages.size(), 1u);
  ASSERT_EQ(two.messages.size(), 1u);
  EXPECT_EQ(one.messages[0].kind, 3);
  EXPECT_EQ(one.messages[0].code, -23);
  EXPECT_EQ(one.messages[0].data, &data);
  EXPECT_EQ(one.messages[0].sender, &b);
}

TEST(Broadcast, ListenersMayLeaveOrDieDuringABroadcast) {
  CP_M_Broadcaster b;
  Listener first;
  auto* doomed = new Listener;
  Listener last;
  // The first listener deletes the second while the broadcast is walking the list. The walk must
  // skip the deleted one and still reach last; the destructor takes it off the list, leaving 2 of
  // 3.
  first.onMessage = [&] { delete doomed, doomed = nullptr; };
  b.AddListener(&first);
  b.AddListener(doomed);
  b.AddListener(&last);
  b.BroadcastMessage(0, 1);
  EXPECT_EQ(doomed, nullptr);
  EXPECT_EQ(last.messages.size(), 1u);
  EXPECT_EQ(b.CountListeners(), 2u);
}

TEST(Broadcast, EitherSideMayGoFirst) {
  Listener l;
  {
    // The broadcaster dies first here, so l must drop its link to it before l is destroyed in
    // turn. The second half tries the opposite order.
    CP_M_Broadcaster b;
    b.AddListener(&l);
  }
  auto* b2 = new CP_M_Broadcaster;
  {
    Listener l2;
    b2->AddListener(&l2);
  }
  EXPECT_EQ(b2->CountListeners(), 0u);
  b2->BroadcastMessage(0, 0);
  delete b2;
}

TEST(Broadcast, StoppedListenersAndBroadcastersAreQuiet) {
  CP_M_Broadcaster b;
  Listener l;
  b.AddListener(&l);
  l.StopListening();
  b.BroadcastMessage(0, 0);
  // The listener hears again before the broadcaster is silenced, so each of the two broadcasts is
  // held back by one side alone.
  l.StartListening();
  b.StopBroadcasting();
  b.BroadcastMessage(0, 0);
  EXPECT_TRUE(l.messages.empty());
}

// ---- idlers ----

class Counter : public CP_M_Idler {
 public:
  void OnIdleSelf(CP_Event*) override {
    ++turns;
    if (onIdle) onIdle();
  }
  int turns = 0;
  std::function<void()> onIdle;
};

TEST(Idler, OnlyIdlingIdlersGetTurns) {
  Counter a, b;
  a.StartIdling();
  a.StartIdling();  // once
  // The first turn reaches only a, the second both, the third only b, which gives 2 turns each.
  // The repeated StartIdling must not give a two turns at once.
  CP_M_Idler::DoIdleTurn(nullptr);
  b.StartIdling();
  CP_M_Idler::DoIdleTurn(nullptr);
  a.StopIdling();
  CP_M_Idler::DoIdleTurn(nullptr);
  EXPECT_EQ(a.turns, 2);
  EXPECT_EQ(b.turns, 2);
  b.StopIdling();
  // The list of idlers is shared by the whole program, so an idler left running by another test
  // would show up in this count.
  EXPECT_EQ(CP_M_Idler::CountIdlers(), 0u);
}

TEST(Idler, AnIdlerStoppedOrDeletedDuringATurnIsSkipped) {
  Counter first;
  auto* second = new Counter;
  // The idler is deleted in the middle of the turn that would have reached it next; the turn must
  // not call it through a stale pointer.
  first.onIdle = [&] { delete second, second = nullptr; };
  first.StartIdling();
  second->StartIdling();
  CP_M_Idler::DoIdleTurn(nullptr);
  EXPECT_EQ(first.turns, 1);
  EXPECT_EQ(second, nullptr);
  first.StopIdling();
}

}  // namespace
