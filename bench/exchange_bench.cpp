// Import of a 1,000,000-line film file and export of 1,000,000 films as text and as a web page,
// each against
// copying the same bytes sequentially in the same run (reading the text file and writing it to
// a new file through the same file layer, flushed as the exchange flushes).
//
// `x_yardstick` is each one's time over the copy of its own text file. Import also writes the
// 260-byte film records, about four times the text's bytes, so it is also reported as
// `x_written`: its time over reading the text and writing the bytes of film.dat sequentially.
// Export also reads film.dat, so it is also reported as `x_read_written`: its time over reading
// film.dat and copying its own text (or page).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "bench_support.h"
#include "exchange/export.h"
#include "exchange/import.h"
#include "seed_shop.h"
#include "shell/console_ui.h"
#include "store/data_file.h"
#include "store/opendata.h"
#include "store/shop.h"
#include "ui/form.h"

namespace {

using namespace kv;

constexpr std::int64_t kFilms = 1000000;

// Answers the import and export dialogues: films, the file of `path`, every default, and the
// whole range for the export.
class BenchUi final : public shell::ConsoleUi {
 public:
  std::string path;
  bool web = false;  // the export writes a web page
  int messages = 0;
  std::string lastMessage;
  void Message(std::string_view text, std::string_view) override {
    ++messages;
    lastMessage = text;
  }
  ui::Answer Ask(std::string_view, std::string_view, ui::Buttons) override {
    return ui::Answer::Ok;
  }
  std::optional<std::string> Prompt(std::string_view question, std::string_view,
                                    ui::PromptKind) override {
    if (question.starts_with("Enter 1")) return std::string("1");
    return path;
  }
  std::optional<std::string> ChooseFile(const ui::FileChoice&) override { return path; }
  std::string Run(ui::Form& form) override {
    if (form.id == "EXPORT") {
      form["finish"].text = "9999999999999";
      form["format"].choice = web ? 1 : 0;
    }
    return "ok";
  }
  void Panel(std::string_view) override {}
};

struct Bench {
  std::filesystem::path dir;
  BenchUi ui;
  ui::SystemClock clock;
  shell::NoPrinting printing;
  std::unique_ptr<store::Shop> shop;
  double copyImportText = 0;  // seconds: the import file copied
  double writeFilmBytes = 0;  // seconds: the import file read, film.dat's bytes written
  double readFilmFile = 0;    // seconds: film.dat read

