#pragma once

#include <cstdint>
#include <string>

namespace quorvel::commands::reminder {

// The moment of a reminder as the reminder window shows it, in the system time zone and relative to
// the local day of `now`: "今天 09:05", "明天 18:00", "昨天 23:30", "12月25日 08:30". A moment
// the calendar cannot express reads "现在".
std::string reminder_time_text(int64_t trigger_at, int64_t now);

}  // namespace quorvel::commands::reminder
