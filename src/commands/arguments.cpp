/*
 * Reads typed values out of one command call's JSON arguments and builds the error texts for
 * values that don't fit. Each typed reader goes through find, then reports a missing key or a
 * wrong type through missing or wrong_type. Both wrap their detail in invalid, so every message
 * names the key and the command. describe_json_value gives the short rendering of the offending
 * value used in those texts.
 */
#include "commands/arguments.h"

#include <limits>

namespace quorvel::commands {

Arguments::Arguments(std::string command, const Json& object) : m_command(std::move(command)), m_object(object) {}

const Json* Arguments::find(std::string_view key) const {
  // Arguments that are not an object behave as if every key were missing: optional_text yields
  // nothing, and the other readers report a missing key.
  if (!m_object.is_object()) return nullptr;
  const auto found = m_object.find(key);
  return found == m_object.end() ? nullptr : &*found;
}

Error Arguments::invalid(std::string_view key, std::string_view detail) const {
  std::string message = "invalid args `";
  message.append(key);
  message += "` for command `" + m_command + "`: ";
  message.append(detail);
  // For key `url` of command `http:fetch` with detail "expected x", the text reads: invalid args
  // `url` for command `http:fetch`: expected x.
  return fail(std::move(message));
}

Error Arguments::missing(std::string_view key) const {
  std::string detail = "command " + m_command + " missing required key ";
  detail.append(key);
  return invalid(key, detail);
}

Error Arguments::wrong_type(std::string_view key, const Json& found, std::string_view expected) const {
  std::string detail = "invalid type: " + describe_json_value(found) + ", expected ";
  detail.append(expected);
  return invalid(key, detail);
}

Result<std::string> Arguments::text(std::string_view key) const {
  const Json* found = find(key);
  if (found == nullptr) return missing(key);
  if (!found->is_string()) return wrong_type(key, *found, "a string");
  return found->get<std::string>();
}

Result<bool> Arguments::boolean(std::string_view key) const {
  const Json* found = find(key);
  if (found == nullptr) return missing(key);
  if (!found->is_boolean()) return wrong_type(key, *found, "a boolean");
  return found->get<bool>();
}

Result<uint32_t> Arguments::unsigned32(std::string_view key) const {
  const Json* found = find(key);
  if (found == nullptr) return missing(key);
  // nlohmann counts unsigned numbers as integers too, so this accepts any unsigned value or a
  // signed one of zero or more. 4294967295 passes; 4294967296 fails just below as not a u32.
  if (found->is_number_unsigned() || (found->is_number_integer() && found->get<int64_t>() >= 0)) {
    const auto number = found->get<uint64_t>();
    if (number > std::numeric_limits<uint32_t>::max()) {
      return invalid(key, "invalid value: integer `" + std::to_string(number) + "`, expected u32");
    }
    return static_cast<uint32_t>(number);
  }
  // Only negative integers reach here: -1 gives "invalid value: integer `-1`, expected u32".
  // Floats, strings and other types fall through to wrong_type.
  if (found->is_number_integer()) {
    return invalid(key, "invalid value: integer `" + std::to_string(found->get<int64_t>()) + "`, expected u32");
  }
  return wrong_type(key, *found, "u32");
}

Result<Json> Arguments::value(std::string_view key) const {
  auto found = value_in_place(key);
  if (!found) return found.take_error();
  // This copies the value out of the call's arguments; value_in_place avoids the copy.
  return *found.value();
}

Result<const Json*> Arguments::value_in_place(std::string_view key) const {
  const Json* found = find(key);
  if (found == nullptr) return missing(key);
  return found;
}

Result<std::optional<std::string>> Arguments::optional_text(std::string_view key) const {
  const Json* found = find(key);
  // A missing key and null both mean no text. Any other non-string, such as a number, is still an
  // error.
  if (found == nullptr || found->is_null()) return std::optional<std::string>();
  if (!found->is_string()) return wrong_type(key, *found, "a string");
  return std::optional<std::string>(found->get<std::string>());
}

std::string describe_json_value(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return std::string("boolean `") + (value.get<bool>() ? "true" : "false") + "`";
    case Json::value_t::number_integer:
      return "integer `" + std::to_string(value.get<int64_t>()) + "`";
    case Json::value_t::number_unsigned:
      return "integer `" + std::to_string(value.get<uint64_t>()) + "`";
    case Json::value_t::number_float:
      return "floating point `" + value.dump() + "`";
    case Json::value_t::string:
      // dump quotes and escapes the text, so the string abc shows as string "abc".
      return "string " + value.dump();
    case Json::value_t::array:
      return "sequence";
    case Json::value_t::object:
      return "map";
    default:
      return "value";
  }
}

}  // namespace quorvel::commands
