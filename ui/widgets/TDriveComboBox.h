// SPDX-License-Identifier: Apache-2.0
// The volumes of the machine (mounted real file systems), starting at the one that holds the
// working directory. Picking a volume moves a linked directory list.
#pragma once

#include <QComboBox>

#include "Vcl.h"

namespace vcl {

class TDirectoryListBox;

class TDriveComboBox : public QComboBox {
 public:
  explicit TDriveComboBox(QWidget* parent);
  // The mount point of the current volume.
  QString Drive() const { return currentText(); }
  // What a user's pick of a volume does: OnClick, then, for another volume, the linked directory
  // list moves to the directory of that volume and OnChange follows.
  void PickDrive(const QString& root);

  TDirectoryListBox* DirList = nullptr;
  TNotifyEvent OnChange;
  TNotifyEvent OnClick;

  // The mount points of the real file systems, the root first.
  static QStringList Volumes();
  // The directory a volume opens at: the working directory when it lies on the volume, else the
  // volume's root.
  static QString DirectoryOnVolume(const QString& root);

 private:
  void Picked(const QString& root);
  QString Current;  // the volume picked last
};

}  // namespace vcl
