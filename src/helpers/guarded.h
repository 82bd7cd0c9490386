#pragma once

#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <string_view>
#include <utility>

#include "helpers/result.h"

namespace quorvel::helpers {

inline constexpr std::string_view kPoisonedLock = "poisoned lock: another task failed inside";

// A value shared between threads under one mutex. A holder that leaves by an exception may have
// left the value half-changed, so the lock is poisoned for good: every later lock() fails with
// kPoisonedLock instead of handing out a value nobody can trust.
template <class T>
class Guarded {
 public:
  // Access to the value while the mutex is held; released when destroyed.
  class Access {
   public:
    Access(Access&& other) noexcept
        : m_owner(std::exchange(other.m_owner, nullptr)),
          m_lock(std::move(other.m_lock)),
          m_exceptions(other.m_exceptions) {}
    Access& operator=(Access&&) = delete;
    ~Access() {
      if (m_owner != nullptr && std::uncaught_exceptions() > m_exceptions) m_owner->poison();
    }

    T& operator*() const { return m_owner->m_value; }
    T* operator->() const { return &m_owner->m_value; }

    // Runs `wait(std::unique_lock<std::mutex>&)`, which blocks on a condition variable bound to this
    // lock and releases the mutex meanwhile. Fails when another holder poisoned the lock while
    // this one waited.
    template <class Wait>
    Result<void> wait_with(Wait&& wait) {
      wait(m_lock);
      if (m_owner->is_poisoned()) return fail(std::string(kPoisonedLock));
      return {};
    }

   private:
    friend class Guarded;
    Access(Guarded* owner, std::unique_lock<std::mutex> lock)
        : m_owner(owner), m_lock(std::move(lock)), m_exceptions(std::uncaught_exceptions()) {}

    Guarded* m_owner;
    std::unique_lock<std::mutex> m_lock;
    int m_exceptions;
  };

  Guarded() = default;
  explicit Guarded(T value) : m_value(std::move(value)) {}
  Guarded(const Guarded&) = delete;
  Guarded& operator=(const Guarded&) = delete;

  Result<Access> lock() {
    std::unique_lock<std::mutex> lock(m_mutex);
    if (is_poisoned()) return fail(std::string(kPoisonedLock));
    return Access(this, std::move(lock));
  }

  bool is_poisoned() const { return m_poisoned.load(); }
  void poison() { m_poisoned.store(true); }

  // Holds the mutex without giving access to the value, poisoned or not. For signalling a thread
  // that waits on a condition variable bound to this lock: a change made while holding it cannot
  // fall between the waiter's last look and its wait.
  std::unique_lock<std::mutex> hold_mutex() { return std::unique_lock<std::mutex>(m_mutex); }

 private:
  std::mutex m_mutex;
  std::atomic<bool> m_poisoned = false;
  T m_value{};
};

}  // namespace quorvel::helpers
