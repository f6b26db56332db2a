// SPDX-License-Identifier: Apache-2.0
// A progress bar from Min to Max. A run keeps the thread busy and calls SetPosition far more often
// than the bar's value changes (every 100 records), so the bar paints only when its position
// changes, and then at once: a queued update would not show before the run ends.
#pragma once

#include <QPixmap>
#include <QProgressBar>

#include "Vcl.h"

namespace vcl {

class TProgressBar : public QProgressBar {
 public:
  explicit TProgressBar(QWidget* parent);
  void SetRange(int min, int max) {
    Min = min;
    Max = max;
    if (!Busy()) setRange(min, max);
  }
  int Position() const { return value(); }
  void SetPosition(int position);
  // A busy bar moves to and fro for work of an unknown size; SetBusy(false) brings back the range.
  void SetBusy(bool busy);
  bool Busy() const { return minimum() == 0 && maximum() == 0; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int Min = 0;
  int Max = 100;
  int PaintedPosition = -1;
  // The empty bar as the style draws it, which costs several times the filled part; kept until the
  // bar's size, palette, state or style changes.
  QPixmap Groove;
  QString GrooveKey;
};

}  // namespace vcl
