/*
 * Builds and runs the form on which the clerk types the amount tendered and reads off the change.
 * The fields are filled from the setup first, then two callbacks do the work: each edit of the
 * amount rewrites the change, and each button press either prints a receipt or accepts the form.
 * Fields and buttons are found again by their ids, so the ids given at building and those tested
 * in the callbacks must agree.
 */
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

// Used both to add the buttons and to match a press, so a receipt without an id gets the same
// fallback each time: the first is "receipt0".
std::string ReceiptId(const CashTenderedSetup& setup, std::size_t i) {
  const std::string& id = setup.receipts[i].id;
  return id.empty() ? "receipt" + std::to_string(i) : id;
}

}  // namespace

// Blank unless there is money to hand back: with 7.50 due, 10 typed gives the text for 2.50, while
// 7.50, 5 or unreadable input gives nothing.
std::string ChangeText(std::string_view tendered, double totalDue) {
  const auto amount = ui::ReadTypedAmount(tendered);
  if (!amount || *amount <= 0 || *amount <= totalDue) return std::string();
  return store::MoneyText(*amount - totalDue);
}

void CashTendered(ui::Ui& ui, const CashTenderedSetup& setup) {
  ui::Form form{.id = "Cash tendered", .caption = "Cash tendered"};
  form.noClose = setup.noClose;
  for (std::size_t i = 0; i < setup.figures.size(); ++i) {
    const TenderedFigure& figure = setup.figures[i];
    form.Add(Figure(figure.id.empty() ? "figure" + std::to_string(i) : figure.id, figure.label,
                    figure.text));
  }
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
  if (!setup.note.empty()) {
    ui::Field note{.id = "note", .label = "", .kind = ui::FieldKind::Label};
    note.text = setup.note;
    form.Add(std::move(note));
  }
  for (std::size_t i = 0; i < setup.receipts.size(); ++i)
    form.AddButton(ReceiptId(setup, i), setup.receipts[i].text);
  form.AddButton("ok", "OK", true);
  form.focus = std::string(kTendered);

  // Read back from the formatted due, so the change agrees with the money text rather than with
  // any finer fraction in totalDue.
  const double dueAmount = ui::ReadTypedAmount(due).value_or(0);
  form.onEdit = [dueAmount](ui::Form& f, ui::Field& field) {
    if (field.id == kTendered) f["change"].text = ChangeText(field.text, dueAmount);
  };
  form.onButton = [&setup](ui::Form& f, const ui::Button& button) {
    if (button.id == "ok") return true;
    // No break here: receipts sharing an id all print, in order, and one without a print action is
    // passed over.
    for (std::size_t i = 0; i < setup.receipts.size(); ++i)
      if (button.id == ReceiptId(setup, i) && setup.receipts[i].print) setup.receipts[i].print();
    f.focus = std::string(kTendered);
    return false;
  };
  ui.Run(form);
}

}  // namespace kv::printing
