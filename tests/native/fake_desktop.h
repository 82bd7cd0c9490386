/*
 * Defines in-memory doubles for the tray, autostart, global key grabbing, directory dialogs, URL
 * opening and deep links, and bundles one of each in FakeDesktop, which FakeApp hands out through
 * pointers to its members. The state is held in public fields that the test both sets and
 * inspects. Optional failure strings on tray and autostart turn their calls into errors, and key
 * grabbing is refused per combination through a list. The key grabber also lets a test press keys
 * and run the callback the code under test registered.
 */
#pragma once

// Test doubles of the shell's desktop facilities: each records what it was asked and answers
// what the test scripted.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "shell/desktop.h"

namespace quorvel::testing {

class FakeTrayIcon : public shell::TrayIcon {
 public:
  explicit FakeTrayIcon(shell::TrayDefinition built) : definition(std::move(built)) {}
  std::string id() const override { return definition.id; }
  shell::TrayDefinition definition;
};

class FakeTray : public shell::Tray {
 public:
  std::optional<shell::Image> default_window_icon() const override { return icon; }
  Result<std::shared_ptr<shell::TrayIcon>> create_tray(const shell::TrayDefinition& definition) override {
    // When failure is set, no icon is built and `created` keeps whatever it held before.
    if (failure) return fail(*failure);
    created = std::make_shared<FakeTrayIcon>(definition);
    // Ownership is shared with `created`, so the test can read the definition it was given after
    // the caller drops its pointer.
    return std::shared_ptr<shell::TrayIcon>(created);
  }

  std::optional<shell::Image> icon;
  std::optional<std::string> failure;
  std::shared_ptr<FakeTrayIcon> created;
};

class FakeAutostart : public shell::Autostart {
 public:
  Result<void> enable() override { return change(true); }
  Result<void> disable() override { return change(false); }
  // Never fails, even with failure set, and answers the current flag.
  Result<bool> is_enabled() override { return enabled; }

  bool enabled = false;
  std::optional<std::string> failure;
  std::vector<bool> changes;

 private:
  Result<void> change(bool value) {
    // The attempt is logged before the failure check, so changes lists failed calls too. With
    // failure set, enable() leaves changes as {true} and enabled false.
    changes.push_back(value);
    if (failure) return fail(*failure);
    enabled = value;
    return {};
  }
};

class FakeKeyGrabber : public shell::KeyGrabber {
 public:
  Result<void> grab(const shell::KeyCombination& keys, std::function<void()> on_pressed) override {
    // Refused combinations are checked first and are never added to grabbed. Grabbing the same
    // keys twice adds two entries.
    for (const auto& [taken, message] : refused) {
      if (taken == keys) return fail(message);
    }
    grabbed.emplace_back(keys, std::move(on_pressed));
    return {};
  }
  void release(const shell::KeyCombination& keys) override {
    // Every entry with these keys is removed, and the release is logged even when nothing held
    // them.
    std::erase_if(grabbed, [&](const auto& entry) { return entry.first == keys; });
    released.push_back(keys);
  }
  // Presses the keys as a user would; false when nothing holds them.
  bool press(const shell::KeyCombination& keys) {
    // Only the first matching grab runs, so a duplicate grab's later callback is never reached.
    for (auto& [held, on_pressed] : grabbed) {
      if (held == keys) {
        on_pressed();
        return true;
      }
    }
    return false;
  }

  std::vector<std::pair<shell::KeyCombination, std::function<void()>>> grabbed;
  std::vector<shell::KeyCombination> released;
  std::vector<std::pair<shell::KeyCombination, std::string>> refused;
};

class FakeDialogs : public shell::Dialogs {
 public:
  Result<std::optional<std::filesystem::path>> choose_directory(const shell::DirectoryDialogOptions& options) override {
    asked.push_back(options);
    return answer;
  }
  std::vector<shell::DirectoryDialogOptions> asked;
  // By default the dialog succeeds with an empty optional, that is, no directory comes back.
  Result<std::optional<std::filesystem::path>> answer = std::optional<std::filesystem::path>();
};

class FakeOpener : public shell::Opener {
 public:
  // Neither call ever fails; both only log their argument.
  Result<void> open_url(const std::string& url) override {
    opened.push_back(url);
    return {};
  }
  Result<void> reveal_item_in_dir(const std::filesystem::path& path) override {
    revealed.push_back(path);
    return {};
  }
  std::vector<std::string> opened;
  std::vector<std::filesystem::path> revealed;
};

class FakeDeepLinks : public shell::DeepLinks {
 public:
  std::vector<std::string> current() const override { return links; }
  std::vector<std::string> links;
};

// Each member is a plain value, so the test reads and scripts them directly through
// FakeApp::desktop.
struct FakeDesktop {
  FakeTray tray;
  FakeAutostart autostart;
  FakeKeyGrabber key_grabber;
  FakeDialogs dialogs;
  FakeOpener opener;
  FakeDeepLinks deep_links;
};

}  // namespace quorvel::testing
