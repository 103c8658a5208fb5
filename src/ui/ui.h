// The port through which every operation talks to the clerk.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/canvas.h"

namespace kv::ui {

struct Form;

enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel };
enum class Answer { Ok, Cancel, Yes, No };

// The one-line prompt: free text (turned to capitals, at most kPromptLimit characters), masked
// digits for passwords, or an answer kept as typed, in its case and length: a path, a file
// name, an e-mail address or a host name, which capitals or a cut would change. Such an answer
// is a name of the operating system, spelt as the system spells it (as FileChoice's directory
// and answer are); every other text is in the shop's character set.
enum class PromptKind { Text, Password, AsTyped };

// The one-line prompt returns at most this many characters (text and passwords).
inline constexpr std::size_t kPromptLimit = 34;
// The two-entry name prompt: main entry and first-name entry limits.
inline constexpr std::size_t kNameMainLimit = 29;
inline constexpr std::size_t kNameFirstLimit = 7;

// A filter of the file dialog: "Text files (*.TXT)" with the pattern "*.txt".
struct FileFilter {
  std::string label;
  std::string pattern;
};

// What the file dialog is asked for: a file to open, or one to write (the dialog asks before an
// existing file is replaced), starting in `directory` (empty: where it was last), offering the
// filters (none: every file).
struct FileChoice {
  enum class Mode { Open, Save };
  Mode mode = Mode::Open;
  std::string caption;
  std::string directory;
  std::vector<FileFilter> filters;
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
  // A modal form; returns the id of the button that closed it (empty when closed otherwise).
  virtual std::string Run(Form& form) = 0;

  virtual void Beep() = 0;
  // A line for the message panel. Thread-safe: service threads call it too.
  virtual void Panel(std::string_view line) = 0;
  // The wait cursor and "Please wait.." box.
  virtual void Busy(bool on) = 0;
  // The common file dialog: the chosen file's path, or nothing on Cancel. Without a file dialog
  // (a console) nothing is chosen.
  virtual std::optional<std::string> ChooseFile(const FileChoice& choice) {
    (void)choice;
    return std::nullopt;
  }

  // --- the clipboard picture (member photographs) ------------------------------------------
  // The size in pixels of the picture on the system clipboard; nothing when it holds none. A
  // front end without a clipboard has none.
  virtual std::optional<Size> ClipboardPictureSize() { return std::nullopt; }
  // The clipboard picture scaled to `size` as a device-independent bitmap: its information
  // header, colour table and pixels, as a bitmap file holds them after its 14-byte file header.
  // Nothing when the clipboard holds no picture.
  virtual std::optional<std::vector<std::uint8_t>> ClipboardPicture(Size size) {
    (void)size;
    return std::nullopt;
  }
  // Shows a device-independent bitmap in the main window's picture area (a preview); an empty
  // one puts the usual picture back.
  virtual void ShowPicture(const std::vector<std::uint8_t>& dib) { (void)dib; }
};

}  // namespace kv::ui
