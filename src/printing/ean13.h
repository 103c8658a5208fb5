// EAN-13 (UPC-A when the first digit is 0): the check digit, the 95 modules and the drawing.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "ui/canvas.h"

namespace kv::printing {

// 13 digits with the check digit, from 12 digits (the check digit appended) or 13 digits (kept
// when their check digit is right); nothing for anything else.
[[nodiscard]] std::optional<std::string> Ean13Digits(std::string_view twelveOrThirteenDigits);

// The symbol's 95 modules, true for a bar: start guard, six digits in the L or G pattern the
// first digit chooses, centre guard, six digits in the R pattern, end guard.
std::array<bool, 95> Ean13Modules(std::string_view thirteenDigits);

// Draws the symbol with its top left corner at (left, top): each module `moduleWidth` wide, the
// digit bars `height` tall and the guard bars 11.2 / 10 of that. With `withDigits` the digits
// are written under the bars.
void DrawEan13(ui::Canvas& canvas, int left, int top, int moduleWidth, int height,
               std::string_view thirteenDigits, bool withDigits);

}  // namespace kv::printing
