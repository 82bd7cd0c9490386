/*
 * Drives the desktop facility commands through the full command table from
 * startup::build_command_dispatcher against a FakeApp with three windows. Each call dispatches
 * with the calling window's context and reads the reply at once. The fake desktop records what
 * reached the shell: autostart state, grabbed keys, emitted events, opened URLs, revealed paths
 * and asked dialogs. Global shortcut commands are granted only to main, while autostart and deep
 * links work from all three windows. The plain tests check accelerator parsing, X11 keysyms and
 * DeepLinkState filtering.
 */
#include "commands/desktop_facilities.h"

#include <gtest/gtest.h>

#include "facilities/deep_link.h"
#include "facilities/global_shortcut.h"
#include "facilities/opener.h"
#include "fake_shell.h"
#include "startup.h"

namespace quorvel::commands::desktop_facilities {
namespace {

using shell::KeyCombination;
using testing::FakeApp;

class DesktopFacilities : public ::testing::Test {
 protected:
  DesktopFacilities() : dispatcher(startup::build_command_dispatcher()) {
    // These three labels are the windows the facility grants know; any other label is refused.
    for (const char* label : {"main", "today-floating", "task-reminder"}) app.add_window(label);
  }

  Result<Json> call(const std::string& name, const Json& arguments = Json::object(),
                    const std::string& label = "main") {
    std::optional<Result<Json>> answer;
    dispatcher->dispatch(CommandContext{app, app.window(label)}, name, arguments,
                         [&](Result<Json> result) { answer = result; });
    // A command that did not answer inline makes value() throw bad_optional_access, failing the
    // test.
    return answer.value();
  }

  FakeApp app;
  std::unique_ptr<CommandDispatcher> dispatcher;
};

TEST_F(DesktopFacilities, AutostartEnablesDisablesAndReportsFromEveryAppWindow) {
  for (const std::string label : {"main", "today-floating", "task-reminder"}) {
    ASSERT_TRUE(call("autostart:enable", {}, label).ok());
    EXPECT_EQ(call("autostart:is_enabled", {}, label).value(), true);
    ASSERT_TRUE(call("autostart:disable", {}, label).ok());
    EXPECT_EQ(call("autostart:is_enabled", {}, label).value(), false);
  }
  // Setting failure makes the fake autostart refuse, and its text reaches the caller unchanged.
  app.desktop.autostart.failure = "denied";
  EXPECT_EQ(call("autostart:enable").error(), "denied");
}

TEST_F(DesktopFacilities, GlobalShortcutsAreForTheMainWindowOnly) {
  for (const std::string label : {"today-floating", "task-reminder"}) {
    const auto answer = call("global_shortcut:register", {{"shortcut", "Ctrl+Alt+Space"}}, label);
    ASSERT_FALSE(answer.ok());
    EXPECT_EQ(answer.error(), "command global_shortcut:register is not allowed for window " + label);
  }
  // The refused calls never reached the key grabber.
  EXPECT_TRUE(app.desktop.key_grabber.grabbed.empty());
}

TEST_F(DesktopFacilities, ARegisteredShortcutPressedReachesTheMainPageAsItWasWritten) {
  ASSERT_TRUE(call("global_shortcut:register", {{"shortcut", "ctrl+alt+space"}}).ok());
  // Control and Spacebar are other spellings of ctrl and space, so they parse to the same
  // KeyCombination and the lookup finds the grab.
  EXPECT_EQ(call("global_shortcut:is_registered", {{"shortcut", "Control+Alt+Spacebar"}}).value(), true);
  ASSERT_TRUE(app.desktop.key_grabber.press({KeyCombination::Control | KeyCombination::Alt, "Space"}));
  ASSERT_EQ(app.events.size(), 1u);
  EXPECT_EQ(app.events[0].label, "main");
  // The press is emitted to main only, and the payload carries the shortcut exactly as it was
  // registered, not a normalized form.
  EXPECT_EQ(app.events[0].event, "global-shortcut://pressed");
  EXPECT_EQ(app.events[0].payload, Json({{"shortcut", "ctrl+alt+space"}}));
}

TEST_F(DesktopFacilities, RegisteringTheSameKeysTwiceIsRefused) {
  ASSERT_TRUE(call("global_shortcut:register", {{"shortcut", "Ctrl+Alt+Space"}}).ok());
  const auto again = call("global_shortcut:register", {{"shortcut", "alt+CTRL+space"}});
  ASSERT_FALSE(again.ok());
  // The duplicate is found by comparing parsed combinations. The error uses accelerator_text's
  // canonical form rather than either input.
  EXPECT_EQ(again.error(), "shortcut Ctrl+Alt+Space is already registered");
  EXPECT_EQ(app.desktop.key_grabber.grabbed.size(), 1u);
}

TEST_F(DesktopFacilities, RegisterAllTakesEveryShortcutOrNone) {
  // The grabber refuses Control+Shift+KeyK. Because register_all takes all or none, Ctrl+Q listed
  // before it is not left grabbed.
  app.desktop.key_grabber.refused.push_back(
      {{KeyCombination::Control | KeyCombination::Shift, "KeyK"}, "taken by another program"});
  const auto refused = call("global_shortcut:register_all", {{"shortcuts", {"Ctrl+Q", "Ctrl+Shift+K", "F5"}}});
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(), "taken by another program");
  EXPECT_TRUE(app.desktop.key_grabber.grabbed.empty());
  EXPECT_EQ(call("global_shortcut:is_registered", {{"shortcut", "Ctrl+Q"}}).value(), false);

