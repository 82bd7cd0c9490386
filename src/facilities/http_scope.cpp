/*
 * Decides which URLs the pages' HTTP requests may reach by reducing each URL to a normalized
 * origin with http_origin_of and comparing origins. The constructor builds the list of plain-HTTP
 * origins once. allows admits any HTTPS origin plus those listed, and redirect_refusal reuses
 * allows and also stops a redirect that goes from HTTPS to HTTP.
 */
#include "facilities/http_scope.h"

#include <algorithm>
#include <cctype>

namespace quorvel::facilities {
namespace {

std::string lower_case(std::string_view text) {
  std::string result(text);
  std::transform(result.begin(), result.end(), result.begin(), [](unsigned char c) { return std::tolower(c); });
  return result;
}

}  // namespace

std::string http_origin_of(std::string_view url) {
  const auto scheme_end = url.find("://");
  if (scheme_end == std::string_view::npos) return {};
  const std::string scheme = lower_case(url.substr(0, scheme_end));
  if (scheme != "http" && scheme != "https") return {};
  std::string_view rest = url.substr(scheme_end + 3);
  rest = rest.substr(0, rest.find_first_of("/?#"));
  if (const auto at = rest.rfind('@'); at != std::string_view::npos) rest = rest.substr(at + 1);
  if (rest.empty() || rest.find_first_of(" \\\t\r\n") != std::string_view::npos) return {};
  std::string authority = lower_case(rest);
  // The default ports are written out so that "http://host" and "http://host:80" compare equal.
  if (authority.find(':') == std::string::npos || authority.back() == ']') {
    authority += scheme == "https" ? ":443" : ":80";
  }
  return scheme + "://" + authority;
}

HttpScope::HttpScope(std::vector<std::string> service_base_urls) {
  m_service_origins = {"http://127.0.0.1:3000", "http://localhost:3000"};
  for (const auto& url : service_base_urls) {
    // Base URLs that are not absolute http(s) addresses are dropped without an error.
    if (auto origin = http_origin_of(url); !origin.empty()) m_service_origins.push_back(std::move(origin));
  }
}

bool HttpScope::allows(std::string_view url) const {
  const std::string origin = http_origin_of(url);
  if (origin.empty()) return false;
  if (origin.starts_with("https://")) return true;
  return std::find(m_service_origins.begin(), m_service_origins.end(), origin) != m_service_origins.end();
}

std::string HttpScope::refusal(std::string_view url) {
  return "url not allowed on the configured scope: " + std::string(url);
}

std::optional<std::string> HttpScope::redirect_refusal(std::string_view from, std::string_view to) const {
  if (!allows(to)) return refusal(to);
  if (http_origin_of(from).starts_with("https://") && !http_origin_of(to).starts_with("https://")) return refusal(to);
  return std::nullopt;
}

}  // namespace quorvel::facilities
