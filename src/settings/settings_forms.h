// The settings commands of the menus: the Configuration form, charge band days, closed day, the
// print heading, the start numbers, the menu toggles and the list indent. Each changes the
// settings in memory only; they reach kv.cfg at the next SaveConfig and ADDRESS.VT at shutdown.
// Forms are filled from a snapshot and stored under the DataMutex after the clerk has answered.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "store/shop.h"

namespace kv::settings {

using store::ConfigRecord;
using store::Shop;

// "&Configuration": prices, deadline, formats, categories, behaviour ticks, currency symbol.
void Configuration(Shop& shop);
// "Charge band days": the Active tick and the period of each band.
void ChargeBandDays(Shop& shop);
// "Closed day": the weekday the shop is closed, for the due dates.
void ClosedDay(Shop& shop);
// "Store print heading": the six printed heading lines.
void StorePrintHeading(Shop& shop);
// "Film start", "Game start", "Member start": the numbers proposed for new records.
void FilmStart(Shop& shop);
void GameStart(Shop& shop);
void MemberStart(Shop& shop);
// "Indent listings": off when on, else asks for the indent.
void IndentListings(Shop& shop);

// The tick entries of the menus.
enum class MenuToggle {
  InhibitFilmStart,
  InhibitMemberStart,
  NewSearches,
  NotifyOnReturn,
  HiResPicture,
  PinRental,
  DefaultDebtIsPaid,
  DefaultOverdueIsPaid,
  ServerService,
};
inline constexpr std::array<MenuToggle, 9> kMenuToggles = {
    MenuToggle::InhibitFilmStart,  MenuToggle::InhibitMemberStart,   MenuToggle::NewSearches,
    MenuToggle::NotifyOnReturn,    MenuToggle::HiResPicture,         MenuToggle::PinRental,
    MenuToggle::DefaultDebtIsPaid, MenuToggle::DefaultOverdueIsPaid, MenuToggle::ServerService};

// The menu entry's text ("Inhibit film start", "&Notify on return", ...).
std::string_view MenuToggleText(MenuToggle toggle);
// The entry's command number (cmd::kInhibitFilmStart, ...).
int MenuToggleCommand(MenuToggle toggle);
// Whether the entry is ticked; the menus refresh their ticks from this whenever they open.
bool IsTicked(const ConfigRecord& config, MenuToggle toggle);
// Flips the setting and shows the entry's message, if it has one.
void Toggle(Shop& shop, MenuToggle toggle);

// A typed Return deadline as it is stored ("9:30" becomes "09:30"), or nothing when it is not
// a time of day in 24-hour form.
std::optional<std::string> ReturnDeadlineEntry(std::string_view text);

// The day names of the "Closed day" setting: "Non", "Sunday" .. "Saturday".
std::string_view ClosedDayName(int closedDay);

}  // namespace kv::settings