  Bench() {
    dir = std::filesystem::temp_directory_path() /
          ("kv-exchange-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // The import replaces film.dat, so a shop named by KV_BENCH_SHOP is worked on as a copy.
    const char* given = std::getenv("KV_BENCH_SHOP");
    if (given && *given && std::filesystem::exists(std::filesystem::path(given) / "film.dat")) {
      std::error_code ec;
      std::filesystem::copy(given, dir, std::filesystem::copy_options::recursive, ec);
      if (ec) {
        std::fprintf(stderr, "Cannot copy %s: %s\n", given, ec.message().c_str());
        std::abort();
      }
    } else {
      const std::string error = seed::MakeLargeShop(dir, {kFilms, 1, 1}, clock.Now());
      if (!error.empty()) {
        std::fprintf(stderr, "%s\n", error.c_str());
        std::abort();
      }
    }
    shop = std::make_unique<store::Shop>(dir, ui, clock, printing);
    if (!store::Opendata(*shop)) {
      std::fprintf(stderr, "Opendata: %s\n", ui.lastMessage.c_str());
      std::abort();
    }
    // The import file: one film a line, every mapped column filled.
    auto out = store::WholeFileWriter::Open(dir, "import.txt");
    char line[160];
    for (std::int64_t n = 1; n <= kFilms; ++n) {
      const int len =
          std::snprintf(line, sizeof line,
                        "%lld,Film title number %lld,dra,15,sup,vhs,%lld,01/02/2026,"
                        "%lld.99,%lld,Actor %lld\r\n",
                        static_cast<long long>(n), static_cast<long long>(n),
                        static_cast<long long>(n % 8 + 1), static_cast<long long>(n % 20),
                        static_cast<long long>(n % 50), static_cast<long long>(n));
      if (!out || !out->Write(line, static_cast<std::size_t>(len))) std::abort();
    }
    if (!out->Commit()) std::abort();
  }
  ~Bench() {
    shop.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

Bench& Shared() {
  static Bench bench;
  return bench;
}

using bench::SecondsSince;

// Reads `name` in 1 MB blocks.
void ReadAll(const std::filesystem::path& dir, const char* name) {
  auto in = store::DataFile::Open(dir, name, store::DataFile::Mode::Read);
  if (!in) std::abort();
  std::string block(1 << 20, '\0');
  for (std::int64_t offset = 0;;) {
    const std::int64_t n = in->ReadSome(offset, block.data(), block.size());
    if (n < 0) std::abort();
    if (n == 0) break;
    benchmark::DoNotOptimize(block.data());
    offset += n;
  }
}

// Reads `from` in 1 MB blocks and writes `factor` times its bytes to `to`, flushed and renamed.
void Copy(const std::filesystem::path& dir, const char* from, const char* to, double factor = 1) {
  auto in = store::DataFile::Open(dir, from, store::DataFile::Mode::Read);
  auto out = store::WholeFileWriter::Open(dir, to);
  if (!in || !out) std::abort();
  std::string block(1 << 20, '\0');
  for (std::int64_t offset = 0;;) {
    const std::int64_t n = in->ReadSome(offset, block.data(), block.size());
    if (n < 0) std::abort();
    if (n == 0) break;
    for (double left = factor; left > 0; left -= 1) {
      const auto part = static_cast<std::size_t>(static_cast<double>(n) * std::min(left, 1.0));
      if (!out->Write(block.data(), part)) std::abort();
    }
    offset += n;
  }
  if (!out->Commit()) std::abort();
}

void BM_CopyTextFiles(benchmark::State& state) {
  Bench& b = Shared();
  const double textBytes = static_cast<double>(std::filesystem::file_size(b.dir / "import.txt"));
  const double filmBytes = static_cast<double>(kFilms) * sizeof(store::FilmRecord);
  double import = 0, film = 0, read = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    Copy(b.dir, "import.txt", "copy.txt");
    import += SecondsSince(start);
    start = std::chrono::steady_clock::now();
    Copy(b.dir, "import.txt", "copy.dat", filmBytes / textBytes);
    film += SecondsSince(start);
    start = std::chrono::steady_clock::now();
    ReadAll(b.dir, "film.dat");
    read += SecondsSince(start);
  }
  const auto n = static_cast<double>(state.iterations());
  b.copyImportText = import / n;
  b.writeFilmBytes = film / n;
  b.readFilmFile = read / n;
  // The yardsticks themselves, to read the ratios against.
  state.counters["import_text_ms"] = b.copyImportText * 1000;
  state.counters["film_bytes_ms"] = b.writeFilmBytes * 1000;
  state.counters["film_read_ms"] = b.readFilmFile * 1000;
}

void BM_ImportFilms(benchmark::State& state) {
  Bench& b = Shared();
  b.ui.path = (b.dir / "import.txt").string();
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    exchange::Import(*b.shop);
    seconds += SecondsSince(start);
  }
  if (b.shop->films.liveCount != kFilms) std::abort();
  const double each = seconds / static_cast<double>(state.iterations());
  if (b.copyImportText > 0) state.counters["x_yardstick"] = each / b.copyImportText;
  if (b.writeFilmBytes > 0) state.counters["x_written"] = each / b.writeFilmBytes;
}

// One export per iteration, as text or as a web page, against copying the very file it wrote
// (an export of the shop before the import would be other bytes).
void RunExport(benchmark::State& state, bool web, const char* name) {
  Bench& b = Shared();
  b.ui.path = (b.dir / name).string();
  b.ui.web = web;
  exchange::ExportMemory memory;
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    exchange::Export(*b.shop, memory);
    seconds += SecondsSince(start);
  }
  b.ui.web = false;
  const auto n = static_cast<double>(state.iterations());
  double copied = 0;
  for (int i = 0; i < state.iterations(); ++i) {
    const auto start = std::chrono::steady_clock::now();
    Copy(b.dir, name, "copy.txt");
    copied += SecondsSince(start);
  }
  const double each = seconds / n;
  const double copySeconds = copied / n;
  state.counters["copy_ms"] = copySeconds * 1000;
  state.counters["file_mb"] = static_cast<double>(std::filesystem::file_size(b.dir / name)) / 1e6;
  if (copySeconds > 0) state.counters["x_yardstick"] = each / copySeconds;
  if (copySeconds + b.readFilmFile > 0)
    state.counters["x_read_written"] = each / (copySeconds + b.readFilmFile);
}

void BM_ExportFilmsAsText(benchmark::State& state) {
  RunExport(state, false, "export.txt");
}

void BM_ExportFilmsAsWebPage(benchmark::State& state) {
  RunExport(state, true, "export.htm");
}

BENCHMARK(BM_CopyTextFiles)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ImportFilms)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ExportFilmsAsText)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ExportFilmsAsWebPage)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
