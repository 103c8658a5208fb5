// Everything program-wide: the data directory, the lock, the indexes, the configuration, the
// heading, the current film and member, and the ports. No globals, so shops can run side by side.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>

#include "store/config_record.h"
#include "store/data_mutex.h"
#include "store/file_system.h"
#include "store/film_record.h"
#include "store/journal.h"
#include "store/kept_files.h"
#include "store/member_record.h"
#include "store/name_orders.h"
#include "store/record_index.h"
#include "store/reservation_book.h"
#include "store/status_tally.h"
#include "store/stock_record.h"
#include "ui/clock.h"
#include "ui/printing.h"
#include "ui/till_port.h"
#include "ui/ui.h"

namespace kv::store {

class IndexPreload;

class FilmIndex : public RecordIndex {
 public:
  FilmIndex() : RecordIndex(true) {}
};
class MemberIndex : public RecordIndex {
 public:
  MemberIndex() : RecordIndex(true) {}
};
class StockIndex : public RecordIndex {
 public:
  StockIndex() : RecordIndex(false) {}
};

// The three blanket prices in pence, 0 = off. Held in memory only, so they are 0 at every start.
struct BlanketPrices {
  std::int32_t allFilms = 0;  // "All films one price"
  std::int32_t anyTwo = 0;    // "Any two films for a set price"
  std::int32_t anyThree = 0;  // "Any three films for a set price"
};

struct Shop {
  Shop(std::filesystem::path dir, ui::Ui& ui, ui::Clock& clock, ui::Printing& printing,
       ui::TillPort* till = nullptr, FileSystem& files = PosixFiles())
      : dataDir(std::move(dir)),
        files(files),
        ui(ui),
        clock(clock),
        printing(printing),
        till(till) {}
  Shop(const Shop&) = delete;
  Shop& operator=(const Shop&) = delete;

  std::filesystem::path dataDir;
  // Every data-file access goes through it.
  FileSystem& files;
  // Mutable: reading guarded state through a const Shop takes the lock too.
  mutable DataMutex dataMutex;
  // The record files, the log and the journal, kept open between accesses. Mutable: a read
  // through a const Shop may open one.
  mutable KeptFiles keptFiles GUARDED_BY(dataMutex){files, dataDir, &dataMutex};
  // The commit journal and the committed images not yet in their slots (store/commit.h).
  std::unique_ptr<Journal> journal PT_GUARDED_BY(dataMutex) = std::make_unique<Journal>();

  FilmIndex films GUARDED_BY(dataMutex);
  MemberIndex members GUARDED_BY(dataMutex);
  StockIndex stock GUARDED_BY(dataMutex);
  // Sorts the name indexes' orders apart from the lock; goes before the indexes do.
  mutable NameOrders nameOrders{*this};

  ConfigRecord config GUARDED_BY(dataMutex){};
  StoreHeading heading GUARDED_BY(dataMutex){};

  FilmRecord currentFilm{};
  MemberRecord currentMember{};
  StockRecord currentStock{};
  ReservationBook reservations{};  // the book held in memory (interface thread only)
  BlanketPrices blanketPrices{};

  // The status counts Opendata gathered while it read film.dat and member.dat, for the status
  // lines at start; emptied once they are shown.
  StatusTally opened{};
  // The indexes being read while the interface starts, for Opendata to take (or nothing).
  IndexPreload* preload = nullptr;

  // When the main window was created: the "Ontime" of the status displays.
  ui::LocalTime started{};

  // The operator logged on (1..30; 0 before the first logon).
  std::int64_t operatorNumber = 0;

  // Set by an operation after which the program must end through its normal shut-down (an
  // import has replaced a data file); the shell ends the message loop when it sees it.
  bool closeDownRequested = false;

  ui::Ui& ui;
  ui::Clock& clock;
  ui::Printing& printing;
  ui::TillPort* till;
};

}  // namespace kv::store
