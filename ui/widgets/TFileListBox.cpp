// SPDX-License-Identifier: Apache-2.0
// File lists.

#include "TFileListBox.h"

#include <QDir>
#include <QKeyEvent>
#include <QMouseEvent>

#include "FocusMark.h"
#include "FontFit.h"
#include "NameOrder.h"

namespace vcl {

TFileListBox::TFileListBox(QWidget* parent) : QListWidget(parent) {
  setSelectionMode(QAbstractItemView::SingleSelection);
  setUniformItemSizes(true);
  setItemDelegate(new TFocusMarkDelegate(this));
  SetDirectory(QDir::currentPath());
}

void TFileListBox::SetItemHeight(int height) {
  ItemHeight = height;
  setFont(FitFontToHeight(font(), height));
  for (int row = 0; row < count(); ++row) item(row)->setSizeHint(QSize(0, ItemHeight));
}

void TFileListBox::SetDirectory(const QString& directory) {
  DirectoryPath = directory;
  clear();
  // "*.*" matches every name, as it does on the system the masks come from.
  const QStringList filters = Mask == QStringLiteral("*.*") ? QStringList() : QStringList{Mask};
  QStringList names = QDir(directory).entryList(filters, QDir::Files | QDir::NoDotAndDotDot, QDir::Unsorted);
  SortNames(names);
  for (const QString& name : names) {
    auto* entry = new QListWidgetItem(name, this);
    if (ItemHeight > 0) entry->setSizeHint(QSize(0, ItemHeight));
  }
}

QString TFileListBox::FileName() const {
  const QList<QListWidgetItem*> selected = selectedItems();
  if (selected.isEmpty()) return QString();
  return JoinPath(DirectoryPath, selected.first()->text());
}

void TFileListBox::Click() {
  if (OnClick) OnClick(this);
}

void TFileListBox::mouseReleaseEvent(QMouseEvent* event) {
  QListWidget::mouseReleaseEvent(event);
  if (event->button() == Qt::LeftButton) Click();
}

void TFileListBox::keyPressEvent(QKeyEvent* event) {
  const QString before = FileName();
  QListWidget::keyPressEvent(event);
  if (FileName() != before) Click();
}

}  // namespace vcl
