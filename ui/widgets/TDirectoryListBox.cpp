// SPDX-License-Identifier: Apache-2.0
// Directory lists.

#include "TDirectoryListBox.h"

#include <QDir>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>

#include "FocusMark.h"
#include "FontFit.h"
#include "NameOrder.h"
#include "TFileListBox.h"

namespace vcl {

namespace {
constexpr int PathRole = Qt::UserRole;
}

TDirectoryListBox::TDirectoryListBox(QWidget* parent) : QListWidget(parent) {
  setSelectionMode(QAbstractItemView::SingleSelection);
  setItemDelegate(new TFocusMarkDelegate(this));
  DirectoryPath = QDir::currentPath();
  Fill();
  connect(this, &QListWidget::itemClicked, this, [this] {
    if (OnClick) OnClick(this);
  });
}

// Opening a directory refills the list, so the item under the mouse or the cursor is read first
// and the list's own handling, which would use that item afterwards, is not run.
void TDirectoryListBox::mouseDoubleClickEvent(QMouseEvent* event) {
  const QListWidgetItem* target = itemAt(event->position().toPoint());
  if (event->button() != Qt::LeftButton || target == nullptr) return;
  SetDirectory(target->data(PathRole).toString());
}

// Enter opens the directory of the current row. Any other key that moves the selection raises
// OnClick, as a click on the row would, so the handler links the file list before Enter opens it.
void TDirectoryListBox::keyPressEvent(QKeyEvent* event) {
  const bool open = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  if (open && currentItem() != nullptr) {
    SetDirectory(currentItem()->data(PathRole).toString());
    return;
  }
  const QListWidgetItem* before = currentItem();
  QListWidget::keyPressEvent(event);
  if (currentItem() != before && OnClick) OnClick(this);
}

void TDirectoryListBox::SetItemHeight(int height) {
  ItemHeight = height;
  setFont(FitFontToHeight(font(), height));
  Fill();
}

void TDirectoryListBox::SetDirectory(const QString& directory) {
  DirectoryPath = QDir::cleanPath(QDir(directory).absolutePath());
  Fill();
  if (FileList != nullptr) FileList->SetDirectory(DirectoryPath);
  if (OnChange) OnChange(this);
}

void TDirectoryListBox::Fill() {
  clear();
  const QIcon open = style()->standardIcon(QStyle::SP_DirOpenIcon);
  const QIcon closed = style()->standardIcon(QStyle::SP_DirClosedIcon);
  auto add = [&](const QString& text, const QString& path, int level, const QIcon& icon) {
    auto* entry = new QListWidgetItem(icon, QString(level * 2, QLatin1Char(' ')) + text, this);
    entry->setData(PathRole, path);
    if (ItemHeight > 0) entry->setSizeHint(QSize(0, ItemHeight));
    return entry;
  };
  // The root, then each directory down to the current one, opened.
  QStringList parts = DirectoryPath.split(QLatin1Char('/'), Qt::SkipEmptyParts);
  QString path = QStringLiteral("/");
  QListWidgetItem* current = add(path, path, 0, open);
  for (int level = 0; level < parts.size(); ++level) {
    path = JoinPath(path, parts[level]);
    current = add(parts[level], path, level + 1, open);
  }
  QStringList children = QDir(DirectoryPath).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Unsorted);
  SortNames(children);
  for (const QString& child : children)
    add(child, JoinPath(DirectoryPath, child), static_cast<int>(parts.size()) + 1, closed);
  setCurrentItem(current);
}

}  // namespace vcl
