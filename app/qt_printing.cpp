/*
 * Lets the clerk choose a printer or a PDF file and prints documents to it page by page.
 * PrintDialog yields a setup, Open turns a setup into a document, and the document hands out a
 * canvas between StartPage and EndPage until Finish or Abort. A PDF destination travels in the
 * setup's printer field as a file name, and QtPrinting remembers that name to tell it from a real
 * printer. A cancel window, where asked for, merely raises a flag, which the printing code has to
 * poll through Cancelled.
 */
#include "qt_printing.h"

#include <QApplication>
#include <QDialog>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QVBoxLayout>

#include "qt_canvas.h"
#include "qt_text.h"

namespace kv::app {

namespace {

// The modeless "Cancel printing" window of a paged job.
class CancelWindow : public QDialog {
 public:
  // `cancelled` refers to a flag inside the QtDocument, so this window must not outlive it.
  CancelWindow(QWidget* parent, bool& cancelled, QPointer<QWidget> window)
      : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
        cancelled_(cancelled),
        window_(window) {
    setWindowTitle("Kavendo SC");
    setObjectName("CancelPrinting");
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel("Cancel printing", this);
    label->setAlignment(Qt::AlignCenter);
    auto* cancel = new QPushButton("Cancel", this);
    layout->addWidget(label);
    layout->addWidget(cancel, 0, Qt::AlignCenter);
    connect(cancel, &QPushButton::clicked, this, [this] {
      // Nothing is stopped here: the job ends when the code that prints it sees the flag.
      cancelled_ = true;
      if (window_) window_->setEnabled(true);
      hide();
    });
    setModal(false);
  }

 protected:
  void reject() override {}  // only the Cancel button ends it

 private:
  bool& cancelled_;
  QPointer<QWidget> window_;
};

// One print job. It owns the printer, the painter and the current page's canvas, and keeps the
// main window disabled while its cancel window is up. The printer is declared before the painter
// so that it is destroyed after it.
class QtDocument final : public ui::PrintDocument {
 public:
  QtDocument(std::unique_ptr<QPrinter> printer, QPointer<QWidget> window, bool cancelWindow)
      : printer_(std::move(printer)), window_(window) {
    if (cancelWindow) {
      if (window_) window_->setEnabled(false);
      cancel_ = new CancelWindow(window_, cancelled_, window_);
      cancel_->setEnabled(true);  // a window of its own stays live while the main one is off
      cancel_->show();
      // Lets the new window appear before printing keeps the thread busy.
      QApplication::processEvents();
    }
  }
  ~QtDocument() override {
    // The painter has to let go of the printer before the printer is destroyed.
    if (painter_.isActive()) painter_.end();
    if (cancel_) {
      delete cancel_;
      // Needed for a job that ran to its end, where nobody pressed Cancel to enable the window.
      if (window_) window_->setEnabled(true);
    }
  }

  bool Begin() { return painter_.begin(printer_.get()); }

  ui::Canvas& StartPage() override {
    // Beginning the painter has already opened the first page, so a new one is asked for from the
    // second on.
    if (pages_++ > 0) printer_->newPage();
    const int dpi = printer_->resolution();
    // The printable area in pixels: 8 inches at 1200 dots per inch are 9600.
    const QSize page = printer_->pageLayout().paintRectPixels(dpi).size();
    canvas_ = std::make_unique<QtCanvas>(painter_, page, QSize(dpi, dpi));
    return *canvas_;
  }
  void EndPage() override {
    // The canvas returned by StartPage is gone from here on; callers must not keep the reference.
    canvas_.reset();
    // The cancel window stays live while pages spool.
    QApplication::processEvents();
  }
  bool Finish() override { return !painter_.isActive() || painter_.end(); }
  void Abort() override {
    // Comes before ending the painter, which would otherwise complete the job.
    printer_->abort();
    if (painter_.isActive()) painter_.end();
  }
  bool Cancelled() override { return cancelled_; }

 private:
  std::unique_ptr<QPrinter> printer_;
  QPainter painter_;
  std::unique_ptr<QtCanvas> canvas_;
  QPointer<QWidget> window_;
  QPointer<CancelWindow> cancel_;
  bool cancelled_ = false;
  int pages_ = 0;
};

// "name.pdf" -> "name-2.pdf" for the second copy, so copies do not overwrite each other.
QString NumberedFile(const QString& file, int n) {
  if (n <= 1) return file;
  QFileInfo info(file);
  const QString suffix = info.suffix().isEmpty() ? QString() : "." + info.suffix();
  // Only the last suffix is split off: copy 2 of "/tmp/a.b.pdf" becomes "/tmp/a.b-2.pdf".
  return info.path() + "/" + info.completeBaseName() + QString("-%1").arg(n) + suffix;
}

}  // namespace

// The printer made here just carries the dialog's settings; Open creates the one that prints.
// Cancelling gives no setup.
std::optional<ui::PrintSetup> QtPrinting::PrintDialog() {
  QPrinter printer(QPrinter::HighResolution);
  printer.setDocName("Kavendo");
  printer.setCopyCount(1);
  QPrintDialog dialog(&printer, window_ ? window_->window() : nullptr);
  dialog.setWindowTitle("Print");
  // Printing to a file stays: the PDF destination is how a shop without a printer prints.
  dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
  dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  const int copies = std::max(1, printer.copyCount());
  if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
    return PdfSetup(PathFromQt(printer.outputFileName()).string(), copies);
  return ui::PrintSetup{FromQt(printer.printerName()), copies};
}

// Remembers the file so that Open recognises it, and restarts the numbering, so the first document
// gets the plain name again.
ui::PrintSetup QtPrinting::PdfSetup(const std::string& file, int copies) {
  pdfFile_ = file;
  pdfDocuments_ = 0;
  return ui::PrintSetup{file, copies};
}

std::vector<std::string> QtPrinting::Printers() {
  std::vector<std::string> names;
  for (const QString& name : QPrinterInfo::availablePrinterNames()) names.push_back(FromQt(name));
  return names;
}

std::string QtPrinting::DefaultPrinter() {
  return FromQt(QPrinterInfo::defaultPrinterName());
}

// Returns null when the printer is unknown, not valid or cannot be started. A setup naming the
// remembered PDF file goes to that file; an empty printer name means the system's default.
std::unique_ptr<ui::PrintDocument> QtPrinting::Open(const ui::PrintSetup& setup,
                                                    const std::string& title, bool cancelWindow) {
  auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
  if (!pdfFile_.empty() && setup.printer == pdfFile_) {
    printer->setOutputFormat(QPrinter::PdfFormat);
    // The count rises before use: the first document is number 1 and keeps the name, the second
    // gets "-2".
    printer->setOutputFileName(NumberedFile(PathToQt(pdfFile_), ++pdfDocuments_));
  } else {
    const QPrinterInfo info = setup.printer.empty()
                                  ? QPrinterInfo::defaultPrinter()
                                  : QPrinterInfo::printerInfo(ToQt(setup.printer));
    if (info.isNull()) return nullptr;
    printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
  }
  printer->setDocName(ToQt(title));
  printer->setCopyCount(1);  // the print jobs make the copies themselves
  if (!printer->isValid()) return nullptr;
  auto doc = std::make_unique<QtDocument>(std::move(printer), window_, cancelWindow);
  // On failure the document is destroyed here, and its destructor removes the cancel window and
  // enables the main one again.
  if (!doc->Begin()) return nullptr;
  return doc;
}

}  // namespace kv::app
