/*
 * Keeps the latest message lines with a scroll position, all guarded by mutex_. Adding, clearing
 * and scrolling raise version_, so a reader can compare numbers to see a change.
 */
#include "shell/message_panel.h"

#include <algorithm>

namespace kv::shell {

namespace {

// An empty line counts as blank too.
bool IsBlank(std::string_view line) {
  return std::all_of(line.begin(), line.end(), [](char c) { return c == ' '; });
}

}  // namespace

std::vector<PanelLine> MarkPanelLines(const std::vector<std::string>& lines) {
  std::vector<PanelLine> out;
  out.reserve(lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    PanelLine p;
    p.text = lines[i];
    if (i == 0) {
      p.bullet = true;
    } else {
      const std::string& before = lines[i - 1];
      // Looks are decided by the line before: one starting with a non-space greys this line, and a
      // blank one gives it a bullet if it has text.
      p.grey = !before.empty() && before[0] != ' ';
      p.bullet = IsBlank(before) && !IsBlank(lines[i]);
    }
    out.push_back(std::move(p));
  }
  return out;
}

void MessagePanel::Add(std::string_view text) {
  std::function<void()> notify;
  {
    store::MutexLock g(mutex_);
    // Makes room by dropping the oldest line.
    if (lines_.size() >= kMaxLines) lines_.erase(lines_.begin());
    lines_.emplace_back(text.substr(0, kMaxChars));
    // -1 means follow the end, so a new line cancels scrolling.
    scrolledTop_ = -1;
    ++version_;
    notify = onChange_;
  }
  // Called on a copy after unlocking, so the callback may itself call the panel.
  if (notify) notify();
}

void MessagePanel::Clear() {
  store::MutexLock g(mutex_);
  lines_.clear();
  scrolledTop_ = -1;
  ++version_;
}

std::vector<PanelLine> MessagePanel::Lines() const {
  store::MutexLock g(mutex_);
  return MarkPanelLines(lines_);
}

std::size_t MessagePanel::Count() const {
  store::MutexLock g(mutex_);
  return lines_.size();
}

int MessagePanel::TopLine(int visible) const {
  store::MutexLock g(mutex_);
  if (scrolledTop_ >= 0) return scrolledTop_;
  const int count = static_cast<int>(lines_.size());
  return std::max(0, count - std::max(visible, 1));
}

void MessagePanel::ScrollTo(int top) {
  store::MutexLock g(mutex_);
  scrolledTop_ = std::clamp(top, 0, static_cast<int>(kMaxLines) - 1);
  ++version_;
}

std::uint64_t MessagePanel::Version() const {
  store::MutexLock g(mutex_);
  return version_;
}

void MessagePanel::SetOnChange(std::function<void()> onChange) {
  store::MutexLock g(mutex_);
  onChange_ = std::move(onChange);
}

void PanelAddLine(store::Shop& shop, std::string_view text) {
  shop.ui.Panel(text);
}

}  // namespace kv::shell
