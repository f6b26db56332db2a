// SPDX-License-Identifier: Apache-2.0
// The files of one directory, sorted by name with letter case ignored, one selection at a time.
#pragma once

#include <QListWidget>

#include "Vcl.h"

namespace vcl {

class TFileListBox : public QListWidget {
 public:
  explicit TFileListBox(QWidget* parent);
  QString Directory() const { return DirectoryPath; }
  // Shows the regular, non-hidden files of `directory` matching the mask; nothing is selected.
  void SetDirectory(const QString& directory);
  // Rows of `height` pixels; the list's font is fitted to them.
  void SetItemHeight(int height);
  // The full path of the selected file; empty when none is selected.
  QString FileName() const;

  // Raised by every click in the list, on a file or on its empty part, and by a change of the
  // selection from the keyboard.
  TNotifyEvent OnClick;

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Click();
  QString DirectoryPath;
  QString Mask = QStringLiteral("*.*");
  int ItemHeight = 0;
};

}  // namespace vcl
