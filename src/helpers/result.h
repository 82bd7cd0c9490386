/*
 * Carries either a value or an error text, so expected failures are returned rather than thrown.
 * fail builds an Error, which converts implicitly into a Result of any type. The general template
 * keeps both sides in one variant; the void specialisation keeps only a message and a flag. The
 * accessors assert which side is held before reading it.
 */
#pragma once

#include <cassert>
#include <string>
#include <utility>
#include <variant>

namespace quorvel {

// The failure side of a Result: the error text handed unchanged to the page.
struct Error {
  std::string message;
};

inline Error fail(std::string message) { return Error{std::move(message)}; }

// A value or an error text. Expected failures travel as values; exceptions mean a bug.
template <class T>
class [[nodiscard]] Result {
 public:
  // Implicit, so a function returning Result<T> can return a plain T or fail(...) directly.
  Result(T value) : m_state(std::in_place_index<0>, std::move(value)) {}
  Result(Error error) : m_state(std::in_place_index<1>, std::move(error)) {}

  bool ok() const { return m_state.index() == 0; }
  explicit operator bool() const { return ok(); }

  const T& value() const& {
    assert(ok() && "value() of a failed Result");
    return std::get<0>(m_state);
  }
  T& value() & {
    assert(ok() && "value() of a failed Result");
    return std::get<0>(m_state);
  }
  T&& value() && {
    assert(ok() && "value() of a failed Result");
    return std::get<0>(std::move(m_state));
  }
  const std::string& error() const {
    assert(!ok() && "error() of a successful Result");
    return std::get<1>(m_state).message;
  }
  // Copies the error so that it can be returned from a function with another Result type, as
  // read_whole_body does.
  Error take_error() const { return std::get<1>(m_state); }

 private:
  std::variant<T, Error> m_state;
};

template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  // Keeps only the message. A default-built Result<void> is a success whose message is empty.
  Result(Error error) : m_error(std::move(error.message)), m_failed(true) {}

  bool ok() const { return !m_failed; }
  explicit operator bool() const { return ok(); }
  const std::string& error() const {
    assert(m_failed && "error() of a successful Result");
    return m_error;
  }
  Error take_error() const { return Error{m_error}; }

 private:
  std::string m_error;
  bool m_failed = false;
};

}  // namespace quorvel
