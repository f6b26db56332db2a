// SPDX-License-Identifier: Apache-2.0
// Progress bars.

#include "TProgressBar.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionProgressBar>

namespace vcl {

TProgressBar::TProgressBar(QWidget* parent) : QProgressBar(parent) {
  setTextVisible(false);
  setRange(0, 100);
  setValue(0);
}

void TProgressBar::SetPosition(int position) {
  if (position == value()) return;
  // The bar repaints itself at once when the change is wide enough to show; otherwise it is
  // painted here, so each new position is painted exactly once.
  setValue(position);
  if (PaintedPosition != value()) repaint();
}

void TProgressBar::SetBusy(bool busy) {
  if (busy == Busy()) return;
  if (busy)
    setRange(0, 0);
  else
    setRange(Min, Max);
}

void TProgressBar::paintEvent(QPaintEvent*) {
  PaintedPosition = value();
  QStyleOptionProgressBar option;
  initStyleOption(&option);
  const qreal ratio = devicePixelRatioF();
  const QString key = QStringLiteral("%1x%2@%3 %4 %5 %6")
                          .arg(width())
                          .arg(height())
                          .arg(ratio)
                          .arg(palette().cacheKey())
                          .arg(int(option.state))
                          .arg(reinterpret_cast<quintptr>(style()));
  if (key != GrooveKey) {
    Groove = QPixmap(size() * ratio);
    Groove.setDevicePixelRatio(ratio);
    Groove.fill(Qt::transparent);
    QPainter groovePainter(&Groove);
    style()->drawControl(QStyle::CE_ProgressBarGroove, &option, &groovePainter, this);
    GrooveKey = key;
  }
  QPainter painter(this);
  painter.drawPixmap(0, 0, Groove);
  style()->drawControl(QStyle::CE_ProgressBarContents, &option, &painter, this);
}

}  // namespace vcl
