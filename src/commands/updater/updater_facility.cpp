/*
 * Registers the page's updater commands, each one gated by the Updater facility grant.
 * updater:check reports the manifest's release, and updater:download_and_install downloads,
 * verifies and installs in one step. updater:download stops at an unpacked staging folder kept in
 * a PreparedUpdateSlot, which updater:install commits and updater:close discards. Every download
 * goes through download_verified: it requires a configured public key, an installed copy and a
 * manifest that offers exactly the requested version, and it hashes the package while the package
 * streams in.
 */
#include "commands/updater/updater_facility.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "commands/updater/package_install.h"
#include "facilities/minisign.h"
#include "helpers/logging.h"

namespace quorvel::commands::updater {
namespace {

namespace logging = helpers::logging;

// Absent date or body becomes JSON null, so every key is present.
Json release_json(const UpdateRelease& release) {
  const auto optional_text = [](const std::optional<std::string>& text) { return text ? Json(*text) : Json(nullptr); };
  return {{"version", release.version},
          {"currentVersion", release.current_version},
          {"date", optional_text(release.date)},
          {"body", optional_text(release.body)},
          {"target", release.target}};
}

// Only the first header named exactly "content-length" counts. A value that stoull rejects yields
// no length, not an error.
std::optional<uint64_t> content_length(const shell::HttpHeaders& headers) {
  for (const auto& [name, value] : headers) {
    if (name != "content-length") continue;
    try {
      return std::stoull(value);
    } catch (const std::exception&) {
      return std::nullopt;
    }
  }
  return std::nullopt;
}

// Room made for the body up front when the server announces its length, at most this much.
constexpr uint64_t kLargestReservedBody = uint64_t{512} << 20;

// Downloads the whole package; `on_piece` sees each piece as it arrives (for the signature hash).
Result<std::string> download(const CommandContext& context, const std::string& url,
                             const std::function<void(std::string_view)>& on_piece) {
  shell::HttpClient* client = context.app.http_client();
  if (client == nullptr) return fail("the HTTP client is not available");
  auto head = client->send(shell::HttpRequest{"GET", url, {}, std::nullopt, 0, {}});
  if (!head) return head.take_error();
  // Any status other than 200 is refused.
  if (head.value().status != 200) {
    return fail("update download failed with status " + std::to_string(head.value().status));
  }
  const auto total = content_length(head.value().headers);
  std::string body;
  // One allocation instead of a copy of everything so far each time the body outgrows its room.
  if (total) body.reserve(static_cast<std::size_t>(std::min(*total, kLargestReservedBody)));
  for (;;) {
    auto chunk = client->read_chunk(head.value().id);
    if (!chunk) return chunk.take_error();
    // An empty chunk marks the end of the body; whatever has accumulated is returned.
    if (!chunk.value()) return body;
    const std::string& piece = *chunk.value();
    body += piece;
    on_piece(piece);
    // Progress is only reported for commands that came from a window. The emit result is ignored,
    // so a failed emit never interrupts the download.
    if (!context.window) continue;
    // contentLength is null when the server announced no usable length.
    const Json progress = {{"chunkLength", piece.size()},
                           {"downloaded", body.size()},
                           {"contentLength", total ? Json(*total) : Json(nullptr)}};
    [[maybe_unused]] const auto sent = context.app.emit_to(context.window->label(), kDownloadProgressEvent, progress);
  }
}

// The one update downloaded, verified and unpacked by "updater:download", waiting beside the
// installed versions to be made current or discarded. A later download replaces it.
class PreparedUpdateSlot {
 public:
  // The replaced folder is removed after the mutex is released. Staging paths are built from the
  // version and the process id, so downloading the same version again gives the same path, and the
  // equality test keeps that fresh folder.
  void keep(std::string version, std::filesystem::path staging) {
    std::filesystem::path replaced;
    {
      std::lock_guard lock(m_mutex);
      if (m_staging != staging) replaced = m_staging;
      m_version = std::move(version);
      m_staging = std::move(staging);
    }
    if (!replaced.empty()) discard_prepared_update(replaced);
  }
  // An empty version means nothing is kept; a different version finds nothing.
  std::optional<std::filesystem::path> find(const std::string& version) {
    std::lock_guard lock(m_mutex);
    if (m_version.empty() || m_version != version) return std::nullopt;
    return m_staging;
  }
  // Forgets the update; `discard` also removes its staging folder.
  void release(const std::string& version, bool discard) {
    std::filesystem::path staging;
    {
      std::lock_guard lock(m_mutex);
      if (m_version.empty() || m_version != version) return;
      staging = m_staging;
      m_version.clear();
      m_staging.clear();
    }
    if (discard) discard_prepared_update(staging);
  }

