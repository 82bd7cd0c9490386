#include "commands/reminder/state_file.h"

#include "helpers/atomic_file.h"

namespace quorvel::commands::reminder {

Result<std::filesystem::path> native_reminder_state_path(shell::App& app) {
  auto folder = app.local_data_dir();
  if (!folder) return folder.take_error();
  std::error_code error;
  std::filesystem::create_directories(folder.value(), error);
  if (error) return fail(error.message());
  return folder.value() / kStateFileName;
}

ReminderSchedulerPersisted read_native_reminder_state(shell::App& app) {
  const auto path = native_reminder_state_path(app);
  if (!path) return {};
  const auto text = helpers::read_text_file(path.value());
  if (!text) return {};
  // The JSON reader would skip a byte-order mark; the file never has one, so one means damage.
  if (text.value().starts_with("\xEF\xBB\xBF")) return {};
  const Json parsed = Json::parse(text.value(), nullptr, /*allow_exceptions=*/false);
  if (parsed.is_discarded()) return {};
  auto state = read_reminder_scheduler_persisted(parsed);
  if (!state) return {};
  return std::move(state).value();
}

Result<void> write_native_reminder_state(shell::App& app, const ReminderSchedulerPersisted& state) {
  const auto path = native_reminder_state_path(app);
  if (!path) return path.take_error();
  return helpers::write_file_atomically(path.value(), to_json(state).dump(2));
}

}  // namespace quorvel::commands::reminder
