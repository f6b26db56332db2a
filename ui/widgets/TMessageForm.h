// SPDX-License-Identifier: Apache-2.0
// The modal message box of the program: one text and an OK button, or a second button beside it.
#pragma once

#include <QDialog>

#include "Vcl.h"

class QLabel;
class QPushButton;

namespace vcl {

class TMessageForm : public QDialog {
 public:
  // What exec() returns for the second button; the first gives Accepted, Escape and × Rejected.
  static constexpr int SecondResult = 2;

  TMessageForm(QWidget* owner, const QString& text);
  // A box with two buttons, Tab between them and Enter on the focused one; `question` shows the
  // question icon in place of the information icon.
  TMessageForm(QWidget* owner, const QString& text, const QString& first, const QString& second,
               bool question = false);
  QString Text() const;
  QPushButton* OkButton() const { return Ok; }
  QPushButton* SecondButton() const { return Second; }  // none in a one-button box

  // Shows `text` modally over `owner` and returns when the user has closed the box; the owner form
  // then becomes active again and raises its OnActivate.
  static void ShowMessage(QWidget* owner, const QString& text);
  // The same with a second button captioned `second` beside OK; true when it was pressed.
  static bool ShowMessageWithChoice(QWidget* owner, const QString& text, const QString& second);
  // Asks `text` with はい and いいえ; true for はい. Escape and the box's × answer いいえ.
  static bool AskYesNo(QWidget* owner, const QString& text);

 private:
  TMessageForm(QWidget* owner, const QString& text, const QString& first, const QString& second,
               bool question, bool twoButtons);
  QLabel* Message;
  QPushButton* Ok;
  QPushButton* Second = nullptr;
};

}  // namespace vcl
