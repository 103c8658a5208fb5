// Items leaving the catalogue: deleted (worn out, lost, written off) or sold as ex-rental copies.
// Both free the item's slot for the next new item.
#pragma once

#include <string>

#include "store/config_record.h"
#include "store/data_mutex.h"
#include "store/film_record.h"
#include "store/shop.h"
#include "store/tax.h"

namespace kv::catalogue {

// "&Delete" (Films menu).
void DeleteFilm(store::Shop& shop);
// "&Sell" (Films menu): the sale price form, the commit with its takings, the cash-tendered
// calculator with the till receipt.
void SellFilm(store::Shop& shop);

enum class FilmRemoval {
  Removed,
  NotDurable,  // sold and the shop's, but not yet on disk: it goes out with the next save
  Gone,
  OnLoan,
  NotPresent,
  ReadFailed,
  WriteFailed,
  LogFailed,
};
// Reads item `number` again and, unless a client terminal rented it meanwhile, commits its sale
// for `total`: the slot marked deleted, the takings and the day's sold figures, and the log entry
// reach the disk together or not at all (WriteFailed, LogFailed: nothing changed, the number is
// found again). `sold` is the record as it was. Call with the lock held; it is let go of while the
// commit is synced (see store/commit.h).
[[nodiscard]] FilmRemoval SellItem(store::DataLock& lock, store::Shop& shop,
                                   store::ItemNumber number, store::Money total,
                                   store::FilmRecord& sold);

// The sale price form's amounts after "Sale price" changed: with no tax set, or "No tax on stock
// sale", the total is the price as typed; otherwise the taxes of a price above 0 (the taxes
// showing "0" for anything else).
void ApplySaleTax(const store::ConfigRecord& config, store::TaxTexts& texts);

}  // namespace kv::catalogue
