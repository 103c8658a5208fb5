// A Printing that keeps every page it is given, so a test reads a receipt like the receipt.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/printing.h"

namespace kv::test {

struct DrawnText {
  int x;
  int y;
  int lineHeight;
  std::string text;
  ui::Align align;
};

class RecordingCanvas : public ui::Canvas {
 public:
  explicit RecordingCanvas(ui::Size page = {4800, 6600}, ui::Size dpi = {600, 600})
      : page_(page), dpi_(dpi) {}

  // Texts drawn on line n (y / line height == n), left to right, joined by one blank.
  std::string Line(int n) const;
  // Every text in drawing order.
  const std::vector<DrawnText>& Texts() const { return texts_; }
  // All the page's text, line by line.
  std::string AllText() const;
  // The first text drawn exactly so. Fails the test when it was never drawn, so a check of its
  // position or alignment cannot pass by finding nothing.
  DrawnText TextAt(std::string_view text) const;
  int pictures = 0;
  int rectangles = 0;
  int lines = 0;
  std::vector<ui::Rect> filled;           // every filled rectangle, in drawing order
  std::vector<std::string> picturePaths;  // every picture asked for, loaded or not

  ui::Size PageSize() const override { return page_; }
  ui::Size Resolution() const override { return dpi_; }
  void SelectFont(const ui::FontSpec& font) override;
  int TextHeight() const override { return fontHeight_; }
  ui::Size TextExtent(std::string_view text) const override;
  void Text(int x, int y, std::string_view text, ui::Align align) override;
  void FillRect(const ui::Rect& rect, ui::Colour) override {
    ++rectangles;
    filled.push_back(rect);
  }
  void Line(int, int, int, int, const ui::Pen&) override { ++lines; }
  void Ellipse(const ui::Rect&, const ui::Pen&) override {}
  bool Picture(const std::string& path, const ui::Rect&) override;

 private:
  ui::Size page_;
  ui::Size dpi_;
  int fontHeight_ = 80;
  int fontWidth_ = 40;
  std::vector<DrawnText> texts_;
};

// Checks the page line by line: each listed line holds its text and every other line up to
// `last` is empty; a mismatch names its line.
void ExpectLines(const RecordingCanvas& page, const std::map<int, std::string>& lines,
                 int last = 60);

struct PrintedDocument {
  std::string title;
  ui::PrintSetup setup;
  std::vector<std::shared_ptr<RecordingCanvas>> pages;
  bool finished = false;
  bool aborted = false;
  bool cancelWindow = false;
};

class RecordingPrinting : public ui::Printing {
 public:
  // What the print dialog answers; nothing means Cancel.
  std::optional<ui::PrintSetup> dialogAnswer = ui::PrintSetup{"Recorder", 1};
  std::vector<std::string> printers = {"Recorder"};
  ui::Size pageSize{4800, 6600};
  int dialogsShown = 0;

  std::vector<PrintedDocument> documents;
  // Page n (0-based) of document d.
  const RecordingCanvas& Page(std::size_t d, std::size_t n) const {
    return *documents.at(d).pages.at(n);
  }

  std::optional<ui::PrintSetup> PrintDialog() override {
    ++dialogsShown;
    return dialogAnswer;
  }
  std::vector<std::string> Printers() override { return printers; }
  std::string DefaultPrinter() override { return printers.empty() ? "" : printers.front(); }
  std::unique_ptr<ui::PrintDocument> Open(const ui::PrintSetup& setup, const std::string& title,
                                          bool cancelWindow = false) override;
  // Pressing "Cancel" in the cancel window after this many pages (0: never).
  int cancelAfterPages = 0;
  // A printer that cannot be opened (Open gives nothing), or whose document cannot be released
  // (Finish fails).
  bool failOpen = false;
  bool failFinish = false;
};

}  // namespace kv::test
