// The reply area: creation, the bounded writers, the markers and the hotspot record.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <thread>
#include <sstream>
#include <vector>

#include "platform/win32/kernel/kernel.h"
#include "tests/viewer/requests/channel_fixture.h"
#include "viewer/requests/hotspot_reply.h"
#include "viewer/requests/reply_writers.h"

using namespace reqtest;

namespace {

std::string debugLog() {
  std::ifstream in(krnDebugLogPath());
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

TEST_F(ChannelTest, SecondCreateKeepsTheViewAndItsContents) {
  uint8_t* first = view();
  for (size_t i = 0; i < kSharedMapSize; ++i) ASSERT_EQ(first[i], 0) << i;
  reqPutWord(first, kHotspotOffset, 0xC0FFEE);
  ASSERT_TRUE(reqCreateSharedMap());
  EXPECT_EQ(view(), first);
  EXPECT_EQ(reqGetWord(view(), kHotspotOffset), 0xC0FFEEu);
}

TEST_F(ChannelTest, AnotherProcessOpeningTheNameSeesTheReplies) {
  HANDLE other = OpenFileMappingA(FILE_MAP_WRITE, FALSE, kSharedMapName);
  ASSERT_NE(other, nullptr);
  auto* mapped = static_cast<uint8_t*>(MapViewOfFile(other, FILE_MAP_WRITE, 0, 0, 0));
  ASSERT_NE(mapped, nullptr);
  reqSetBusy(1);
  EXPECT_EQ(reqGetWord(mapped, 0), 4u);
  EXPECT_EQ(reqGetWord(mapped, 4), kBusyMarker);
  reqSetBusy(0x100);  // only the low byte counts
  EXPECT_EQ(reqGetWord(mapped, 0), 4u);
  EXPECT_EQ(reqGetWord(mapped, 4), kIdleMarker);
  UnmapViewOfFile(mapped);
  CloseHandle(other);
}

TEST_F(ChannelTest, RepliesAreBoundedByTheMapping) {
  std::vector<uint8_t> data(kSharedMapSize, 0xAB);
  ASSERT_TRUE(reqWriteSharedRecord(data.data(), kMaxReplyPayload));
  EXPECT_EQ(replyLength(), kMaxReplyPayload);
  EXPECT_EQ(view()[kSharedMapSize - 1], 0xAB);

  const uint32_t small = 0x11223344;
  ASSERT_TRUE(reqWriteSharedRecord(&small, 4));
  for (size_t tooLong : {kMaxReplyPayload + 1, size_t{40959}, kSharedMapSize, size_t{1} << 32}) {
    EXPECT_FALSE(reqWriteSharedRecord(data.data(), tooLong)) << tooLong;
    EXPECT_EQ(replyLength(), 4u);
    EXPECT_EQ(replyWord(0), small);
  }
  EXPECT_NE(debugLog().find("Exceeded TAVROMemFileMap limit!"), std::string::npos);
}

TEST_F(ChannelTest, HeaderReplyCarriesTheResultInWordEight) {
  std::vector<uint8_t> record(kRequestHeaderSize + 8);
  for (size_t i = 0; i < record.size(); ++i) record[i] = static_cast<uint8_t>(i + 1);
  ASSERT_TRUE(reqWriteHeaderReply(record.data(), 0xFFFFFFFF));
  ASSERT_EQ(replyLength(), kRequestHeaderSize);
  for (size_t w = 0; w < 15; ++w)
    EXPECT_EQ(replyWord(w), w == 8 ? 0xFFFFFFFFu : reqGetWord(record.data(), 4 * w)) << w;

  ASSERT_TRUE(reqWriteShortReply(record.data()));
  EXPECT_EQ(replyLength(), kRequestHeaderSize);
  EXPECT_EQ(replyWord(8), reqGetWord(record.data(), 32));
}

TEST_F(ChannelTest, PathRepliesAreWholeOrEmpty) {
  ASSERT_TRUE(reqWritePathReply(nullptr));
  ASSERT_EQ(replyLength(), kPathReplySize);
  for (size_t i = 0; i < kPathReplySize; ++i) ASSERT_EQ(view()[4 + i], 0) << i;

  std::u16string longest(kPathReplyUnits, u'p');
  ASSERT_TRUE(reqWritePathReply(longest.c_str()));
  EXPECT_EQ(view()[4 + 2 * (kPathReplyUnits - 1)], 'p');
  EXPECT_EQ(view()[4 + 2 * kPathReplyUnits], 0);

  std::u16string tooLong(kPathReplyUnits + 1, u'q');
  EXPECT_FALSE(reqWritePathReply(tooLong.c_str()));
  EXPECT_EQ(replyLength(), kPathReplySize);
  EXPECT_EQ(view()[4], 0);  // no cut name for a client to open or delete
}

TEST_F(ChannelTest, WritersDoNothingWithoutAView) {
  reqCloseSharedMap();
  const uint32_t word = 7;
  EXPECT_FALSE(reqWriteSharedRecord(&word, 4));
  reqSetBusy(1);
  HotspotFields fields{u"id", u"name", true, 1};
  reqWriteHotspotReply(&fields, &word);
  EXPECT_EQ(reqGetSharedView(), nullptr);
  EXPECT_FALSE(reqLockSharedMap(0));  // the mutex went with it
  EXPECT_FALSE(reqUnlockSharedMap());
  EXPECT_FALSE(reqCloseSharedMutex());
}

TEST_F(ChannelTest, MutexIsTakenAndReleased) {
  EXPECT_TRUE(reqLockSharedMap(kSharedLockWaitMs));
  EXPECT_TRUE(reqUnlockSharedMap());
  EXPECT_FALSE(reqUnlockSharedMap());  // not owned any more
}

TEST_F(ChannelTest, HotspotRecordLayout) {
  const uint8_t request[4] = {};
  HotspotFields unnamed{u"abc", nullptr, true, 0x55};
  reqWriteHotspotReply(&unnamed, request);
  const uint8_t* h = view() + kHotspotOffset;
  EXPECT_EQ(reqGetWord(h, 0), 4u + (4 + 6) + 4 + 4 + 4);
  EXPECT_EQ(reqGetWord(h, 4), 6u);
  EXPECT_EQ(h[8], 'a');
  EXPECT_EQ(h[12], 'c');
  EXPECT_EQ(reqGetWord(h, 14), 0u);     // the empty name
  EXPECT_EQ(reqGetWord(h, 18), 1u);     // link flag
  EXPECT_EQ(reqGetWord(h, 22), 0x55u);  // identity flags

  reqWriteHotspotReply(nullptr, request);
  EXPECT_EQ(reqGetWord(h, 0), 0u);
}

TEST_F(ChannelTest, HotspotStringsShareTheirLimit) {
  const uint8_t request[4] = {};
  const std::u16string id(6000, u'i'), name(6000, u'n');
  HotspotFields big{id.c_str(), name.c_str(), false, 9};
  reqWriteHotspotReply(&big, request);
  const uint8_t* h = view() + kHotspotOffset;
  const uint32_t idBytes = reqGetWord(h, 4);
  const uint32_t nameBytes = reqGetWord(h, 8 + idBytes);
  EXPECT_LE(4 + idBytes + 4 + nameBytes, kHotspotStringBytes);
  EXPECT_GT(idBytes, 8000u);
  EXPECT_EQ(reqGetWord(h, 0), 4 + (4 + idBytes) + (4 + nameBytes) + 8);
  EXPECT_EQ(reqGetWord(h, 12 + idBytes + nameBytes + 4), 9u);
}

TEST_F(ChannelTest, AReplyIsWrittenWhileAnotherHolderKeepsTheLock) {
  std::atomic<int> stage{0};
  std::atomic<bool> releasedByOwner{false};
  std::thread holder([&] {
    HANDLE m = OpenMutexA(MUTEX_ALL_ACCESS, FALSE, "DYOVIEW_5_MUTEX");
    if (m && WaitForSingleObject(m, 0) == WAIT_OBJECT_0) {
      stage = 1;
      while (stage != 2) std::this_thread::yield();
      releasedByOwner = ReleaseMutex(m) != 0;  // the writer never released it
    } else {
      stage = -1;
    }
    if (m) CloseHandle(m);
  });
  while (stage == 0) std::this_thread::yield();
  ASSERT_EQ(stage, 1);
  const uint32_t word = 0xABCD;
  EXPECT_TRUE(reqWriteSharedRecord(&word, 4));  // after the lock wait runs out
  EXPECT_EQ(replyWord(0), word);
  stage = 2;
  holder.join();
  EXPECT_TRUE(releasedByOwner);
  EXPECT_TRUE(reqLockSharedMap(0));
  EXPECT_TRUE(reqUnlockSharedMap());
}
