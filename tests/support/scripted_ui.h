// A Ui that plays a dialogue in order. Each expectation is one interaction; anything
// unexpected, or an expectation left over at the end, fails the test and prints the dialogue.
#pragma once

#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "store/data_mutex.h"
#include "ui/form.h"
#include "ui/ui.h"

namespace kv::test {

class ScriptedUi : public ui::Ui {
 public:
  enum class Kind { Message, Ask, Prompt, NamePrompt, Select, Form, File };

  struct Expectation {
    Kind kind;
    std::string text;     // message text, prompt question, form id, select caption
    std::string caption;  // message caption (empty: not checked)
    ui::Answer answer = ui::Answer::Ok;
    std::optional<std::string> reply;
    std::optional<ui::NameAnswer> nameReply;
    std::optional<int> selectReply;
    std::function<std::string(ui::Form&)> formAnswer;
    std::string proposed;  // the prompt's proposed text, when checked
    bool checkProposed = false;
    std::function<void()> then;  // runs as the interaction happens (a client's change meanwhile)

    // Builders.
    Expectation& Reply(std::string value);
    Expectation& Reply(ui::Answer value);
    Expectation& Reply(std::string main, std::string first);
    Expectation& Reply(int line);
    Expectation& Cancel();
    Expectation& WithProposed(std::string value);
    // The callback fills fields and returns the id of the button to press.
    Expectation& Answer(std::function<std::string(ui::Form&)> fn);
    // Something that happens elsewhere while the clerk looks at this interaction.
    Expectation& Then(std::function<void()> fn);
  };

  ~ScriptedUi() override;

  Expectation& ExpectMessage(std::string text, std::string caption = "");
  Expectation& ExpectAsk(std::string text, std::string caption = "");
  Expectation& ExpectPrompt(std::string question);
  Expectation& ExpectNamePrompt(std::string caption);
  Expectation& ExpectSelect(std::string caption);
  // A form, answered by its callback. A form that runs an action as it opens is expected once
  // more before the action: that expectation may look at the form but presses nothing.
  Expectation& ExpectForm(std::string formId);
  // The file dialog with this caption ("Open" or "Save" when the caller gives none);
  // Reply(path) chooses a file, Cancel() closes it.
  Expectation& ExpectFile(std::string caption);

  // Fails the test when expectations are left; called by the destructor too.
  void Verify();
  // Messages are then taken as they come, unscripted, and kept in `messages` ("caption: text"):
  // for runs whose ending depends on where a fault was put.
  void TakeAnyMessage() { anyMessage_ = true; }
  // Drops what is left of the dialogue: for a run cut short by a fault, whose later questions
  // never come.
  void Forget() { expected_.clear(); }
  std::vector<std::string> messages;
  std::string Transcript() const;

  // Lines handed to the message panel, and beeps.
  std::vector<std::string> PanelLines() const;
  int beeps = 0;
  // The lines of the last "Please select" list shown.
  std::vector<std::string> selectLines;
  // When set, any question asked while this thread holds the lock fails the test.
  const store::DataMutex* dataMutex = nullptr;

  // ui::Ui
  void Message(std::string_view text, std::string_view caption) override;
  ui::Answer Ask(std::string_view text, std::string_view caption, ui::Buttons buttons) override;
  std::optional<std::string> Prompt(std::string_view question, std::string_view proposed,
                                    ui::PromptKind kind) override;
  std::optional<ui::NameAnswer> NamePrompt(std::string_view caption,
                                           std::string_view groupLabel) override;
  std::optional<int> Select(std::string_view caption, const std::vector<std::string>& lines,
                            int selected) override;
  std::string Run(ui::Form& form) override;
  void Beep() override { ++beeps; }
  void Panel(std::string_view line) override;
  void Busy(bool) override {}
  std::optional<std::string> ChooseFile(const ui::FileChoice& choice) override;
  // What the last file dialog was asked for (its mode, directory and filters).
  ui::FileChoice lastFileChoice;

  // The clipboard: the size of the picture it holds, or nothing. ClipboardPicture makes a
  // 24-bit bitmap of the size asked for and notes the size.
  std::optional<ui::Size> clipboardPicture;
  std::vector<ui::Size> picturesTaken;
  // Pictures shown in the main window's picture area; an empty one is the usual picture.
  std::vector<std::size_t> picturesShown;  // bytes of each
  std::optional<ui::Size> ClipboardPictureSize() override { return clipboardPicture; }
  std::optional<std::vector<std::uint8_t>> ClipboardPicture(ui::Size size) override;
  void ShowPicture(const std::vector<std::uint8_t>& dib) override {
    picturesShown.push_back(dib.size());
  }

 private:
  std::optional<Expectation> Next(Kind kind, std::string_view text, std::string_view caption);

  std::deque<Expectation> expected_;
  std::vector<std::string> transcript_;
  mutable std::mutex panelMutex_;
  std::vector<std::string> panel_;
  bool verified_ = false;
  bool anyMessage_ = false;
};

}  // namespace kv::test
