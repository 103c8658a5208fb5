// The client-terminal service as the counter program's start-up starts it.
#pragma once

#include "net/service_registration.h"
#include "shell/session.h"

namespace kv::shell {

// A factory for Session::SetClientServiceFactory that starts the network service with these
// settings (the session writes the "Server service initialized." lines itself).
ClientServiceFactory TerminalServiceFactory(net::ServiceSettings settings);

}  // namespace kv::shell
