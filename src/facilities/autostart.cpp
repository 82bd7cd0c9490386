/*
 * Writes, removes and inspects the per-user start-at-login file. Each platform builder resolves
 * the file path, or an error explaining why it cannot. The builder renders the file contents once
 * and hands both to AutostartFile, together with a predicate that reads an existing file.
 * Enabling, disabling and checking then act only on that path. When the path did not resolve, they
 * report the resolution error instead.
 */
#include "facilities/autostart.h"

#include "facilities/desktop_entry.h"
#include "helpers/atomic_file.h"

namespace quorvel::facilities {
namespace {

namespace fs = std::filesystem;

// Escapes the characters that would break a plist element or attribute. Single quotes and all
// other characters pass through unchanged.
std::string xml_text(std::string_view text) {
  std::string escaped;
  for (const char c : text) {
    switch (c) {
      case '&':
        escaped += "&amp;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      case '"':
        escaped += "&quot;";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

std::string autostart_desktop_entry(const AutostartProgram& program) {
  // Name and Comment are escaped as desktop strings. The executable goes through Exec quoting, so
  // a path with spaces stays one argument.
  return desktop_entry_text({{"Type", "Application"},
                             {"Version", "1.0"},
                             {"Name", desktop_string_value(program.name)},
                             {"Comment", desktop_string_value("Starts " + program.name + " at login")},
                             {"Exec", desktop_exec_value({program.executable.string()})},
                             {"StartupNotify", "false"},
                             {"Terminal", "false"},
                             {"X-GNOME-Autostart-enabled", "true"}});
}

std::string launch_agent_plist(const AutostartProgram& program) {
  const std::string header =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
      "<plist version=\"1.0\">\n<dict>\n";
  std::string plist = header;
  // Example: an executable at /Apps/A&B is written as <string>/Apps/A&amp;B</string>.
  plist += "  <key>Label</key>\n  <string>" + xml_text(program.identifier) + "</string>\n";
  plist += "  <key>ProgramArguments</key>\n  <array>\n";
  plist += "    <string>" + xml_text(program.executable.string()) + "</string>\n";
  plist += "  </array>\n  <key>RunAtLoad</key>\n  <true/>\n</dict>\n</plist>\n";
  return plist;
}

bool desktop_entry_still_enabled(std::string_view text) {
  // A file missing both keys counts as enabled, because a missing value compares unequal to both
  // "true" and "false".
  return desktop_entry_value(text, "Hidden") != "true" &&
         desktop_entry_value(text, "X-GNOME-Autostart-enabled") != "false";
}

}  // namespace

AutostartFile::AutostartFile(Result<fs::path> file, std::string contents,
                             std::function<bool(std::string_view text)> still_enabled)
    : m_file(std::move(file)), m_contents(std::move(contents)), m_still_enabled(std::move(still_enabled)) {}

Result<void> AutostartFile::enable() {
  // A path that could not be resolved is reported instead of writing anywhere.
  if (!m_file) return m_file.take_error();
  // The autostart folder is created first, since it may not exist yet for this user.
  return write_file_in_new_folder(m_file.value(), m_contents);
}

Result<void> AutostartFile::disable() {
  if (!m_file) return m_file.take_error();
  std::error_code error;
  // Removing a file that is already gone reports no error, so disabling twice succeeds.
  fs::remove(m_file.value(), error);
  if (error) return fail("failed to remove " + m_file.value().string() + ": " + error.message());
  return {};
}

Result<bool> AutostartFile::is_enabled() {
  if (!m_file) return m_file.take_error();
  std::error_code error;
  const auto status = fs::status(m_file.value(), error);
  // No file means start at login is off.
  if (!fs::exists(status)) return false;
  if (error) return fail("failed to read " + m_file.value().string() + ": " + error.message());
  const auto text = helpers::read_text_file(m_file.value());
  if (!text) return text.take_error();
  // The platform predicate decides. The launch agent predicate always returns true, so for launch
  // agents only the file's presence counts.
  return m_still_enabled(text.value());
}

std::unique_ptr<AutostartFile> xdg_autostart(const AutostartProgram& program,
                                             const shell::EnvironmentLookup& environment) {
  auto config = xdg_config_home(environment);
  // The file is named after the identifier, so programs with different identifiers get separate
  // entries.
  Result<fs::path> file = config ? Result<fs::path>(config.value() / "autostart" / (program.identifier + ".desktop"))
                                 : Result<fs::path>(fail("cannot resolve the autostart folder: " + config.error()));
  return std::make_unique<AutostartFile>(std::move(file), autostart_desktop_entry(program),
                                         desktop_entry_still_enabled);
}

std::unique_ptr<AutostartFile> launch_agent_autostart(const AutostartProgram& program,
                                                      const shell::EnvironmentLookup& environment) {
  const auto home = environment("HOME");
  Result<fs::path> file =
      home && fs::path(*home).is_absolute()
          ? Result<fs::path>(fs::path(*home) / "Library" / "LaunchAgents" / (program.identifier + ".plist"))
          : Result<fs::path>(fail("cannot resolve the launch agent folder: home directory is not available"));
  return std::make_unique<AutostartFile>(std::move(file), launch_agent_plist(program),
                                         [](std::string_view) { return true; });
}

// The platform is chosen at compile time, so only one kind is ever built.
std::unique_ptr<AutostartFile> platform_autostart(const AutostartProgram& program,
                                                  const shell::EnvironmentLookup& environment) {
#ifdef __APPLE__
  return launch_agent_autostart(program, environment);
#else
  return xdg_autostart(program, environment);
#endif
}

}  // namespace quorvel::facilities
