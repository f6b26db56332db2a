// SPDX-License-Identifier: Apache-2.0
// qorv-window-run INSTRUCTION_FILE INPUT_FILE OUTPUT_FILE RUNS: the benchmark's "window run". Opens
// the main window without a display, chooses the two files in its lists as a user would, types
// the output path and presses Execute, closing each message box as soon as it shows. After one
// warm-up run it times RUNS runs, each from the press to the end of the run with its closing box
// (the application's start is not counted; before each run the output file is removed and the
// disk synced, untimed), and prints one line: the median in seconds, the runs' times, the
// number of times the progress bar was painted in the last run, and the run's messages.

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>  // sync
#include <vector>

#include "qorvUnit1.h"
#include "widgets/TApplication.h"
#include "widgets/TMessageForm.h"

namespace {

// Accepts every message box of the program as soon as it shows, keeping its text.
class TBoxCloser : public QObject {
 public:
  QStringList Texts;

 protected:
  bool eventFilter(QObject* target, QEvent* event) override {
    auto* box = dynamic_cast<vcl::TMessageForm*>(target);
    if (box != nullptr && event->type() == QEvent::Show) {
      Texts << box->Text();
      QMetaObject::invokeMethod(box, &QDialog::accept, Qt::QueuedConnection);
    }
    return false;
  }
};

// Counts the paints of one widget.
class TPaintCounter : public QObject {
 public:
  int Paints = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++Paints;
    return false;
  }
};

// Opens `path`'s folder in a set's directory list and clicks the file in its file list, as the
// form's handlers link the set on a click in the directory list.
bool Choose(vcl::TDirectoryListBox* directories, vcl::TFileListBox* files,
            void (Tqorvmainform::*directoryClick)(TObject*),
            void (Tqorvmainform::*fileClick)(TObject*), const QString& path) {
  const QFileInfo file(path);
  (qorvmainform->*directoryClick)(directories);
  directories->SetDirectory(file.absolutePath());
  const auto found = files->findItems(file.fileName(), Qt::MatchExactly);
  if (found.isEmpty()) return false;
  files->setCurrentItem(found.first());
  (qorvmainform->*fileClick)(files);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fputs("usage: qorv-window-run INSTRUCTION_FILE INPUT_FILE OUTPUT_FILE RUNS\n", stderr);
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  vcl::TApplication application(argc, argv);
  const QString instructions = QString::fromLocal8Bit(argv[1]);
  const QString input = QString::fromLocal8Bit(argv[2]);
  const QString output = QFileInfo(QString::fromLocal8Bit(argv[3])).absoluteFilePath();
  const int runs = std::max(1, std::atoi(argv[4]));

  application.CreateForm(qorvmainform);
  qorvmainform->show();
  QApplication::processEvents();
  Tqorvmainform& form = *qorvmainform;
  if (!Choose(form.DirectoryLB1, form.FileLB1, &Tqorvmainform::DirectoryLB1Click,
              &Tqorvmainform::FileLB1Click, instructions) ||
      !Choose(form.DirectoryLB2, form.FileLB2, &Tqorvmainform::DirectoryLB2Click,
              &Tqorvmainform::FileLB2Click, input)) {
    std::fputs("qorv-window-run: a file is not in its list\n", stderr);
    return 1;
  }
  TBoxCloser closer;
  qApp->installEventFilter(&closer);
  TPaintCounter counter;
  form.ProgressBar1->installEventFilter(&counter);

  std::vector<double> seconds;
  for (int run = 0; run <= runs; ++run) {
    QFile::remove(output);
    ::sync();
    form.Memo1->SetText(output);
    QApplication::processEvents();
    closer.Texts.clear();
    counter.Paints = 0;
    const auto start = std::chrono::steady_clock::now();
    form.Button1->click();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    if (run > 0) seconds.push_back(took.count());  // the first run warms the caches up
  }
  std::vector<double> sorted = seconds;
  std::sort(sorted.begin(), sorted.end());
  const double median = sorted.size() % 2 == 1
                            ? sorted[sorted.size() / 2]
                            : (sorted[sorted.size() / 2 - 1] + sorted[sorted.size() / 2]) / 2;
  std::printf("%.6f", median);
  for (double time : seconds) std::printf(" %.6f", time);
  std::printf(" paints=%d", counter.Paints);
  for (const QString& text : closer.Texts) std::printf(" [%s]", qPrintable(text));
  std::printf("\n");
  return 0;
}
