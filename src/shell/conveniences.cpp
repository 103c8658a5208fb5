#include "shell/conveniences.h"
namespace kv::shell {
const std::array<std::string_view, kTipCount>& Tips() { static std::array<std::string_view, kTipCount> t{}; return t; }
void TipOfTheDay(store::Shop&) {}
void ClockDisplay(store::Shop&) {}
void Calendar(store::Shop&) {}
void About(store::Shop&) {}
void DrawAnalogueClock(ui::Canvas&, ui::Size, int, int, ui::Colour, bool) {}
bool ClockShown(const store::ConfigRecord& c) { return c.Option(store::option::kClockDisplay) == 0; }
}
