// SPDX-License-Identifier: Apache-2.0
// A raised panel; aligned to the top it spans the width of its parent.
#pragma once

#include <QFrame>

#include "Vcl.h"

namespace vcl {

class TPanel : public QFrame {
 public:
  explicit TPanel(QWidget* parent) : QFrame(parent) {
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(1);
    setFocusPolicy(Qt::NoFocus);  // a panel holds controls; it takes no focus itself
  }
  void AlignTop(int height) { setGeometry(0, 0, parentWidget()->width(), height); }
};

}  // namespace vcl
