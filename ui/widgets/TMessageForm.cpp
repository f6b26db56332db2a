// SPDX-License-Identifier: Apache-2.0
// Message boxes.

#include "TMessageForm.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "TForm.h"

namespace vcl {

TMessageForm::TMessageForm(QWidget* owner, const QString& text)
    : TMessageForm(owner, text, QStringLiteral("OK"), QString(), false, false) {}

TMessageForm::TMessageForm(QWidget* owner, const QString& text, const QString& first,
                           const QString& second, bool question)
    : TMessageForm(owner, text, first, second, question, true) {}

TMessageForm::TMessageForm(QWidget* owner, const QString& text, const QString& first,
                           const QString& second, bool question, bool twoButtons)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint) {
  setWindowTitle(owner != nullptr ? owner->window()->windowTitle() : QString());
  setModal(true);
  auto* icon = new QLabel(this);
  icon->setPixmap(style()
                      ->standardIcon(question ? QStyle::SP_MessageBoxQuestion : QStyle::SP_MessageBoxInformation)
                      .pixmap(32, 32));
  Message = new QLabel(text, this);
  Message->setTextFormat(Qt::PlainText);
  Ok = new QPushButton(first, this);
  Ok->setDefault(true);
  connect(Ok, &QPushButton::clicked, this, &QDialog::accept);
  if (twoButtons) {
    Second = new QPushButton(second, this);
    connect(Second, &QPushButton::clicked, this, [this] { done(SecondResult); });
  }

  auto* row = new QHBoxLayout;
  row->addWidget(icon, 0, Qt::AlignTop);
  row->addWidget(Message, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(Ok);
  if (Second != nullptr) buttons->addWidget(Second);
  buttons->addStretch();
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(row);
  layout->addLayout(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  Ok->setFocus();  // Tab moves on to the second button, Enter presses the focused one
}

QString TMessageForm::Text() const { return Message->text(); }

namespace {

// The owner form becomes active again once the box is gone, and raises its OnActivate.
void ActivateOwner(QWidget* owner) {
  if (auto* form = dynamic_cast<TForm*>(owner != nullptr ? owner->window() : nullptr))
    form->Activate();
}

}  // namespace

void TMessageForm::ShowMessage(QWidget* owner, const QString& text) {
  {
    TMessageForm box(owner, text);
    box.exec();
  }
  ActivateOwner(owner);
}

bool TMessageForm::ShowMessageWithChoice(QWidget* owner, const QString& text, const QString& second) {
  int result;
  {
    TMessageForm box(owner, text, QStringLiteral("OK"), second);
    result = box.exec();
  }
  ActivateOwner(owner);
  return result == SecondResult;
}

bool TMessageForm::AskYesNo(QWidget* owner, const QString& text) {
  int result;
  {
    TMessageForm box(owner, text, QStringLiteral("はい"), QStringLiteral("いいえ"), true);
    result = box.exec();
  }
  ActivateOwner(owner);
  return result == Accepted;
}

}  // namespace vcl
