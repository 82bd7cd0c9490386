#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "helpers/result.h"

namespace quorvel::commands {

using Json = nlohmann::ordered_json;

// The named arguments of one command call, read by key with the type each command declares.
// Every failure names the command and the key; unknown keys are never looked at. The arguments are
// read where they are, not copied (a call's list can hold thousands of records), so an Arguments
// lives no longer than the call's arguments.
class Arguments {
 public:
  Arguments(std::string command, const Json& object);

  Result<std::string> text(std::string_view key) const;
  Result<bool> boolean(std::string_view key) const;
  Result<uint32_t> unsigned32(std::string_view key) const;
  // Any JSON value, null included; only a missing key fails.
  Result<Json> value(std::string_view key) const;
  // The same value where it is, for a decoder that reads a large one into records of its own.
  Result<const Json*> value_in_place(std::string_view key) const;
  // Text, or nothing when the key is missing or null.
  Result<std::optional<std::string>> optional_text(std::string_view key) const;

  // An error text for a value of `key` that a command's own decoder rejects.
  Error invalid(std::string_view key, std::string_view detail) const;

  const std::string& command() const { return m_command; }

 private:
  const Json* find(std::string_view key) const;
  Error missing(std::string_view key) const;
  Error wrong_type(std::string_view key, const Json& found, std::string_view expected) const;

  std::string m_command;
  const Json& m_object;
};

// A short description of a JSON value for error texts: "string \"abc\"", "integer `-1`", "null".
std::string describe_json_value(const Json& value);

}  // namespace quorvel::commands
