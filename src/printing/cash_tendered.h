// The "Cash tendered" calculator shown after a sale or rental: the amount due, what the
// customer hands over and the change, with buttons that print receipts. For information only:
// nothing it shows is stored.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "store/tax.h"
#include "ui/ui.h"

namespace kv::printing {

// A receipt button: its text ("&Till receipt"), what it prints, and its id (empty: "receipt"
// and its place among the buttons, from 0).
struct ReceiptButton {
  std::string text;
  std::function<void()> print;
  std::string id;
};

// A read-only figure shown above "Total due", for callers that explain the due; its id empty:
// "figure" and its place, from 0.
struct TenderedFigure {
  std::string label;
  std::string text;
  std::string id;
};

struct CashTenderedSetup {
  std::vector<TenderedFigure> figures;
  store::Money totalDue = 0;
  // "Total due" as shown: the total as the clerk typed it (a film sale's "5"); empty shows
  // `totalDue` with "%.2f".
  std::string totalDueText;
  std::vector<ReceiptButton> receipts;
  // The note under the figures; empty: none.
  std::string note = "For information only";
  // Only "OK" closes the form (no close box, no Escape).
  bool noClose = false;
};

// Shows the calculator until "OK". A receipt button prints and leaves it open, with the focus
// back on "Tendered".
void CashTendered(ui::Ui& ui, const CashTenderedSetup& setup);

// "Change" for a tendered entry: the difference with "%.2f" when the entry is an amount above 0
// and above the total due, else empty.
std::string ChangeText(std::string_view tendered, double totalDue);

}  // namespace kv::printing
