// SPDX-License-Identifier: Apache-2.0
// Items of the file and directory lists, with a clear mark on the current item of a focused list.

#include "FocusMark.h"

#include <QPainter>

namespace vcl {

QColor TFocusMarkDelegate::MarkColor(const QPalette& palette, bool selected) {
  return palette.color(QPalette::Active, selected ? QPalette::HighlightedText : QPalette::Text);
}

void TFocusMarkDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
  QStyleOptionViewItem plain = option;
  plain.state &= ~QStyle::State_HasFocus;
  QStyledItemDelegate::paint(painter, plain, index);
  if (!(option.state & QStyle::State_HasFocus)) return;
  painter->save();
  painter->setPen(QPen(MarkColor(option.palette, option.state & QStyle::State_Selected), 1));
  painter->setBrush(Qt::NoBrush);
  painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
  painter->restore();
}

}  // namespace vcl
