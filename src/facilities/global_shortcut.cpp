/*
 * Parses shortcut text such as "CmdOrCtrl+Shift+K" into a key combination of modifier bits and a
 * key code. It prints combinations back in a canonical form and maps key codes to X11 keysyms. It
 * also keeps the list of shortcuts grabbed through a KeyGrabber. Registrations are compared by
 * parsed keys, not by text, so "ctrl+a" and "Control+KeyA" are the same shortcut. The mutex guards
 * that list. The grabber is passed to each call and may be null, in which case registering fails
 * but unregistering still updates the list.
 */
#include "facilities/global_shortcut.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace quorvel::facilities {
namespace {

using Modifier = shell::KeyCombination::Modifier;

// One named key: its canonical code, an optional second spelling, and its X11 keysym.
struct KeyName {
  std::string_view code;
  std::string_view alias;  // another accepted spelling, or empty
  uint32_t x11_keysym;
};

// Keys besides letters, digits and function keys. Keysyms from X11's keysymdef.h.
constexpr std::array<KeyName, 26> kKeys = {{
    {"Space", "", 0x0020},         {"Enter", "Return", 0xff0d},
    {"Tab", "", 0xff09},           {"Escape", "Esc", 0xff1b},
    {"Backspace", "", 0xff08},     {"Delete", "Del", 0xffff},
    {"Insert", "", 0xff63},        {"Home", "", 0xff50},
    {"End", "", 0xff57},           {"PageUp", "", 0xff55},
    {"PageDown", "", 0xff56},      {"ArrowLeft", "Left", 0xff51},
    {"ArrowUp", "Up", 0xff52},     {"ArrowRight", "Right", 0xff53},
    {"ArrowDown", "Down", 0xff54}, {"Backquote", "`", 0x0060},
    {"Minus", "-", 0x002d},        {"Equal", "=", 0x003d},
    {"BracketLeft", "[", 0x005b},  {"BracketRight", "]", 0x005d},
    {"Backslash", "\\", 0x005c},   {"Semicolon", ";", 0x003b},
    {"Quote", "'", 0x0027},        {"Comma", ",", 0x002c},
    {"Period", ".", 0x002e},       {"Slash", "/", 0x002f},
}};

// Lower-cases byte by byte, so key and modifier names match regardless of case.
std::string lower(std::string_view text) {
  std::string result(text);
  std::transform(result.begin(), result.end(), result.begin(), [](unsigned char c) { return std::tolower(c); });
  return result;
}

std::string_view trim(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

std::optional<uint8_t> modifier(const std::string& name) {
  // Each modifier name maps to one bit, so repeating a modifier sets the same bit again.
  if (name == "ctrl" || name == "control") return Modifier::Control;
  if (name == "alt" || name == "option") return Modifier::Alt;
  if (name == "shift") return Modifier::Shift;
  if (name == "super" || name == "meta" || name == "command" || name == "cmd") return Modifier::Super;
  // The cross-platform modifier becomes Super on macOS and Control everywhere else.
  if (name == "commandorcontrol" || name == "commandorctrl" || name == "cmdorctrl" || name == "cmdorcontrol") {
#ifdef __APPLE__
    return Modifier::Super;
#else
    return Modifier::Control;
#endif
  }
  return std::nullopt;
}

std::optional<std::string> key_code(const std::string& name) {
  // Letters become "Key" plus the capital letter, so "k" and "keyk" both give KeyK.
  if (name.size() == 1 && std::isalpha(static_cast<unsigned char>(name[0]))) {
    return "Key" + std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(name[0]))));
  }
  if (name.size() == 4 && name.starts_with("key") && std::isalpha(static_cast<unsigned char>(name[3]))) {
    return key_code(name.substr(3));
  }
  // A digit becomes "Digit" plus the digit, so "5" and "digit5" both give Digit5.
  if (name.size() == 1 && std::isdigit(static_cast<unsigned char>(name[0]))) return "Digit" + name;
  if (name.size() == 6 && name.starts_with("digit") && std::isdigit(static_cast<unsigned char>(name[5]))) {
    return "Digit" + name.substr(5);
  }
  // F keys take one or two digits from 1 to 24. "f07" gives F7, while "f0" and "f25" are rejected
  // instead of falling through to the table.
  if (name.size() >= 2 && name.size() <= 3 && name[0] == 'f' &&
      std::all_of(name.begin() + 1, name.end(), [](unsigned char c) { return std::isdigit(c); })) {
    const int number = std::stoi(name.substr(1));
    if (number >= 1 && number <= 24) return "F" + std::to_string(number);
    return std::nullopt;
  }
  if (name == "spacebar") return "Space";
  for (const KeyName& key : kKeys) {
    // The code and the alias are both compared lower-cased, so "arrowleft" and "left" both give
    // ArrowLeft.
    if (name == lower(key.code) || (!key.alias.empty() && name == lower(key.alias))) return std::string(key.code);
  }
  return std::nullopt;
}

