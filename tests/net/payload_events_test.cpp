// The user-interface thread handles its messages while it decodes; other threads do not.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "net/payload.h"

namespace {

// Atomic because the hook could be reached from the worker threads that these tests start.
std::atomic<int> calls{0};
void count_call() { calls.fetch_add(1); }

class ProcessEvents : public testing::Test {
 protected:
  // Each test starts from zero with the counting hook installed. TearDown removes the hook so
  // later tests do not count.
  void SetUp() override {
    calls = 0;
    set_process_events_hook(count_call);
  }
  void TearDown() override { set_process_events_hook(nullptr); }
};

TEST_F(ProcessEvents, OncePerPairOnTheOwningThread) {
  // Five digits give three bytes, the odd last digit 7 alone making 0x07. That is one hook call
  // per output byte, three in all.
  const Bytes bytes = hex_to_bytes("0aFF7");
  EXPECT_EQ(bytes, (Bytes{0x0A, 0xFF, 0x07}));
  EXPECT_EQ(calls.load(), 3);

  calls = 0;
  const Text plain = gbk("数据更新时间");
  const Text wrapped = wrap_payload(plain, default_unwrap_key);
  EXPECT_EQ(unwrap_payload(wrapped, default_unwrap_key), plain);
  EXPECT_EQ(calls.load(), static_cast<int>(plain.size()));

  // A wrong tag decodes nothing and so handles nothing.
  calls = 0;
  EXPECT_EQ(unwrap_payload(wrapped + "x", default_unwrap_key), "");
  EXPECT_EQ(calls.load(), 0);
}

TEST_F(ProcessEvents, SameResultAsTheFastRoad) {
  Text hex;
  // 513 characters decode to (513 + 1) / 2 = 257 bytes. Only the main-thread decode adds to the
  // 257 calls; the worker's adds none.
  for (int i = 0; i < 512; ++i) hex.push_back(static_cast<char>((i * 37) & 0xFF));
  hex.push_back('c');
  const Bytes slow = hex_to_bytes(hex);
  Bytes fast;
  std::thread([&] { fast = hex_to_bytes(hex); }).join();
  EXPECT_EQ(slow, fast);
  EXPECT_EQ(calls.load(), 257);
}

TEST_F(ProcessEvents, NeverOnAWorker) {
  const Text wrapped = wrap_payload("abc", default_unwrap_key);
  Text plain;
  // Decoding on a worker thread must give the same text without ever calling the hook.
  std::thread([&] { plain = unwrap_payload(wrapped, default_unwrap_key); }).join();
  EXPECT_EQ(plain, "abc");
  EXPECT_EQ(calls.load(), 0);
}

}  // namespace
