#pragma once

// Links into the application ("quorvel://action-link/abl_..."): those a launch carried on its
// command line, and the registration of the scheme with the desktop so that opening such a link
// launches the application with it.

#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "helpers/result.h"
#include "shell/desktop.h"
#include "shell/paths.h"

namespace quorvel::facilities {

// Sent to every window with the list of links a later launch carried.
inline constexpr std::string_view kDeepLinkEvent = "deep-link://new-url";

// The arguments that are links of `scheme` (matched without regard to case), in order.
std::vector<std::string> deep_link_urls(const std::vector<std::string>& arguments, std::string_view scheme);

// The arguments this process was started with, without the program itself (Linux; elsewhere
// none).
std::vector<std::string> process_launch_arguments();

class DeepLinkState : public shell::DeepLinks {
 public:
  DeepLinkState(std::string scheme, const std::vector<std::string>& launch_arguments);

  std::vector<std::string> current() const override;
  // The links among a later launch's arguments; when there are any they become the current ones.
  std::vector<std::string> receive(const std::vector<std::string>& arguments);

 private:
  const std::string m_scheme;
  mutable std::mutex m_mutex;
  std::vector<std::string> m_current;
};

struct SchemeHandler {
  std::string scheme;
  std::string name;
  std::string identifier;
  std::filesystem::path executable;
};

// Linux: writes $XDG_DATA_HOME/applications/<identifier>.desktop handling x-scheme-handler/<scheme>
// and makes it the default for the scheme in $XDG_CONFIG_HOME/mimeapps.list, keeping every other
// line of that file. Files are rewritten only when they change.
Result<void> register_scheme_handler(const SchemeHandler& handler,
                                     const shell::EnvironmentLookup& environment = shell::read_environment);

}  // namespace quorvel::facilities
