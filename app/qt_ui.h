// The Ui port on Qt Widgets: message boxes, prompts, lists, forms, the panel and the wait box.
#pragma once

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "store/data_mutex.h"
#include "ui/ui.h"

namespace kv::app {

class QtUi final : public ui::Ui {
 public:
  QtUi();
  ~QtUi() override;

  // Dialogs are centred on this window.
  void SetWindow(QWidget* window) { window_ = window; }
  // Debug builds check that no question is asked while this thread holds the shop's lock.
  void SetDataMutex(const store::DataMutex* mutex) { mutex_ = mutex; }
  // Where panel lines go (on the interface thread). Lines that come earlier wait for it.
  void SetPanelSink(std::function<void(const std::string&)> sink);
  // Where previews go: the main window's picture area (a null image: its usual picture).
  void SetPictureSink(std::function<void(const QImage&)> sink) { pictureSink_ = std::move(sink); }
  // Looked at before a form shows; true keeps the form from showing (start-up timing).
  void SetFormHook(std::function<bool(const ui::Form&)> hook) { formHook_ = std::move(hook); }

  void Message(std::string_view text, std::string_view caption) override;
  ui::Answer Ask(std::string_view text, std::string_view caption, ui::Buttons buttons) override;
  std::optional<std::string> Prompt(std::string_view question, std::string_view proposed,
                                    ui::PromptKind kind) override;
  std::optional<ui::NameAnswer> NamePrompt(std::string_view caption,
                                           std::string_view groupLabel) override;
  std::optional<int> Select(std::string_view caption, const std::vector<std::string>& lines,
                            int selected) override;
  std::string Run(ui::Form& form) override;
  void Beep() override;
  void Panel(std::string_view line) override;
  void Busy(bool on) override;
  std::optional<std::string> ChooseFile(const ui::FileChoice& choice) override;
  std::optional<ui::Size> ClipboardPictureSize() override;
  std::optional<std::vector<std::uint8_t>> ClipboardPicture(ui::Size size) override;
  void ShowPicture(const std::vector<std::uint8_t>& dib) override;

 private:
  std::function<bool(const ui::Form&)> formHook_;
  void CheckNotLocked() const;
  QWidget* Parent() const;
  void Deliver(const std::string& line);
  bool OnInterfaceThread() const;

  QPointer<QWidget> window_;
  const store::DataMutex* mutex_ = nullptr;
  // Lives on the interface thread; panel lines from other threads are queued to it.
  QObject receiver_;
  std::function<void(const std::string&)> sink_;
  std::function<void(const QImage&)> pictureSink_;
  std::vector<std::string> pending_;
  int busy_ = 0;
  QWidget* busyBox_ = nullptr;
};

}  // namespace kv::app
