/*
 * Registers the autostart, global shortcut, deep link, opener and dialog commands through one
 * register_ function per facility. Each function adds its commands and then marks every one of
 * them with its grant. The autostart, opener and dialog bodies look up their platform service on
 * the App at call time and go through available. A platform without that service therefore gets an
 * error naming the feature. Commands that have no value answer null or the service's error through
 * null_or_error. All the shortcut commands share one registry, which each of their bodies
 * captures.
 */
#include "commands/desktop_facilities.h"

#include <memory>

#include "config/app_config.h"
#include "facilities/global_shortcut.h"
#include "facilities/opener.h"
#include "helpers/logging.h"

// The shell facility commands, "<facility>:<operation>", each run only for the windows granted
// that facility:
//   autostart:enable, autostart:disable → null; autostart:is_enabled → boolean
//   global_shortcut:register {"shortcut": text}, global_shortcut:register_all {"shortcuts": [text]},
//   global_shortcut:unregister {"shortcut": text}, global_shortcut:unregister_all → null;
//   global_shortcut:is_registered {"shortcut": text} → boolean. Texts in the accelerator form
//   ("Ctrl+Alt+Space"); a press reaches the main window as "global-shortcut://pressed" with
//   {"shortcut": the text as registered}.
//   deep_link:get_current → the list of "quorvel:" links of the latest launch that carried any
//   (empty when none); later launches' links arrive as "deep-link://new-url" with that list.
//   opener:open_url {"url": text} → null (http, https and mailto only);
//   opener:reveal_item_in_dir {"path": text} → null.
//   dialog:open {"title": text or null, "path": start folder or null} → the chosen directory, or
//   null when cancelled. Asynchronous: it waits for the user.

