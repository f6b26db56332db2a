// SPDX-License-Identifier: Apache-2.0
// A push button with a caption and OnClick. A focused button is pressed by Space and by Enter, as
// push buttons are on the platform the window was designed for.
#pragma once

#include <QKeyEvent>
#include <QPushButton>

#include "Vcl.h"

namespace vcl {

class TButton : public QPushButton {
 public:
  explicit TButton(QWidget* parent) : QPushButton(parent) {
    QObject::connect(this, &QPushButton::clicked, this, [this] {
      if (OnClick) OnClick(this);
    });
  }
  QString Caption() const { return text(); }
  void SetCaption(const QString& caption) { setText(caption); }
  TNotifyEvent OnClick;

 protected:
  // Space is the button's own (pressed on the key's release). Enter presses it on the key's press;
  // a held key's repeats are dropped, so holding Enter on Execute starts one run, not many.
  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
      QPushButton::keyPressEvent(event);
      return;
    }
    event->accept();
    if (!event->isAutoRepeat()) click();
  }
};

}  // namespace vcl
