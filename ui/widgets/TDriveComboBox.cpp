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
  connect(this, &QComboBox::textActivated, this, [this](const QString& root) {
    // The box has already shown the pick; PickDrive compares with the volume it had.
    const QString previous = Previous;
    Previous = root;
    Pick(root, previous);
  });
  Previous = currentText();
}

void TDriveComboBox::PickDrive(const QString& root) {
  const QString previous = currentText();
  setCurrentIndex(findText(root));
  Previous = currentText();
  Pick(root, previous);
}

void TDriveComboBox::Pick(const QString& root, const QString& previous) {
  if (OnClick) OnClick(this);
  if (root == previous) return;
  if (DirList != nullptr) DirList->SetDirectory(DirectoryOnVolume(root));
  if (OnChange) OnChange(this);
}

}  // namespace vcl
