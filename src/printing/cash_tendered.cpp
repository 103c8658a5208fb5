#include "printing/cash_tendered.h"

#include "ui/fields.h"
#include "ui/form.h"
#include "ui/typed_amount.h"

namespace kv::printing {

namespace {

constexpr std::string_view kTendered = "tendered";

// The figures line up right-aligned in one narrow column.
constexpr int kFigureWidth = 12;

ui::Field Figure(std::string id, std::string label, std::string text) {
  ui::Field f = ui::DisplayField(std::move(id), std::move(label));
  f.text = std::move(text);
  f.width = kFigureWidth;
  f.alignRight = true;
  return f;
}

std::string ReceiptId(std::size_t i) {
  return "receipt" + std::to_string(i);
}

}  // namespace

std::string ChangeText(std::string_view tendered, double totalDue) {
  const auto amount = ui::ReadTypedAmount(tendered);
  if (!amount || *amount <= 0 || *amount <= totalDue) return std::string();
  return store::MoneyText(*amount - totalDue);
}

void CashTendered(ui::Ui& ui, const CashTenderedSetup& setup) {
  ui::Form form{.id = "Cash tendered", .caption = "Cash tendered"};
  int n = 0;
  for (const auto& [label, text] : setup.figures)
    form.Add(Figure("figure" + std::to_string(n++), label, text));
  // The change is worked out from the amount, whichever way "Total due" shows it.
  const std::string due = store::MoneyText(setup.totalDue);
  // What the clerk reads out, the due and the change, stands out largest.
  form.Add(Figure("totalDue", "Total due", setup.totalDueText.empty() ? due : setup.totalDueText))
      .large = true;
  ui::Field tendered{.id = std::string(kTendered), .label = "Tendered"};
  tendered.limit = 12;
  tendered.alignRight = true;
  form.Add(std::move(tendered));
  form.Add(Figure("change", "Change", "")).large = true;
  ui::Field note{.id = "note", .label = "", .kind = ui::FieldKind::Label};
  note.text = "For information only";
  form.Add(std::move(note));
  for (std::size_t i = 0; i < setup.receipts.size(); ++i)
    form.AddButton(ReceiptId(i), setup.receipts[i].text);
  form.AddButton("ok", "OK", true);
  form.focus = std::string(kTendered);

  const double dueAmount = ui::ReadTypedAmount(due).value_or(0);
  form.onEdit = [dueAmount](ui::Form& f, ui::Field& field) {
    if (field.id == kTendered) f["change"].text = ChangeText(field.text, dueAmount);
  };
  form.onButton = [&setup](ui::Form& f, const ui::Button& button) {
    if (button.id == "ok") return true;
    for (std::size_t i = 0; i < setup.receipts.size(); ++i)
      if (button.id == ReceiptId(i) && setup.receipts[i].print) setup.receipts[i].print();
    f.focus = std::string(kTendered);
    return false;
  };
  ui.Run(form);
}

}  // namespace kv::printing
