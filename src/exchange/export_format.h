// The export file's lines: delimited text or a simple web page, from film and member records.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "store/film_record.h"
#include "store/member_record.h"

namespace kv::exchange {

enum class ExportKind { Films, Members };
enum class ExportFormat { Text, Web };
enum class TextSize { Small, Medium, Large };

inline constexpr int kChoosableFields = 10;

struct ExportOptions {
  std::int64_t start = 1;
  std::int64_t finish = 2;
  ExportKind kind = ExportKind::Films;
  ExportFormat format = ExportFormat::Text;
  bool oneCategory = false;  // film type "Category"
  std::string category;      // the code films must carry exactly
  bool boldNumber = true;
  bool boldTitle = true;
  TextSize textSize = TextSize::Small;
  std::array<bool, kChoosableFields> fields{true, true, true, true, true,
                                            true, true, true, true, true};
  bool entire = false;  // every field; in the text format also those beyond the ten
  bool tab = false;     // tab instead of comma between text fields
};

// "<HTML><BODY>" and the FONT element; the end "</BODY></HTML>".
std::string WebFileStart(const ExportOptions& options);
std::string_view WebFileEnd();

// One record's line with its CR LF, appended to `out`.
void AppendFilmLine(const ExportOptions& options, const store::FilmRecord& film, std::string& out);
void AppendMemberLine(const ExportOptions& options, const store::MemberRecord& member,
                      std::string& out);

// `text` with <, > and & written as the web page's entities.
void AppendEscaped(std::string_view text, std::string& out);

}  // namespace kv::exchange
