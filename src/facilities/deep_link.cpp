/*
 * Finds links of the application's scheme among command-line arguments and keeps the latest set
 * behind a mutex for pages to read. On Linux it also registers the application as the desktop's
 * handler for the scheme. Registration first writes a hidden desktop entry. It then rewrites
 * mimeapps.list so that its [Default Applications] group names that entry for the scheme. Each
 * file is written only when its text would change.
 */
#include "facilities/deep_link.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

#include "facilities/desktop_entry.h"
#include "helpers/atomic_file.h"

namespace quorvel::facilities {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kDefaultsGroup = "[Default Applications]";

bool is_link_of(std::string_view argument, std::string_view scheme) {
  if (argument.size() <= scheme.size() || argument[scheme.size()] != ':') return false;
  return std::equal(scheme.begin(), scheme.end(), argument.begin(), [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
  });
}

std::string handler_entry(const SchemeHandler& handler) {
  return desktop_entry_text({{"Type", "Application"},
                             {"Version", "1.0"},
                             {"Name", desktop_string_value(handler.name)},
                             {"Exec", desktop_exec_value({handler.executable.string()}) + " %u"},
                             {"Terminal", "false"},
                             {"NoDisplay", "true"},
                             {"MimeType", "x-scheme-handler/" + handler.scheme + ";"}});
}

// `text` with "<mime>=<desktop file>" as the only default for the mime type.
std::string with_default_application(const std::string& text, const std::string& mime, const std::string& desktop) {
  // Copies the text line by line. Inside the defaults group, the first line for the mime type is
  // replaced by the wanted line and any later ones are dropped. If the group has no such line, the
  // wanted line goes just before the next group header. If the group is missing, it is appended at
  // the end.
  std::istringstream lines(text);
  std::string result;
  std::string line;
  bool in_defaults = false;
  bool written = false;
  const std::string wanted = mime + "=" + desktop;
  while (std::getline(lines, line)) {
    if (line.starts_with('[')) {
      if (in_defaults && !written) {
        result += wanted + "\n";
        written = true;
      }
      in_defaults = line == kDefaultsGroup;
    } else if (in_defaults && line.starts_with(mime + "=")) {
      if (!written) result += wanted + "\n";
      written = true;
      continue;
    }
    result += line + "\n";
  }
  if (!written) {
    if (!in_defaults) {
      // Example: for "[Added Associations]\n" the result is that line, a blank line, "[Default
      // Applications]" and the wanted line.
      if (!result.empty() && !result.ends_with("\n\n")) result += "\n";
      result += std::string(kDefaultsGroup) + "\n";
    }
    result += wanted + "\n";
  }
  return result;
}

Result<void> write_when_changed(const fs::path& file, const std::string& contents) {
  std::error_code error;
  // An identical file is left untouched. A failed read falls through to writing.
  if (fs::exists(file, error)) {
    const auto current = helpers::read_text_file(file);
    if (current && current.value() == contents) return {};
  }
  return write_file_in_new_folder(file, contents);
}

}  // namespace

std::vector<std::string> deep_link_urls(const std::vector<std::string>& arguments, std::string_view scheme) {
  std::vector<std::string> links;
  for (const std::string& argument : arguments) {
    if (is_link_of(argument, scheme)) links.push_back(argument);
  }
  return links;
}

std::vector<std::string> process_launch_arguments() {
  // Entries in /proc/self/cmdline are separated by NUL bytes. Where the file cannot be opened, the
  // stream fails and the list stays empty.
  std::ifstream command_line("/proc/self/cmdline", std::ios::binary);
  std::vector<std::string> arguments;
  std::string argument;
  while (std::getline(command_line, argument, '\0')) arguments.push_back(argument);
  // Drops the first entry, which is the program itself.
  if (!arguments.empty()) arguments.erase(arguments.begin());
  return arguments;
}

DeepLinkState::DeepLinkState(std::string scheme, const std::vector<std::string>& launch_arguments)
    : m_scheme(std::move(scheme)), m_current(deep_link_urls(launch_arguments, m_scheme)) {}

std::vector<std::string> DeepLinkState::current() const {
  std::lock_guard lock(m_mutex);
  return m_current;
}

std::vector<std::string> DeepLinkState::receive(const std::vector<std::string>& arguments) {
  std::vector<std::string> links = deep_link_urls(arguments, m_scheme);
  // A launch without links leaves the current set unchanged, so links from an earlier launch stay
  // readable.
  if (!links.empty()) {
    std::lock_guard lock(m_mutex);
    m_current = links;
  }
  return links;
}

Result<void> register_scheme_handler(const SchemeHandler& handler, const shell::EnvironmentLookup& environment) {
  const auto data = xdg_data_home(environment);
  if (!data) return data.take_error();
  const auto config = xdg_config_home(environment);
  if (!config) return config.take_error();
  const std::string desktop_file = handler.identifier + ".desktop";
  // The handler entry is written before mimeapps.list, so the default never names an entry that
  // failed to be written.
  if (auto written = write_when_changed(data.value() / "applications" / desktop_file, handler_entry(handler));
      !written) {
    return written;
  }
  const fs::path mimeapps = config.value() / "mimeapps.list";
  std::string current;
  std::error_code error;
  // A missing mimeapps.list starts from empty text. An existing file that cannot be read stops
  // registration, so it is not overwritten.
  if (fs::exists(mimeapps, error)) {
    auto text = helpers::read_text_file(mimeapps);
    if (!text) return text.take_error();
    current = std::move(text).value();
  }
  return write_when_changed(mimeapps,
                            with_default_application(current, "x-scheme-handler/" + handler.scheme, desktop_file));
}

}  // namespace quorvel::facilities
