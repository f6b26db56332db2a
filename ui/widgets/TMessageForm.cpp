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
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint) {
  setWindowTitle(owner != nullptr ? owner->window()->windowTitle() : QString());
  setModal(true);
  auto* icon = new QLabel(this);
  icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
  Message = new QLabel(text, this);
  Message->setTextFormat(Qt::PlainText);
  Ok = new QPushButton(QStringLiteral("OK"), this);
  Ok->setDefault(true);
  connect(Ok, &QPushButton::clicked, this, &QDialog::accept);

  auto* row = new QHBoxLayout;
  row->addWidget(icon, 0, Qt::AlignTop);
  row->addWidget(Message, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(Ok);
  buttons->addStretch();
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(row);
  layout->addLayout(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

QString TMessageForm::Text() const { return Message->text(); }

void TMessageForm::ShowMessage(QWidget* owner, const QString& text) {
  {
    TMessageForm box(owner, text);
    box.exec();
  }
  if (auto* form = dynamic_cast<TForm*>(owner != nullptr ? owner->window() : nullptr))
    form->Activate();
}

}  // namespace vcl
