/*
 * Puts single questions to the user through shop.ui and returns the answers as typed, with a
 * length check for address and telephone.
 */
#include "shell/key_prompts.h"

namespace kv::shell {

namespace {

// A refused answer returns nullopt just as a cancelled prompt does, and is not asked again. An
// empty answer passes.
std::optional<std::string> AskLimited(store::Shop& shop, std::string_view question,
                                      std::size_t longestAccepted, std::string_view refusal) {
  auto answer = shop.ui.Prompt(question, "");
  if (!answer) return std::nullopt;
  if (answer->size() > longestAccepted) {
    shop.ui.Message(refusal, "Problem");
    return std::nullopt;
  }
  return answer;
}

}  // namespace

std::optional<std::string> AskFirstAddressLine(store::Shop& shop) {
  return AskLimited(shop, "Enter first line of address", 29, "Limit 28 characters");
}

// 19 characters pass and 20 are refused.
std::optional<std::string> AskTelephoneNumber(store::Shop& shop) {
  return AskLimited(shop, "Enter telephone number", 19, "Limit 19 characters");
}

std::optional<std::string> AskFilmTitle(store::Shop& shop) {
  return shop.ui.Prompt("Find film by title", "");
}

}  // namespace kv::shell