  // An unknown key fails the whole list before any key is grabbed, and the error names both the
  // text and the key.
  const auto invalid = call("global_shortcut:register_all", {{"shortcuts", {"Ctrl+Q", "Ctrl+Nope"}}});
  EXPECT_EQ(invalid.error(), "invalid shortcut \"Ctrl+Nope\": unknown key \"Nope\"");
  EXPECT_TRUE(app.desktop.key_grabber.grabbed.empty());

  ASSERT_TRUE(call("global_shortcut:register_all", {{"shortcuts", {"Ctrl+Q", "F5"}}}).ok());
  EXPECT_EQ(app.desktop.key_grabber.grabbed.size(), 2u);
  // shortcuts must be a list; a single string is rejected even though it is a valid shortcut.
  const auto not_a_list = call("global_shortcut:register_all", {{"shortcuts", "Ctrl+Q"}});
  EXPECT_FALSE(not_a_list.ok());
}

TEST_F(DesktopFacilities, UnregisterReleasesTheKeysAndUnregisterAllReleasesEveryOne) {
  ASSERT_TRUE(call("global_shortcut:register_all", {{"shortcuts", {"Ctrl+Alt+Space", "Super+1", "Shift+F12"}}}).ok());
  // CommandOrControl is another spelling of Ctrl, so this releases the Ctrl+Alt+Space grab, and
  // press returns false because no grab matches.
  ASSERT_TRUE(call("global_shortcut:unregister", {{"shortcut", "CommandOrControl+Alt+Space"}}).ok());
  EXPECT_FALSE(app.desktop.key_grabber.press({KeyCombination::Control | KeyCombination::Alt, "Space"}));
  EXPECT_EQ(call("global_shortcut:is_registered", {{"shortcut", "Ctrl+Alt+Space"}}).value(), false);
  // Unregistering a shortcut that is not held still succeeds.
  ASSERT_TRUE(call("global_shortcut:unregister", {{"shortcut", "Ctrl+Alt+Space"}}).ok()) << "nothing to release";
  ASSERT_TRUE(call("global_shortcut:unregister_all").ok());
  EXPECT_TRUE(app.desktop.key_grabber.grabbed.empty());
  EXPECT_EQ(call("global_shortcut:is_registered", {{"shortcut", "Super+1"}}).value(), false);
  // The keys can be taken again afterwards.
  EXPECT_TRUE(call("global_shortcut:register", {{"shortcut", "Super+1"}}).ok());
}

TEST_F(DesktopFacilities, DeepLinksOfTheLaunchAreReadFromAnyAppWindow) {
  // Before any link arrives the reply is an empty array. The fake's links are then returned to any
  // granted window, while an unknown label is refused.
  EXPECT_EQ(call("deep_link:get_current").value(), Json::array());
  app.desktop.deep_links.links = {"quorvel://action-link/abl_1"};
  EXPECT_EQ(call("deep_link:get_current", {}, "today-floating").value(), Json({"quorvel://action-link/abl_1"}));
  EXPECT_FALSE(call("deep_link:get_current", {}, "elsewhere").ok());
}

TEST_F(DesktopFacilities, TheOpenerHandsOnWebAndMailAddressesOnly) {
  for (const std::string url :
       {"https://example.com/help?x=1", "http://127.0.0.1:3000/", "mailto:help@example.com", "HTTPS://EXAMPLE.COM"}) {
    EXPECT_TRUE(call("opener:open_url", {{"url", url}}).ok()) << url;
  }
  for (const std::string url : {"file:///usr/bin/xterm", "/usr/bin/xterm", "javascript:alert(1)", "smb://host/share",
                                "quorvel://action-link/abl_1", "https:evil", "https://a\nb", ""}) {
    EXPECT_FALSE(call("opener:open_url", {{"url", url}}).ok()) << url;
  }
  // The error names the refused scheme and lists the three allowed ones.
  EXPECT_EQ(call("opener:open_url", {{"url", "file:///etc/passwd"}}).error(),
            "refused to open a file URL: only http, https and mailto addresses may be opened");
  // Only the four accepted URLs reached the fake opener.
  EXPECT_EQ(app.desktop.opener.opened.size(), 4u);
}

TEST_F(DesktopFacilities, RevealHandsThePathToTheShell) {
  ASSERT_TRUE(call("opener:reveal_item_in_dir", {{"path", "/tmp/report.log"}}).ok());
  EXPECT_EQ(app.desktop.opener.revealed, std::vector<std::filesystem::path>{"/tmp/report.log"});
}

TEST_F(DesktopFacilities, TheDirectoryChooserAnswersThePathOrNullWhenCancelled) {
  // By default the fake dialog answers nothing, which the command returns as JSON null. The title
  // and start path are passed through as given.
  const auto cancelled = call("dialog:open", {{"title", "选择缓存保存位置"}, {"path", "/data/cache"}});
  EXPECT_EQ(cancelled.value(), nullptr);
  ASSERT_EQ(app.desktop.dialogs.asked.size(), 1u);
  EXPECT_EQ(app.desktop.dialogs.asked[0].title, "选择缓存保存位置");
  EXPECT_EQ(app.desktop.dialogs.asked[0].start, std::filesystem::path("/data/cache"));

  app.desktop.dialogs.answer = std::optional<std::filesystem::path>("/home/me/Cache");
  EXPECT_EQ(call("dialog:open").value(), "/home/me/Cache");
  // With no path argument the dialog gets no start folder.
  EXPECT_FALSE(app.desktop.dialogs.asked[1].start.has_value());
}

TEST(Accelerator, ParsesTheAcceleratorForm) {
  using K = KeyCombination;
  struct Case {
    std::string text;
    uint8_t modifiers;
    std::string key;
  };
  // Traced through the cases: spaces around parts are trimmed and case is ignored. CmdOrCtrl maps
  // to Control, Option to Alt and Meta to Super. A single letter becomes KeyX, a single digit
  // DigitN, Esc becomes Escape and / becomes Slash.
  for (const auto& [text, modifiers, key] : std::vector<Case>{
           {"Ctrl+Alt+Space", K::Control | K::Alt, "Space"},
           {" shift + super + a ", K::Shift | K::Super, "KeyA"},
           {"CmdOrCtrl+Shift+KeyK", K::Control | K::Shift, "KeyK"},
           {"Option+Meta+7", K::Alt | K::Super, "Digit7"},
           {"Ctrl+F12", K::Control, "F12"},
           {"Alt+ArrowUp", K::Alt, "ArrowUp"},
           {"Ctrl+Esc", K::Control, "Escape"},
           {"Ctrl+/", K::Control, "Slash"},
           {"F5", 0, "F5"},
       }) {
    const auto parsed = facilities::parse_accelerator(text);
    ASSERT_TRUE(parsed.ok()) << text << ": " << parsed.error();
    EXPECT_EQ(parsed.value(), (KeyCombination{modifiers, key})) << text;
  }
  // Rejected: an empty text, a trailing plus, modifiers with no key, an unknown modifier, F25
  // (past F24), a two-letter key, and "Ctrl++".
  for (const std::string text : {"", "Ctrl+", "Ctrl+Alt", "Hyper+A", "Ctrl+F25", "Ctrl+AB", "Ctrl++"}) {
    EXPECT_FALSE(facilities::parse_accelerator(text).ok()) << text;
  }
  // Modifiers are written in a fixed order, Ctrl then Shift then Super (with Alt after Ctrl, as in
  // the duplicate error above), whatever order the bits were combined in.
  EXPECT_EQ(facilities::accelerator_text({K::Super | K::Shift | K::Control, "KeyZ"}), "Ctrl+Shift+Super+KeyZ");
}

TEST(Accelerator, MapsKeysToX11Keysyms) {
  // F1 at 0xffbe and F24 at 0xffd5 differ by 23, so F1 to F24 map to consecutive keysyms. An
  // unknown key gives nullopt.
  EXPECT_EQ(facilities::x11_keysym("KeyA"), 0x61u);
  EXPECT_EQ(facilities::x11_keysym("Digit0"), 0x30u);
  EXPECT_EQ(facilities::x11_keysym("Space"), 0x20u);
  EXPECT_EQ(facilities::x11_keysym("F1"), 0xffbeu);
  EXPECT_EQ(facilities::x11_keysym("F24"), 0xffd5u);
  EXPECT_EQ(facilities::x11_keysym("ArrowDown"), 0xff54u);
  EXPECT_FALSE(facilities::x11_keysym("Nope").has_value());
}

TEST(DeepLinks, OnlyLinksOfTheSchemePassAndTheLatestBecomeCurrent) {
  facilities::DeepLinkState links("quorvel", {"--flag", "quorvel://action-link/abl_1", "https://x", "quorvelx:y"});
  EXPECT_EQ(links.current(), std::vector<std::string>{"quorvel://action-link/abl_1"});
  // When a later launch carries no matching link, receive returns empty and current keeps the
  // earlier links.
  EXPECT_TRUE(links.receive({"/tmp/file", "--verbose"}).empty());
  EXPECT_EQ(links.current(), std::vector<std::string>{"quorvel://action-link/abl_1"});
  // The scheme match ignores case, and quorvel:other counts without //. A batch with matches
  // replaces current wholesale.
  const auto later = links.receive({"QUORVEL://action-link/abl_2", "quorvel:other"});
  EXPECT_EQ(later, (std::vector<std::string>{"QUORVEL://action-link/abl_2", "quorvel:other"}));
  EXPECT_EQ(links.current(), later);
}

}  // namespace
}  // namespace quorvel::commands::desktop_facilities
