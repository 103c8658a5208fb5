/*
 * Writes a range of film or member records to a text or web file that the clerk names. Export asks
 * for the options, then the file name, then the fields, and a Cancel at any of these ends it
 * before a file is opened. WriteRange then walks the index from the start number to the finish
 * number under the data mutex, and has each record's line written into a block that goes out when
 * full. The output is committed only after the last block was written. The chosen category is kept
 * in ExportMemory, which belongs to the caller and lasts beyond one export.
 */
#include "exchange/export.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "exchange/export_format.h"
#include "store/data_file.h"
#include "store/record_files.h"
#include "store/slot_reader.h"
#include "ui/captions.h"
#include "ui/form.h"

namespace kv::exchange {

namespace {

// Serves both as the width of the range entries and as the number of characters read from them.
constexpr int kNumberEntry = 19;

// The order is that of ExportOptions::fields: the tick beside label i is stored in entry i, so
// moving a label makes its box choose another field.
const char* const kFilmFields[kChoosableFields] = {
    "Number", "Title",       "Category",      "Certificate", "Supplier",
    "Format", "Charge band", "Purchase date", "Cost",        "Rentals"};
const char* const kMemberFields[kChoosableFields] = {
    "Number",    "Title",     "Initial",   "Name",      "Address 1",
    "Address 2", "Address 3", "Address 4", "Telephone", "Comment"};

// The first 19 characters of an entry read as a number: blanks, a sign and digits as far as
// they go, 0 when there are none.
std::int64_t EntryNumber(std::string_view text) {
  // Blanks and the sign count towards the 19 characters too.
  text = text.substr(0, kNumberEntry);
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  // Either sign is stepped over, but only a minus is remembered: "-12a" gives -12, "+7" gives 7
  // and "a5" gives 0.
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  std::int64_t v = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    // Tested before the multiplication, so that ten times v plus any digit still fits. Nineteen
    // nines stop after the eighteenth, and the number is what was read until then.
    if (v > (INT64_MAX - 9) / 10) break;
    v = v * 10 + (text[i] - '0');
  }
  return negative ? -v : v;
}

ui::Field Radio(std::string id, std::string label, std::vector<std::string> choices,
                std::string group) {
  ui::Field f;
  f.id = std::move(id);
  f.label = std::move(label);
  f.kind = ui::FieldKind::Radio;
  f.choices = std::move(choices);
  // The first choice is the preset one, so the dialog opens on Films, All, Text and Small.
  f.choice = 0;
  f.group = std::move(group);
  return f;
}

ui::Field Check(std::string id, std::string label, bool on, std::string group = {}) {
  ui::Field f;
  f.id = std::move(id);
  f.label = std::move(label);
  f.kind = ui::FieldKind::Check;
  f.checked = on;
  f.group = std::move(group);
  return f;
}

// The HTML options only for a web page; the film type only for films, its list only for one
// category.
void FollowChoices(ui::Form& form) {
  // These numbers are places in the choice lists given to Radio: 1 is "Web" in the format list and
  // 0 is "Films" in the kind list. A change in the order there must be followed here and where
  // AskOptions reads the form.
  const bool web = form["format"].choice == 1;
  const bool films = form["kind"].choice == 0;
  for (const char* id : {"boldNumber", "boldTitle", "textSize"}) form[id].enabled = web;
  form["filmType"].enabled = films;
  form["category"].enabled = films && form["filmType"].choice == 1;
}

// The export dialog; nothing on Cancel.
std::optional<ExportOptions> AskOptions(store::Shop& shop, ExportMemory& memory) {
  std::vector<std::string> codes;
  {
    // Held only while the codes are copied, so the dialog runs without the lock.
    store::DataLock lock(shop.dataMutex);
    for (int k = 1; k <= 18; ++k) codes.push_back(shop.config.CategoryCode(k));
  }
  // The list shows this sorted copy, and the clerk's pick is a place in it, not the category's
  // number in the settings.
  std::sort(codes.begin(), codes.end());

  ui::Form form;
  form.id = "EXPORT";
  form.caption = "Export";
  ui::Field start;
  start.id = "start";
  start.label = "Start";
  start.text = "1";
  start.group = "Range";
  start.width = kNumberEntry;
  form.Add(start);
  // Copied once `start` is filled in, so it takes over the group and width and needs only its own
  // id, label and text.
  ui::Field finish = start;
  finish.id = "finish";
  finish.label = "Finish";
  finish.text = "2";
  form.Add(finish);
  form.Add(Radio("kind", "Records", {"Films", "Members"}, "Range"));
  form.Add(Radio("filmType", "Film type", {"All", "Category"}, "Film type"));
  ui::Field list;
  list.id = "category";
  list.label = "Category codes";
  list.kind = ui::FieldKind::ListBox;
  list.choices = codes;
  list.group = "Film type";
  form.Add(list);
  // The records on the left, how they are written on the right: two columns of like height.
  form.Add(Radio("format", "Format", {"Text", "Web"}, "Format")).place = ui::Place::NewColumn;
  form.Add(Check("boldNumber", "Bold number", true, "HTML"));
  form.Add(Check("boldTitle", "Bold title", true, "HTML"));
  form.Add(Radio("textSize", "Text size", {"Small", "Medium", "Large"}, "Text size"));
  form.AddOkCancel();
  // Sets which fields are enabled for the opening choices; from then on the edit handler does it.
  FollowChoices(form);
  form.onEdit = [](ui::Form& f, ui::Field&) { FollowChoices(f); };
  if (shop.ui.Run(form) != "ok") return std::nullopt;

  ExportOptions o;
  o.start = EntryNumber(form["start"].text);
  o.finish = EntryNumber(form["finish"].text);
  o.kind = form["kind"].choice == 1 ? ExportKind::Members : ExportKind::Films;
  o.format = form["format"].choice == 1 ? ExportFormat::Web : ExportFormat::Text;
  // The film type can still stand on "Category" after a switch to Members, as disabling a field
  // does not reset it, so the kind is tested as well.
  o.oneCategory = o.kind == ExportKind::Films && form["filmType"].choice == 1;
  // With nothing picked in the list, the code remembered from an earlier export is used again.
  const int picked = form["category"].choice;
  if (o.oneCategory && picked >= 0 && picked < static_cast<int>(codes.size()))
    memory.category = codes[static_cast<std::size_t>(picked)];
  o.category = memory.category;
  o.boldNumber = form["boldNumber"].checked;
  o.boldTitle = form["boldTitle"].checked;
  const int size = form["textSize"].choice;
  o.textSize = size == 2 ? TextSize::Large : size == 1 ? TextSize::Medium : TextSize::Small;
  return o;
}

// The field dialog; false on Cancel.
bool AskFields(store::Shop& shop, ExportOptions& o) {
  const bool films = o.kind == ExportKind::Films;
  ui::Form form;
  form.id = films ? "EXSE00" : "EXSE02";
  form.caption = films ? "Film database" : "Member database";
  for (int i = 0; i < kChoosableFields; ++i)
    form.Add(
        Check("field" + std::to_string(i + 1), films ? kFilmFields[i] : kMemberFields[i], true));
  ui::Field entire = Check("entire", "Export entire", false, "Export entire");
  entire.place = ui::Place::NewColumn;
  form.Add(entire);
  ui::Field note;
  note.id = "note";
  note.kind = ui::FieldKind::Label;
  note.text =
      "The above will export the entire contents of the item, not just those detailed to the "
      "left. If selected, it is not necessary to 'check' the individual boxes. Does not apply "
      "to HTML.";
  note.group = "Export entire";
  note.width = 30;
  form.Add(note);
  form.Add(Check("tab", "TAB delimiter (comma is default)", false));
  form.AddOkCancel();
  if (shop.ui.Run(form) != "ok") return false;
  // The ids count from 1 and the array from 0, so "field1" goes to entry 0.
  for (int i = 0; i < kChoosableFields; ++i)
    o.fields[static_cast<std::size_t>(i)] = form["field" + std::to_string(i + 1)].checked;
  o.entire = form["entire"].checked;
  o.tab = form["tab"].checked;
  return true;
}

// DataFileMissing also stands for a record that could not be read, and OutputFailed for a failed
// write or commit as well as a failed opening.
enum class Written { Done, NoItems, DataFileMissing, OutputFailed };

// Steps 5 to 9 under the DataMutex: the records of the range into the output file.
template <typename Record, typename Index, typename WriteLine, typename Keep>
Written WriteRange(const store::DataLock& lock, const store::Shop& shop, const Index& index,
                   const ExportOptions& o, const std::filesystem::path& path, WriteLine writeLine,
                   Keep keep) REQUIRES(shop.dataMutex) {
  // Relies on FindPosition giving the first entry at or after the start number. With items 10 and
  // 20 on file, the range 12 to 15 lands on 20, which is past the finish, so the answer is NoItems
  // before any output file is opened.
  std::size_t pos = index.FindPosition(o.start);
  if (pos == index.Terminator() || index.At(pos).number > o.finish) return Written::NoItems;
  auto reader = store::RecordSlotReader<Record>::Open(lock, shop);
  if (!reader) return Written::DataFileMissing;
  // "FILM.TXT" goes into the data directory and "out/FILM.TXT" into "out" below it, while an
  // absolute path is used as it stands.
  const std::filesystem::path dir =
      path.has_parent_path()
          ? (path.is_absolute() ? path.parent_path() : shop.dataDir / path.parent_path())
          : shop.dataDir;
  auto out = store::WholeFileWriter::Open(dir, path.filename().string());
  if (!out) return Written::OutputFailed;
  // Lines are written straight into one block, which goes out whenever it is full.
  constexpr std::size_t kBlock = 1 << 20;
  // The block is emptied as soon as it holds kBlock bytes, so each line starts with at least
  // kLongestExportLine bytes free. Nothing checks the space while writing: a line or a text given
  // to `put` must not be longer than that.
  std::vector<char> block(kBlock + kLongestExportLine);
  char* const start = block.data();
  char* end = start;
  auto put = [&](std::string_view text) {
    std::memcpy(end, text.data(), text.size());
    end += text.size();
  };
  if (o.format == ExportFormat::Web) put(WebFileStart(o));
  Record record;
  for (; pos < index.Terminator(); ++pos) {
    const store::IndexEntry e = index.At(pos);
    // The index is in number order, so the first number past the finish ends the walk.
    if (e.number > o.finish) break;
    if (!reader->Read(e.slot, record)) return Written::DataFileMissing;
    // The category is looked at only now, so a range with items but none of the chosen category
    // still produces a file and answers Done, not NoItems.
    if (!keep(record)) continue;
    end = writeLine(record, end);
    if (static_cast<std::size_t>(end - start) >= kBlock) {
      if (!out->Write(start, static_cast<std::size_t>(end - start))) return Written::OutputFailed;
      end = start;
    }
  }
  if (o.format == ExportFormat::Web) put(WebFileEnd());
  // Writes what is left in the block. Commit is not reached when this write fails.
  if (!out->Write(start, static_cast<std::size_t>(end - start)) || !out->Commit())
    return Written::OutputFailed;
  return Written::Done;
}

}  // namespace

