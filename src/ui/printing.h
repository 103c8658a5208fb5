// The print service: dialogs and printers, and documents made of pages drawn on a Canvas.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/canvas.h"

namespace kv::ui {

struct PrintSetup {
  std::string printer;  // device name; empty for the default printer
  int copies = 1;
};

// A document being printed. Pages are drawn one at a time.
class PrintDocument {
 public:
  virtual ~PrintDocument() = default;
  // Starts a page and returns its surface (valid until EndPage).
  virtual Canvas& StartPage() = 0;
  virtual void EndPage() = 0;
  // Ends the document and sends it to the printer; false when the job failed.
  virtual bool Finish() = 0;
  // Throws the document away (cancel window).
  virtual void Abort() = 0;
  // True once the clerk pressed "Cancel" in the cancel window.
  virtual bool Cancelled() { return false; }
};

class Printing {
 public:
  virtual ~Printing() = default;
  // The standard print dialog; nothing on Cancel.
  virtual std::optional<PrintSetup> PrintDialog() = 0;
  // The local printers' names.
  virtual std::vector<std::string> Printers() = 0;
  // The default printer's name (empty when there is none).
  virtual std::string DefaultPrinter() = 0;
  // Opens a document on a printer; nothing when the printer cannot be opened. With a cancel
  // window, the main window is disabled and "Cancel printing" shows until the document ends.
  virtual std::unique_ptr<PrintDocument> Open(const PrintSetup& setup, const std::string& title,
                                              bool cancelWindow = false) = 0;
};

// No printer at all: for the programs and checks that run a shop without a display.
class NoPrinting : public Printing {
 public:
  std::optional<PrintSetup> PrintDialog() override { return std::nullopt; }
  std::vector<std::string> Printers() override { return {}; }
  std::string DefaultPrinter() override { return {}; }
  std::unique_ptr<PrintDocument> Open(const PrintSetup&, const std::string&, bool) override {
    return nullptr;
  }
};

}  // namespace kv::ui