 private:
  std::mutex m_mutex;
  std::string m_version;
  std::filesystem::path m_staging;
};

// This fails unless the program runs from <root>/versions/<version> and <root>/current is a link.
Result<std::filesystem::path> install_root(const CommandContext& context) {
  const auto executable_dir = context.app.executable_dir();
  const auto root = executable_dir ? install_root_of(*executable_dir) : std::nullopt;
  if (!root) return fail("this copy of Quorvel was not installed from a package, so it cannot update itself");
  return *root;
}

// Downloads the package the manifest offers for `version` and checks its signature. Nothing of a
// package that fails the check is kept.
Result<std::string> download_verified(const CommandContext& context, const UpdaterSettings& settings,
                                      const std::string& version) {
  // An empty key stops the command before any network request is made.
  if (settings.public_key.empty()) return fail("no update public key is configured, so no update can be verified");
  const auto key = facilities::parse_minisign_public_key(settings.public_key);
  if (!key) return key.take_error();
  // Only the failure matters here: a copy that cannot install is refused before the package is
  // fetched.
  if (auto root = install_root(context); !root) return root.take_error();

  auto entry = fetch_update_manifest(context.app, settings);
  if (!entry) return entry.take_error();
  // The URL and signature always come from the manifest entry for exactly the requested version.
  if (!entry.value() || entry.value()->release.version != version) {
    return fail("the update manifest does not offer version " + version);
  }
  // Only signature failures are logged here; manifest and download errors return without this
  // line.
  const auto refused = [](std::string error) {
    logging::error(logging::kUpdaterTarget, "[auto-update] package refused: " + error);
    return fail(std::move(error));
  };
  // The package is hashed while it downloads, so checking it afterwards takes no second pass.
  auto verifier = facilities::MinisignVerifier::begin(entry.value()->signature, key.value());
  if (!verifier) return refused(verifier.take_error().message);
  // The verifier is captured by reference and stays alive for the whole download, receiving each
  // piece in the order it arrives.
  auto package = download(context, entry.value()->url, [&](std::string_view piece) { verifier.value().update(piece); });
  if (!package) return package.take_error();
  // When verification fails, this returns before the package leaves the function, so the bytes
  // live only in this local string.
  if (auto verified = verifier.value().finish(package.value(), version); !verified) {
    return refused(verified.take_error().message);
  }
  return package;
}

// Installs in a single step: unpacks, moves into place and switches the current link, with no
// staging kept in the slot.
Result<Json> install_verified(const CommandContext& context, const std::string& version, const std::string& package) {
  auto root = install_root(context);
  if (!root) return root.take_error();
  auto installed = install_update_package(root.value(), version, package);
  if (!installed) return installed.take_error();
  logging::info(logging::kUpdaterTarget, "[auto-update] installed version " + version);
  return Json(nullptr);
}

Result<Json> download_and_install(const CommandContext& context, const UpdaterSettings& settings,
                                  const std::string& version) {
  auto package = download_verified(context, settings, version);
  if (!package) return package.take_error();
  return install_verified(context, version, package.value());
}

}  // namespace

void register_facility_commands(CommandDispatcher& dispatcher, UpdaterSettings settings) {
  dispatcher.add("updater:check", CommandKind::Async, [settings](const CommandContext& context) -> Result<Json> {
    auto entry = fetch_update_manifest(context.app, settings);
    if (!entry) return entry.take_error();
    // A manifest with no newer release answers null, not an error.
    if (!entry.value()) return Json(nullptr);
    return release_json(entry.value()->release);
  });
  dispatcher.require_grant("updater:check", config::Facility::Updater);

  dispatcher.add<std::string>(
      "updater:download_and_install", CommandKind::Async,
      [](const Arguments& arguments) { return arguments.text("version"); },
      [settings](const CommandContext& context, std::string version) {
        return download_and_install(context, settings, version);
      });
  dispatcher.require_grant("updater:download_and_install", config::Facility::Updater);

  // One slot is shared by the download, install and close closures, so only one prepared update
  // exists per registration.
  auto slot = std::make_shared<PreparedUpdateSlot>();
  const auto version_argument = [](const Arguments& arguments) { return arguments.text("version"); };
  dispatcher.add<std::string>(
      "updater:download", CommandKind::Async, version_argument,
      [settings, slot](const CommandContext& context, std::string version) -> Result<Json> {
        const auto started = std::chrono::steady_clock::now();
        auto package = download_verified(context, settings, version);
        if (!package) return package.take_error();
        // The root is looked up again because download_verified checks it but returns only the
        // package.
        auto root = install_root(context);
        if (!root) return root.take_error();
        const auto downloaded = std::chrono::steady_clock::now();
        // Unpacked now, so the restart the user asks for later only has to switch versions.
        auto staging = prepare_update_package(root.value(), version, package.value());
        if (!staging) return staging.take_error();
        // The slot changes only after a successful unpack, and keep discards a previously kept
        // folder of another version.
        slot->keep(version, staging.value());
        const auto milliseconds = [](auto duration) {
          return std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(duration).count());
        };
        logging::info(logging::kUpdaterTarget,
                      "[auto-update] downloaded and verified version " + version + " (" +
                          std::to_string(package.value().size()) + " bytes; download and check " +
                          milliseconds(downloaded - started) + " ms, unpack " +
                          milliseconds(std::chrono::steady_clock::now() - downloaded) + " ms)");
        return Json(nullptr);
      });
  dispatcher.require_grant("updater:download", config::Facility::Updater);

  dispatcher.add<std::string>(
      "updater:install", CommandKind::Async, version_argument,
      [slot](const CommandContext& context, std::string version) -> Result<Json> {
        // Only a version kept by a successful updater:download can be installed; anything else
        // fails before any file is touched.
        const auto staging = slot->find(version);
        if (!staging) return fail("no verified download of version " + version + " to install");
        auto root = install_root(context);
        if (!root) return root.take_error();
        // If the commit fails, the slot keeps the entry, so updater:close can still discard the
        // folder.
        auto installed = commit_prepared_update(root.value(), version, *staging);
        if (!installed) return installed.take_error();
        // The slot entry is forgotten without a discard, because the staging folder has been
        // renamed into versions/<version>.
        slot->release(version, false);
        logging::info(logging::kUpdaterTarget, "[auto-update] installed version " + version);
        return Json(nullptr);
      });
  dispatcher.require_grant("updater:install", config::Facility::Updater);

  dispatcher.add<std::string>(
      "updater:close", CommandKind::Sync, version_argument,
      [slot](const CommandContext&, std::string version) -> Result<Json> {
        // An unknown or stale version is a no-op, and the command still answers null.
        slot->release(version, true);
        return Json(nullptr);
      });
  dispatcher.require_grant("updater:close", config::Facility::Updater);
}

}  // namespace quorvel::commands::updater
