#pragma once

// Writes JSON text with two-space indentation straight from values, without building a JSON tree
// first. The text is the one nlohmann's dump(2) gives for the same tree; a file of thousands of
// records is written in a fraction of the time the tree and its dump take.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel::helpers {

class PrettyJsonWriter {
 public:
  // `expected_size`: the length the text is likely to reach, reserved at once so that a long text
  // is not copied each time it outgrows its buffer.
  explicit PrettyJsonWriter(std::size_t expected_size = 0) { m_text.reserve(expected_size); }

  void begin_object();
  void end_object();
  void begin_array();
  void end_array();

  // Inside an object: the key of the value written next.
  void key(std::string_view name);

  void value(std::string_view text);
  void value(const std::string& text) { value(std::string_view(text)); }
  void value(const char* text) { value(std::string_view(text)); }
  void value(int64_t number);
  void value(bool flag);
  void value(std::nullptr_t);
  void value(const nlohmann::ordered_json& tree);
  template <class Value>
  void value(const std::optional<Value>& maybe) {
    if (maybe)
      value(*maybe);
    else
      value(nullptr);
  }

  template <class Value>
  void field(std::string_view name, const Value& written) {
    key(name);
    value(written);
  }

  // The text so far; complete once every object and array begun has ended.
  std::string take() { return std::move(m_text); }

 private:
  // Before an element of the open container: its separator, line break and indentation.
  void begin_element();
  void end_container(char closing);
  void write_escaped(std::string_view text);

  std::string m_text;
  // One entry per open container: whether it has an element yet.
  std::vector<bool> m_has_elements;
  bool m_after_key = false;
};

}  // namespace quorvel::helpers
