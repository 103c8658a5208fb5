// Every reading of the time goes through this port.
#pragma once

namespace kv::ui {

struct LocalTime {
  int year = 2000;
  int month = 1;  // 1..12
  int day = 1;    // 1..31
  int hour = 0;
  int minute = 0;
  int second = 0;
  int weekday = 6;  // 0 = Sunday .. 6 = Saturday
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual LocalTime Now() const = 0;
};

// The machine's local time.
class SystemClock final : public Clock {
 public:
  LocalTime Now() const override;
};

// Day of the week (0 = Sunday) of a calendar date.
int WeekdayOf(int year, int month, int day);

}  // namespace kv::ui
