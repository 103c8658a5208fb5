// The EAN-13 symbol (UPC-A when the first digit is 0): digits, check digit, modules and bars.
// Shared by the photo ID card and the barcode labels.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "ui/canvas.h"

namespace kv::printing {

// Twelve digits gain their check digit; thirteen are returned when their check digit is right.
// Anything else (other lengths, non-digits, a wrong check digit) gives nothing.
[[nodiscard]] std::optional<std::string> Ean13Digits(std::string_view twelveOrThirteenDigits);

// A number as the twelve digits of its symbol: decimal, padded on the left with zeros to
// twelve; of a longer number only the first twelve digits count. Nothing for a number below 0.
[[nodiscard]] std::optional<std::string> Ean13DigitsOfNumber(long long number);

// The 95 modules of the symbol (true = bar): element i is module i + 1, so the left guard's
// bars are modules 1 and 3, the centre guard's 47 and 49 and the right guard's 93 and 95.
// Anything other than 13 digits gives an empty symbol (no bars).
std::array<bool, 95> Ean13Modules(std::string_view thirteenDigits);

// True for the modules of the three guards, which are drawn taller.
bool Ean13GuardModule(int module);

// Draws the symbol in the canvas's units: module m (1 to 95) spans left + m * moduleWidth to
// left + (m + 1) * moduleWidth; data bars run from `top` down for `height`, guard bars 12 %
// further (10 mm and 11.2 mm for a 10 mm symbol). With `withDigits` the human-readable digits go
// under the data bars: the first before the left guard, six under each half.
void DrawEan13(ui::Canvas& canvas, int left, int top, int moduleWidth, int height,
               std::string_view thirteenDigits, bool withDigits);

}  // namespace kv::printing
