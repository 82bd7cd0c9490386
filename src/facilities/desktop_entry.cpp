/*
 * Formats and reads freedesktop desktop entries and resolves the XDG base folders they live in.
 * Exec values are built in two layers. First each argument is quoted under the Exec rules. Then
 * the joined line is escaped as a desktop string value.
 */
#include "facilities/desktop_entry.h"

#include "helpers/atomic_file.h"

namespace quorvel::facilities {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kReservedInExec = " \t\n\"'\\><~|&;$*?#()`";

std::string quoted_exec_argument(const std::string& argument) {
  std::string quoted;
  // An empty argument is written as a pair of quotes, so it still counts as one argument.
  const bool needs_quotes = argument.empty() || argument.find_first_of(kReservedInExec) != std::string::npos;
  if (needs_quotes) quoted += '"';
  for (const char c : argument) {
    // Inside quotes only these four get a backslash. Outside quotes none of them can appear,
    // because each is reserved and would have forced quoting.
    if (needs_quotes && (c == '"' || c == '`' || c == '$' || c == '\\')) quoted += '\\';
    // Percent is doubled whether or not the argument is quoted, so /opt/100%/app becomes
    // /opt/100%%/app and is not read as a field code.
    if (c == '%') quoted += '%';
    quoted += c;
  }
  if (needs_quotes) quoted += '"';
  return quoted;
}

Result<fs::path> base_directory(const shell::EnvironmentLookup& environment, const std::string& variable,
                                const fs::path& under_home) {
  // An unset, empty or relative variable falls back to the folder under HOME, and HOME itself must
  // be absolute.
  if (const auto value = environment(variable); value && !value->empty() && fs::path(*value).is_absolute()) {
    return fs::path(*value);
  }
  const auto home = environment("HOME");
  if (!home || home->empty() || !fs::path(*home).is_absolute()) {
    return fail("home directory is not available");
  }
  return fs::path(*home) / under_home;
}

}  // namespace

std::string desktop_exec_value(const std::vector<std::string>& arguments) {
  std::string line;
  for (const auto& argument : arguments) {
    if (!line.empty()) line += ' ';
    line += quoted_exec_argument(argument);
  }
  // Example: the argument a$b becomes "a\$b" in quotes, and the string escaping then doubles that
  // backslash.
  return desktop_string_value(line);
}

std::string desktop_entry_text(const std::vector<std::pair<std::string, std::string>>& keys) {
  std::string text = "[Desktop Entry]\n";
  // Values are written as given, so callers must escape them first.
  for (const auto& [key, value] : keys) text += key + "=" + value + "\n";
  return text;
}

std::string desktop_string_value(std::string_view text) {
  std::string escaped;
  for (const char c : text) {
    switch (c) {
      case '\\':
        escaped += "\\\\";
        break;
      case '\n':
        escaped += "\\n";
        break;
      case '\r':
        escaped += "\\r";
        break;
      case '\t':
        escaped += "\\t";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

std::optional<std::string> desktop_entry_value(std::string_view text, std::string_view key) {
  bool in_entry_group = false;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    // A trailing carriage return is dropped so that files with CRLF endings still match.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.starts_with('[')) {
      // Only keys inside [Desktop Entry] count. Any other group is skipped until the next header.
      in_entry_group = line == "[Desktop Entry]";
      continue;
    }
    if (!in_entry_group) continue;
    const auto equals = line.find('=');
    if (equals == std::string_view::npos) continue;
    std::string_view name = line.substr(0, equals);
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    if (name != key) continue;
    std::string_view value = line.substr(equals + 1);
    while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
    return std::string(value);
  }
  return std::nullopt;
}

Result<fs::path> xdg_config_home(const shell::EnvironmentLookup& environment) {
  return base_directory(environment, "XDG_CONFIG_HOME", ".config");
}

Result<fs::path> xdg_data_home(const shell::EnvironmentLookup& environment) {
  return base_directory(environment, "XDG_DATA_HOME", fs::path(".local") / "share");
}

// Creating a folder that already exists is not an error, so this also works when the folder is
// there.
Result<void> write_file_in_new_folder(const fs::path& file, std::string_view contents) {
  std::error_code error;
  fs::create_directories(file.parent_path(), error);
  if (error) return fail("failed to create " + file.parent_path().string() + ": " + error.message());
  return helpers::write_file_atomically(file, contents);
}

}  // namespace quorvel::facilities
