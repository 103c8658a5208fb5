// The port through which every operation talks to the clerk.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kv::ui {

struct Form;

enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel };
enum class Answer { Ok, Cancel, Yes, No };

// The one-line prompt: free text (turned to capitals), or masked digits for passwords.
enum class PromptKind { Text, Password };

// The one-line prompt returns at most this many characters.
inline constexpr std::size_t kPromptLimit = 34;
// The two-entry name prompt: main entry and first-name entry limits.
inline constexpr std::size_t kNameMainLimit = 29;
inline constexpr std::size_t kNameFirstLimit = 7;

// A filter of the open-file dialog: "Text files (*.TXT)" with the pattern "*.txt".
struct FileFilter {
  std::string label;
  std::string pattern;
};

struct NameAnswer {
  std::string main;   // "Number / name" style entry
  std::string first;  // "First name (not required)"
};

class Ui {
 public:
  virtual ~Ui() = default;

  // A box with an OK button.
  virtual void Message(std::string_view text, std::string_view caption) = 0;
  // A box with the given buttons; returns the button pressed (Cancel when closed).
  virtual Answer Ask(std::string_view text, std::string_view caption, Buttons buttons) = 0;
  // The one-line prompt; nothing on Cancel.
  virtual std::optional<std::string> Prompt(std::string_view question, std::string_view proposed,
                                            PromptKind kind = PromptKind::Text) = 0;
  // The two-entry name prompt; nothing on Cancel.
  virtual std::optional<NameAnswer> NamePrompt(std::string_view caption,
                                               std::string_view groupLabel) = 0;
  // The "Please select:" list; the chosen line, or nothing on Cancel.
  virtual std::optional<int> Select(std::string_view caption, const std::vector<std::string>& lines,
                                    int selected) = 0;
  // The standard open-file dialog, starting in `directory`: the chosen file's path, or nothing
  // on Cancel. Without a file dialog (a console) nothing is chosen.
  virtual std::optional<std::string> OpenFile(std::string_view directory,
                                              const std::vector<FileFilter>& filters) {
    (void)directory;
    (void)filters;
    return std::nullopt;
  }
  // A modal form; returns the id of the button that closed it (empty when closed otherwise).
  virtual std::string Run(Form& form) = 0;

  virtual void Beep() = 0;
  // A line for the message panel. Thread-safe: service threads call it too.
  virtual void Panel(std::string_view line) = 0;
  // The wait cursor and "Please wait.." box.
  virtual void Busy(bool on) = 0;
};

}  // namespace kv::ui
