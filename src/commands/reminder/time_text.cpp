/*
 * Turns a Unix second into the reminder window's label. Both moments are converted to local
 * calendar dates, and the whole-day difference between them picks "昨天", "今天", "明天" or a
 * month-and-day. The hour and minute follow that word. If either moment cannot be converted, the
 * label is "现在".
 */
#include "commands/reminder/time_text.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <optional>

namespace quorvel::commands::reminder {
namespace {

struct LocalMoment {
  std::chrono::year_month_day date;
  int hour = 0;
  int minute = 0;
};

std::optional<LocalMoment> local_moment(int64_t seconds) {
  const std::time_t moment = static_cast<std::time_t>(seconds);
  std::tm local{};
  // localtime_r does not look at TZ again by itself once the zone is loaded.
  ::tzset();
  if (::localtime_r(&moment, &local) == nullptr) return std::nullopt;
  // tm_year counts from 1900. Checking the range first keeps the value inside what
  // std::chrono::year can hold.
  const int year = local.tm_year + 1900;
  if (year < static_cast<int>(std::chrono::year::min()) || year > static_cast<int>(std::chrono::year::max())) {
    return std::nullopt;
  }
  const std::chrono::year_month_day date{std::chrono::year(year),
                                         std::chrono::month(static_cast<unsigned>(local.tm_mon + 1)),
                                         std::chrono::day(static_cast<unsigned>(local.tm_mday))};
  if (!date.ok()) return std::nullopt;
  return LocalMoment{date, local.tm_hour, local.tm_min};
}

std::string day_word(const std::chrono::year_month_day& date, const std::chrono::year_month_day& today) {
  // Counts whole local days between the two dates. With today on 1 January, a trigger on 2 January
  // gives 1 ("明天"), and one on 3 January gives 2 ("1月3日").
  const auto difference = (std::chrono::sys_days(date) - std::chrono::sys_days(today)).count();
  if (difference == -1) return "昨天";
  if (difference == 0) return "今天";
  if (difference == 1) return "明天";
  return std::to_string(static_cast<unsigned>(date.month())) + "月" +
         std::to_string(static_cast<unsigned>(date.day())) + "日";
}

}  // namespace

std::string reminder_time_text(int64_t trigger_at, int64_t now) {
  const auto trigger = local_moment(trigger_at);
  const auto today = local_moment(now);
  if (!trigger || !today) return "现在";
  // Eight bytes hold "HH:MM" and its terminator, because localtime_r gives an hour of 0–23 and a
  // minute of 0–59.
  char clock[8];
  std::snprintf(clock, sizeof clock, "%02d:%02d", trigger->hour, trigger->minute);
  return day_word(trigger->date, today->date) + " " + clock;
}

}  // namespace quorvel::commands::reminder
