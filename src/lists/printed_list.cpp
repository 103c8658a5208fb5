/*
 * Asks for a print range and drives a PrintedList page by page. AskPrintRange yields the numbers,
 * PrintList has the print job call back for each page, and the list's FillPage says whether more
 * follows. EndOfWalk turns the outcome of an index walk into that answer.
 */
#include "lists/printed_list.h"

#include "printing/print_job.h"
#include "printing/printer_settings.h"
#include "ui/captions.h"
#include "ui/typed_numbers.h"

namespace kv::lists {

ui::Field NumberEntry(std::string id, std::string label, std::string text, int limit) {
  ui::Field f;
  f.id = std::move(id);
  f.label = std::move(label);
  f.kind = ui::FieldKind::Number;
  f.text = std::move(text);
  f.limit = limit;
  return f;
}

// Relies on the index being in number order, so that its last entry holds the highest.
std::int64_t HighestNumber(const store::RecordIndex& index) {
  if (index.Size() == 0) return 0;
  const std::int64_t last = index.At(index.Size() - 1).number;
  return last > 0 ? last : 0;
}

std::optional<PrintRange> AskPrintRange(store::Shop& shop, std::int64_t highest) {
  std::int64_t size = 0;
  {
    store::DataLock lock(shop.dataMutex);
    size = shop.config.Setting(store::setting::kListFontSize);
  }
  ui::Form form;
  form.id = "PS2";
  form.caption = "Print";
  form.Add(NumberEntry("from", "From", "1", 19));
  // With nothing on record the range is the first number alone.
  form.Add(NumberEntry("to", "To", std::to_string(highest > 0 ? highest : 1), 19));
  printing::AddListFontFields(form, size);
  form.AddOkCancel();
  if (shop.ui.Run(form) != "ok") return std::nullopt;

  // The font size is stored before the range is checked, so it is kept even after "Outside range".
  if (const auto chosen = printing::ListFontFromFields(form)) {
    store::DataLock lock(shop.dataMutex);
    shop.config.Setting(store::setting::kListFontSize) = *chosen;
  }
  const auto from = ui::ReadWholeNumber(form["from"].text);
  const auto to = ui::ReadWholeNumber(form["to"].text);
  // 5 to 5 is a range of one number; 5 to 4 is refused.
  if (!from || !to || *from < 1 || *from > kMaxListNumber || *to < *from || *to > kMaxListNumber) {
    shop.ui.Message("Outside range", ui::kProblem);
    return std::nullopt;
  }
  return PrintRange{*from, *to};
}

// Call it with the DataMutex released, since it may show a message.
PageEnd EndOfWalk(store::Shop& shop, WalkEnd end, std::string_view file) {
  switch (end) {
    case WalkEnd::Stopped:
      return PageEnd::More;
    case WalkEnd::Ended:
      return PageEnd::Done;
    case WalkEnd::NotPresent:
    case WalkEnd::ReadFailed:
      break;
  }
  shop.ui.Message(NotPresentText(file), ui::kFatalError);
  return PageEnd::Failed;
}

bool PrintList(store::Shop& shop, PrintedList& list) {
  // Taken once, so every page carries the same date and heading.
  const ListPageSettings settings = ListPageSettingsOf(shop);
  const std::string lead = list.Lead(settings);
  bool failed = false;
  const bool printed = printing::PagedPrintJob(shop, [&](ui::Canvas& canvas, int& pageNumber) {
    if (pageNumber == 1) list.Restart();
    ListPage page(canvas, settings, ListPage::Lead{lead}, pageNumber);
    if (failed) return;  // a file fault ends the job on this page
    switch (list.FillPage(shop, page)) {
      case PageEnd::More:
        // Only More moves the page number on; leaving it as it is tells the job that the list has
        // ended.
        ++pageNumber;
        break;
      case PageEnd::Done:
        page.EndOutput();
        break;
      case PageEnd::Failed:
        failed = true;
        break;
    }
  });
  return printed && !failed;
}

}  // namespace kv::lists
