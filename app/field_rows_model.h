// The rows of a form's list box, read from its field as the view shows them: a list of ten
// thousand stock lines costs the dozen rows on screen, not ten thousand widget items.
#pragma once

#include <QAbstractListModel>
#include <functional>

#include "ui/form.h"

namespace kv::app {

class FieldRowsModel final : public QAbstractListModel {
  Q_OBJECT

 public:
  // `field` finds the field each time: the form may move its fields.
  FieldRowsModel(std::function<const ui::Field*()> field, QObject* parent);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

  // Shows the field's rows again: a new count resets the view, the same count repaints the
  // rows on screen (their texts may have changed).
  void Reload();

 private:
  std::function<const ui::Field*()> field_;
  int rows_ = 0;
};

}  // namespace kv::app
