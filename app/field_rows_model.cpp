/*
 * Serves a field's choices to a list view on demand, finding the field afresh at each call and
 * keeping only the row count, which Reload brings up to date.
 */
#include "field_rows_model.h"

#include <utility>

#include "qt_text.h"

namespace kv::app {

FieldRowsModel::FieldRowsModel(std::function<const ui::Field*()> field, QObject* parent)
    : QAbstractListModel(parent), field_(std::move(field)) {}

int FieldRowsModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : rows_;
}

QVariant FieldRowsModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole) return {};
  const ui::Field* f = field_();
  if (!f || !index.isValid() || index.row() >= rows_) return {};
  const auto row = static_cast<std::size_t>(index.row());
  // The field may have lost choices since the last Reload, so rows_ alone is not bound enough.
  if (row >= f->ChoiceCount()) return {};
  return ToQt(f->ChoiceText(row));
}

void FieldRowsModel::Reload() {
  const ui::Field* f = field_();
  const int rows = f ? static_cast<int>(f->ChoiceCount()) : 0;
  if (rows != rows_) {
    beginResetModel();
    // Changes only inside the reset, so views drop old indexes along with the old count.
    rows_ = rows;
    endResetModel();
  } else if (rows_ > 0) {
    emit dataChanged(index(0), index(rows_ - 1), {Qt::DisplayRole});
  }
}

}  // namespace kv::app
