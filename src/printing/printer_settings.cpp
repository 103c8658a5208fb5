/*
 * Builds the settings forms for receipts, list font and till, and works out the list font from the
 * stored size. Each form is filled from values read under the data lock, run without it, and
 * written back to the shared config under the lock after "ok"; any other answer changes nothing.
 * Choices are stored as numbers, so the order of a list's entries is part of the stored format.
 * AddListFontFields and ListFontFromFields are a pair that relies on the same field ids.
 */
#include "printing/printer_settings.h"

#include "printing/till.h"
#include "store/settings_entry.h"
#include "ui/fields.h"
#include "ui/typed_numbers.h"

namespace kv::printing {

namespace {

namespace setting = store::setting;
namespace option = store::option;

}  // namespace

void ReceiptPrinterSettings(store::Shop& shop) {
  // The form shows a snapshot; the lock is free while the clerk works.
  const store::ConfigRecord c = store::SettingsSnapshot(shop);
  const std::vector<std::string> printers = shop.printing.Printers();

  ui::Form form;
  form.id = "Receipt printer";
  form.caption = "Receipt printer";
  std::vector<std::string> printerChoices{"Default"};
  printerChoices.insert(printerChoices.end(), printers.begin(), printers.end());
  // Entry 0 is "Default", so printers[i] is choice i + 1. A saved name that is not in the current
  // list leaves the choice at 0, and "OK" then clears the saved name.
  int printerChoice = 0;
  for (std::size_t i = 0; i < printers.size(); ++i)
    if (!c.printerName.Empty() && printers[i] == c.printerName.View())
      printerChoice = static_cast<int>(i + 1);
  form.Add(ui::ChoiceField("printer", "Printer", ui::FieldKind::ListBox, std::move(printerChoices),
                           printerChoice));
  form.Add(ui::EntryField("footer", "Footer text (up to 252 characters).", c.receiptFooter.Str(),
                          252, ui::FieldKind::MultiLine));
  // The stored sense is reversed: 0 means the confirmation is omitted, so the box is ticked for 0
  // and unticking it stores 2.
  form.Add(
      ui::CheckField("omitConfirm", "Omit print confirm", c.Option(option::kPrintConfirm) == 0));
  form.Add(ui::CheckField("twoCopies", "Two copies", c.Option(option::kTwoCopies) == 2));
  const int current = c.Option(option::kAutoReceipt);
  // The position in this list is the stored value, 0 for "None" to 6 for "Till receipt 2";
  // reordering the entries would change what saved settings mean. A stored value outside that
  // range shows "None".
  form.Add(ui::ChoiceField("autoReceipt", "Auto receipt", ui::FieldKind::DropDown,
                           {"None", "Page receipt", "Till receipt 1", "Two per page 1",
                            "Two per page 2", "Custom receipt", "Till receipt 2"},
                           current >= 0 && current <= 6 ? current : 0));
  form.AddOkCancel();

  if (shop.ui.Run(form) != "ok") return;
  store::DataLock lock(shop.dataMutex);
  store::ConfigRecord& config = shop.config;
  // Choice 2 stores index 2 and the name printers[1]. The same vector that filled the list is used
  // here, so the position still matches. ReceiptPrinter tests the index for being non-zero and
  // takes the printer from the name, so both must be set or cleared together.
  const int chosen = form["printer"].choice;
  if (chosen >= 1 && chosen <= static_cast<int>(printers.size())) {
    config.Option(option::kPrinterIndex) = chosen;
    config.printerName = printers[chosen - 1];
    // The print service addresses a printer by its name alone; no driver name is kept.
    config.printerDriver.Clear();
  } else {
    config.Option(option::kPrinterIndex) = 0;
    config.printerName.Clear();
    config.printerDriver.Clear();
  }
  config.receiptFooter = std::string_view(form["footer"].text).substr(0, 251);
  config.Option(option::kPrintConfirm) = form["omitConfirm"].checked ? 0 : 2;
  config.Option(option::kTwoCopies) = form["twoCopies"].checked ? 2 : 0;
  const int picked = form["autoReceipt"].choice;
  if (picked >= 0 && picked <= 6) config.Option(option::kAutoReceipt) = picked;
}

// A size outside 10 to 200 puts the slider at 10, since it cannot show the value. For 0 the box is
// ticked as well, and the slider position then has no effect.
void AddListFontFields(ui::Form& form, std::int64_t size) {
  ui::Field slider = ui::ChoiceField("size", "Font size", ui::FieldKind::Slider, {},
                                     size >= 10 && size <= 200 ? static_cast<int>(size) : 10);
  slider.minimum = 10;
  slider.maximum = 200;
  slider.choices = {"Large", "Tiny"};  // the captions of its two ends
  form.Add(slider);
  form.Add(ui::CheckField("useDefault", "Use the printer default", size == 0));
  form.Add(ui::NoteField("note",
                         "To use the slider value uncheck the 'Use the printer default'. Check it "
                         "to reset to default."));
}

// The tick box wins over the slider, so 0 comes back whatever the slider shows. An empty result
// means there is nothing valid to store, which is different from 0.
std::optional<std::int64_t> ListFontFromFields(const ui::Form& form) {
  if (form["useDefault"].checked) return 0;
  const int value = form["size"].choice;
  if (value >= 10 && value <= 200) return value;
  return std::nullopt;
}

void ListFontSizeSettings(store::Shop& shop) {
  std::int64_t size = 0;
  {
    // Held just for this read; it must be released before the form runs, because the lock is taken
    // again for the write below.
    store::DataLock lock(shop.dataMutex);
    size = shop.config.Setting(setting::kListFontSize);
  }
  ui::Form form;
  form.id = "Printer font size";
  form.caption = "Printer font size";
  AddListFontFields(form, size);
  form.AddOkCancel();

  if (shop.ui.Run(form) != "ok") return;
  const auto chosen = ListFontFromFields(form);
  if (!chosen) return;
  store::DataLock lock(shop.dataMutex);
  shop.config.Setting(setting::kListFontSize) = *chosen;
}

void TillConfiguration(store::Shop& shop) {
  // The form shows a snapshot; the lock is free while the clerk works.
  const store::ConfigRecord c = store::SettingsSnapshot(shop);

  ui::Form form;
  form.id = "Till configuration";
  form.caption = "Till configuration";
  std::vector<std::string> ports;
  // Ten entries in port order, so the position chosen is the port number stored, 0 to 9.
  for (int i = 0; i <= 9; ++i) ports.push_back(TillPortName(i) + ":");
  const std::int64_t current = c.Setting(setting::kTillPort);
  form.Add(ui::ChoiceField("port", "Port", ui::FieldKind::DropDown, std::move(ports),
                           current >= 0 && current <= 9 ? static_cast<int>(current) : 0));
  form.Add(ui::EntryField("openCharacter", "Open character (0-255)",
                          std::to_string(c.Setting(setting::kTillOpenCharacter)), 0,
                          ui::FieldKind::Number));
  form.Add(ui::EntryField("repeat", "Repeat (1-10)",
                          std::to_string(c.Setting(setting::kTillRepeat)), 0,
                          ui::FieldKind::Number));
  form.Add(ui::EntryField("printerOn", "Printer on", c.tillPrinterOn.Str(), 31));
  form.Add(ui::EntryField("printerOff", "Printer off", c.tillPrinterOff.Str(), 31));
  form.Add(ui::CheckField("use", "Use", c.Setting(setting::kTillInUse) == 1));
  form.Add(ui::NoteField(
      "noteCodes",
      "Printer on and Printer off are only needed when the drawer is chained behind a "
      "receipt printer: \"Printer off\" is sent before the drawer code to pass the port "
      "to the drawer, \"Printer on\" after it. Codes are decimal numbers separated by "
      "commas."));
  form.Add(ui::NoteField("noteExample1",
                         "Example, ESC/POS printer: Printer off 27,112,0,25 Printer on 27,64"));
  form.Add(ui::NoteField("noteExample2",
                         "Example, serial slip printer: Printer off 27,7 Printer on 27,8"));
  form.AddOkCancel();

  if (shop.ui.Run(form) != "ok") return;
  store::DataLock lock(shop.dataMutex);
  store::ConfigRecord& config = shop.config;
  const int chosen = form["port"].choice;
  if (chosen >= 0 && chosen <= 9) config.Setting(setting::kTillPort) = chosen;
  // Each number is checked by itself: an entry of 300 here leaves the stored character as it was,
  // while the other fields are still saved.
  if (auto v = ui::ReadNumberInRange(form["openCharacter"].text, 0, 255))
    config.Setting(setting::kTillOpenCharacter) = *v;
  if (auto v = ui::ReadNumberInRange(form["repeat"].text, 1, 10))
    config.Setting(setting::kTillRepeat) = *v;
  config.tillPrinterOn = form["printerOn"].text;
  config.tillPrinterOff = form["printerOff"].text;
  config.Setting(setting::kTillInUse) = form["use"].checked ? 1 : 0;
}

// The size is the number of times the font's height goes into the page height, so a larger size
// gives a smaller font. A size of 0 or less gives no font, which also keeps the divisions below
// from dividing by zero.
std::optional<ui::FontSpec> ListFont(const store::ConfigRecord& config, ui::Size page,
                                     bool builtAtStart) {
  const std::int64_t size = config.Setting(setting::kListFontSize);
  if (size <= 0) return std::nullopt;
  // With size 40 and a page 2000 wide, the divisor at start is 40 * 5 / 4 = 50 and the width 40;
  // otherwise the divisor is 40 and the width 50. The height is the same in both cases.
  const std::int64_t widthDivisor = builtAtStart ? size * 5 / 4 : size;
  ui::FontSpec font;
  font.height = static_cast<int>(page.height / size);
  font.width = widthDivisor > 0 ? static_cast<int>(page.width / widthDivisor) : 0;
  return font;
}

}  // namespace kv::printing
