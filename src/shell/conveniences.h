// Small conveniences of the main window: the analogue clock, tip of the day, calendar, about.
#pragma once

#include <array>
#include <string_view>

#include "store/shop.h"
#include "ui/canvas.h"

namespace kv::shell {

inline constexpr int kTipCount = 22;
const std::array<std::string_view, kTipCount>& Tips();
// The "TIP OF THE DAY" window.
void TipOfTheDay(store::Shop& shop);
// "Clock display": analogue clock or none.
void ClockDisplay(store::Shop& shop);
// "Calendar": a month calendar; changes nothing.
void Calendar(store::Shop& shop);
// "A&bout".
void About(store::Shop& shop);

// The analogue clock in a panel of the given size, hands at hour:minute in `colour` (white
// draws the old hands over). The face is drawn unless `handsOnly`.
void DrawAnalogueClock(ui::Canvas& canvas, ui::Size panel, int hour, int minute,
                       ui::Colour colour = {}, bool handsOnly = false);
// Whether the panel shows the clock (`clockDisplay` 0).
bool ClockShown(const store::ConfigRecord& config);
// The same for the shop's settings, read under the lock (the panel asks at every repaint).
bool ClockShown(const store::Shop& shop) EXCLUDES(shop.dataMutex);

// The hands last drawn (-1 before the first drawing).
struct ClockHands {
  int hour = -1;
  int minute = -1;
};
// The once-a-minute check: when the hour or minute changed, draws the old hands over in white
// and the new ones in black. Nothing with "No clock". True when it drew.
bool ClockTick(ClockHands& hands, ui::Canvas& canvas, ui::Size panel, const ui::LocalTime& now,
               const store::ConfigRecord& config);

}  // namespace kv::shell