Error invalid(std::string_view text, const std::string& detail) {
  return fail("invalid shortcut \"" + std::string(text) + "\": " + detail);
}

}  // namespace

Result<shell::KeyCombination> parse_accelerator(std::string_view text) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t plus = text.find('+', start);
    // Splits on every plus sign and trims each part. There is always at least one part, and the
    // last part is the key. A trailing plus, as in "Ctrl+", leaves an empty key.
    parts.push_back(trim(text.substr(start, plus == std::string_view::npos ? std::string_view::npos : plus - start)));
    if (plus == std::string_view::npos) break;
    start = plus + 1;
  }
  shell::KeyCombination keys;
  // Every part before the last must be a modifier, and unknown names fail at once.
  for (std::size_t index = 0; index + 1 < parts.size(); ++index) {
    const auto found = modifier(lower(parts[index]));
    if (!found) return invalid(text, "unknown modifier \"" + std::string(parts[index]) + "\"");
    keys.modifiers |= *found;
  }
  const std::string_view key = parts.back();
  if (key.empty()) return invalid(text, "no key");
  const auto code = key_code(lower(key));
  if (!code) {
    // For text made only of modifiers, such as "Ctrl+Shift", the last one is taken as the key.
    // This branch reports that case with a clearer message.
    if (modifier(lower(key))) return invalid(text, "no key besides the modifiers");
    return invalid(text, "unknown key \"" + std::string(key) + "\"");
  }
  keys.key = *code;
  return keys;
}

std::string accelerator_text(const shell::KeyCombination& keys) {
  std::string text;
  // Modifiers are printed in a fixed order whatever order the text used, so "shift+ctrl+k" prints
  // as Ctrl+Shift+KeyK.
  for (const auto& [bit, name] : {std::pair{Modifier::Control, "Ctrl"}, std::pair{Modifier::Alt, "Alt"},
                                  std::pair{Modifier::Shift, "Shift"}, std::pair{Modifier::Super, "Super"}}) {
    if (keys.modifiers & bit) text += std::string(name) + "+";
  }
  return text + keys.key;
}

std::optional<uint32_t> x11_keysym(std::string_view key) {
  if (key.size() == 4 && key.starts_with("Key") && key[3] >= 'A' && key[3] <= 'Z') {
    // A letter's keysym is its lower-case ASCII code, so KeyA gives 0x61.
    return static_cast<uint32_t>('a' + (key[3] - 'A'));
  }
  if (key.size() == 6 && key.starts_with("Digit") && key[5] >= '0' && key[5] <= '9') {
    // A digit's keysym is its ASCII code, so Digit5 gives 0x35.
    return static_cast<uint32_t>(key[5]);
  }
  if (key.size() >= 2 && key.size() <= 3 && key[0] == 'F') {
    const std::string number(key.substr(1));
    if (std::all_of(number.begin(), number.end(), [](unsigned char c) { return std::isdigit(c); })) {
      const int value = std::stoi(number);
      // F1 to F24 are consecutive from 0xffbe, so F3 gives 0xffbe + 2 = 0xffc0.
      if (value >= 1 && value <= 24) return static_cast<uint32_t>(0xffbe + value - 1);
    }
  }
  for (const KeyName& known : kKeys) {
    if (known.code == key) return known.x11_keysym;
  }
  return std::nullopt;
}

