#pragma once

#include <filesystem>
#include <optional>

#include "commands/dispatcher.h"

namespace quorvel::commands::app {

// Registers the diagnostic commands: debug_api_request, debug_frontend_event, read_installer_source.
void register_commands(CommandDispatcher& dispatcher);

void debug_api_request(const std::string& method, const std::string& url, const Json& headers, const Json& body);
void debug_frontend_event(const std::string& scope, const std::string& event, const Json& payload);
Json read_installer_source(const std::optional<std::filesystem::path>& executable_dir);

// Headers as they may be written to the log: an Authorization value keeps its scheme and the ends
// of its token, a Cookie value is replaced, everything else is kept. Objects and lists of
// [name, value] pairs are understood; other shapes pass through.
Json mask_sensitive_headers(const Json& headers);

}  // namespace quorvel::commands::app
