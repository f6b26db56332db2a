// A progress bar from Min to Max. Setting the position repaints the bar at once, so a run that
// keeps the thread busy still shows its progress without handing the event queue any input.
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
    setValue(position);
    repaint();
  }
};

}  // namespace vcl