// Does not lock. Every caller already holds m_mutex when calling it.
bool GlobalShortcuts::holds(const shell::KeyCombination& keys) const {
  return std::any_of(m_registrations.begin(), m_registrations.end(),
                     [&](const Registration& registration) { return registration.keys == keys; });
}

Result<void> GlobalShortcuts::register_shortcut(shell::KeyGrabber* grabber, const std::string& shortcut,
                                                const Pressed& on_pressed) {
  // A single shortcut goes through the same checks and rollback as a list.
  return register_all(grabber, {shortcut}, on_pressed);
}

Result<void> GlobalShortcuts::register_all(shell::KeyGrabber* grabber, const std::vector<std::string>& shortcuts,
                                           const Pressed& on_pressed) {
  // Every text is checked before any key is taken.
  std::vector<Registration> wanted;
  for (const std::string& shortcut : shortcuts) {
    auto keys = parse_accelerator(shortcut);
    if (!keys) return keys.take_error();
    wanted.push_back({shortcut, keys.value()});
  }
  // Text errors are reported before a missing grabber, so invalid text fails the same way on every
  // platform.
  if (grabber == nullptr) return fail("global shortcuts are not available on this platform");

  std::lock_guard lock(m_mutex);
  for (std::size_t index = 0; index < wanted.size(); ++index) {
    const Registration& registration = wanted[index];
    // The whole list is rejected, before anything is grabbed, if any combination is already held
    // or appears twice in it. For example, ["Ctrl+K", "control+k"] is rejected.
    const bool repeated = std::any_of(wanted.begin(), wanted.begin() + static_cast<std::ptrdiff_t>(index),
                                      [&](const Registration& earlier) { return earlier.keys == registration.keys; });
    if (holds(registration.keys) || repeated) {
      return fail("shortcut " + accelerator_text(registration.keys) + " is already registered");
    }
  }
  for (std::size_t index = 0; index < wanted.size(); ++index) {
    const Registration& registration = wanted[index];
    auto grabbed =
        grabber->grab(registration.keys, [on_pressed, shortcut = registration.shortcut] { on_pressed(shortcut); });
    if (!grabbed) {
      // A failed grab releases the ones taken earlier in this call, so either the whole list is
      // held or none of it is.
      for (std::size_t taken = 0; taken < index; ++taken) grabber->release(wanted[taken].keys);
      return grabbed;
    }
  }
  // The list is updated only after every grab has succeeded.
  m_registrations.insert(m_registrations.end(), wanted.begin(), wanted.end());
  return {};
}

Result<void> GlobalShortcuts::unregister(shell::KeyGrabber* grabber, const std::string& shortcut) {
  const auto keys = parse_accelerator(shortcut);
  if (!keys) return keys.take_error();
  std::lock_guard lock(m_mutex);
  // Unregistering a shortcut that is not held succeeds without touching the grabber.
  if (!holds(keys.value())) return {};
  // With no grabber, the entry is still removed from the list.
  if (grabber != nullptr) grabber->release(keys.value());
  std::erase_if(m_registrations, [&](const Registration& registration) { return registration.keys == keys.value(); });
  return {};
}

void GlobalShortcuts::unregister_all(shell::KeyGrabber* grabber) {
  std::lock_guard lock(m_mutex);
  if (grabber != nullptr) {
    // Every held combination is released before the list is emptied.
    for (const Registration& registration : m_registrations) grabber->release(registration.keys);
  }
  m_registrations.clear();
}

Result<bool> GlobalShortcuts::is_registered(const std::string& shortcut) const {
  const auto keys = parse_accelerator(shortcut);
  if (!keys) return keys.take_error();
  std::lock_guard lock(m_mutex);
  // Text that does not parse is an error rather than false.
  return holds(keys.value());
}

}  // namespace quorvel::facilities
