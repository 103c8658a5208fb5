// A shop on disk with a session around it, for the shell's tests.
#pragma once

#include <memory>

#include "shell/session.h"
#include "support/recording_till.h"
#include "support/temp_shop.h"

namespace kv::test {

// The files of a TempShop, opened through the session as the program does.
struct SessionShop {
  TempShop files;
  RecordingTillPort till;
  std::unique_ptr<store::Shop> shop;
  std::unique_ptr<shell::Session> session;
  std::string title;
  int exitRequests = 0;

  SessionShop() { files.Write(); }
  store::Shop& Make() {
    shop = std::make_unique<store::Shop>(files.dir(), files.ui, files.clock, files.printing, &till);
    shell::FrontEndHooks hooks;
    hooks.setTitle = [this](const std::string& t) { title = t; };
    hooks.requestExit = [this] { ++exitRequests; };
    session = std::make_unique<shell::Session>(*shop, hooks);
    return *shop;
  }
  bool Open() {
    Make();
    return session->OpenMainWindow(shell::DisplayInfo{24, "$"});
  }
};

// Answers the logon dialog: walks to `op` with Down and types `password` on the keypad.
inline std::function<std::string(ui::Form&)> LogonAs(int op, std::string password) {
  return [op, password](ui::Form& form) {
    for (int k = 1; k < op; ++k) form.Press("down");
    for (char c : password) form.Press(std::string(1, c));
    return std::string("ok");
  };
}

}  // namespace kv::test
