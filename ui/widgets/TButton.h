// A push button with a caption and OnClick.
#pragma once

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
};

}  // namespace vcl
