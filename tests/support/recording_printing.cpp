/*
 * Keeps printed output in memory so that a test can check it as text. Open adds a PrintedDocument
 * to the printing's list and hands back a writer that refers to that entry by index. Each
 * StartPage adds a canvas there, and the canvas stores the texts drawn on it with their position
 * and line height. Line, AllText and TextAt then rebuild the page from those stored texts,
 * whatever order they were drawn in.
 */
#include "support/recording_printing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>

namespace kv::test {

// Sizes of zero or less fall back: height to 80, width to half the height. A font of height 120
// and width 0 measures 60 per character.
void RecordingCanvas::SelectFont(const ui::FontSpec& font) {
  fontHeight_ = font.height > 0 ? font.height : 80;
  fontWidth_ = font.width > 0 ? font.width : fontHeight_ / 2;
}

// Each byte counts as one character of equal width, so ten of them in the starting font measure
// 400 by 80.
ui::Size RecordingCanvas::TextExtent(std::string_view text) const {
  return {static_cast<int>(text.size()) * fontWidth_, fontHeight_};
}

// The line height is stored with the text, since a later SelectFont must not move it to another
// line.
void RecordingCanvas::Text(int x, int y, std::string_view text, ui::Align align) {
  texts_.push_back(DrawnText{x, y, fontHeight_, std::string(text), align});
}

bool RecordingCanvas::Picture(const std::string& path, const ui::Rect&) {
  ++pictures;
  picturePaths.push_back(path);
  // With the error code, a path that cannot be looked up gives false instead of throwing.
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

std::string RecordingCanvas::Line(int n) const {
  std::vector<const DrawnText*> hits;
  for (const auto& t : texts_)
    if (t.lineHeight > 0 && t.y / t.lineHeight == n) hits.push_back(&t);
  std::stable_sort(hits.begin(), hits.end(),
                   [](const DrawnText* a, const DrawnText* b) { return a->x < b->x; });
  std::string out;
  for (const auto* t : hits) {
    if (!out.empty()) out += ' ';
    out += t->text;
  }
  return out;
}

DrawnText RecordingCanvas::TextAt(std::string_view text) const {
  for (const DrawnText& t : texts_)
    if (t.text == text) return t;
  // The failure does not end the test, so the caller still gets a record, with a position no check
  // should match.
  ADD_FAILURE() << "never drawn: \"" << text << "\"\n" << AllText();
  return DrawnText{-1, -1, 0, std::string(text), ui::Align::Left};
}

// Entries of `lines` above `last` are not compared, so `last` must reach the highest one.
void ExpectLines(const RecordingCanvas& page, const std::map<int, std::string>& lines, int last) {
  for (int n = 0; n <= last; ++n) {
    auto it = lines.find(n);
    EXPECT_EQ(page.Line(n), it == lines.end() ? "" : it->second) << "line " << n;
  }
}

// Groups by exact y, unlike Line: at height 80, texts at y 160 and 165 are both on Line(2) but
// come out here as two rows.
std::string RecordingCanvas::AllText() const {
  std::map<int, std::vector<const DrawnText*>> byY;
  for (const auto& t : texts_) byY[t.y].push_back(&t);
  std::string out;
  for (auto& [y, row] : byY) {
    std::stable_sort(row.begin(), row.end(),
                     [](const DrawnText* a, const DrawnText* b) { return a->x < b->x; });
    for (std::size_t i = 0; i < row.size(); ++i) out += (i ? " " : "") + row[i]->text;
    out += '\n';
  }
  return out;
}

namespace {

// Holds the list and an index, not a pointer to the entry, because a later Open may move the
// entries as the list grows. The RecordingPrinting must outlive this document.
class RecordingDocument : public ui::PrintDocument {
 public:
  RecordingDocument(std::vector<PrintedDocument>& docs, std::size_t index, ui::Size page,
                    int cancelAfter, bool failFinish)
      : docs_(docs),
        index_(index),
        page_(page),
        cancelAfter_(cancelAfter),
        failFinish_(failFinish) {}
  ui::Canvas& StartPage() override {
    // Pages are held by pointer, so the canvas returned stays where it is when more pages are
    // added.
    docs_[index_].pages.push_back(std::make_shared<RecordingCanvas>(page_));
    return *docs_[index_].pages.back();
  }
  void EndPage() override {}
  bool Finish() override {
    if (failFinish_) return false;
    docs_[index_].finished = true;
    return true;
  }
  void Abort() override { docs_[index_].aborted = true; }
  // Counts pages started, not ended: with cancelAfter_ 2 it turns true as soon as the second
  // StartPage has run.
  bool Cancelled() override {
    return cancelAfter_ > 0 && static_cast<int>(docs_[index_].pages.size()) >= cancelAfter_;
  }

 private:
  std::vector<PrintedDocument>& docs_;
  std::size_t index_;
  ui::Size page_;
  int cancelAfter_;
  bool failFinish_;
};

}  // namespace

std::unique_ptr<ui::PrintDocument> RecordingPrinting::Open(const ui::PrintSetup& setup,
                                                           const std::string& title,
                                                           bool cancelWindow) {
  // A failed open leaves no entry in `documents`.
  if (failOpen) return nullptr;
  documents.push_back(PrintedDocument{title, setup, {}, false, false, cancelWindow});
  // The page size and the faults are copied here, so changing them later affects the next
  // document, not this one.
  return std::make_unique<RecordingDocument>(documents, documents.size() - 1, pageSize,
                                             cancelAfterPages, failFinish);
}

}  // namespace kv::test
