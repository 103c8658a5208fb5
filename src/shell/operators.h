// Operators, logon and the access settings.
#pragma once

#include <string>
#include <string_view>

#include "store/shop.h"
#include "ui/form.h"

namespace kv::shell {

// Name of operator k (1-10 or 11-30).
std::string OperatorName(const store::Shop& shop, std::int64_t k);
// "Kavendo SC    Assoc: %I64d, %s" while an operator is logged on, else "Kavendo SC".
std::string WindowTitle(const store::Shop& shop);

// The "KAVENDO LOGON" dialog for operator `first`; it answers its own keypad and Up/Down
// buttons and closes only on "OK".
ui::Form LogonForm(const store::ConfigRecord& config, int first = 1);
// The operator number read from the start of the operator line (0 when there is none).
int OperatorFromLine(std::string_view line);
// Whether the number and password let an operator on. Says nothing about which part failed.
bool LogonAccepted(const store::ConfigRecord& config, int op, std::string_view password);
// Shows the logon dialog once; true when an operator logged on (operator, access level,
// logon time and the "User %I64d logged on." entry are then set).
bool Logon(store::Shop& shop);

// "&Operator setup": number, name and password of one operator.
void OperatorSetup(store::Shop& shop);
// "P&assword control": which commands restricted operators may use.
void PasswordControl(store::Shop& shop);

}  // namespace kv::shell
