// The message panel as a session starts: what the clerk reads before the first command.
#pragma once

#include "store/shop.h"
#include "ui/clock.h"

namespace kv::shell {

// "Session start:", the time and date, the display mode (`bitsPerPixel`: planes x bits per
// plane), the film, member and stock counts, the return deadline, the start-up status figures
// and, when resn.dat holds any for today, today's reservations; a spacer after each but the first.
void FillStartPanel(store::Shop& shop, const ui::LocalTime& now, int bitsPerPixel);

}  // namespace kv::shell
