// A progress bar from Min to Max. A run keeps the thread busy and calls SetPosition far more often
// than the bar's value changes (every 100 records), so the bar paints only when its position
// changes, and then at once: a queued update would not show before the run ends.
#pragma once

#include <QProgressBar>

#include "Vcl.h"

namespace vcl {

class TProgressBar : public QProgressBar {
 public:
  explicit TProgressBar(QWidget* parent) : QProgressBar(parent) {
    setTextVisible(false);
    setRange(0, 100);
    setValue(0);
  }
  void SetRange(int min, int max) { setRange(min, max); }
  int Position() const { return value(); }
  void SetPosition(int position) {
    if (position == value()) return;
    // The bar repaints itself at once when the change is wide enough to show; otherwise it is
    // painted here, so each new position is painted exactly once.
    setValue(position);
    if (PaintedPosition != value()) repaint();
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    PaintedPosition = value();
    QProgressBar::paintEvent(event);
  }

 private:
  int PaintedPosition = -1;
};

}  // namespace vcl
