#include "exchange/import.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "exchange/import_format.h"
#include "store/data_file.h"
#include "store/opendata.h"
#include "store/record_files.h"
#include "ui/captions.h"
#include "ui/char_set.h"
#include "ui/fields.h"
#include "ui/form.h"
#include "ui/text.h"
#include "ui/typed_numbers.h"

namespace kv::exchange {

namespace {

constexpr std::size_t kBlock = 1 << 20;

// The chosen file, opened by its own path: choosing and opening it is the clerk's job here.
std::optional<store::DataFile> OpenSource(const std::string& path) {
  const std::filesystem::path p(path);
  return store::DataFile::Open(p.parent_path(), p.filename().string(), store::DataFile::Mode::Read);
}

struct SourceShape {
  ImportShape shape;
  ui::OutsideText text;  // 8-bit text as the shop writes it, or UTF-8 to convert (or refuse)
};

std::optional<SourceShape> CountShape(const store::DataFile& file) {
  ImportShapeCounter counter;
  ui::OutsideTextScan scan;
  std::string block(kBlock, '\0');
  for (std::int64_t offset = 0;;) {
    const std::int64_t n = file.ReadSome(offset, block.data(), block.size());
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    const std::string_view read(block.data(), static_cast<std::size_t>(n));
    counter.Feed(read);
    scan.Feed(read);
    offset += n;
  }
  return SourceShape{counter.Result(), scan.Result()};
}

// The map dialog: one entry per target, starting at DefaultColumnMap. Nothing on Cancel.
std::optional<ImportColumnMap> AskColumnMap(store::Shop& shop, ImportKind kind, int columns) {
  const std::vector<std::string_view> labels = ImportTargetLabels(kind);
  const ImportColumnMap start = DefaultColumnMap(kind, columns);
  ui::Form form;
  form.id = kind == ImportKind::Films ? "EXSE04" : "EXSE08";
  form.caption = kind == ImportKind::Films ? "Film database" : "Member database";
  for (std::size_t t = 0; t < labels.size(); ++t) {
    ui::Field f;
    f.id = "column" + std::to_string(t + 1);
    f.label = std::string(labels[t]);
    f.kind = ui::FieldKind::Number;
    f.text = std::to_string(start[t]);
    f.limit = 5;
    if (t == labels.size() / 2 + 1) f.place = ui::Place::NewColumn;
    form.Add(f);
  }
  form.AddOkCancel();
  // The help file of the original desktop is not part of this program: the button leaves the
  // dialog open.
  form.AddButton("help", "Help");
  form.onButton = [](ui::Form&, const ui::Button& b) { return b.id != "help"; };
  if (shop.ui.Run(form) != "ok") return std::nullopt;
  ImportColumnMap map(labels.size(), 0);
  for (std::size_t t = 0; t < labels.size(); ++t) {
    const auto value = ui::ReadWholeNumber(ui::Typed(form, "column" + std::to_string(t + 1)));
    map[t] = value && *value >= 0 && *value <= columns ? static_cast<int>(*value) : 0;
  }
  return map;
}

// Writes the valid records of the source into the new file; the accepted numbers in `numbers`.
// A UTF-8 source has each line converted to the shop's 8-bit text first, its length counted in
// characters. False when the source could not be read or the new file not written.
template <typename Record, typename ReadLine>
bool CopyRecords(const store::DataFile& source, std::int64_t records, bool utf8,
                 store::WholeFileWriter& out, std::vector<std::int64_t>& numbers,
                 ReadLine readLine) {
  // Each character of the set takes at most three bytes of UTF-8.
  const std::size_t longest = utf8 ? 3 * kLongestImportLine : kLongestImportLine;
  std::string converted;
  // The line in the shop's text; nothing when it is too long.
  const auto text = [&](std::string_view line, bool first) -> std::optional<std::string_view> {
    if (!utf8) return line;
    if (first && line.starts_with(ui::kUtf8Mark)) line.remove_prefix(ui::kUtf8Mark.size());
    std::optional<std::string> eightBit = ui::FromUtf8(line);
    if (!eightBit || eightBit->size() > kLongestImportLine) return std::nullopt;
    converted = std::move(*eightBit);
    return converted;
  };
  std::string block(kBlock, '\0');
  std::string line;      // the line being gathered across blocks
  bool tooLong = false;  // the line has passed the longest imported length
  std::int64_t offset = 0;
  std::int64_t done = 0;
  Record record;
  while (done < records) {
    const std::int64_t n = source.ReadSome(offset, block.data(), block.size());
    if (n < 0) return false;
    if (n == 0) break;  // the file got shorter since it was counted
    offset += n;
    std::string_view rest(block.data(), static_cast<std::size_t>(n));
    while (!rest.empty() && done < records) {
      const std::size_t lf = rest.find('\n');
      const std::string_view piece = rest.substr(0, lf);
      // A line that lies whole in the block is read where it is; only one that runs across
      // blocks is gathered.
      const bool inPlace = lf != std::string_view::npos && line.empty() && !tooLong;
      if (inPlace) {
        tooLong = piece.size() > longest;
      } else if (!tooLong) {
        if (line.size() + piece.size() > longest) {
          tooLong = true;
          line.clear();
        } else {
          line.append(piece);
        }
      }
      if (lf == std::string_view::npos) break;
      rest.remove_prefix(lf + 1);
      const std::optional<std::string_view> shopText =
          tooLong ? std::nullopt : text(inPlace ? piece : std::string_view(line), done == 0);
      ++done;
      if (shopText && readLine(*shopText, record)) {
        if (!out.Write(&record, sizeof record)) return false;
        numbers.push_back(record.number);
      }
      line.clear();
      tooLong = false;
    }
  }
  return true;
}

// What the clerk chose: the kind of file to replace, the source, its shape and the column map.
struct ImportChoice {
  ImportKind kind = ImportKind::Films;
  std::string path;
  ImportShape shape;
  bool utf8 = false;  // the source is UTF-8, converted line by line
  ImportColumnMap map;
};

// The source's records and fields, counted, and how its text is written; nothing (with the
// message shown) when it cannot be read, is empty or holds text the shop's set cannot.
std::optional<SourceShape> AskShape(store::Shop& shop, const std::string& path) {
  std::optional<SourceShape> shape;
  {
    std::optional<store::DataFile> source = OpenSource(path);
    if (!source) {
      shop.ui.Message("File not present.", ui::kFatalError);
      return std::nullopt;
    }
    if (source->Size() == 0) {
      (void)shop.ui.Ask("File has no content", ui::kProblem, ui::Buttons::OkCancel);
      return std::nullopt;
    }
    shape = CountShape(*source);
  }
  if (!shape) {
    shop.ui.Message("File not present.", ui::kFatalError);
    return std::nullopt;
  }
  if (const std::optional<std::string> refused = ui::RefusalOf(shape->text)) {
    shop.ui.Message(*refused, ui::kProblem);
    return std::nullopt;
  }
  if (shape->shape.records == 0 || shape->shape.columns == 0) {
    shop.ui.Message("Non recognised format", ui::kProblem);
    return std::nullopt;
  }
  return shape;
}

// The first phase: which file, from where, confirmed twice, and its column map. Nothing when the
// clerk stops or the source will not do.
std::optional<ImportChoice> AskImport(store::Shop& shop) {
  std::error_code ec;
  if (!std::filesystem::is_directory(shop.dataDir, ec)) {
    shop.ui.Message("Unable to locate directory.", ui::kProblem);
    return std::nullopt;
  }
  const std::optional<std::string> which =
      shop.ui.Prompt("Enter 1 to import films, 2 to import members", "1");
  if (!which || which->empty() || ((*which)[0] != '1' && (*which)[0] != '2')) return std::nullopt;
  ImportChoice choice;
  choice.kind = (*which)[0] == '1' ? ImportKind::Films : ImportKind::Members;

  const std::optional<std::string> path = shop.ui.ChooseFile(
      {.mode = ui::FileChoice::Mode::Open,
       .caption = "Open",
       .directory = shop.dataDir.string(),
       .filters = {{"Text files (*.TXT)", "*.txt"}, {"All Files (*.*)", "*.*"}}});
  if (!path) return std::nullopt;
  choice.path = *path;

  const std::optional<SourceShape> source = AskShape(shop, choice.path);
  if (!source) return std::nullopt;
  choice.shape = source->shape;
  choice.utf8 = source->text.kind == ui::OutsideText::Kind::Utf8;
  const ImportShape* shape = &choice.shape;
  const std::string text = ui::Format("%lld records of %d fields",
                                      static_cast<long long>(shape->records), shape->columns);
  if (shop.ui.Ask(text, "File import", ui::Buttons::OkCancel) != ui::Answer::Ok)
    return std::nullopt;
  if (shop.ui.Ask("All existing data will be lost.", "Warning", ui::Buttons::OkCancel) !=
      ui::Answer::Ok)
    return std::nullopt;

  std::optional<ImportColumnMap> map = AskColumnMap(shop, choice.kind, shape->columns);
  if (!map || (*map)[0] == 0) return std::nullopt;
  choice.map = std::move(*map);
  return choice;
}

// The source's valid records, mapped, into the new file, their numbers into `numbers`. A file
// without records is refused at start, so none valid writes one deleted slot, as a new shop's
// file holds. False when the source could not be read or the new file not written.
bool WriteRecords(const store::DataFile& source, const ImportChoice& choice,
                  store::WholeFileWriter& out, std::vector<std::int64_t>& numbers) {
  const ImportColumnMap& map = choice.map;
  const std::int64_t records = choice.shape.records;
  if (choice.kind == ImportKind::Films) {
    if (!CopyRecords<store::FilmRecord>(source, records, choice.utf8, out, numbers,
                                        [&](std::string_view line, store::FilmRecord& r) {
                                          return ReadFilmLine(line, map, r);
                                        }))
      return false;
    const store::FilmRecord deleted = store::DeletedFilmRecord();
    return !numbers.empty() || out.Write(&deleted, sizeof deleted);
  }
  if (!CopyRecords<store::MemberRecord>(source, records, choice.utf8, out, numbers,
                                        [&](std::string_view line, store::MemberRecord& r) {
                                          return ReadMemberLine(line, map, r);
                                        }))
    return false;
  const store::MemberRecord deleted = store::DeletedMemberRecord();
  return !numbers.empty() || out.Write(&deleted, sizeof deleted);
}

// The second phase, under the lock: the data file replaced by the source's valid records and
// its index rebuilt. The numbers of the records written, or nothing (with the message shown)
// when the old file stays. A file replaced but not indexed is reported and still returned: the
// program closes down all the same.
std::optional<std::vector<std::int64_t>> ReplaceDataFile(store::Shop& shop,
                                                         const ImportChoice& choice) {
  const std::string_view dataName =
      choice.kind == ImportKind::Films ? store::kFilmFile : store::kMemberFile;
  const std::string cannotOpen = "Unable to open " + std::string(dataName);
  const std::string cannotWrite = "Unable to write " + std::string(dataName);
  std::vector<std::int64_t> numbers;
  numbers.reserve(static_cast<std::size_t>(choice.shape.records) + 10);
  // Clients must not read the file while it is replaced, nor the index while it is rebuilt.
  store::DataLock lock(shop.dataMutex);
  std::optional<store::DataFile> source = OpenSource(choice.path);
  if (!source) {
    lock.Release();
    shop.ui.Message("File not present.", ui::kFatalError);
    return std::nullopt;
  }
  // Every commit is written out first: a replay after a crash must never put the images of
  // the old file over the new one.
  if (!shop.journal->Checkpoint(lock, shop)) {
    lock.Release();
    shop.ui.Message(cannotWrite, ui::kProblem);
    return std::nullopt;
  }
  // The new file goes beside the old one and replaces it only once it is whole.
  std::optional<store::WholeFileWriter> out =
      store::WholeFileWriter::Open(shop.files, shop.dataDir, dataName);
  if (!out) {
    lock.Release();
    shop.ui.Message(cannotOpen, ui::kProblem);
    return std::nullopt;
  }
  const bool copied = WriteRecords(*source, choice, *out, numbers);
  if (!copied || !out->Commit()) {
    lock.Release();
    shop.ui.Message(cannotWrite, ui::kProblem);
    return std::nullopt;
  }
  const bool indexed = choice.kind == ImportKind::Films ? store::ReloadFilmIndex(lock, shop)
                                                        : store::ReloadMemberIndex(lock, shop);
  if (!indexed) {
    lock.Release();
    shop.ui.Message(cannotOpen, ui::kProblem);
  }
  return numbers;
}

// The first number the new file holds twice, if any, for the clerk to put right.
void ReportDuplicate(store::Shop& shop, std::vector<std::int64_t>& numbers) {
  if (numbers.size() < 2) return;
  // A file in number order, the usual one, needs no sort.
  if (!std::is_sorted(numbers.begin(), numbers.end())) std::sort(numbers.begin(), numbers.end());
  const auto twin = std::adjacent_find(numbers.begin(), numbers.end());
  if (twin != numbers.end())
    shop.ui.Message(ui::Format("Item %lld duplicated", static_cast<long long>(*twin)),
                    "Import inconsistancy");
}

}  // namespace

void Import(store::Shop& shop) {
  const std::optional<ImportChoice> choice = AskImport(shop);
  if (!choice) return;
  std::optional<std::vector<std::int64_t>> numbers = ReplaceDataFile(shop, *choice);
  if (!numbers) return;
  ReportDuplicate(shop, *numbers);
  shop.ui.Message("Kavendo will now close down", "File import complete");
  shop.closeDownRequested = true;
}

}  // namespace kv::exchange
