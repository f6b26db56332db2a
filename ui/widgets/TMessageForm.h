// The modal message box of the program: one text and an OK button.
#pragma once

#include <QDialog>

#include "Vcl.h"

class QLabel;
class QPushButton;

namespace vcl {

class TMessageForm : public QDialog {
 public:
  TMessageForm(QWidget* owner, const QString& text);
  QString Text() const;
  QPushButton* OkButton() const { return Ok; }

  // Shows `text` modally over `owner` and returns when the user has closed the box; the owner form
  // then becomes active again and raises its OnActivate.
  static void ShowMessage(QWidget* owner, const QString& text);

 private:
  QLabel* Message;
  QPushButton* Ok;
};

}  // namespace vcl
