// SPDX-License-Identifier: Apache-2.0
// Volume lists.

#include "TDriveComboBox.h"

#include <QDir>
#include <QStorageInfo>

#include "TDirectoryListBox.h"

namespace vcl {

QStringList TDriveComboBox::Volumes() {
  QStringList roots = {QStringLiteral("/")};
  for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
    if (!volume.isValid() || !volume.isReady()) continue;
    // Real file systems sit on a block device; the rest are views of the kernel or memory.
    if (!volume.device().startsWith("/dev/")) continue;
    const QString root = volume.rootPath();
    if (!roots.contains(root)) roots << root;
  }
  std::sort(roots.begin() + 1, roots.end());
  return roots;
}

QString TDriveComboBox::DirectoryOnVolume(const QString& root) {
  const QString current = QDir::currentPath();
  return QStorageInfo(current).rootPath() == root ? current : root;
}

TDriveComboBox::TDriveComboBox(QWidget* parent) : QComboBox(parent) {
  addItems(Volumes());
  const QString start = QStorageInfo(QDir::currentPath()).rootPath();
  const int index = findText(start);
  setCurrentIndex(index >= 0 ? index : 0);
  Current = currentText();
  // The box shows a user's pick before it signals it, so the volume it had is kept in Current.
  connect(this, &QComboBox::textActivated, this, &TDriveComboBox::Picked);
}

void TDriveComboBox::PickDrive(const QString& root) {
  setCurrentIndex(findText(root));
  Picked(root);
}

void TDriveComboBox::Picked(const QString& root) {
  const bool changed = root != Current;
  Current = root;
  if (OnClick) OnClick(this);
  if (!changed) return;
  if (DirList != nullptr) DirList->SetDirectory(DirectoryOnVolume(root));
  if (OnChange) OnChange(this);
}

}  // namespace vcl
