// Operators, logon and the access settings.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "store/shop.h"
#include "ui/form.h"

namespace kv::shell {

// Name of operator k (1-10 or 11-30).
std::string OperatorName(const store::Shop& shop, std::int64_t k) EXCLUDES(shop.dataMutex);
// "Kavendo SC    Assoc: %I64d, %s" while an operator is logged on, else "Kavendo SC".
std::string WindowTitle(const store::Shop& shop) EXCLUDES(shop.dataMutex);

// The "KAVENDO LOGON" dialog for operator `first`; it answers its own keypad and Up/Down
// buttons and closes only on "OK".
ui::Form LogonForm(const store::ConfigRecord& config, int first = 1);
// The operator number read from the start of the operator line (0 when there is none).
int OperatorFromLine(std::string_view line);
// Whether the number and password let an operator on. Says nothing about which part failed.
bool LogonAccepted(const store::ConfigRecord& config, int op, std::string_view password);
// Shows the logon dialog once. LoggedOn sets the operator, the logon time and the
// "User %I64d logged on." entry; Refused says nothing about which part was wrong; Closed means
// the dialog was taken down without "OK" (only the system does that, when the program ends).
enum class LogonResult { LoggedOn, Refused, Closed };
// `logged`: the logon's entry goes to this PC's log (a terminal keeps none).
[[nodiscard]] LogonResult TryLogon(store::Shop& shop, bool logged = true);
// True when an operator logged on.
bool Logon(store::Shop& shop);

// "&Operator setup": number, name and password of one operator.
void OperatorSetup(store::Shop& shop);
// "P&assword control": which commands restricted operators may use. "Help" opens the help
// page through `openHelp` when given.
void PasswordControl(store::Shop& shop, const std::function<void()>& openHelp = {});

}  // namespace kv::shell
