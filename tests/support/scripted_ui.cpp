#include "support/scripted_ui.h"

#include <gtest/gtest.h>

namespace kv::test {

namespace {

const char* KindName(ScriptedUi::Kind k) {
  switch (k) {
    case ScriptedUi::Kind::Message: return "Message";
    case ScriptedUi::Kind::Ask: return "Ask";
    case ScriptedUi::Kind::Prompt: return "Prompt";
    case ScriptedUi::Kind::NamePrompt: return "NamePrompt";
    case ScriptedUi::Kind::Select: return "Select";
    case ScriptedUi::Kind::Form: return "Form";
    case ScriptedUi::Kind::OpenFile: return "OpenFile";
  }
  return "?";
}

}  // namespace

using E = ScriptedUi::Expectation;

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
  checkProposed = true;
  return *this;
}
E& E::Answer(std::function<std::string(ui::Form&)> fn) {
  formAnswer = std::move(fn);
  return *this;
}

ScriptedUi::~ScriptedUi() {
  if (!verified_) Verify();
}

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
E& ScriptedUi::ExpectForm(std::string formId) {
  expected_.push_back(E{Kind::Form, std::move(formId), ""});
  return expected_.back();
}

E& ScriptedUi::ExpectOpenFile() {
  expected_.push_back(E{Kind::OpenFile, "", ""});
  return expected_.back();
}

void ScriptedUi::Verify() {
  verified_ = true;
  if (!expected_.empty()) {
    ADD_FAILURE() << "expected " << KindName(expected_.front().kind) << " \""
                  << expected_.front().text << "\" did not happen\n"
                  << Transcript();
    expected_.clear();
  }
}

std::string ScriptedUi::Transcript() const {
  std::string out = "dialogue so far:\n";
  for (const auto& line : transcript_) out += "  " + line + "\n";
  return out;
}

std::vector<std::string> ScriptedUi::PanelLines() const {
  std::lock_guard<std::mutex> g(panelMutex_);
  return panel_;
}

std::optional<E> ScriptedUi::Next(Kind kind, std::string_view text, std::string_view caption) {
  std::string seen = std::string(KindName(kind)) + " \"" + std::string(text) + "\"";
  if (!caption.empty()) seen += " [" + std::string(caption) + "]";
  transcript_.push_back(seen);
  if (dataMutex && dataMutex->HeldByThisThread())
    ADD_FAILURE() << seen << " shown while the DataMutex is held\n" << Transcript();
  if (expected_.empty()) {
    ADD_FAILURE() << "unexpected " << seen << "\n" << Transcript();
    return std::nullopt;
  }
  E e = expected_.front();
  if (e.kind != kind || e.text != text || (!e.caption.empty() && e.caption != caption)) {
    ADD_FAILURE() << "expected " << KindName(e.kind) << " \"" << e.text << "\""
                  << (e.caption.empty() ? "" : " [" + e.caption + "]") << " but got " << seen
                  << "\n"
                  << Transcript();
    return std::nullopt;
  }
  expected_.pop_front();
  return e;
}

void ScriptedUi::Message(std::string_view text, std::string_view caption) {
  Next(Kind::Message, text, caption);
}

ui::Answer ScriptedUi::Ask(std::string_view text, std::string_view caption, ui::Buttons) {
  auto e = Next(Kind::Ask, text, caption);
  return e ? e->answer : ui::Answer::Cancel;
}

std::optional<std::string> ScriptedUi::Prompt(std::string_view question, std::string_view proposed,
                                              ui::PromptKind) {
  auto e = Next(Kind::Prompt, question, "");
  if (!e) return std::nullopt;
  if (e->checkProposed) {
    EXPECT_EQ(e->proposed, proposed) << "proposed answer of " << question;
  }
  transcript_.back() += e->reply ? " -> \"" + *e->reply + "\"" : " -> Cancel";
  return e->reply;
}

std::optional<ui::NameAnswer> ScriptedUi::NamePrompt(std::string_view caption, std::string_view) {
  auto e = Next(Kind::NamePrompt, caption, "");
  return e ? e->nameReply : std::nullopt;
}

std::optional<int> ScriptedUi::Select(std::string_view caption,
                                      const std::vector<std::string>& lines, int) {
  selectLines = lines;
  auto e = Next(Kind::Select, caption, "");
  return e ? e->selectReply : std::nullopt;
}

std::string ScriptedUi::Run(ui::Form& form) {
  for (;;) {
    auto e = Next(Kind::Form, form.id, "");
    if (!e || !e->formAnswer) return std::string();
    std::string button = e->formAnswer(form);
    transcript_.back() += " -> " + (button.empty() ? std::string("closed") : button);
    if (button.empty()) return button;
    if (form.Press(button)) return button;
  }
}

std::optional<std::string> ScriptedUi::OpenFile(std::string_view,
                                                const std::vector<ui::FileFilter>& filters) {
  fileFilters = filters;
  auto e = Next(Kind::OpenFile, "", "");
  if (!e) return std::nullopt;
  transcript_.back() += e->reply ? " -> \"" + *e->reply + "\"" : " -> Cancel";
  return e->reply;
}

void ScriptedUi::Panel(std::string_view line) {
  std::lock_guard<std::mutex> g(panelMutex_);
  panel_.emplace_back(line);
}

}  // namespace kv::test
