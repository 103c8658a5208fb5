/*
 * Plays the user's side of a dialogue from a queue of expectations that the test fills beforehand.
 * Each dialogue call goes through Next, which logs it, compares it with the front of the queue and
 * hands back the scripted answer; messages skip this once TakeAnyMessage is on. A mismatch is
 * reported with the transcript and the caller gets a cancel-like answer, so the code under test
 * can run on to its end. Panel lines are kept apart from the dialogue under a mutex of their own.
 */
#include "support/scripted_ui.h"

#include <gtest/gtest.h>

namespace kv::test {

namespace {

const char* KindName(ScriptedUi::Kind k) {
  switch (k) {
    case ScriptedUi::Kind::Message:
      return "Message";
    case ScriptedUi::Kind::Ask:
      return "Ask";
    case ScriptedUi::Kind::Prompt:
      return "Prompt";
    case ScriptedUi::Kind::NamePrompt:
      return "NamePrompt";
    case ScriptedUi::Kind::Select:
      return "Select";
    case ScriptedUi::Kind::Form:
      return "Form";
    case ScriptedUi::Kind::File:
      return "File";
  }
  return "?";
}

}  // namespace

using E = ScriptedUi::Expectation;

// Each Reply overload fills a different field, and an interaction reads just the field of its
// kind: text for Prompt and File, Answer for Ask, two names for NamePrompt, a line number for
// Select. A reply of the wrong type is therefore ignored.
E& E::Reply(std::string value) {
  reply = std::move(value);
  return *this;
}
E& E::Reply(ui::Answer value) {
  answer = value;
  return *this;
}
E& E::Reply(std::string main, std::string first) {
  nameReply = ui::NameAnswer{std::move(main), std::move(first)};
  return *this;
}
E& E::Reply(int line) {
  selectReply = line;
  return *this;
}
// Sets the cancelled state for every kind at once, so the builder need not know which it is. For a
// form that is a callback returning no button, which Run takes as closing it.
E& E::Cancel() {
  answer = ui::Answer::Cancel;
  reply.reset();
  nameReply.reset();
  selectReply.reset();
  formAnswer = [](ui::Form&) { return std::string(); };
  return *this;
}
E& E::WithProposed(std::string value) {
  proposed = std::move(value);
  // A flag of its own, so that an empty proposal can be checked too.
  checkProposed = true;
  return *this;
}
E& E::Answer(std::function<std::string(ui::Form&)> fn) {
  formAnswer = std::move(fn);
  return *this;
}
E& E::Then(std::function<void()> fn) {
  then = std::move(fn);
  return *this;
}

ScriptedUi::~ScriptedUi() {
  // A test that has called Verify itself is not checked a second time here.
  if (!verified_) Verify();
}

// The reference returned by this and the other Expect methods stays good while more are added, as
// a deque does not move its elements when it grows at the end. It ends when the interaction is
// played, or on Forget or Verify.
E& ScriptedUi::ExpectMessage(std::string text, std::string caption) {
  expected_.push_back(E{Kind::Message, std::move(text), std::move(caption)});
  return expected_.back();
}
E& ScriptedUi::ExpectAsk(std::string text, std::string caption) {
  expected_.push_back(E{Kind::Ask, std::move(text), std::move(caption)});
  return expected_.back();
}
E& ScriptedUi::ExpectPrompt(std::string question) {
  expected_.push_back(E{Kind::Prompt, std::move(question), ""});
  return expected_.back();
}
E& ScriptedUi::ExpectNamePrompt(std::string caption) {
  expected_.push_back(E{Kind::NamePrompt, std::move(caption), ""});
  return expected_.back();
}
E& ScriptedUi::ExpectSelect(std::string caption) {
  expected_.push_back(E{Kind::Select, std::move(caption), ""});
  return expected_.back();
}
E& ScriptedUi::ExpectFile(std::string caption) {
  expected_.push_back(E{Kind::File, std::move(caption), ""});
  return expected_.back();
}
E& ScriptedUi::ExpectForm(std::string formId) {
  expected_.push_back(E{Kind::Form, std::move(formId), ""});
  return expected_.back();
}

void ScriptedUi::Verify() {
  verified_ = true;
  if (!expected_.empty()) {
    ADD_FAILURE() << "expected " << KindName(expected_.front().kind) << " \""
                  << expected_.front().text << "\" did not happen\n"
                  << Transcript();
    // Cleared so that the same leftovers are not reported again by a later Verify.
    expected_.clear();
  }
}

std::string ScriptedUi::Transcript() const {
  std::string out = "dialogue so far:\n";
  for (const auto& line : transcript_) out += "  " + line + "\n";
  return out;
}

std::vector<std::string> ScriptedUi::PanelLines() const {
  // Returns a copy made under the lock, so Panel may add lines from another thread meanwhile.
  std::lock_guard<std::mutex> g(panelMutex_);
  return panel_;
}

// Matches one interaction against the front of the queue. On a mismatch the expectation stays
// there, so one unexpected question does not use up the answer meant for the next. An empty
// caption in the expectation matches any caption.
std::optional<E> ScriptedUi::Next(Kind kind, std::string_view text, std::string_view caption) {
  std::string seen = std::string(KindName(kind)) + " \"" + std::string(text) + "\"";
  if (!caption.empty()) seen += " [" + std::string(caption) + "]";
  // Logged before any check, so the transcript printed with a failure includes the interaction
  // that caused it.
  transcript_.push_back(seen);
  if (dataMutex && dataMutex->HeldByThisThread())
    ADD_FAILURE() << seen << " shown while the DataMutex is held\n" << Transcript();
  if (expected_.empty()) {
    ADD_FAILURE() << "unexpected " << seen << "\n" << Transcript();
    return std::nullopt;
  }
  // A copy, because pop_front destroys the original before its callback and answers are used.
  E e = expected_.front();
  if (e.kind != kind || e.text != text || (!e.caption.empty() && e.caption != caption)) {
    ADD_FAILURE() << "expected " << KindName(e.kind) << " \"" << e.text << "\""
                  << (e.caption.empty() ? "" : " [" + e.caption + "]") << " but got " << seen
                  << "\n"
                  << Transcript();
    return std::nullopt;
  }
  expected_.pop_front();
  // Runs after the pop, so an interaction that the callback itself sets off is matched against the
  // next expectation.
  if (e.then) e.then();
  return e;
}

void ScriptedUi::Message(std::string_view text, std::string_view caption) {
  // Messages taken this way do not touch the queue, so a scripted ExpectMessage would be left
  // over.
  if (anyMessage_) {
    transcript_.push_back("message \"" + std::string(text) + "\" [" + std::string(caption) + "]");
    messages.push_back(std::string(caption) + ": " + std::string(text));
    return;
  }
  Next(Kind::Message, text, caption);
}

ui::Answer ScriptedUi::Ask(std::string_view text, std::string_view caption, ui::Buttons) {
  auto e = Next(Kind::Ask, text, caption);
  return e ? e->answer : ui::Answer::Cancel;
}

std::optional<std::string> ScriptedUi::Prompt(std::string_view question, std::string_view proposed,
                                              ui::PromptKind kind) {
  auto e = Next(Kind::Prompt, question, "");
  if (!e) return std::nullopt;
  if (e->checkProposed) {
    EXPECT_EQ(e->proposed, proposed) << "proposed answer of " << question;
  }
  transcript_.back() += e->reply ? " -> \"" + *e->reply + "\"" : " -> Cancel";
  // The reply is typed into the prompt's entry, under its rules.
  if (!e->reply) return std::nullopt;
  return ui::ApplyTypingRules(ui::PromptEntry(kind), *e->reply);
}

std::optional<ui::NameAnswer> ScriptedUi::NamePrompt(std::string_view caption, std::string_view) {
  auto e = Next(Kind::NamePrompt, caption, "");
  return e ? e->nameReply : std::nullopt;
}

std::optional<int> ScriptedUi::Select(std::string_view caption,
                                      const std::vector<std::string>& lines, int) {
  // Kept before matching, so the list can be looked at even when the caption was not the expected
  // one.
  selectLines = lines;
  auto e = Next(Kind::Select, caption, "");
  return e ? e->selectReply : std::nullopt;
}

// Plays a form until it closes and returns the button that closed it, or an empty string when it
// was closed without one or by an action. Each press that leaves the form open needs another
// ExpectForm with the same id: if Press gives false for the first button and true for the second,
// the test scripts two.
std::string ScriptedUi::Run(ui::Form& form) {
  auto e = Next(Kind::Form, form.id, "");
  if (e && form.actionDue) {
    // A form that acts as it opens (the rental's first "Film number:") is expected once as it
    // opens, where the test may look at it, and then once for each answer of the clerk.
    if (e->formAnswer && !e->formAnswer(form).empty())
      ADD_FAILURE() << "form " << form.id << " is answered only after its action\n" << Transcript();
    transcript_.back() += " -> opened";
    // One action may leave another due, so they run until none is left or one of them closes the
    // form.
    while (form.actionDue)
      if (form.RunDueAction()) return std::string();
    e = Next(Kind::Form, form.id, "");
  }
  for (;;) {
    // An unexpected form, or one without a callback, counts as closed; otherwise the loop would
    // have no answer to go on with.
    if (!e || !e->formAnswer) return std::string();
    std::string button = e->formAnswer(form);
    transcript_.back() += " -> " + (button.empty() ? std::string("closed") : button);
    if (button.empty()) return button;
    if (form.Press(button)) return button;
    // An action the press left due runs before the clerk answers again.
    while (form.actionDue)
      if (form.RunDueAction()) return std::string();
    e = Next(Kind::Form, form.id, "");
  }
}

std::optional<std::string> ScriptedUi::ChooseFile(const ui::FileChoice& choice) {
  lastFileChoice = choice;
  const bool save = choice.mode == ui::FileChoice::Mode::Save;
  // The caption to match is the caller's own, or "Save" or "Open" by mode when it gave none.
  const std::string caption = !choice.caption.empty() ? choice.caption : save ? "Save" : "Open";
  auto e = Next(Kind::File, caption, "");
  if (!e) return std::nullopt;
  transcript_.back() += e->reply ? " -> \"" + *e->reply + "\"" : " -> Cancel";
  return e->reply;
}

std::optional<std::vector<std::uint8_t>> ScriptedUi::ClipboardPicture(ui::Size size) {
  // Sizes of zero or less are refused before the unsigned arithmetic below, where a negative one
  // would turn into a huge number.
  if (!clipboardPicture || size.width <= 0 || size.height <= 0) return std::nullopt;
  picturesTaken.push_back(size);
  // Bitmap rows are padded to a multiple of four bytes: a width of 5 takes 15 bytes of colour and
  // is rounded up to 16.
  const std::uint32_t row = (static_cast<std::uint32_t>(size.width) * 3 + 3) & ~3u;
  const std::uint32_t pixels = row * static_cast<std::uint32_t>(size.height);
  std::vector<std::uint8_t> dib(40 + pixels, 0);
  // Writes the low byte first, as the bitmap header requires: 24 in two bytes becomes 24, 0.
  auto put = [&dib](std::size_t at, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) dib[at + static_cast<std::size_t>(i)] = (v >> (8 * i)) & 0xff;
  };
  put(0, 40, 4);
  put(4, static_cast<std::uint32_t>(size.width), 4);
  put(8, static_cast<std::uint32_t>(size.height), 4);
  put(12, 1, 2);   // planes
  put(14, 24, 2);  // bits per pixel
  put(20, pixels, 4);
  // Cut to a byte, so i = 37 gives 259 - 256 = 3. Neighbouring bytes differ, which makes shifted
  // or lost data show.
  for (std::uint32_t i = 0; i < pixels; ++i) dib[40 + i] = static_cast<std::uint8_t>(i * 7);
  return dib;
}

void ScriptedUi::Panel(std::string_view line) {
  std::lock_guard<std::mutex> g(panelMutex_);
  panel_.emplace_back(line);
}

}  // namespace kv::test
