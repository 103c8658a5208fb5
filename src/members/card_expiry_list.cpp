/*
 * Prints the members whose card expiry month has passed. The dialog settles how the stored text is
 * to be read, since the text itself does not say which pair is the month, and the print then tests
 * each member's text against today.
 */
#include "members/card_expiry_list.h"

#include "lists/list_text.h"
#include "lists/printed_list.h"
#include "ui/form.h"

namespace kv::members {

namespace {

bool Digit(char c) {
  return c >= '0' && c <= '9';
}

// Does no checking: the caller must know that both characters exist and are digits.
int Pair(std::string_view text, std::size_t at) {
  return (text[at] - '0') * 10 + (text[at + 1] - '0');
}

}  // namespace

bool CardExpired(std::string_view expiry, ExpiryFormat format, const ui::LocalTime& today) {
  if (expiry.size() < 5 || !Digit(expiry[0]) || !Digit(expiry[1]) || !Digit(expiry[3]) ||
      !Digit(expiry[4]))
    return false;
  const bool monthFirst = format == ExpiryFormat::MonthYear;
  // The character between the pairs is not checked. "24/07" read as MM/YY becomes month 24 of
  // 2007, hence expired, so the format chosen matters.
  const int year = 2000 + Pair(expiry, monthFirst ? 3 : 0);
  const int month = Pair(expiry, monthFirst ? 0 : 3);
  // A card lasts through its own month: "07/24" as MM/YY is still good in month 7 of 2024 and
  // expired from month 8.
  return year < today.year || (year == today.year && month < today.month);
}

void CreditCardExpired(store::Shop& shop) {
  ui::Form form;
  form.id = "CCEXPIRE";
  form.caption = "Print credit card expired";
  ui::Field format;
  format.id = "format";
  format.label = "Format";
  format.group = "Format";
  format.kind = ui::FieldKind::Radio;
  format.choices = {"MM/YY", "YY/MM"};
  format.choice = 0;
  form.Add(format);
  form.AddOkCancel();
  if (shop.ui.Run(form) != "ok") return;
  // Choice 1 is the second entry of format.choices, so the order there must match this test.
  PrintCardExpiry(shop,
                  form["format"].choice == 1 ? ExpiryFormat::YearMonth : ExpiryFormat::MonthYear);
}

void PrintCardExpiry(store::Shop& shop, ExpiryFormat format) {
  // Taken once and copied into the test, so a print running past midnight judges all members by
  // one date.
  const ui::LocalTime today = shop.clock.Now();
  lists::IndexPrint<store::MemberRecord> list(
      "Credit card expiry: ", lists::PrintRange{1, lists::kMaxListNumber},
      [format, today](const store::MemberRecord& m) {
        if (!CardExpired(m.ccExpiry.View(), format, today)) return std::vector<std::string>{};
        return lists::OneLine(
            lists::Line("%-16lld%-5s%-6s %-20s %s Exp: %s", static_cast<long long>(m.number.Get()),
                        m.title.Str().c_str(), m.firstName.Str().c_str(), m.lastName.Str().c_str(),
                        m.road.Str().c_str(), m.ccExpiry.Str().c_str()));
      });
  lists::PrintList(shop, list);
}

}  // namespace kv::members
