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

// The most bytes one record's line can take in either format: every text inside the record, each
// character escaped at worst to five, the numbers, the delimiters and the markup.
inline constexpr std::size_t kLongestExportLine = 8192;

// One record's line with its CR LF, written at `to`, which has room for kLongestExportLine
// bytes; the end of what was written. A million records are written straight into the output
// block, with no bounds check per character.
char* WriteFilmLine(const ExportOptions& options, const store::FilmRecord& film, char* to);
char* WriteMemberLine(const ExportOptions& options, const store::MemberRecord& member, char* to);

// The same line appended to `out`.
void AppendFilmLine(const ExportOptions& options, const store::FilmRecord& film, std::string& out);
void AppendMemberLine(const ExportOptions& options, const store::MemberRecord& member,
                      std::string& out);

}  // namespace kv::exchange
