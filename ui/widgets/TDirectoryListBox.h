// SPDX-License-Identifier: Apache-2.0
// The directory tree of one volume: the current directory with its parents above and its
// subdirectories below, sorted by name with letter case ignored. A double click or Enter opens a
// directory; a click or a move of the selection by keyboard raises OnClick.
#pragma once

#include <QListWidget>

#include "Vcl.h"

namespace vcl {

class TFileListBox;

class TDirectoryListBox : public QListWidget {
 public:
  explicit TDirectoryListBox(QWidget* parent);
  // The current directory as a full path.
  QString Directory() const { return DirectoryPath; }
  // Opens `directory`: the list shows it, a linked file list follows, then OnChange is raised.
  void SetDirectory(const QString& directory);
  // Rows of `height` pixels; the list's font is fitted to them.
  void SetItemHeight(int height);

  // The file list that follows this list's directory; none until a handler links one.
  TFileListBox* FileList = nullptr;
  TNotifyEvent OnChange;
  TNotifyEvent OnClick;

 protected:
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Fill();
  QString DirectoryPath;
  int ItemHeight = 0;
};

}  // namespace vcl
