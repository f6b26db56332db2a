// SPDX-License-Identifier: Apache-2.0
// qorv-screenshot OUT.png [DIRECTORY]: renders the main window to a picture without a display,
// with the sample files of DIRECTORY chosen in the two lists.

#include <QApplication>
#include <QDir>
#include <cstdio>

#include "qorvUnit1.h"
#include "widgets/TApplication.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: qorv-screenshot OUT.png [DIRECTORY]\n", stderr);
    return 2;
  }
  if (argc > 2) QDir::setCurrent(QString::fromLocal8Bit(argv[2]));
  vcl::TApplication application(argc, argv);
  application.CreateForm(qorvmainform);
  qorvmainform->show();
  QApplication::processEvents();
  auto choose = [](vcl::TFileListBox* list, const QString& name) {
    const auto found = list->findItems(name, Qt::MatchExactly);
    if (!found.isEmpty()) list->setCurrentItem(found.first());
  };
  choose(qorvmainform->FileLB1, QStringLiteral("sample.txt"));
  qorvmainform->FileLB1Click(qorvmainform->FileLB1);
  choose(qorvmainform->FileLB2, QStringLiteral("sample.dat"));
  qorvmainform->FileLB2Click(qorvmainform->FileLB2);
  qorvmainform->ProgressBar1->SetPosition(100);
  QApplication::processEvents();
  const bool saved = qorvmainform->grab().save(QString::fromLocal8Bit(argv[1]));
  return saved ? 0 : 1;
}
