/*
 * Logs operators on and lets unrestricted operators edit names, passwords and access flags.
 * TryLogon takes a snapshot of the settings, runs the form built by LogonForm, checks the answer
 * with LogonAccepted against that same snapshot, and takes the data lock only afterwards to record
 * the operator. OperatorSetup and PasswordControl pass RefuseRestricted first, collect their
 * answers with no lock held, and then write to the configuration under a short lock. OperatorName
 * takes the lock itself, so it and WindowTitle must be called without it.
 */
#include "shell/operators.h"

#include "commands/command_table.h"
#include "store/config_record.h"
#include "store/operations_log.h"
#include "store/settings_entry.h"
#include "ui/captions.h"
#include "ui/fields.h"
#include "ui/text.h"
#include "ui/typed_numbers.h"

namespace kv::shell {

namespace {

// The number comes first because OperatorFromLine later reads it back from the start of the line:
// operator 7 gives "7 " followed by the name.
std::string OperatorLineText(const store::ConfigRecord& config, int op) {
  return std::to_string(op) + " " + config.OperatorName(op);
}

// True for empty text as well; callers test the length separately.
bool AllDigits(std::string_view text) {
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// True means the caller must stop; the clerk has already been told why.
bool RefuseRestricted(store::Shop& shop) {
  if (!commands::IsRestricted(shop)) return false;
  shop.ui.Message("Administrator or manager", "Restricted access");
  return true;
}

}  // namespace

std::string OperatorName(const store::Shop& shop, std::int64_t k) {
  store::DataLock lock(shop.dataMutex);
  return shop.config.OperatorName(static_cast<int>(k));
}

// An operator number outside 1 to kOperators counts as nobody logged on and gives the plain title.
std::string WindowTitle(const store::Shop& shop) {
  if (shop.operatorNumber < 1 || shop.operatorNumber > store::kOperators) return "Kavendo SC";
  return "Kavendo SC    Assoc: " + std::to_string(shop.operatorNumber) + ", " +
         OperatorName(shop, shop.operatorNumber);
}

int OperatorFromLine(std::string_view line) {
  return ui::LeadingInt(line);
}

ui::Form LogonForm(const store::ConfigRecord& config, int first) {
  ui::Form form;
  form.id = "KAVENDO LOGON";
  form.caption = "KAVENDO LOGON";
  form.noClose = true;
  form.Add(ui::DisplayField("operator", "Operator")).text = OperatorLineText(config, first);
  ui::Field& password = form.Add(
      ui::EntryField("password", "Password", "", 9, ui::FieldKind::Text, " Password (numeric)"));
  password.masked = true;
  password.digitsOnly = true;
  form.focus = "password";
  form.AddButton("up", "Up");
  form.AddButton("down", "Down");
  for (char d = '0'; d <= '9'; ++d) form.AddButton(std::string(1, d), std::string(1, d));
  form.AddButton("c", "C");
  form.AddButton("ce", "CE");
  form.AddButton("ok", "OK", true);

  // The dialog keeps its own copy of the names, so it never reads the shop while it waits.
  auto names = std::make_shared<std::vector<std::string>>();
  for (int k = 1; k <= store::kOperators; ++k) names->push_back(OperatorLineText(config, k));
  // Returning true ends the dialog and happens only for OK; the other buttons change the fields
  // and return false, which keeps it open. The handler shares ownership of the names, so they live
  // as long as the form does.
  form.onButton = [names](ui::Form& f, const ui::Button& b) {
    ui::Field& pw = f["password"];
    if (b.id == "ok") return true;
    if (b.id == "up" || b.id == "down") {
      int op = OperatorFromLine(f["operator"].text);
      // A line without a usable number counts as operator 1 before the step, so Up then wraps to
      // the last operator and Down gives 2.
      if (op < 1 || op > store::kOperators) op = 1;
      if (b.id == "up")
        op = op == 1 ? store::kOperators : op - 1;
      else
        op = op == store::kOperators ? 1 : op + 1;
      // The list starts at index 0 with operator 1, hence the subtraction.
      f["operator"].text = (*names)[op - 1];
      f.focus = "password";
    } else if (b.id == "c") {
      pw.text.clear();
    } else if (b.id == "ce") {
      // CE takes off the last digit only; pop_back on empty text is undefined, hence the test.
      if (!pw.text.empty()) pw.text.pop_back();
    } else if (b.id.size() == 1 && b.id[0] >= '0' && b.id[0] <= '9') {
      // A keypad digit goes through the field's own typing rules instead of being appended
      // directly, so the limits set on the field apply to it too.
      pw.text = ui::ApplyTypingRules(pw, pw.text + b.id);
    }
    return false;
  };
  return form;
}

// The range test comes first because the number can be 0, when the operator line had none, and
// must not reach the password lookup. Each failure gives the same plain false.
bool LogonAccepted(const store::ConfigRecord& config, int op, std::string_view password) {
  if (op < 1 || op > store::kOperators) return false;
  if (password.size() > 9 || !AllDigits(password)) return false;
  return password == config.OperatorPassword(op);
}

bool Logon(store::Shop& shop) {
  return TryLogon(shop) == LogonResult::LoggedOn;
}

LogonResult TryLogon(store::Shop& shop, bool logged) {
  // Names and passwords as they stand when the dialog opens; the lock is free while it waits.
  const store::ConfigRecord settings = store::SettingsSnapshot(shop);
  ui::Form form = LogonForm(settings, 1);
  if (shop.ui.Run(form) != "ok") return LogonResult::Closed;
  const int op = OperatorFromLine(form["operator"].text);
  const std::string password = form["password"].text.substr(0, 9);
  // Up to here the shop is unchanged, so a closed or refused dialog has no effect on it.
  if (!LogonAccepted(settings, op, password)) return LogonResult::Refused;

  const ui::LocalTime now = shop.clock.Now();
  store::DataLock lock(shop.dataMutex);
  store::ConfigRecord& c = shop.config;
  // The number is kept both in the configuration and in the shop; both are set under one lock so
  // that they change together.
  c.currentOperator = op;
  shop.operatorNumber = op;
  c.SetClockCounters(store::counters::kBackupMinute, now);
  // Without logging the logon ends here, with the operator and the logon time already set.
  if (!logged) return LogonResult::LoggedOn;
  const std::string entry = ui::Format("\r\n%02d:%02d %d/%d/%d  User %d logged on.\r\n", now.hour,
                                       now.minute, now.day, now.month, now.year, op);
  if (!store::AppendLog(lock, shop, entry)) {
    // The lock is given up before the message, so that other threads can use the data while it is
    // shown. The logon still counts when its entry could not be written.
    lock.Release();
    shop.ui.Message("Data file: bun4.dat.", ui::kProblem);
  }
  return LogonResult::LoggedOn;
}

// A cancelled prompt or a refused answer ends the command. The name and the password are stored
// separately, each under its own lock, so leaving at a password prompt keeps the new name together
// with the old password.
void OperatorSetup(store::Shop& shop) {
  if (RefuseRestricted(shop)) return;
  auto number = shop.ui.Prompt("Please enter the clerk number (1-30):", "1");
  if (!number) return;
  const auto op = ui::ReadWholeNumber(*number);
  if (!op || *op < 1 || *op > store::kOperators) {
    shop.ui.Message("Outside range", ui::kProblem);
    return;
  }
  const int k = static_cast<int>(*op);
  auto name = shop.ui.Prompt("Clerks name (to 19 characters):", OperatorName(shop, k));
  if (!name) return;
  // A long name is refused, not cut: 19 characters pass, 20 do not.
  if (name->size() >= 20) {
    shop.ui.Message("Outside range", ui::kProblem);
    return;
  }
  {
    store::DataLock lock(shop.dataMutex);
    shop.config.SetOperatorName(k, *name);
  }
  auto first =
      shop.ui.Prompt("Password (Digits only, to 8 characters):", "", ui::PromptKind::Password);
  if (!first) return;
  if (first->size() >= 9 || !AllDigits(*first)) {
    shop.ui.Message("Outside range", ui::kProblem);
    return;
  }
  auto confirm = shop.ui.Prompt("Confirm password:", "", ui::PromptKind::Password);
  if (!confirm) return;
  if (confirm->size() >= 9 || !AllDigits(*confirm)) {
    shop.ui.Message("Outside range", ui::kProblem);
    return;
  }
  if (*confirm != *first) {
    shop.ui.Message("Passwords do not match", ui::kProblem);
    return;
  }
  {
    store::DataLock lock(shop.dataMutex);
    shop.config.SetOperatorPassword(k, *first);
  }
  shop.ui.Message("Amended", "Clerk");
}

void PasswordControl(store::Shop& shop, const std::function<void()>& openHelp) {
  if (RefuseRestricted(shop)) return;
  ui::Form form;
  form.id = "PASSWORD CONTROL";
  form.caption = "PASSWORD CONTROL";
  const store::ConfigRecord config = store::SettingsSnapshot(shop);
  bool beside = false;  // two boxes to a line
  for (const commands::FlagLabel& f : commands::AccessFlags()) {
    // A flag of 0 means controlled and shows as a ticked box; any other value shows as unticked.
    ui::Field box =
        ui::CheckField(f.label, f.label, commands::FlagValue(config, f.flag) == 0, "Controlled");
    box.place = beside ? ui::Place::Beside : ui::Place::Below;
    box.column = " ";  // a table, so that the second column of boxes lines up
    beside = !beside;
    form.Add(box);
  }
  form.Add(ui::NoteField(
      "note",
      "The selected items are not available to users other than 1 Administrator or 2 Manager. "
      "The F11 key is used by an operator to log off."));
  form.AddOkCancel();
  form.AddButton("help", "Help");
  // Help keeps the dialog open, with or without a help page to show; OK and Cancel close it.
  // Holding openHelp by reference is enough because the form finishes within this call.
  form.onButton = [&openHelp](ui::Form&, const ui::Button& b) {
    if (b.id != "help") return true;
    if (openHelp) openHelp();
    return false;
  };
  if (shop.ui.Run(form) != "ok") return;
  store::DataLock lock(shop.dataMutex);
  // The reverse of the reading above: ticked stores 0 and unticked stores 2, so a flag that held
  // another non-zero value becomes 2 on OK.
  for (const commands::FlagLabel& f : commands::AccessFlags())
    commands::SetFlagValue(shop.config, f.flag, form[f.label].checked ? 0 : 2);
}

}  // namespace kv::shell
