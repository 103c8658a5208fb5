#include "shell/session.h"
namespace kv::shell {
std::optional<DirectoryLock> DirectoryLock::Acquire(const std::filesystem::path&) { return DirectoryLock(-1); }
DirectoryLock::DirectoryLock(DirectoryLock&& o) noexcept : fd_(o.fd_) { o.fd_ = -1; }
DirectoryLock& DirectoryLock::operator=(DirectoryLock&& o) noexcept { std::swap(fd_, o.fd_); return *this; }
DirectoryLock::~DirectoryLock() {}
bool CheckDesktopWidth(ui::Ui&, int w) { return w >= 800; }
WindowPlace MainWindowPosition(int, int) { return {}; }
void SetClientServiceFactory(ClientServiceFactory) {}
void SetStatusFiguresFunction(StatusFiguresFunction) {}
bool OfferNewShop(store::Shop&) { return true; }
Session::Session(store::Shop& shop, FrontEndHooks hooks) : shop_(shop), hooks_(std::move(hooks)) {}
Session::~Session() = default;
bool Session::OpenMainWindow(const DisplayInfo&) { return true; }
void Session::AfterSplash() {}
bool Session::StartClientService() { return true; }
void Session::Run(int) {}
void Session::Shutdown() {}
void Session::LogonLoop() {}
void Session::LogOff() {}
void Session::SetTitle(const std::string&) {}
}
