/*
 * Copies the printer and till settings between a configuration record and a map of named texts.
 * TerminalPrinterOf writes every entry, and ApplyTerminalPrinter reads them back, leaving a
 * setting as it was when its entry is missing or its number cannot be used. Both directions walk
 * the same two key tables, so the names of the numeric entries cannot drift apart.
 */
#include "shell/terminal_printer.h"

#include <charconv>
#include <cstdint>
#include <optional>
#include <string_view>

namespace kv::shell {

namespace {

namespace option = store::option;
namespace setting = store::setting;

// The whole text must be one number: "-5" is read, while "", "+5", " 5", "12a" and a value too
// large for 64 bits give nothing.
std::optional<std::int64_t> Number(const std::string& text) {
  std::int64_t v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return v;
}

struct OptionKey {
  const char* name;
  int index;
};
constexpr OptionKey kOptions[] = {{"printerIndex", option::kPrinterIndex},
                                  {"printConfirm", option::kPrintConfirm},
                                  {"twoCopies", option::kTwoCopies},
                                  {"autoReceipt", option::kAutoReceipt}};
constexpr OptionKey kSettings[] = {{"tillPort", setting::kTillPort},
                                   {"tillOpenCharacter", setting::kTillOpenCharacter},
                                   {"tillRepeat", setting::kTillRepeat},
                                   {"tillInUse", setting::kTillInUse}};

}  // namespace

TerminalPrinter TerminalPrinterOf(const store::ConfigRecord& c) {
  TerminalPrinter p;
  for (const OptionKey& k : kOptions) p[k.name] = std::to_string(c.Option(k.index));
  for (const OptionKey& k : kSettings) p[k.name] = std::to_string(c.Setting(k.index));
  p["printerName"] = c.printerName.Str();
  p["printerDriver"] = c.printerDriver.Str();
  p["tillPrinterOn"] = c.tillPrinterOn.Str();
  p["tillPrinterOff"] = c.tillPrinterOff.Str();
  return p;
}

void ApplyTerminalPrinter(const TerminalPrinter& p, store::ConfigRecord& c) {
  auto number = [&p](const char* name) -> std::optional<std::int64_t> {
    const auto it = p.find(name);
    return it == p.end() ? std::nullopt : Number(it->second);
  };
  // Options are stored in 32 bits, so a larger number is skipped instead of being cut: 2147483648
  // leaves the option unchanged.
  for (const OptionKey& k : kOptions)
    if (auto v = number(k.name); v && *v >= INT32_MIN && *v <= INT32_MAX)
      c.Option(k.index) = static_cast<std::int32_t>(*v);
  for (const OptionKey& k : kSettings)
    if (auto v = number(k.name)) c.Setting(k.index) = *v;
  // Unlike a number, a text that is present is assigned even when it is empty, so an entry can
  // clear the field.
  auto text = [&p](const char* name, auto& field) {
    if (const auto it = p.find(name); it != p.end()) field = std::string_view(it->second);
  };
  text("printerName", c.printerName);
  text("printerDriver", c.printerDriver);
  text("tillPrinterOn", c.tillPrinterOn);
  text("tillPrinterOff", c.tillPrinterOff);
}

}  // namespace kv::shell