namespace quorvel::commands::desktop_facilities {
namespace {

using config::Facility;

// The event name the main window's page listens on for shortcut presses.
constexpr std::string_view kShortcutPressedEvent = "global-shortcut://pressed";

Result<Json> null_or_error(const Result<void>& done) {
  if (!done) return done.take_error();
  return Json(nullptr);
}

template <class Interface>
Result<Interface*> available(Interface* facility, std::string_view name) {
  // For autostart this reads "start at login is not available on this platform".
  if (facility == nullptr) return fail(std::string(name) + " is not available on this platform");
  return facility;
}

// The key must be present and hold a list whose items are all strings. One non-string item rejects
// the whole list, while an empty list decodes to an empty vector.
Result<std::vector<std::string>> text_list_argument(const Arguments& arguments, std::string_view key) {
  auto value = arguments.value(key);
  if (!value) return value.take_error();
  if (!value.value().is_array()) return arguments.invalid(key, "expected a list of strings");
  std::vector<std::string> texts;
  for (const Json& item : value.value()) {
    if (!item.is_string()) return arguments.invalid(key, "expected a list of strings");
    texts.push_back(item.get<std::string>());
  }
  return texts;
}

void register_autostart(CommandDispatcher& dispatcher) {
  dispatcher.add("autostart:enable", CommandKind::Sync, [](const CommandContext& context) -> Result<Json> {
    auto autostart = available(context.app.autostart(), "start at login");
    if (!autostart) return autostart.take_error();
    return null_or_error(autostart.value()->enable());
  });
  dispatcher.add("autostart:disable", CommandKind::Sync, [](const CommandContext& context) -> Result<Json> {
    auto autostart = available(context.app.autostart(), "start at login");
    if (!autostart) return autostart.take_error();
    return null_or_error(autostart.value()->disable());
  });
  dispatcher.add("autostart:is_enabled", CommandKind::Sync, [](const CommandContext& context) -> Result<Json> {
    auto autostart = available(context.app.autostart(), "start at login");
    if (!autostart) return autostart.take_error();
    // A failed query reports the service's error instead of false.
    const auto enabled = autostart.value()->is_enabled();
    if (!enabled) return enabled.take_error();
    return Json(enabled.value());
  });
  // Grants are attached after the adds because require_grant throws for a name that is not yet
  // registered.
  for (const char* name : {"autostart:enable", "autostart:disable", "autostart:is_enabled"}) {
    dispatcher.require_grant(name, Facility::Autostart);
  }
}

void register_global_shortcut(CommandDispatcher& dispatcher) {
  // One registry for the application, shared by the commands for the life of the dispatcher.
  auto shortcuts = std::make_shared<facilities::GlobalShortcuts>();
  // Builds, for the calling app, the callback each registered shortcut runs when pressed. The app
  // is captured by reference, so the App must outlive the registration.
  const auto announce = [](shell::App& app) {
    return [&app](const std::string& shortcut) {
      // A failed emit is only logged; the press is not retried or queued.
      if (const auto sent = app.emit_to(config::kMainWindowLabel, kShortcutPressedEvent, Json{{"shortcut", shortcut}});
          !sent) {
        helpers::logging::error(
            helpers::logging::kLibTarget,
            "[global-shortcut] " + shortcut + " pressed, but the page was not told: " + sent.error());
      }
    };
  };
  // This decoder is shared by the single-shortcut commands. A missing or non-string shortcut is
  // rejected before the registry is touched.
  const auto shortcut_argument = [](const Arguments& arguments) { return arguments.text("shortcut"); };

  dispatcher.add<std::string>(
      "global_shortcut:register", CommandKind::Sync, shortcut_argument,
      [shortcuts, announce](const CommandContext& context, std::string shortcut) {
        return null_or_error(shortcuts->register_shortcut(context.app.key_grabber(), shortcut, announce(context.app)));
      });
  dispatcher.add<std::vector<std::string>>(
      "global_shortcut:register_all", CommandKind::Sync,
      [](const Arguments& arguments) { return text_list_argument(arguments, "shortcuts"); },
      [shortcuts, announce](const CommandContext& context, std::vector<std::string> list) {
        // The list was fully decoded before this body runs, so a bad item in it leaves every
        // shortcut as it was.
        return null_or_error(shortcuts->register_all(context.app.key_grabber(), list, announce(context.app)));
      });
  dispatcher.add<std::string>("global_shortcut:unregister", CommandKind::Sync, shortcut_argument,
                              [shortcuts](const CommandContext& context, std::string shortcut) {
                                return null_or_error(shortcuts->unregister(context.app.key_grabber(), shortcut));
                              });
  dispatcher.add("global_shortcut:unregister_all", CommandKind::Sync,
                 [shortcuts](const CommandContext& context) -> Result<Json> {
                   // unregister_all returns nothing, so the page always gets null.
                   shortcuts->unregister_all(context.app.key_grabber());
                   return Json(nullptr);
                 });
  dispatcher.add<std::string>("global_shortcut:is_registered", CommandKind::Sync, shortcut_argument,
                              [shortcuts](const CommandContext&, std::string shortcut) -> Result<Json> {
                                // Answered from the registry alone, without the key grabber.
                                const auto registered = shortcuts->is_registered(shortcut);
                                if (!registered) return registered.take_error();
                                return Json(registered.value());
                              });
  for (const char* name : {"global_shortcut:register", "global_shortcut:register_all", "global_shortcut:unregister",
                           "global_shortcut:unregister_all", "global_shortcut:is_registered"}) {
    dispatcher.require_grant(name, Facility::GlobalShortcut);
  }
}

void register_deep_link(CommandDispatcher& dispatcher) {
  dispatcher.add("deep_link:get_current", CommandKind::Sync, [](const CommandContext& context) -> Result<Json> {
    shell::DeepLinks* links = context.app.deep_links();
    // A platform without deep link support answers an empty list, the same as a launch that
    // carried no links.
    return links == nullptr ? Json::array() : Json(links->current());
  });
  dispatcher.require_grant("deep_link:get_current", Facility::DeepLink);
}

void register_opener(CommandDispatcher& dispatcher) {
  dispatcher.add<std::string>(
      "opener:open_url", CommandKind::Sync, [](const Arguments& arguments) { return arguments.text("url"); },
      [](const CommandContext& context, std::string url) -> Result<Json> {
        // The URL is checked before the opener is looked up, so a disallowed URL is refused even
        // where no opener exists.
        if (auto allowed = facilities::check_openable_url(url); !allowed) return allowed.take_error();
        auto opener = available(context.app.opener(), "opening URLs");
        if (!opener) return opener.take_error();
        return null_or_error(opener.value()->open_url(url));
      });
  dispatcher.add<std::string>(
      "opener:reveal_item_in_dir", CommandKind::Sync, [](const Arguments& arguments) { return arguments.text("path"); },
      [](const CommandContext& context, std::string path) -> Result<Json> {
        auto opener = available(context.app.opener(), "revealing files");
        if (!opener) return opener.take_error();
        // The path is passed on as given; only a missing or non-string path is rejected.
        return null_or_error(opener.value()->reveal_item_in_dir(path));
      });
  dispatcher.require_grant("opener:open_url", Facility::Opener);
  dispatcher.require_grant("opener:reveal_item_in_dir", Facility::Opener);
}

void register_dialog(CommandDispatcher& dispatcher) {
  dispatcher.add<shell::DirectoryDialogOptions>(
      "dialog:open", CommandKind::Async,
      [](const Arguments& arguments) -> Result<shell::DirectoryDialogOptions> {
        const auto title = arguments.optional_text("title");
        if (!title) return title.take_error();
        const auto start = arguments.optional_text("path");
        if (!start) return start.take_error();
        shell::DirectoryDialogOptions options;
        // A missing or null title becomes an empty string.
        options.title = title.value().value_or("");
        // An empty path counts as no start folder, the same as null or a missing key.
        if (start.value() && !start.value()->empty()) options.start = *start.value();
        return options;
      },
      [](const CommandContext& context, shell::DirectoryDialogOptions options) -> Result<Json> {
        auto dialogs = available(context.app.dialogs(), "the directory chooser");
        if (!dialogs) return dialogs.take_error();
        const auto chosen = dialogs.value()->choose_directory(options);
        if (!chosen) return chosen.take_error();
        // Cancelling gives null; a choice gives the directory as a path string.
        if (!chosen.value()) return Json(nullptr);
        return Json(chosen.value()->string());
      });
  dispatcher.require_grant("dialog:open", Facility::Dialog);
}

}  // namespace

// Registering a name twice, here or through another register_commands on the same dispatcher,
// throws from the dispatcher.
void register_commands(CommandDispatcher& dispatcher) {
  register_autostart(dispatcher);
  register_global_shortcut(dispatcher);
  register_deep_link(dispatcher);
  register_opener(dispatcher);
  register_dialog(dispatcher);
}

}  // namespace quorvel::commands::desktop_facilities
