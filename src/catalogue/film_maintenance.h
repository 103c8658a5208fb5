// Adding, amending and writing back films and games.
#pragma once

#include "store/film_record.h"
#include "store/shop.h"
#include "ui/form.h"

namespace kv::catalogue {

// Films and games share one file and one number space; they differ in the start number, the
// default format and the words shown.
enum class ItemKind { Film, Game };

// The smallest number at or above the film (or game) start setting that no item uses.
[[nodiscard]] store::ItemNumber NextFreeFilmNumber(const store::DataLock&, const store::Shop& shop,
                                                   ItemKind kind) REQUIRES(shop.dataMutex);

// The item form until the clerk cancels or a save ends without "&Next" or "&Multiple".
void NewItem(store::Shop& shop, ItemKind kind);
// "New film" (F5) and "New game" (F3).
void NewFilm(store::Shop& shop);
void NewGame(store::Shop& shop);
// "&Amend" (Ctrl+A): asks for the item, shows the item form filled from it, saves.
void AmendFilm(store::Shop& shop);

// Writes the current film back to its slot; shows its own messages.
void WriteFilmRecord(store::Shop& shop);

// --- the item form ----------------------------------------------------------------------
enum class ItemFormMode { New, Amend };
// The form with its fields, limits, required marks and buttons, empty.
ui::Form ItemForm(const store::Shop& shop, ItemFormMode mode, ItemKind kind);
// Fills the form from a record (amend, and the copy after "&Multiple").
void FillItemForm(ui::Form& form, const store::FilmRecord& film);
// Reads the form into a record; fields the form leaves unset keep the record's values.
void ReadItemForm(const ui::Form& form, store::FilmRecord& film);

}  // namespace kv::catalogue
