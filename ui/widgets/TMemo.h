// SPDX-License-Identifier: Apache-2.0
// A multi-line text box whose whole text is read and set.
#pragma once

#include <QPlainTextEdit>

#include "Vcl.h"

namespace vcl {

class TMemo : public QPlainTextEdit {
 public:
  explicit TMemo(QWidget* parent) : QPlainTextEdit(parent) { setTabChangesFocus(true); }
  QString Text() const { return toPlainText(); }
  void SetText(const QString& text) { setPlainText(text); }
};

}  // namespace vcl
