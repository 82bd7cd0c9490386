#pragma once

#include <string>

#include "config/deployment_settings.h"

namespace quorvel::config {

// The content security policy of the application's pages: scripts only from the app itself (the
// shell's injected scripts are not the page's and are not subject to it), no eval, styles from the
// app and inline, images from the app, data: and blob: (and the service, which serves avatars),
// connections to the configured service, analytics and update hosts, frames from the
// QR-authorisation host and the service (the authorisation page returns the frame to the
// service's callback), no plugins, no base URL. An address that is not a plain http(s) origin is
// left out, so a settings file cannot write anything else into the policy.
std::string content_security_policy(const DeploymentSettings& settings);

}  // namespace quorvel::config
