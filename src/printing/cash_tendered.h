// The "Cash tendered" calculator shown after a sale or rental: the amount due, what the
// customer hands over and the change, with buttons that print receipts. For information only:
// nothing it shows is stored.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "store/tax.h"
#include "ui/ui.h"

namespace kv::printing {

// A receipt button: its text ("&Till receipt") and what it prints.
struct ReceiptButton {
  std::string text;
  std::function<void()> print;
};

struct CashTenderedSetup {
  // Read-only figures shown above "Total due" (label, text), for callers that explain the due.
  std::vector<std::pair<std::string, std::string>> figures;
  store::Money totalDue = 0;
  // "Total due" as shown: the total as the clerk typed it (a film sale's "5"); empty shows
  // `totalDue` with "%.2f".
  std::string totalDueText;
  std::vector<ReceiptButton> receipts;
};

// Shows the calculator until "OK". A receipt button prints and leaves it open, with the focus
// back on "Tendered".
void CashTendered(ui::Ui& ui, const CashTenderedSetup& setup);

// "Change" for a tendered entry: the difference with "%.2f" when the entry is an amount above 0
// and above the total due, else empty.
std::string ChangeText(std::string_view tendered, double totalDue);

}  // namespace kv::printing
