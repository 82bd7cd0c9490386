#include "shell/qt/x11_key_grabber.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QTimer>
#include <algorithm>
#include <array>
#include <memory>

#include "facilities/global_shortcut.h"
#include "shell/qt/main_thread.h"

namespace quorvel::shell::qt {
namespace {

// Num Lock (Mod2) and Caps Lock change the reported state; a grab covers every combination of them.
constexpr std::array<uint16_t, 4> kLockVariants = {0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2,
                                                   XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2};
constexpr uint16_t kRelevantModifiers = XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4;

uint16_t x11_modifiers(uint8_t modifiers) {
  uint16_t mask = 0;
  if (modifiers & KeyCombination::Shift) mask |= XCB_MOD_MASK_SHIFT;
  if (modifiers & KeyCombination::Control) mask |= XCB_MOD_MASK_CONTROL;
  if (modifiers & KeyCombination::Alt) mask |= XCB_MOD_MASK_1;
  if (modifiers & KeyCombination::Super) mask |= XCB_MOD_MASK_4;
  return mask;
}

struct X11Root {
  xcb_connection_t* connection = nullptr;
  xcb_window_t root = 0;
};

Result<X11Root> x11_display() {
  if (QGuiApplication::platformName() != QStringLiteral("xcb")) {
    return fail("global shortcuts are not available on this platform (" +
                QGuiApplication::platformName().toStdString() + ")");
  }
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  xcb_connection_t* connection = x11 == nullptr ? nullptr : x11->connection();
  if (connection == nullptr) return fail("global shortcuts are not available: no X11 connection");
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
  if (screen == nullptr) return fail("global shortcuts are not available: no X11 screen");
  return X11Root{connection, screen->root};
}

// The keycode that produces `keysym` without modifiers or with Shift, from the server's keyboard map.
std::optional<uint8_t> keycode_of(xcb_connection_t* connection, uint32_t keysym) {
  const xcb_setup_t* setup = xcb_get_setup(connection);
  const uint8_t first = setup->min_keycode;
  const uint8_t count = static_cast<uint8_t>(setup->max_keycode - setup->min_keycode + 1);
  std::unique_ptr<xcb_get_keyboard_mapping_reply_t, decltype(&std::free)> mapping(
      xcb_get_keyboard_mapping_reply(connection, xcb_get_keyboard_mapping(connection, first, count), nullptr),
      &std::free);
  if (!mapping) return std::nullopt;
  const xcb_keysym_t* keysyms = xcb_get_keyboard_mapping_keysyms(mapping.get());
  const int per_keycode = mapping->keysyms_per_keycode;
  for (int index = 0; index < count; ++index) {
    for (int column = 0; column < std::min(per_keycode, 2); ++column) {
      if (keysyms[index * per_keycode + column] == keysym) return static_cast<uint8_t>(first + index);
    }
  }
  return std::nullopt;
}

}  // namespace

X11KeyGrabber::X11KeyGrabber() = default;

X11KeyGrabber::~X11KeyGrabber() {
  if (m_filter_installed && QCoreApplication::instance() != nullptr) {
    QCoreApplication::instance()->removeNativeEventFilter(this);
  }
}

Result<void> X11KeyGrabber::grab(const KeyCombination& keys, std::function<void()> on_pressed) {
  return call_on_main_thread([&] { return grab_on_main_thread(keys, std::move(on_pressed)); });
}

void X11KeyGrabber::release(const KeyCombination& keys) {
  call_on_main_thread([&] { release_on_main_thread(keys); });
}

Result<void> X11KeyGrabber::grab_on_main_thread(const KeyCombination& keys, std::function<void()> on_pressed) {
  const auto display = x11_display();
  if (!display) return display.take_error();
  const std::string name = facilities::accelerator_text(keys);
  const auto keysym = facilities::x11_keysym(keys.key);
  if (!keysym) return fail("the key of " + name + " has no X11 key symbol");
  const auto keycode = keycode_of(display.value().connection, *keysym);
  if (!keycode) return fail("the keyboard has no key for " + name);
  const uint16_t modifiers = x11_modifiers(keys.modifiers);

  std::vector<uint16_t> taken;
  for (const uint16_t lock : kLockVariants) {
    const xcb_void_cookie_t cookie = xcb_grab_key_checked(display.value().connection, /*owner_events=*/1,
                                                          display.value().root, static_cast<uint16_t>(modifiers | lock),
                                                          *keycode, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    if (xcb_generic_error_t* error = xcb_request_check(display.value().connection, cookie)) {
      const bool access = error->error_code == XCB_ACCESS;
      std::free(error);
      for (const uint16_t variant : taken) {
        xcb_ungrab_key(display.value().connection, *keycode, display.value().root, modifiers | variant);
      }
      xcb_flush(display.value().connection);
      if (access) return fail("shortcut " + name + " is already taken by another program");
      return fail("shortcut " + name + " could not be grabbed");
    }
    taken.push_back(lock);
  }
  if (!m_filter_installed) {
    QCoreApplication::instance()->installNativeEventFilter(this);
    m_filter_installed = true;
  }
  m_grabs.push_back(Grab{keys, *keycode, modifiers, std::move(on_pressed)});
  return {};
}

void X11KeyGrabber::release_on_main_thread(const KeyCombination& keys) {
  const auto display = x11_display();
  for (const Grab& grab : m_grabs) {
    if (!(grab.keys == keys) || !display) continue;
    for (const uint16_t lock : kLockVariants) {
      xcb_ungrab_key(display.value().connection, grab.keycode, display.value().root, grab.modifiers | lock);
    }
    xcb_flush(display.value().connection);
  }
  std::erase_if(m_grabs, [&](const Grab& grab) { return grab.keys == keys; });
}

bool X11KeyGrabber::nativeEventFilter(const QByteArray& event_type, void* message, qintptr* /*result*/) {
  if (event_type != "xcb_generic_event_t") return false;
  const auto* event = static_cast<const xcb_generic_event_t*>(message);
  if ((event->response_type & 0x7f) != XCB_KEY_PRESS) return false;
  const auto* press = static_cast<const xcb_key_press_event_t*>(message);
  const uint16_t state = press->state & kRelevantModifiers;
  for (const Grab& grab : m_grabs) {
    if (grab.keycode != press->detail || grab.modifiers != state) continue;
    // Run outside the filter: the handler may register or release shortcuts.
    QTimer::singleShot(0, QCoreApplication::instance(), grab.on_pressed);
    return true;
  }
  return false;
}

}  // namespace quorvel::shell::qt
