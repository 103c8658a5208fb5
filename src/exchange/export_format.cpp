#include "exchange/export_format.h"

#include <charconv>
#include <string_view>

namespace kv::exchange {

namespace {

// One value of the line as it is written: text as stored, or a number already formatted.
struct LineWriter {
  const ExportOptions& options;
  std::string& out;
  bool any = false;

  bool Web() const { return options.format == ExportFormat::Web; }

  // Text format: the value and its delimiter. Web format: a blank, then the value.
  void Text(std::string_view value) {
    if (Web()) {
      out.push_back(' ');
      AppendEscaped(value, out);
    } else {
      out.append(value);
      out.push_back(options.tab ? '\t' : ',');
    }
    any = true;
  }
  // Numbers go through to_chars: the same digits as printf's "%d" and "%.2f" in the C locale,
  // without its per-call cost, and never a locale's decimal comma inside a comma-separated line.
  void Whole(std::int64_t value) {
    char buffer[24];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    Text(std::string_view(buffer, static_cast<std::size_t>(end - buffer)));
  }
  void Amount(float value) {
    char buffer[64];  // the largest float has 39 digits before the point
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(value),
                                   std::chars_format::fixed, 2)
                         .ptr;
    Text(std::string_view(buffer, static_cast<std::size_t>(end - buffer)));
  }
  void Raw(std::string_view markup) { out.append(markup); }
  // The record's number: first on the line, bold when asked, no blank before it on a page.
  void LeadingNumber(std::int64_t number) {
    if (!Web()) return Whole(number);
    char buffer[24];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, number).ptr;
    if (options.boldNumber) out.append("<B>");
    out.append(buffer, static_cast<std::size_t>(end - buffer));
    if (options.boldNumber) out.append("</B>");
    any = true;
  }
  void End() {
    if (Web()) {
      out.append("<BR>\r\n");
      return;
    }
    if (any) out.pop_back();  // the delimiter after the last field
    out.append("\r\n");
  }
};

bool Chosen(const ExportOptions& o, int field) {
  return o.entire || o.fields[static_cast<std::size_t>(field - 1)];
}

bool Beyond(const ExportOptions& o) {
  return o.entire && o.format == ExportFormat::Text;
}

}  // namespace

void AppendEscaped(std::string_view text, std::string& out) {
  // Runs without markup characters are appended whole.
  std::size_t from = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c != '<' && c != '>' && c != '&') continue;
    out.append(text.data() + from, i - from);
    out.append(c == '<' ? "&lt;" : c == '>' ? "&gt;" : "&amp;");
    from = i + 1;
  }
  out.append(text.data() + from, text.size() - from);
}

std::string WebFileStart(const ExportOptions& options) {
  const char size = options.textSize == TextSize::Small    ? '1'
                    : options.textSize == TextSize::Medium ? '2'
                                                           : '3';
  return std::string("<HTML><BODY>\r\n<FONT SIZE='") + size + "'>\r\n";
}

std::string_view WebFileEnd() {
  return "</BODY></HTML>";
}

void AppendFilmLine(const ExportOptions& o, const store::FilmRecord& f, std::string& out) {
  LineWriter w{o, out};
  const bool web = o.format == ExportFormat::Web;
  if (Chosen(o, 1)) w.LeadingNumber(f.number);
  if (Chosen(o, 2)) {
    if (web && o.boldTitle) {
      // The title's leading blank sits inside the bold.
      w.Raw("<B>");
      w.Text(f.title.View());
      w.Raw("</B>");
    } else {
      w.Text(f.title.View());
    }
  }
  if (Chosen(o, 3)) w.Text(f.category.View());
  if (Chosen(o, 4)) w.Text(f.rating.View());
  if (Chosen(o, 5)) w.Text(f.supplier.View());
  if (Chosen(o, 6)) w.Text(f.format.View());
  if (Chosen(o, 7)) w.Whole(f.chargeBand);
  if (Chosen(o, 8)) w.Text(f.datePurchased.View());
  if (Chosen(o, 9)) w.Amount(f.cost);
  if (Chosen(o, 10)) w.Whole(f.rentalCount);
  if (Beyond(o)) {
    w.Text(f.actor1.View());
    w.Text(f.actor2.View());
    w.Text(f.director.View());
    w.Amount(f.totalRevenue);
    w.Text(f.lastRental.View());
    w.Whole(f.onLoanTo);
    w.Text(f.dueBack.View());
    for (const auto& renter : f.lastRenters) w.Whole(renter);
  }
  w.End();
}

void AppendMemberLine(const ExportOptions& o, const store::MemberRecord& m, std::string& out) {
  LineWriter w{o, out};
  const bool web = o.format == ExportFormat::Web;
  if (Chosen(o, 1)) w.LeadingNumber(m.number);
  // Title, first name and last name are bold together, from the title on.
  const bool bold = web && o.boldTitle && Chosen(o, 2);
  if (bold) w.Raw("<B>");
  if (Chosen(o, 2)) w.Text(m.title.View());
  if (Chosen(o, 3)) w.Text(m.firstName.View());
  if (Chosen(o, 4)) w.Text(m.lastName.View());
  if (bold) w.Raw("</B>");
  if (Chosen(o, 5)) w.Text(m.road.View());
  if (Chosen(o, 6)) w.Text(m.town.View());
  if (Chosen(o, 7)) w.Text(m.state.View());
  if (Chosen(o, 8)) w.Text(m.postCode.View());
  if (Chosen(o, 9)) w.Text(m.telephone1.View());
  if (Beyond(o)) w.Text(m.telephone2.View());
  if (Chosen(o, 10)) w.Text(m.comment.View());
  if (Beyond(o)) {
    const std::string_view comment2 = m.comment2.View();
    w.Text(comment2.substr(0, 31));
    w.Text(m.creditCard.View());
    w.Text(m.family1.View());
    w.Text(m.family2.View());
    w.Whole(m.totalRented);
    w.Text(m.drivingLicence.View());
    w.Text(m.social.View());
    w.Text(m.email.View());
    w.Text(m.dateOfBirth.View());
    w.Text(m.lastUsed.View());
    w.Text(m.lastReturned.View());
    w.Text("");
    w.Whole(m.category);
    w.Amount(m.balance);
  }
  w.End();
}

}  // namespace kv::exchange
