// The directory tree of one volume: the current directory with its parents above and its
// subdirectories below. A double click opens a directory.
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
