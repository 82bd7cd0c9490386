#pragma once

// Start at login for the current user, as one file the desktop reads at login: an XDG autostart
// entry on Linux, a per-user launch agent on macOS. Enabling writes the file (crash-safe),
// disabling removes it.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "shell/desktop.h"
#include "shell/paths.h"

namespace quorvel::facilities {

struct AutostartProgram {
  std::string name;        // shown by the desktop's session settings
  std::string identifier;  // names the file
  std::filesystem::path executable;
};

class AutostartFile : public shell::Autostart {
 public:
  // `still_enabled` reads an existing file's text: whether it still asks for a start at login.
  AutostartFile(Result<std::filesystem::path> file, std::string contents,
                std::function<bool(std::string_view text)> still_enabled);

  Result<void> enable() override;
  Result<void> disable() override;
  Result<bool> is_enabled() override;

  const Result<std::filesystem::path>& file() const { return m_file; }

 private:
  Result<std::filesystem::path> m_file;
  std::string m_contents;
  std::function<bool(std::string_view text)> m_still_enabled;
};

// $XDG_CONFIG_HOME/autostart/<identifier>.desktop (default ~/.config/autostart). An entry the
// user hid (Hidden=true, or X-GNOME-Autostart-enabled=false) counts as disabled.
std::unique_ptr<AutostartFile> xdg_autostart(const AutostartProgram& program,
                                             const shell::EnvironmentLookup& environment = shell::read_environment);

// ~/Library/LaunchAgents/<identifier>.plist, run at load, with no extra arguments.
std::unique_ptr<AutostartFile> launch_agent_autostart(
    const AutostartProgram& program, const shell::EnvironmentLookup& environment = shell::read_environment);

// The kind this platform uses.
std::unique_ptr<AutostartFile> platform_autostart(
    const AutostartProgram& program, const shell::EnvironmentLookup& environment = shell::read_environment);

}  // namespace quorvel::facilities
