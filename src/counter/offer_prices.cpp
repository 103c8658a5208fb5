/*
 * Lets the user edit the four special offers, kept in shop.config, and the three blanket prices,
 * kept in shop.blanketPrices. Both commands follow the same path: copy the current values, let the
 * user edit with the data lock released, then take the lock again just to store the result. A
 * waiting dialog therefore does not hold up other work on the shop's data. Invalid input is
 * treated differently: the offers form skips a bad entry silently, while the blanket price prompt
 * reports it and ends.
 */
#include "counter/offer_prices.h"

#include <string>

#include "catalogue/film_display.h"
#include "store/settings_entry.h"
#include "ui/captions.h"
#include "ui/fields.h"
#include "ui/form.h"
#include "ui/text.h"
#include "ui/typed_numbers.h"

namespace kv::counter {

namespace {

using store::kOkButton;

constexpr int kOffers = 4;
constexpr std::size_t kEntryChars = 9;
constexpr std::int64_t kLowestTotal = 2;
constexpr std::int64_t kHighestTotal = 19999;
constexpr std::int64_t kLongestOffer = 14;
constexpr std::int64_t kHighestBlanketPrice = 10000;

// k must be 1-4, as it indexes the key table directly; offer 4 gives "Offer 4 ('0' key)".
std::string OfferGroup(int k) {
  static constexpr const char* kKeys[] = {"7", "8", "9", "0"};
  return ui::Format("Offer %d ('%s' key)", k, kKeys[k - 1]);
}

// Builds ids such as "total3". OffersForm and StoreOffersForm must use the same words and numbers,
// since the id is the only link between a field and its stored value.
std::string FieldId(const char* what, int k) {
  return what + std::to_string(k);
}

ui::Form OffersForm(const store::ConfigRecord& c) {
  ui::Form form{.id = "Special offers", .caption = "Special offers"};
  for (int k = 1; k <= kOffers; ++k) {
    form.Add(ui::EntryField(FieldId("total", k), "Total", store::NumberText(c.OfferTotal(k)),
                            kEntryChars, ui::FieldKind::Number, OfferGroup(k)));
    form.Add(ui::EntryField(FieldId("days", k), "Days", store::NumberText(c.OfferDays(k)),
                            kEntryChars, ui::FieldKind::Number, OfferGroup(k)));
  }
  form.Add(ui::NoteField("rangeNote",
                         "The 'Days' range is 1-14. The 'Total' is entered in pence (US, cents)"));
  form.Add(ui::NoteField(
      "exampleNote",
      "For example, to rent any number of items for 2 days for 4.00, set the 'Total' to 400 and "
      "the 'Days' to 2. From the main screen, the 7/8/9/0 keys are used instead of 'Rent' "));
  form.AddOkCancel();
  return form;
}

// An entry outside its range keeps the stored value, without a message.
void StoreOffersForm(const ui::Form& form, store::ConfigRecord& c) {
  for (int k = 1; k <= kOffers; ++k) {
    // Total and Days are judged separately, so for one offer a Total of 20000 is ignored while a
    // Days entry of 3 beside it is still stored.
    if (auto total = ui::ReadNumberInRange(form[FieldId("total", k)].text, kLowestTotal,
                                           kHighestTotal, kEntryChars))
      c.OfferTotal(k) = *total;
    if (auto days =
            ui::ReadNumberInRange(form[FieldId("days", k)].text, 1, kLongestOffer, kEntryChars))
      c.OfferDays(k) = *days;
  }
}

// Returns a reference so that one function serves both reading and writing; use it only while the
// data lock is held. AnyThree leaves the switch and is answered by the last line, which gives
// every path a return value.
std::int32_t& BlanketPrice(store::BlanketPrices& prices, BlanketKind kind) {
  switch (kind) {
    case BlanketKind::AllFilms:
      return prices.allFilms;
    case BlanketKind::AnyTwo:
      return prices.anyTwo;
    case BlanketKind::AnyThree:
      break;
  }
  return prices.anyThree;
}

std::string_view BlanketLabel(BlanketKind kind) {
  switch (kind) {
    case BlanketKind::AllFilms:
      return "All films one price";
    case BlanketKind::AnyTwo:
      return "Any two films for a set price";
    case BlanketKind::AnyThree:
      break;
  }
  return "Any three films for a set price";
}

}  // namespace

void SpecialOffers(store::Shop& shop) {
  ui::Form form = OffersForm(store::SettingsSnapshot(shop));
  // Any button other than OK drops the entries before the configuration is touched.
  if (shop.ui.Run(form) != kOkButton) return;
  store::DataLock lock(shop.dataMutex);
  StoreOffersForm(form, shop.config);
}

void SetBlanketPrice(store::Shop& shop, BlanketKind kind) {
  std::int32_t current;
  {
    store::DataLock lock(shop.dataMutex);
    // The price is copied out under the lock because the prompt below runs without it.
    current = BlanketPrice(shop.blanketPrices, kind);
  }
  // A price of 0 means the charge bands apply, so the prompt then starts empty instead of showing
  // 0.
  auto entry =
      shop.ui.Prompt(BlanketLabel(kind), current != 0 ? store::NumberText(current) : std::string());
  if (!entry) return;
  // Text that does not read as a whole number is refused like an amount out of range, rather
  // than taken as 0, which would quietly end the blanket price.
  auto price = ui::ReadNumberInRange(*entry, 0, kHighestBlanketPrice);
  // A refused entry leaves the price in force as it was; the user has to start the command again.
  if (!price) {
    shop.ui.Message("Invalid amount", ui::kProblem);
    return;
  }
  {
    store::DataLock lock(shop.dataMutex);
    // The range check above limits the value to 0-10000, so the narrowing cast loses nothing.
    BlanketPrice(shop.blanketPrices, kind) = static_cast<std::int32_t>(*price);
  }
  if (*price == 0)
    shop.ui.Message("Prices reset to charge bands.", "Default pricing");
  else
    shop.ui.Message(ui::Format("New value %lld now in use.", static_cast<long long>(*price)),
                    "Default price");
}

}  // namespace kv::counter
