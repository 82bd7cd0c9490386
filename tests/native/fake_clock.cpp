/*
 * Implements a test clock whose time moves only when the test calls set, set_seconds or advance.
 * Every wait, timed or not, is logged in m_waits under m_mutex and announced on m_wait_began, so
 * await_wait can block until a given wait starts. Timed waits also register the caller's condition
 * variable and mutex in m_timed_waiters, so set can wake those whose deadline has been reached.
 * Callers enter wait_until or wait holding their own lock, as a std::condition_variable wait
 * requires.
 */
#include "fake_clock.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace quorvel::testing {

helpers::TimePoint FakeClock::now() const {
  std::lock_guard lock(m_mutex);
  return m_now;
}

// Callers hold m_mutex. An untimed wait is logged as nullopt, and every await_wait caller is woken
// to recheck its index.
void FakeClock::begin_wait(std::optional<helpers::TimePoint> deadline) {
  m_waits.push_back(deadline);
  m_wait_began.notify_all();
}

void FakeClock::wait_until(std::condition_variable& condition, std::unique_lock<std::mutex>& lock,
                           helpers::TimePoint deadline) {
  {
    std::lock_guard guard(m_mutex);
    begin_wait(deadline);
    // A deadline already reached returns at once but still counts as a wait. With now at 100 s and
    // a deadline of 100 s, nothing blocks.
    if (m_now >= deadline) return;
    // The stored pointers stay valid only while this call is blocked; the entry is erased below
    // once the wait returns.
    m_timed_waiters.push_back(Waiter{&condition, lock.mutex(), deadline});
  }
  // The waiter's mutex stays held until the wait has begun, and set() takes it before notifying,
  // so a deadline passed in between is not missed.
  condition.wait(lock);
  std::lock_guard guard(m_mutex);
  std::erase_if(m_timed_waiters, [&](const Waiter& waiter) { return waiter.condition == &condition; });
}

void FakeClock::wait(std::condition_variable& condition, std::unique_lock<std::mutex>& lock) {
  {
    std::lock_guard guard(m_mutex);
    begin_wait(std::nullopt);
  }
  condition.wait(lock);
}

void FakeClock::set(helpers::TimePoint moment) {
  // Expired waiters are copied out under m_mutex and notified after it is released. wait_until
  // holds the caller's mutex and then takes m_mutex, so taking them in the other order here could
  // deadlock.
  std::vector<Waiter> expired;
  {
    std::lock_guard guard(m_mutex);
    m_now = moment;
    for (const Waiter& waiter : m_timed_waiters) {
      // `<=` matches the `>=` check in wait_until. Waiters with later deadlines stay registered
      // and are not notified.
      if (waiter.deadline <= moment) expired.push_back(waiter);
    }
  }
  for (const Waiter& waiter : expired) {
    std::lock_guard held(*waiter.mutex);
    waiter.condition->notify_all();
  }
}

std::optional<helpers::TimePoint> FakeClock::await_wait(std::size_t index) {
  std::unique_lock lock(m_mutex);
  // m_waits only grows, so an index that has been reached stays answerable.
  const bool began = m_wait_began.wait_for(lock, std::chrono::seconds(5), [&] { return m_waits.size() > index; });
  if (!began) {
    ADD_FAILURE() << "no wait number " << index << " began; waits so far: " << m_waits.size();
    return std::nullopt;
  }
  return m_waits[index];
}

std::size_t FakeClock::wait_count() const {
  std::lock_guard lock(m_mutex);
  return m_waits.size();
}

}  // namespace quorvel::testing
