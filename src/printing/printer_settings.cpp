#include "printing/printer_settings.h"

#include "printing/till.h"
#include "ui/whole_number.h"

namespace kv::printing {

namespace {

namespace setting = store::setting;
namespace option = store::option;

ui::Field Make(std::string id, std::string label, ui::FieldKind kind) {
  ui::Field f;
  f.id = std::move(id);
  f.label = std::move(label);
  f.kind = kind;
  return f;
}

ui::Field Note(std::string id, std::string text) {
  ui::Field f = Make(std::move(id), "", ui::FieldKind::Label);
  f.text = std::move(text);
  return f;
}

void OkCancel(ui::Form& form) {
  form.AddOkCancel();
}

}  // namespace

void ReceiptPrinterSettings(store::Shop& shop) {
  store::ConfigRecord& c = shop.config;
  const std::vector<std::string> printers = shop.printing.Printers();

  ui::Form form;
  form.id = "Receipt printer";
  form.caption = "Receipt printer";
  ui::Field printer = Make("printer", "Printer", ui::FieldKind::ListBox);
  printer.choices.push_back("Default");
  printer.choices.insert(printer.choices.end(), printers.begin(), printers.end());
  printer.choice = 0;
  for (std::size_t i = 0; i < printers.size(); ++i)
    if (!c.printerName.Empty() && printers[i] == c.printerName.View())
      printer.choice = static_cast<int>(i + 1);
  form.Add(printer);
  ui::Field footer =
      Make("footer", "Footer text (up to 252 characters).", ui::FieldKind::MultiLine);
  footer.text = c.receiptFooter.Str();
  footer.limit = 252;
  form.Add(footer);
  ui::Field omit = Make("omitConfirm", "Omit print confirm", ui::FieldKind::Check);
  omit.checked = c.Option(option::kPrintConfirm) == 0;
  form.Add(omit);
  ui::Field two = Make("twoCopies", "Two copies", ui::FieldKind::Check);
  two.checked = c.Option(option::kTwoCopies) == 2;
  form.Add(two);
  ui::Field style = Make("autoReceipt", "Auto receipt", ui::FieldKind::DropDown);
  style.choices = {"None",           "Page receipt",   "Till receipt 1", "Two per page 1",
                   "Two per page 2", "Custom receipt", "Till receipt 2"};
  const int current = c.Option(option::kAutoReceipt);
  style.choice = current >= 0 && current <= 6 ? current : 0;
  form.Add(style);
  OkCancel(form);

  if (shop.ui.Run(form) != "ok") return;
  store::DataLock lock(shop.dataMutex);
  const int chosen = form["printer"].choice;
  if (chosen >= 1 && chosen <= static_cast<int>(printers.size())) {
    c.Option(option::kPrinterIndex) = chosen;
    c.printerName = printers[chosen - 1];
    // The print service addresses a printer by its name alone; no driver name is kept.
    c.printerDriver.Clear();
  } else {
    c.Option(option::kPrinterIndex) = 0;
    c.printerName.Clear();
    c.printerDriver.Clear();
  }
  c.receiptFooter = std::string_view(form["footer"].text).substr(0, 251);
  c.Option(option::kPrintConfirm) = form["omitConfirm"].checked ? 0 : 2;
  c.Option(option::kTwoCopies) = form["twoCopies"].checked ? 2 : 0;
  const int picked = form["autoReceipt"].choice;
  if (picked >= 0 && picked <= 6) c.Option(option::kAutoReceipt) = picked;
}

void AddListFontFields(ui::Form& form, std::int64_t size) {
  ui::Field slider = Make("size", "Font size", ui::FieldKind::Slider);
  slider.minimum = 10;
  slider.maximum = 200;
  slider.choice = size >= 10 && size <= 200 ? static_cast<int>(size) : 10;
  slider.choices = {"Large", "Tiny"};  // the captions of its two ends
  form.Add(slider);
  ui::Field useDefault = Make("useDefault", "Use the printer default", ui::FieldKind::Check);
  useDefault.checked = size == 0;
  form.Add(useDefault);
  form.Add(Note("note",
                "To use the slider value uncheck the 'Use the printer default'. Check it to reset "
                "to default."));
}

std::optional<std::int64_t> ListFontFromFields(const ui::Form& form) {
  if (form["useDefault"].checked) return 0;
  const int value = form["size"].choice;
  if (value >= 10 && value <= 200) return value;
  return std::nullopt;
}

void ListFontSizeSettings(store::Shop& shop) {
  std::int64_t size = 0;
  {
    store::DataLock lock(shop.dataMutex);
    size = shop.config.Setting(setting::kListFontSize);
  }
  ui::Form form;
  form.id = "Printer font size";
  form.caption = "Printer font size";
  AddListFontFields(form, size);
  OkCancel(form);

  if (shop.ui.Run(form) != "ok") return;
  const auto chosen = ListFontFromFields(form);
  if (!chosen) return;
  store::DataLock lock(shop.dataMutex);
  shop.config.Setting(setting::kListFontSize) = *chosen;
}

void TillConfiguration(store::Shop& shop) {
  store::ConfigRecord& c = shop.config;

  ui::Form form;
  form.id = "Till configuration";
  form.caption = "Till configuration";
  ui::Field port = Make("port", "Port", ui::FieldKind::DropDown);
  for (int i = 0; i <= 9; ++i) port.choices.push_back(TillPortName(i) + ":");
  const std::int64_t current = c.Setting(setting::kTillPort);
  port.choice = current >= 0 && current <= 9 ? static_cast<int>(current) : 0;
  form.Add(port);
  ui::Field open = Make("openCharacter", "Open character (0-255)", ui::FieldKind::Number);
  open.text = std::to_string(c.Setting(setting::kTillOpenCharacter));
  form.Add(open);
  ui::Field repeat = Make("repeat", "Repeat (1-10)", ui::FieldKind::Number);
  repeat.text = std::to_string(c.Setting(setting::kTillRepeat));
  form.Add(repeat);
  ui::Field on = Make("printerOn", "Printer on", ui::FieldKind::Text);
  on.text = c.tillPrinterOn.Str();
  on.limit = 31;
  form.Add(on);
  ui::Field off = Make("printerOff", "Printer off", ui::FieldKind::Text);
  off.text = c.tillPrinterOff.Str();
  off.limit = 31;
  form.Add(off);
  ui::Field use = Make("use", "Use", ui::FieldKind::Check);
  use.checked = c.Setting(setting::kTillInUse) == 1;
  form.Add(use);
  form.Add(Note("noteCodes",
                "Printer on and Printer off are only needed when the drawer is chained behind a "
                "receipt printer: \"Printer off\" is sent before the drawer code to pass the port "
                "to the drawer, \"Printer on\" after it. Codes are decimal numbers separated by "
                "commas."));
  form.Add(
      Note("noteExample1", "Example, ESC/POS printer: Printer off 27,112,0,25 Printer on 27,64"));
  form.Add(Note("noteExample2", "Example, serial slip printer: Printer off 27,7 Printer on 27,8"));
  OkCancel(form);

  if (shop.ui.Run(form) != "ok") return;
  store::DataLock lock(shop.dataMutex);
  const int chosen = form["port"].choice;
  if (chosen >= 0 && chosen <= 9) c.Setting(setting::kTillPort) = chosen;
  if (auto v = ui::ReadWholeNumber(form["openCharacter"].text); v && *v >= 0 && *v <= 255)
    c.Setting(setting::kTillOpenCharacter) = *v;
  if (auto v = ui::ReadWholeNumber(form["repeat"].text); v && *v >= 1 && *v <= 10)
    c.Setting(setting::kTillRepeat) = *v;
  c.tillPrinterOn = form["printerOn"].text;
  c.tillPrinterOff = form["printerOff"].text;
  c.Setting(setting::kTillInUse) = form["use"].checked ? 1 : 0;
}

std::optional<ui::FontSpec> ListFont(const store::ConfigRecord& config, ui::Size page,
                                     bool builtAtStart) {
  const std::int64_t size = config.Setting(setting::kListFontSize);
  if (size <= 0) return std::nullopt;
  const std::int64_t widthDivisor = builtAtStart ? size * 5 / 4 : size;
  ui::FontSpec font;
  font.height = static_cast<int>(page.height / size);
  font.width = widthDivisor > 0 ? static_cast<int>(page.width / widthDivisor) : 0;
  return font;
}

}  // namespace kv::printing
