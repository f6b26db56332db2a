// SPDX-License-Identifier: Apache-2.0
// Items of the file and directory lists, with a clear mark on the current item of a focused list.
#pragma once

#include <QStyledItemDelegate>

namespace vcl {

// Paints list items as the style does, but in place of the style's focus frame (drawn by some
// styles only after a Tab, and faintly) frames the current item of a focused list with a solid
// line in the item's text colour.
class TFocusMarkDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;

  // The colour of the mark on an item in the given state of selection.
  static QColor MarkColor(const QPalette& palette, bool selected);
};

}  // namespace vcl
