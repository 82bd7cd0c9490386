#pragma once

#include "shell/shell.h"

namespace quorvel::commands::window {

inline constexpr std::string_view kReminderPayloadEvent = "quorvel:reminder-set-payload";
inline constexpr std::string_view kNoMonitorForReminderWindow = "No monitor available for reminder window.";
inline constexpr double kReminderWindowWidth = 360;
inline constexpr double kReminderWindowHeight = 520;
inline constexpr double kReminderWindowMargin = 14;

struct ReminderWindowPlacement {
  shell::PhysicalSize size;
  shell::PhysicalPosition position;
};

// The reminder window at the top-right corner of the monitor's work area, in physical pixels.
ReminderWindowPlacement reminder_window_placement(const shell::Monitor& monitor);

// How the reminder window is built: hidden, frameless, always on top, fixed size.
shell::WindowDefinition reminder_window_definition();

// Creates the reminder window once, adds `payload` to the pending reminders, sends it to the pages,
// and shows the window again at the top-right corner of its screen. Runs on any thread.
Result<void> open_reminder_window_with_payload(shell::App& app, const shell::Json& payload);

// Sends the pending reminders again for a reminder page that has just started listening.
Result<void> mark_reminder_window_ready(shell::App& app);

// Hides the window; the page asks when it has nothing left, so nothing stays pending.
Result<void> hide_reminder_window(shell::App& app);

}  // namespace quorvel::commands::window
