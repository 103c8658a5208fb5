// The message panel at the right of the main window: what the system reports as it works.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "store/mutex.h"
#include "store/shop.h"

namespace kv::shell {

// One line as the panel draws it.
struct PanelLine {
  std::string text;
  bool grey = false;    // follows a line that does not start with a blank
  bool bullet = false;  // the first line, or a non-blank line after a blank one
};

// At most 99 lines of at most 99 characters; a full panel drops its oldest line. Lines may be
// added from any thread; the drawing side reads a snapshot.
class MessagePanel {
 public:
  static constexpr std::size_t kMaxLines = 99;
  static constexpr std::size_t kMaxChars = 99;

  // Appends a line (cut to 99 characters) and forgets any scrolling by the clerk.
  void Add(std::string_view text);
  void Clear();
  // The lines with their drawing marks.
  std::vector<PanelLine> Lines() const;
  std::size_t Count() const;
  // Index of the line drawn at the top when `visible` lines fit: the one that makes the latest
  // line visible, unless the clerk has scrolled since the last line was added.
  int TopLine(int visible) const;
  // The clerk moved the scroll bar (0..98).
  void ScrollTo(int top);
  // Counts additions, so a front end can tell that it must repaint.
  std::uint64_t Version() const;
  // Called (on the adding thread) after each line is added; the front end posts a repaint to
  // its interface thread from here.
  void SetOnChange(std::function<void()> onChange);

 private:
  mutable store::Mutex mutex_;
  std::vector<std::string> lines_ GUARDED_BY(mutex_);
  int scrolledTop_ GUARDED_BY(mutex_) = -1;  // -1: follow the latest line
  std::uint64_t version_ GUARDED_BY(mutex_) = 0;
  std::function<void()> onChange_ GUARDED_BY(mutex_);
};

// Drawing marks of a list of lines (shared by the panel and its tests).
std::vector<PanelLine> MarkPanelLines(const std::vector<std::string>& lines);

// Appends a line to the shop's message panel (through the Ui, which is thread-safe).
void PanelAddLine(store::Shop& shop, std::string_view text);

}  // namespace kv::shell
