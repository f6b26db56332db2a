// SPDX-License-Identifier: Apache-2.0
// The window's icon: a punched-card record turning into a page of text, drawn on a 32 x 32 grid.

#include "FormIcon.h"

#include <QPainter>
#include <QPixmap>

QImage FormIconImage(int size) {
  QImage picture(size, size, QImage::Format_ARGB32_Premultiplied);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  // Every size is the same drawing: the 32-unit grid is scaled, pens and all.
  painter.scale(size / 32.0, size / 32.0);
  // The record: a card with a cut corner and rows of holes.
  painter.setPen(QPen(QColor(0x1F, 0x3A, 0x68), 1));
  painter.setBrush(QColor(0xF2, 0xD4, 0x8A));
  const QPointF card[] = {{2, 6}, {14, 6}, {14, 24}, {2, 24}, {2, 9}};
  painter.drawPolygon(card, 5);
  painter.setBrush(QColor(0x1F, 0x3A, 0x68));
  for (int row = 0; row < 4; ++row)
    for (int column = 0; column < 3; ++column)
      painter.drawRect(QRectF(4 + column * 3.5, 10 + row * 3.5, 1.5, 2));
  // The arrow.
  painter.setPen(QPen(QColor(0xC0, 0x30, 0x30), 2));
  painter.drawLine(QPointF(15, 15), QPointF(20, 15));
  painter.drawLine(QPointF(18, 12), QPointF(21, 15));
  painter.drawLine(QPointF(18, 18), QPointF(21, 15));
  // The page.
  painter.setPen(QPen(QColor(0x1F, 0x3A, 0x68), 1));
  painter.setBrush(Qt::white);
  painter.drawRect(QRectF(22, 4, 9, 24));
  for (int line = 0; line < 5; ++line) painter.drawLine(QPointF(24, 8 + line * 4), QPointF(29, 8 + line * 4));
  painter.end();
  return picture;
}

QIcon FormIcon() { return QIcon(QPixmap::fromImage(FormIconImage(32))); }
