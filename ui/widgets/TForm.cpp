// SPDX-License-Identifier: Apache-2.0
// The form window.

#include "TForm.h"

#include <QCloseEvent>
#include <QShowEvent>

namespace vcl {

TForm::TForm()
    : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint) {}

void TForm::SetClientBounds(int left, int top, int clientWidth, int clientHeight) {
  setFixedSize(clientWidth, clientHeight);
  move(left, top);
}

void TForm::Activate() {
  if (OnActivate) OnActivate(this);
}

void TForm::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!Shown) {
    Shown = true;
    Activate();
  }
}

void TForm::closeEvent(QCloseEvent* event) {
  bool canClose = !Busy;
  if (OnCloseQuery) OnCloseQuery(this, canClose);
  if (!canClose) {
    event->ignore();
    return;
  }
  QWidget::closeEvent(event);
}

}  // namespace vcl
