/*
 * Builds indented JSON text incrementally in one string. Every key, value and container start goes
 * through begin_element, which writes the comma, the line break and two spaces per open container.
 * A stack of flags records whether each open container has an element yet, and m_after_key keeps a
 * value on its key's line. end_container puts the closing sign on its own line only when the
 * container had elements, so empty ones print as {} and []. Strings go through write_escaped,
 * which copies plain runs whole and escapes or replaces the rest.
 */
#include "helpers/pretty_json_writer.h"

#include <charconv>

namespace quorvel::helpers {
namespace {

// The replacement character, written once for each byte that starts no well-formed sequence.
constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

// The defaults accept any continuation byte; narrower bounds are passed only for the second byte
// after E0, ED, F0 and F4.
bool is_continuation(unsigned char byte, unsigned char low = 0x80, unsigned char high = 0xBF) {
  return byte >= low && byte <= high;
}

// The length of the well-formed UTF-8 sequence at `at` (lead byte at least 0x80), or 0.
std::size_t utf8_sequence_length(std::string_view text, std::size_t at) {
  // Reading past the end yields 0, which fails every continuation check, so a truncated sequence
  // gives 0 instead of reading out of range.
  const auto byte = [&](std::size_t offset) -> unsigned char {
    return at + offset < text.size() ? static_cast<unsigned char>(text[at + offset]) : 0;
  };
  const unsigned char lead = byte(0);
  // C0 and C1 could only start overlong two-byte forms, so valid two-byte leads start at C2.
  if (lead >= 0xC2 && lead <= 0xDF) return is_continuation(byte(1)) ? 2 : 0;
  if (lead >= 0xE0 && lead <= 0xEF) {
    // No overlong forms (E0) and no surrogates (ED).
    const unsigned char low = lead == 0xE0 ? 0xA0 : 0x80;
    const unsigned char high = lead == 0xED ? 0x9F : 0xBF;
    return is_continuation(byte(1), low, high) && is_continuation(byte(2)) ? 3 : 0;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    // No overlong forms (F0) and nothing beyond U+10FFFF (F4).
    const unsigned char low = lead == 0xF0 ? 0x90 : 0x80;
    const unsigned char high = lead == 0xF4 ? 0x8F : 0xBF;
    return is_continuation(byte(1), low, high) && is_continuation(byte(2)) && is_continuation(byte(3)) ? 4 : 0;
  }
  // Stray continuation bytes used as leads, C0, C1 and F5 to FF all end here as invalid.
  return 0;
}

}  // namespace

void PrettyJsonWriter::begin_element() {
  // The value after a key gets no separator or indentation of its own.
  if (m_after_key) {
    m_after_key = false;
    return;
  }
  // At top level there is nothing to separate or indent.
  if (m_has_elements.empty()) return;
  if (m_has_elements.back()) m_text += ',';
  m_has_elements.back() = true;
  m_text += '\n';
  // Example: an element inside an object that is itself inside an array gets four spaces, two per
  // open container.
  m_text.append(2 * m_has_elements.size(), ' ');
}

void PrettyJsonWriter::end_container(char closing) {
  // Requires an open container, begun by begin_object or begin_array.
  const bool had_elements = m_has_elements.back();
  m_has_elements.pop_back();
  // An empty container closes right after its opening sign; otherwise the closing sign goes on a
  // new line at the parent's depth.
  if (had_elements) {
    m_text += '\n';
    m_text.append(2 * m_has_elements.size(), ' ');
  }
  m_text += closing;
}

void PrettyJsonWriter::begin_object() {
  begin_element();
  m_text += '{';
  m_has_elements.push_back(false);
}

void PrettyJsonWriter::end_object() { end_container('}'); }

void PrettyJsonWriter::begin_array() {
  begin_element();
  m_text += '[';
  m_has_elements.push_back(false);
}

void PrettyJsonWriter::end_array() { end_container(']'); }

void PrettyJsonWriter::key(std::string_view name) {
  begin_element();
  write_escaped(name);
  m_text += ": ";
  // The next begin_element consumes this flag and writes nothing, so the value follows ": " on the
  // same line.
  m_after_key = true;
}

void PrettyJsonWriter::value(std::string_view text) {
  begin_element();
  write_escaped(text);
}

void PrettyJsonWriter::value(int64_t number) {
  begin_element();
  // 24 characters are enough for any int64_t, which needs at most 20 including the sign, so
  // to_chars cannot run out of room.
  char digits[24];
  const auto written = std::to_chars(digits, digits + sizeof digits, number);
  m_text.append(digits, written.ptr);
}

void PrettyJsonWriter::value(bool flag) {
  begin_element();
  m_text += flag ? "true" : "false";
}

void PrettyJsonWriter::value(std::nullptr_t) {
  begin_element();
  m_text += "null";
}

// Walks the tree through the same calls as hand-written output, so the layout matches;
// ordered_json keeps keys in insertion order.
void PrettyJsonWriter::value(const nlohmann::ordered_json& tree) {
  switch (tree.type()) {
    case nlohmann::json::value_t::object:
      begin_object();
      for (const auto& [name, element] : tree.items()) {
        key(name);
        value(element);
      }
      end_object();
      return;
    case nlohmann::json::value_t::array:
      begin_array();
      for (const auto& element : tree) value(element);
      end_array();
      return;
    case nlohmann::json::value_t::string:
      // Strings go through write_escaped rather than dump, so bad bytes are replaced exactly as in
      // strings written by hand.
      value(std::string_view(tree.get_ref<const std::string&>()));
      return;
    default:
      // Numbers, booleans and null: the library's own text, fractions formatted as it does.
      begin_element();
      m_text += tree.dump();
      return;
  }
}

// Escapes as the library does without ASCII-only output: quote, backslash and control characters;
// bytes that are not UTF-8 become U+FFFD instead of failing the whole text.
void PrettyJsonWriter::write_escaped(std::string_view text) {
  m_text += '"';
  std::size_t at = 0;
  while (at < text.size()) {
    // Scans ahead over bytes that need no treatment and appends the whole run in one call.
    std::size_t plain = at;
    while (plain < text.size()) {
      const auto byte = static_cast<unsigned char>(text[plain]);
      if (byte < 0x20 || byte == '"' || byte == '\\' || byte >= 0x80) break;
      ++plain;
    }
    m_text.append(text, at, plain - at);
    at = plain;
    if (at == text.size()) break;

    const auto byte = static_cast<unsigned char>(text[at]);
    // A well-formed sequence is copied unchanged. Each byte that starts no valid sequence becomes
    // one replacement, and scanning resumes at the next byte: the bytes E2 28 give the replacement
    // and then "(".
    if (byte >= 0x80) {
      const std::size_t length = utf8_sequence_length(text, at);
      if (length == 0) {
        m_text += kReplacementCharacter;
        ++at;
      } else {
        m_text.append(text, at, length);
        at += length;
      }
      continue;
    }
    switch (byte) {
      case '"':
        m_text += "\\\"";
        break;
      case '\\':
        m_text += "\\\\";
        break;
      case '\b':
        m_text += "\\b";
        break;
      case '\f':
        m_text += "\\f";
        break;
      case '\n':
        m_text += "\\n";
        break;
      case '\r':
        m_text += "\\r";
        break;
      case '\t':
        m_text += "\\t";
        break;
      default: {
        constexpr const char* kHex = "0123456789abcdef";
        m_text += "\\u00";
        m_text += kHex[byte >> 4];
        m_text += kHex[byte & 0xF];
      }
    }
    ++at;
  }
  m_text += '"';
}

}  // namespace quorvel::helpers
