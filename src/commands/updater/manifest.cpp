/*
 * Decides whether the update manifest offers a newer release for this platform. Versions are
 * parsed with a semantic-versioning pattern and compared field by field, with the pre-release
 * compared last. read_update_manifest checks the offered version against the running one before it
 * looks up the platform entry. So a missing entry for this target is an error only when something
 * newer is offered. current_update_target builds the lookup key from compile-time platform checks.
 */
#include "commands/updater/manifest.h"

#include <nlohmann/json.hpp>

#include <cctype>
#include <regex>
#include <vector>

namespace quorvel::commands::updater {
namespace {

std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const auto end = text.find(separator, start);
    // With no separator left, end is npos and the substring runs to the end, so the last part is
    // always added; "a..b" gives "a", "" and "b".
    parts.push_back(text.substr(start, end - start));
    if (end == std::string::npos) return parts;
    start = end + 1;
  }
}

bool is_number(const std::string& text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

// Pre-release identifiers compare numerically when both are numbers, numbers before words, and a
// shorter list before a longer one it starts.
std::strong_ordering compare_prerelease(const std::string& left, const std::string& right) {
  // An empty pre-release marks a release, which orders after any pre-release of the same numbers:
  // "1.0.0" is greater than "1.0.0-rc.1".
  if (left.empty() || right.empty()) {
    if (left.empty() && right.empty()) return std::strong_ordering::equal;
    return left.empty() ? std::strong_ordering::greater : std::strong_ordering::less;
  }
  const auto left_parts = split(left, '.');
  const auto right_parts = split(right, '.');
  for (std::size_t index = 0; index < std::min(left_parts.size(), right_parts.size()); ++index) {
    const auto& a = left_parts[index];
    const auto& b = right_parts[index];
    if (a == b) continue;
    if (is_number(a) && is_number(b)) {
      // Digit strings are compared by length and then as text, which orders them by value with no
      // conversion; e.g. "9" is less than "10" because it is shorter.
      if (a.size() != b.size()) return a.size() <=> b.size();
      return a <=> b;
    }
    if (is_number(a) != is_number(b)) return is_number(a) ? std::strong_ordering::less : std::strong_ordering::greater;
    return a <=> b;
  }
  // When every shared identifier is equal, the longer list is greater, so "alpha" orders before
  // "alpha.1".
  return left_parts.size() <=> right_parts.size();
}

}  // namespace

std::optional<SemanticVersion> parse_semantic_version(const std::string& text) {
  // Each number has at most eighteen digits and no leading zero, so std::stoull below cannot
  // overflow. Group 4 is the pre-release; build metadata after "+" is matched but not captured.
  static const std::regex pattern(
      R"(^v?(0|[1-9]\d{0,17})\.(0|[1-9]\d{0,17})\.(0|[1-9]\d{0,17})(?:-([0-9A-Za-z-]+(?:\.[0-9A-Za-z-]+)*))?(?:\+[0-9A-Za-z-]+(?:\.[0-9A-Za-z-]+)*)?$)");
  std::smatch parts;
  if (!std::regex_match(text, parts, pattern)) return std::nullopt;
  // An unmatched group 4 gives an empty string, the mark of a release.
  return SemanticVersion{std::stoull(parts[1]), std::stoull(parts[2]), std::stoull(parts[3]), parts[4].str()};
}

std::strong_ordering compare_versions(const SemanticVersion& left, const SemanticVersion& right) {
  if (const auto order = left.major <=> right.major; order != 0) return order;
  if (const auto order = left.minor <=> right.minor; order != 0) return order;
  if (const auto order = left.patch <=> right.patch; order != 0) return order;
  return compare_prerelease(left.prerelease, right.prerelease);
}

std::string current_update_target() {
#if defined(__APPLE__)
  const std::string os = "darwin";
#elif defined(_WIN32)
  const std::string os = "windows";
#else
  const std::string os = "linux";
#endif
#if defined(__x86_64__) || defined(_M_X64)
  return os + "-x86_64";
#elif defined(__aarch64__) || defined(_M_ARM64)
  return os + "-aarch64";
#else
  return os + "-unknown";
#endif
}

Result<std::optional<ManifestEntry>> read_update_manifest(const std::string& text, const std::string& current_version,
                                                          const std::string& target) {
  using Json = nlohmann::json;
  const Json manifest = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!manifest.is_object()) return fail("invalid update manifest: not a JSON object");
  const auto version_field = manifest.find("version");
  if (version_field == manifest.end() || !version_field->is_string()) {
    return fail("invalid update manifest: missing version");
  }
  const auto offered = parse_semantic_version(version_field->get<std::string>());
  if (!offered) return fail("invalid update manifest: version " + version_field->get<std::string>() + " is not semantic");
  const auto running = parse_semantic_version(current_version);
  if (!running) return fail("invalid running version " + current_version);
  if (compare_versions(*offered, *running) <= 0) return std::optional<ManifestEntry>();

  const auto platforms = manifest.find("platforms");
  if (platforms == manifest.end() || !platforms->is_object()) return fail("invalid update manifest: missing platforms");
  const auto entry = platforms->find(target);
  if (entry == platforms->end()) return fail("the platform `" + target + "` was not found in the update manifest");
  const auto url = entry->find("url");
  const auto signature = entry->find("signature");
  if (!entry->is_object() || url == entry->end() || !url->is_string() || signature == entry->end() ||
      !signature->is_string()) {
    return fail("invalid update manifest: the `" + target + "` entry needs url and signature");
  }

  // Missing keys and non-string values both read as absent, so a malformed "notes" or "pub_date"
  // does not fail the manifest.
  const auto optional_text = [&manifest](const char* key) -> std::optional<std::string> {
    const auto found = manifest.find(key);
    if (found == manifest.end() || !found->is_string()) return std::nullopt;
    return found->get<std::string>();
  };
  // The release keeps the offered version text as written, with any "v" prefix, next to the
  // running version as it was passed in.
  ManifestEntry result{UpdateRelease{version_field->get<std::string>(), current_version, optional_text("pub_date"),
                                     optional_text("notes"), target},
                       url->get<std::string>(), signature->get<std::string>()};
  return std::optional<ManifestEntry>(std::move(result));
}

}  // namespace quorvel::commands::updater
