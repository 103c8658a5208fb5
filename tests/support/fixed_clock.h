#pragma once

#include "ui/clock.h"

namespace kv::test {

// A clock that reads what the test sets.
class FixedClock : public ui::Clock {
 public:
  FixedClock() { Set(2026, 12, 15, 10, 30); }
  void Set(int year, int month, int day, int hour = 10, int minute = 30, int second = 0) {
    now_ = ui::LocalTime{year, month, day, hour, minute, second, ui::WeekdayOf(year, month, day)};
  }
  ui::LocalTime Now() const override { return now_; }

 private:
  ui::LocalTime now_;
};

}  // namespace kv::test
