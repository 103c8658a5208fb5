#include "exchange/export_format.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string_view>

namespace kv::exchange {

namespace {

// The longest number written: a float's 39 digits, a sign, the point and two decimals.
constexpr std::size_t kLongestNumber = 48;
// Numbers a line can hold: a film's eight and its number with room to spare.
constexpr std::size_t kNumbersInALine = 16;
static_assert(5 * std::max(sizeof(store::FilmRecord), sizeof(store::MemberRecord)) +
                      kNumbersInALine * (kLongestNumber + 1) + 64 <=
                  kLongestExportLine,
              "a line must fit the room the caller gives it");

void Put(char*& p, std::string_view text) {
  std::memcpy(p, text.data(), text.size());
  p += text.size();
}

// One character of a page's text, with <, > and & written as the page's entities.
void PutEscaped(char*& p, char c) {
  switch (c) {
    case '<':
      Put(p, "&lt;");
      break;
    case '>':
      Put(p, "&gt;");
      break;
    case '&':
      Put(p, "&amp;");
      break;
    default:
      *p++ = c;
      break;
  }
}

// One value of the line after another: text as stored, or a number.
struct LineWriter {
  LineWriter(const ExportOptions& o, char* to)
      : options(o), p(to), web(o.format == ExportFormat::Web), delimiter(o.tab ? '\t' : ',') {}

  const ExportOptions& options;
  char* p;
  const bool web;
  const char delimiter;
  bool any = false;

  bool Web() const { return web; }
  char Delimiter() const { return delimiter; }