void Export(store::Shop& shop, ExportMemory& memory) {
  std::optional<ExportOptions> options = AskOptions(shop, memory);
  if (!options) return;
  ExportOptions& o = *options;
  // An empty entry reads as 0 and is refused here. Equal start and finish are allowed and export a
  // single number.
  if (o.start < 1 || o.finish < o.start) {
    shop.ui.Message("Invalid range", ui::kProblem);
    return;
  }
  const bool films = o.kind == ExportKind::Films;
  const bool web = o.format == ExportFormat::Web;
  const std::optional<std::string> name =
      shop.ui.Prompt(films ? "Enter the film file path/name:" : "Enter the member file path/name:",
                     films ? (web ? "FILM.HTM" : "FILM.TXT") : (web ? "MEMBER.HTM" : "MEMBER.TXT"),
                     ui::PromptKind::AsTyped);  // a path keeps its case and length
  if (!name || name->empty()) return;
  if (!AskFields(shop, o)) return;

  // The file the clerk named, beside the data files unless the name says where.
  const std::filesystem::path path(*name);
  Written result;
  {
    // Held for the whole walk, so the index and the records cannot change between two lines, and
    // let go before a message waits for the clerk.
    store::DataLock lock(shop.dataMutex);
    if (films)
      result = WriteRange<store::FilmRecord>(
          lock, shop, shop.films, o, path,
          [&](const store::FilmRecord& f, char* to) { return WriteFilmLine(o, f, to); },
          [&](const store::FilmRecord& f) { return !o.oneCategory || f.category == o.category; });
    else
      result = WriteRange<store::MemberRecord>(
          lock, shop, shop.members, o, path,
          [&](const store::MemberRecord& m, char* to) { return WriteMemberLine(o, m, to); },
          [](const store::MemberRecord&) { return true; });
  }
  switch (result) {
    case Written::NoItems:
      shop.ui.Message("No items in range.", ui::kProblem);
      return;
    case Written::DataFileMissing:
      shop.ui.Message(films ? store::kFilmNotPresent : store::kMemberNotPresent, ui::kFatalError);
      return;
    case Written::OutputFailed:
      shop.ui.Message("Unable to open file.", ui::kProblem);
      return;
    case Written::Done:
      shop.ui.Message("Complete.", "File export");
      return;
  }
}

}  // namespace kv::exchange
