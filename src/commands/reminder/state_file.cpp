#include "commands/reminder/state_file.h"

#include "helpers/atomic_file.h"
#include "helpers/logging.h"

namespace quorvel::commands::reminder {

Result<std::filesystem::path> native_reminder_state_path(shell::App& app) {
  auto folder = app.local_data_dir();
  if (!folder) return folder.take_error();
  std::error_code error;
  std::filesystem::create_directories(folder.value(), error);
  if (error) return fail(error.message());
  return folder.value() / kStateFileName;
}

namespace {

// Keeps a file that could not be read where the next write cannot replace it: it holds the shown
// reminders and the snoozes the user set, and the previous damaged copy gives way to the newer one.
void move_damaged_state_aside(const std::filesystem::path& path, std::string_view reason) {
  namespace logging = helpers::logging;
  auto aside = path;
  aside += kDamagedSuffix;
  std::error_code error;
  std::filesystem::rename(path, aside, error);
  if (error) {
    logging::error(logging::kReminderTarget, "[task-reminder] damaged state file (" + std::string(reason) +
                                                 ") could not be moved aside: " + error.message());
    return;
  }
  logging::warn(logging::kReminderTarget, "[task-reminder] damaged state file (" + std::string(reason) +
                                                 ") moved aside to " + aside.filename().string() +
                                                 "; starting from an empty state");
}

}  // namespace

Result<ReminderSchedulerPersisted> parse_native_reminder_state(std::string_view text) {
  // The JSON reader would skip a byte-order mark; the file never has one, so one means damage.
  if (text.starts_with("\xEF\xBB\xBF")) return fail("starts with a byte-order mark");
  const Json parsed = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (parsed.is_discarded()) return fail("not valid JSON");
  return read_reminder_scheduler_persisted(parsed);
}

ReminderSchedulerPersisted read_native_reminder_state(shell::App& app) {
  const auto path = native_reminder_state_path(app);
  if (!path) return {};
  std::error_code error;
  // A first start has no file; that is no damage.
  if (!std::filesystem::exists(std::filesystem::symlink_status(path.value(), error))) return {};
  const auto text = helpers::read_text_file(path.value());
  if (!text) {
    move_damaged_state_aside(path.value(), text.error());
    return {};
  }
  auto state = parse_native_reminder_state(text.value());
  if (!state) {
    move_damaged_state_aside(path.value(), state.error());
    return {};
  }
  return std::move(state).value();
}

Result<void> write_native_reminder_state(shell::App& app, const ReminderSchedulerPersisted& state) {
  const auto path = native_reminder_state_path(app);
  if (!path) return path.take_error();
  return helpers::write_file_atomically(path.value(), to_json(state).dump(2));
}

}  // namespace quorvel::commands::reminder
