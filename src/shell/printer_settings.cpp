/*
 * The three settings commands do nothing, and ListFont returns an empty optional on every call.
 */
#include "shell/printer_settings.h"
namespace kv::shell {
void ReceiptPrinterSettings(store::Shop&) {}
void ListFontSizeSettings(store::Shop&) {}
void TillConfiguration(store::Shop&) {}
std::optional<ui::FontSpec> ListFont(const store::ConfigRecord&, ui::Size, bool) { return {}; }
}
