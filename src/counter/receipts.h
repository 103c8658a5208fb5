// After a committed rental: the "Cash tendered" form with the change, and the receipt in one of
// six layouts, drawn through the Canvas on one printed page.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "counter/rental_state.h"
#include "printing/receipt_parts.h"
#include "store/shop.h"
#include "ui/canvas.h"
#include "ui/clock.h"
#include "ui/form.h"

namespace kv::counter {

// What a rental leaves for its receipts.
struct ReceiptFigures {
  store::MemberRecord member{};            // the member after the commit
  std::array<bool, kLoanSlots> newSlot{};  // the slots of this rental's items
  Money balance = 0;                       // after the rental
  Money balanceBefore = 0;                 // before any settlement
  Money arrearsPaid = 0;
  Money tenderAmount = 0;
  Money rentalCost = 0;  // `transactionTotal` less the previous value
  Money sundries = 0;
  Money owedPart = 0;
  std::string subTotalText, tax1Text, tax2Text;
  std::string sundriesText;
};

// The layouts by their style number in the receipt setting.
enum class ReceiptLayout {
  Standard = 1,         // "Page receipt"
  Compact = 2,          // "Till receipt 1"
  TwoPerPage1 = 3,      // "Two per page 1"
  TwoPerPage2 = 4,      // "Two per page 2"
  Custom = 5,           // "Custom receipt"
  CompactAdjusted = 6,  // "Till receipt 2"
};

// "Total due" of the form: arrears paid + rental + sundries, less the owed part above 0.
Money TotalDue(const ReceiptFigures& f);

// The "Cash tendered" form; returns when the clerk presses OK. Prints the receipt style's
// layout once as it opens (twice with "Two copies").
void CashTendered(store::Shop& shop, const ReceiptFigures& figures);

// One receipt in a layout on the receipt printer (or the print dialog's), one page per copy.
void PrintReceipt(store::Shop& shop, const ReceiptFigures& figures, ReceiptLayout layout);

// --- drawing ---------------------------------------------------------------------------------

// An item line's figures, read from film.dat.
struct ReceiptItem {
  store::ItemNumber number = 0;
  std::string title;
  std::string rented;  // the rental stamp
  std::string due;     // the due stamp
};

// Everything a receipt page shows, gathered before drawing.
struct ReceiptPage {
  store::ConfigRecord config{};
  store::StoreHeading heading{};
  ReceiptFigures figures;
  std::vector<ReceiptItem> items;
  bool filmMissing = false;  // film.dat could not be read: the receipt stops at the item lines
  ui::LocalTime now;
  std::string date;        // today as "MMM d yyyy"
  std::string letterPath;  // letter.bmp in the data directory
};

// Draws one page of a layout. False when it stopped at the item lines (film.dat missing).
bool DrawReceipt(ui::Canvas& canvas, const ReceiptPage& page, ReceiptLayout layout);

// "MMM d yyyy" in English month abbreviations, as every receipt dates itself.
using printing::ReceiptDate;

}  // namespace kv::counter
