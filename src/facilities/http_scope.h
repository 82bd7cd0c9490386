#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel::facilities {

// The addresses the pages may reach through the shell's HTTP client: the local development
// service on port 3000 of the loopback host (by address and by name), the configured service
// hosts (the API and analytics base addresses), and any HTTPS address.
class HttpScope {
 public:
  explicit HttpScope(std::vector<std::string> service_base_urls);

  bool allows(std::string_view url) const;
  // "url not allowed on the configured scope: <url>"
  static std::string refusal(std::string_view url);

  // Whether a redirect from `from` to `to` may be followed: the new address must be in the scope,
  // and a secure request never continues in the clear. Answers the refusal text otherwise.
  std::optional<std::string> redirect_refusal(std::string_view from, std::string_view to) const;

 private:
  std::vector<std::string> m_service_origins;
};

// scheme://host[:port] of an absolute http(s) URL, lower-cased, without user info; empty when the
// text is not such a URL.
std::string http_origin_of(std::string_view url);

}  // namespace quorvel::facilities
