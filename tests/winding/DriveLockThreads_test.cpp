#include <gtest/gtest.h>

#include <stop_token>
#include <thread>

#include "DriveLock.h"
#include "WorkerTestSupport.h"

namespace windrel::testing {
namespace {

// A place given up (a worker whose thread could not start) does not stall those behind it,
// whether it is given up before or while the lock is held.
TEST(DriveLockTest, AbandonedPlacesDoNotStallTheLine) {
  DriveLock lock;
  std::stop_source never;
  const auto first = lock.TakeTicket();
  const auto lost = lock.TakeTicket();
  const auto third = lock.TakeTicket();
  const auto lostWhileFree = lock.TakeTicket();
  const auto fifth = lock.TakeTicket();

  ASSERT_TRUE(lock.Acquire(first, never.get_token()));
  lock.Abandon(lost);
  lock.Release();
  ASSERT_TRUE(lock.Acquire(third, never.get_token()));
  lock.Release();
  lock.Abandon(lostWhileFree);
  EXPECT_TRUE(lock.Acquire(fifth, never.get_token()));
  lock.Release();
}

// A later place waits for the earlier one even when its thread asks first.
TEST(DriveLockTest, PlacesAreServedInTheOrderTaken) {
  DriveLock lock;
  std::stop_source never;
  const auto first = lock.TakeTicket();
  const auto second = lock.TakeTicket();
  std::atomic<bool> secondHeld{false};
  std::jthread later([&] {
    ASSERT_TRUE(lock.Acquire(second, never.get_token()));
    secondHeld = true;
    lock.Release();
  });
  ASSERT_TRUE(WaitUntil([&] { return lock.Waiting() == 1; }));
  EXPECT_FALSE(secondHeld);
  ASSERT_TRUE(lock.Acquire(first, never.get_token()));
  lock.Release();
  later.join();
  EXPECT_TRUE(secondHeld);
}

// A stop request wakes every waiter without the lock.
TEST(DriveLockTest, StopReleasesTheWaiters) {
  DriveLock lock;
  std::stop_source closing;
  std::stop_source never;
  ASSERT_TRUE(lock.Acquire(lock.TakeTicket(), never.get_token()));
  std::atomic<int> gaveUp{0};
  std::vector<std::jthread> waiters;
  for (int i = 0; i < 3; ++i) {
    waiters.emplace_back([&, ticket = lock.TakeTicket()] {
      if (!lock.Acquire(ticket, closing.get_token())) ++gaveUp;
    });
  }
  ASSERT_TRUE(WaitUntil([&] { return lock.Waiting() == 3; }));
  closing.request_stop();
  for (auto& waiter : waiters) waiter.join();
  EXPECT_EQ(gaveUp, 3);
  lock.Release();
}

}  // namespace
}  // namespace windrel::testing
