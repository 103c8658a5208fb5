// Special offers (stored) and the blanket prices (for this run only).
#pragma once

#include "store/shop.h"

namespace kv::counter {

// "Special offers": the Total and the Days of the four offers of the keys 7, 8, 9 and 0.
void SpecialOffers(store::Shop& shop);

// The three blanket prices of the Options menu.
enum class BlanketKind { AllFilms, AnyTwo, AnyThree };
// One prompt for the price of a kind in pence; 0 returns to the charge bands.
void SetBlanketPrice(store::Shop& shop, BlanketKind kind);

}  // namespace kv::counter