  // Text format: the value and its delimiter. Web format: a blank, then the value.
  void Text(std::string_view value) {
    if (Web()) {
      *p++ = ' ';
      for (const char c : value) PutEscaped(p, c);
    } else {
      Put(p, value);
      *p++ = Delimiter();
    }
    any = true;
  }
  // A stored text: its bytes up to the first zero (all N in a damaged record), copied as they are
  // looked at rather than measured first and copied after.
  template <std::size_t N>
  void Text(const store::FixedText<N>& text) {
    if (Web()) {
      *p++ = ' ';
      // Copied as it is, and written again with its entities only when it holds a markup
      // character, which few stored texts do.
      bool plain = true;
      std::size_t i = 0;
      for (; i < N && text.data[i] != 0; ++i) {
        const char c = text.data[i];
        p[i] = c;
        plain = plain && c != '<' && c != '>' && c != '&';
      }
      if (plain)
        p += i;
      else
        for (std::size_t k = 0; k < i; ++k) PutEscaped(p, text.data[k]);
    } else {
      std::size_t i = 0;
      for (; i < N && text.data[i] != 0; ++i) p[i] = text.data[i];
      p += i;
      *p++ = Delimiter();
    }
    any = true;
  }
  // Numbers go through to_chars: the same digits as printf's "%d" and "%.2f" in the C locale,
  // without its per-call cost, and never a locale's decimal comma inside a comma-separated line.
  // No number needs escaping on a page.
  void Whole(std::int64_t value) {
    if (Web()) *p++ = ' ';
    p = std::to_chars(p, p + kLongestNumber, value).ptr;
    if (!Web()) *p++ = Delimiter();
    any = true;
  }
  void Amount(float value) {
    if (Web()) *p++ = ' ';
    p = std::to_chars(p, p + kLongestNumber, static_cast<double>(value), std::chars_format::fixed,
                      2)
            .ptr;
    if (!Web()) *p++ = Delimiter();
    any = true;
  }
  void Raw(std::string_view markup) { Put(p, markup); }
  // The record's number: first on the line, bold when asked, no blank before it on a page.
  void LeadingNumber(std::int64_t number) {
    if (!Web()) return Whole(number);
    if (options.boldNumber) Put(p, "<B>");
    p = std::to_chars(p, p + kLongestNumber, number).ptr;
    if (options.boldNumber) Put(p, "</B>");
    any = true;
  }
  char* End() {
    if (Web()) {
      Put(p, "<BR>\r\n");
      return p;
    }
    if (any) --p;  // the delimiter after the last field
    Put(p, "\r\n");
    return p;
  }
};

bool Chosen(const ExportOptions& o, int field) {
  return o.entire || o.fields[static_cast<std::size_t>(field - 1)];
}

bool Beyond(const ExportOptions& o) {
  return o.entire && o.format == ExportFormat::Text;
}

}  // namespace

std::string WebFileStart(const ExportOptions& options) {
  const char size = options.textSize == TextSize::Small    ? '1'
                    : options.textSize == TextSize::Medium ? '2'
                                                           : '3';
  return std::string("<HTML><BODY>\r\n<FONT SIZE='") + size + "'>\r\n";
}

std::string_view WebFileEnd() {
  return "</BODY></HTML>";
}

char* WriteFilmLine(const ExportOptions& o, const store::FilmRecord& f, char* to) {
  LineWriter w{o, to};
  const bool web = o.format == ExportFormat::Web;
  if (Chosen(o, 1)) w.LeadingNumber(f.number);
  if (Chosen(o, 2)) {
    if (web && o.boldTitle) {
      // The title's leading blank sits inside the bold.
      w.Raw("<B>");
      w.Text(f.title);
      w.Raw("</B>");
    } else {
      w.Text(f.title);
    }
  }
  if (Chosen(o, 3)) w.Text(f.category);
  if (Chosen(o, 4)) w.Text(f.rating);
  if (Chosen(o, 5)) w.Text(f.supplier);
  if (Chosen(o, 6)) w.Text(f.format);
  if (Chosen(o, 7)) w.Whole(f.chargeBand);
  if (Chosen(o, 8)) w.Text(f.datePurchased);
  if (Chosen(o, 9)) w.Amount(f.cost);
  if (Chosen(o, 10)) w.Whole(f.rentalCount);
  if (Beyond(o)) {
    w.Text(f.actor1);
    w.Text(f.actor2);
    w.Text(f.director);
    w.Amount(f.totalRevenue);
    w.Text(f.lastRental);
    w.Whole(f.onLoanTo);
    w.Text(f.dueBack);
    for (const auto& renter : f.lastRenters) w.Whole(renter);
  }
  return w.End();
}

char* WriteMemberLine(const ExportOptions& o, const store::MemberRecord& m, char* to) {
  LineWriter w{o, to};
  const bool web = o.format == ExportFormat::Web;
  if (Chosen(o, 1)) w.LeadingNumber(m.number);
  // Title, first name and last name are bold together, from the title on.
  const bool bold = web && o.boldTitle && Chosen(o, 2);
  if (bold) w.Raw("<B>");
  if (Chosen(o, 2)) w.Text(m.title);
  if (Chosen(o, 3)) w.Text(m.firstName);
  if (Chosen(o, 4)) w.Text(m.lastName);
  if (bold) w.Raw("</B>");
  if (Chosen(o, 5)) w.Text(m.road);
  if (Chosen(o, 6)) w.Text(m.town);
  if (Chosen(o, 7)) w.Text(m.state);
  if (Chosen(o, 8)) w.Text(m.postCode);
  if (Chosen(o, 9)) w.Text(m.telephone1);
  if (Beyond(o)) w.Text(m.telephone2);
  if (Chosen(o, 10)) w.Text(m.comment);
  if (Beyond(o)) {
    const std::string_view comment2 = m.comment2.View();
    w.Text(comment2.substr(0, 31));
    w.Text(m.creditCard);
    w.Text(m.family1);
    w.Text(m.family2);
    w.Whole(m.totalRented);
    w.Text(m.drivingLicence);
    w.Text(m.social);
    w.Text(m.email);
    w.Text(m.dateOfBirth);
    w.Text(m.lastUsed);
    w.Text(m.lastReturned);
    w.Text("");
    w.Whole(m.category);
    w.Amount(m.balance);
  }
  return w.End();
}

void AppendFilmLine(const ExportOptions& o, const store::FilmRecord& f, std::string& out) {
  char line[kLongestExportLine];
  out.append(line, static_cast<std::size_t>(WriteFilmLine(o, f, line) - line));
}

void AppendMemberLine(const ExportOptions& o, const store::MemberRecord& m, std::string& out) {
  char line[kLongestExportLine];
  out.append(line, static_cast<std::size_t>(WriteMemberLine(o, m, line) - line));
}

}  // namespace kv::exchange
