/*
 * Assembles the pages' content security policy from the deployment settings. Each configured
 * address is reduced to its origin and added to the image, connection or frame source list, with
 * duplicates skipped. Each list starts from fixed sources. The directives are then joined in a
 * fixed order into one space-separated policy string.
 */
#include "config/content_security_policy.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "facilities/http_scope.h"

namespace quorvel::config {
namespace {

// Only what an origin is made of; anything else could end the directive or the meta tag.
bool is_plain_origin(const std::string& origin) {
  // Letters, digits and the separators of a scheme, host, port or bracketed IPv6 address pass. A
  // space or semicolon fails, so an origin cannot add a source or close the directive. Empty text
  // is rejected before this check is reached.
  return std::all_of(origin.begin(), origin.end(), [](unsigned char c) {
    return std::isalnum(c) || c == ':' || c == '/' || c == '.' || c == '-' || c == '[' || c == ']';
  });
}

void add_origin(std::vector<std::string>& sources, const std::string& url) {
  // An empty origin is skipped, and an origin already in the list is not added a second time.
  const std::string origin = facilities::http_origin_of(url);
  if (origin.empty() || !is_plain_origin(origin)) return;
  if (std::find(sources.begin(), sources.end(), origin) == sources.end()) sources.push_back(origin);
}

// The web socket form of an http(s) origin: the notification socket lives on the service host.
void add_socket_origin(std::vector<std::string>& sources, const std::string& url) {
  std::string origin = facilities::http_origin_of(url);
  if (origin.empty() || !is_plain_origin(origin)) return;
  origin = (origin.starts_with("https://") ? "wss://" : "ws://") + origin.substr(origin.find("://") + 3);
  if (std::find(sources.begin(), sources.end(), origin) == sources.end()) sources.push_back(origin);
}

std::string directive(const std::string& name, const std::vector<std::string>& sources) {
  std::string text = name;
  for (const std::string& source : sources) text += " " + source;
  return text + ";";
}

}  // namespace

std::string content_security_policy(const DeploymentSettings& settings) {
  std::vector<std::string> images = {"'self'", "data:", "blob:"};
  add_origin(images, settings.api_base_url);

  std::vector<std::string> connections = {"'self'"};
  add_origin(connections, settings.api_base_url);
  add_socket_origin(connections, settings.api_base_url);
  add_origin(connections, settings.analytics_url);
  add_origin(connections, settings.update_manifest_url);

  std::vector<std::string> frames;
  // The QR host is stored as a bare host name, so it gets a scheme and path here to pass through
  // the same origin reduction as the full addresses.
  add_origin(frames, "https://" + settings.wechat_qr_host + "/");
  add_origin(frames, settings.api_base_url);
  // When neither address yields an origin, frames are blocked explicitly with 'none' instead of
  // writing the directive with no sources.
  if (frames.empty()) frames.push_back("'none'");

  return directive("default-src", {"'self'"}) + " " + directive("script-src", {"'self'"}) + " " +
         directive("style-src", {"'self'", "'unsafe-inline'"}) + " " + directive("img-src", images) + " " +
         directive("font-src", {"'self'", "data:"}) + " " + directive("connect-src", connections) + " " +
         directive("frame-src", frames) + " " + directive("object-src", {"'none'"}) + " " +
         directive("base-uri", {"'none'"});
}

}  // namespace quorvel::config
