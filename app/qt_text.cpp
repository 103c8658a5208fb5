#include "qt_text.h"

#include <QStringDecoder>

namespace kv::app {

QString ToQt(std::string_view text) {
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString out = utf8.decode(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
  if (!utf8.hasError()) return out;
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

std::string FromQt(const QString& text) {
  return text.toStdString();
}

QString MenuLabel(std::string_view text) {
  QString out;
  bool marked = false;
  const QString in = ToQt(text);
  for (qsizetype i = 0; i < in.size(); ++i) {
    if (in[i] != QLatin1Char('&') || i + 1 == in.size()) {
      out += in[i];
    } else if (in[i + 1] == QLatin1Char('&')) {
      out += QStringLiteral("&&");  // an ampersand shown as it is
      ++i;
    } else if (!marked) {
      out += in[i];
      marked = true;
    }
  }
  return out;
}

}  // namespace kv::app
