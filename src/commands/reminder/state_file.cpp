#include "commands/reminder/state_file.h"

#include <mutex>
#include <optional>
#include <string>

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

namespace {

// The text this process last wrote, with the file's size and time right after. The page syncs the
// whole list on every change, often unchanged; writing the same text again costs two disk flushes
// for nothing. A file changed or removed since, or a failed write, writes again.
struct LastWrite {
  std::filesystem::path path;
  std::string text;
  std::uintmax_t size = 0;
  std::filesystem::file_time_type time;
};

std::mutex last_write_mutex;
std::optional<LastWrite> last_write;

bool file_still_holds(const LastWrite& last, const std::filesystem::path& path, const std::string& text) {
  if (last.path != path || last.text != text) return false;
  std::error_code error;
  const auto size = std::filesystem::file_size(path, error);
  if (error || size != last.size) return false;
  const auto time = std::filesystem::last_write_time(path, error);
  return !error && time == last.time;
}

}  // namespace

Result<void> write_native_reminder_state(shell::App& app, const ReminderSchedulerPersisted& state) {
  const auto path = native_reminder_state_path(app);
  if (!path) return path.take_error();
  std::string text = native_reminder_state_text(state);
  const std::lock_guard guard(last_write_mutex);
  if (last_write && file_still_holds(*last_write, path.value(), text)) return {};
  last_write.reset();
  auto written = helpers::write_file_atomically(path.value(), text);
  if (!written) return written;
  std::error_code error;
  const auto size = std::filesystem::file_size(path.value(), error);
  const auto time = std::filesystem::last_write_time(path.value(), error);
  if (!error) last_write = LastWrite{path.value(), std::move(text), size, time};
  return written;
}

}  // namespace quorvel::commands::reminder
