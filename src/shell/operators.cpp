#include "shell/operators.h"
namespace kv::shell {
std::string OperatorName(const store::Shop& shop, std::int64_t k) { return shop.config.OperatorName(static_cast<int>(k)); }
std::string WindowTitle(const store::Shop&) { return "Kavendo SC"; }
ui::Form LogonForm(const store::ConfigRecord&, int) { return {}; }
int OperatorFromLine(std::string_view) { return 0; }
bool LogonAccepted(const store::ConfigRecord&, int, std::string_view) { return false; }
bool Logon(store::Shop&) { return false; }
void OperatorSetup(store::Shop&) {}
void PasswordControl(store::Shop&) {}
}
