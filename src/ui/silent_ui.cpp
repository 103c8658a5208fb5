/*
 * Runs a form's actions until one closes it or none is due.
 */
#include "ui/silent_ui.h"

#include "ui/form.h"

namespace kv::ui {

std::string SilentUi::Run(Form& form) {
  while (form.actionDue)
    if (form.RunDueAction()) break;
  return {};
}

}  // namespace kv::ui
