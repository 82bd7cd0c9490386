#pragma once

// System-wide shortcuts the pages register, in the accelerator form "Ctrl+Alt+Space": modifiers
// (Ctrl/Control, Alt/Option, Shift, Super/Meta/Command/Cmd, CommandOrControl/CmdOrCtrl) and one
// key, joined with "+", case-insensitive.

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "helpers/result.h"
#include "shell/desktop.h"

namespace quorvel::facilities {

Result<shell::KeyCombination> parse_accelerator(std::string_view text);

// "Ctrl+Alt+Shift+Super+<key code>", whatever spelling the combination was parsed from.
std::string accelerator_text(const shell::KeyCombination& keys);

// The X11 keysym of a key code name ("KeyA" → XK_a), when the key is known.
std::optional<uint32_t> x11_keysym(std::string_view key);

// The shortcuts registered through one key grabber. Registering takes the keys system-wide; each
// press calls `on_pressed` with the shortcut text as it was registered.
class GlobalShortcuts {
 public:
  using Pressed = std::function<void(const std::string& shortcut)>;

  Result<void> register_shortcut(shell::KeyGrabber* grabber, const std::string& shortcut, const Pressed& on_pressed);
  // All or nothing: when one fails, those registered by this call are released again.
  Result<void> register_all(shell::KeyGrabber* grabber, const std::vector<std::string>& shortcuts,
                            const Pressed& on_pressed);
  // Releasing a shortcut that is not registered does nothing.
  Result<void> unregister(shell::KeyGrabber* grabber, const std::string& shortcut);
  void unregister_all(shell::KeyGrabber* grabber);
  Result<bool> is_registered(const std::string& shortcut) const;

 private:
  struct Registration {
    std::string shortcut;
    shell::KeyCombination keys;
  };

  // Call with m_mutex held.
  bool holds(const shell::KeyCombination& keys) const;

  // Commands run on the main thread; the lock keeps the list sound should that change.
  mutable std::mutex m_mutex;
  std::vector<Registration> m_registrations;
};

}  // namespace quorvel::facilities
