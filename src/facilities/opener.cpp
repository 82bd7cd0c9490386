/*
 * Checks a URL before it is handed to the system to open. Only well-formed http, https and mailto
 * addresses are accepted, and any refusal comes back with its reason.
 */
#include "facilities/opener.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace quorvel::facilities {

Result<void> check_openable_url(std::string_view url) {
  const auto colon = url.find(':');
  const std::string_view scheme = colon == std::string_view::npos ? std::string_view() : url.substr(0, colon);
  // The scheme must start with a letter and use only letters, digits, '+', '-' and '.'. A Windows
  // path such as "C:\x" passes this and is then refused as scheme "c".
  const bool well_formed = !scheme.empty() && std::isalpha(static_cast<unsigned char>(scheme.front())) &&
                           std::all_of(scheme.begin(), scheme.end(), [](unsigned char c) {
                             return std::isalnum(c) || c == '+' || c == '-' || c == '.';
                           });
  if (!well_formed) return fail("not a URL: " + std::string(url));
  std::string lower(scheme);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  if (lower != "http" && lower != "https" && lower != "mailto") {
    return fail("refused to open a " + lower + " URL: only http, https and mailto addresses may be opened");
  }
  const bool has_control = std::any_of(url.begin(), url.end(), [](unsigned char c) { return c < 0x20 || c == 0x7f; });
  if (has_control) return fail("not a URL: it contains control characters");
  // Web addresses must go on with "//", so "https:example.com" is refused; mailto has no such
  // part.
  if (lower != "mailto" && !url.substr(colon + 1).starts_with("//")) return fail("not a URL: " + std::string(url));
  return {};
}

}  // namespace quorvel::facilities
