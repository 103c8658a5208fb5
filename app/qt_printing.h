// Printing through Qt's print support: the system's printers (CUPS), the print dialog with its
// PDF destination, and documents drawn page by page on a QtCanvas.
#pragma once

#include <QPointer>
#include <QWidget>
#include <string>

#include "ui/printing.h"

namespace kv::app {

class QtPrinting final : public ui::Printing {
 public:
  // `window` is disabled while a document with a cancel window prints.
  explicit QtPrinting(QWidget* window = nullptr) : window_(window) {}
  void SetWindow(QWidget* window) { window_ = window; }

  std::optional<ui::PrintSetup> PrintDialog() override;
  std::vector<std::string> Printers() override;
  std::string DefaultPrinter() override;
  std::unique_ptr<ui::PrintDocument> Open(const ui::PrintSetup& setup, const std::string& title,
                                          bool cancelWindow = false) override;

  // The setup that prints to a PDF file, as the dialog's PDF destination gives it.
  ui::PrintSetup PdfSetup(const std::string& file, int copies = 1);

 private:
  QPointer<QWidget> window_;
  // The file chosen as the dialog's PDF destination; a setup naming it prints to that file.
  std::string pdfFile_;
  int pdfDocuments_ = 0;
};

}  // namespace kv::app
