// The printer and till settings forms of the File menu, and the list font.
#pragma once

#include <optional>

#include "store/shop.h"
#include "ui/canvas.h"
#include "ui/form.h"

namespace kv::printing {

// "Receipts": window "Receipt printer".
void ReceiptPrinterSettings(store::Shop& shop);
// "List font size": window "Printer font size".
void ListFontSizeSettings(store::Shop& shop);
// "Till configuration".
void TillConfiguration(store::Shop& shop);

// The list font fields of "Printer font size", the lists' "PS2" and "BARKODE": the slider from
// "Large" (10) to "Tiny" (200) at `size`, "Use the printer default" (ticked for 0) and its note.
void AddListFontFields(ui::Form& form, std::int64_t size);
// The size the fields choose: 0 for the printer default; nothing for a slider out of range.
std::optional<std::int64_t> ListFontFromFields(const ui::Form& form);

// The list font for a page of the given size: nothing when `listFontSize` is 0 (lists print
// in the printer's default font). Built at program start the width is page width /
// (size x 5 / 4); rebuilt by "List font size" it is page width / size.
std::optional<ui::FontSpec> ListFont(const store::ConfigRecord& config, ui::Size page,
                                     bool builtAtStart);

}  // namespace kv::printing
