// SPDX-License-Identifier: Apache-2.0
// qorv-caption-check OUT.png DIRECTORY: opens the main window on a display with the sample files of
// DIRECTORY chosen, converts them into DIRECTORY/caption-check.out, and checks that every character
// of every caption, and of the message box the run shows, is in the font it is drawn with; a
// character that no installed font holds would be drawn as an empty box. Saves the window to
// OUT.png. Built for the install test, which runs it in a freshly installed system; never packaged.

#include <QApplication>
#include <QDir>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <cstdio>

#include "qorvUnit1.h"
#include "widgets/TApplication.h"
#include "widgets/TMessageForm.h"

namespace {

struct TCaption {
  QString Name;
  QString Text;
  QFont Font;
};

// Prints each character of a caption that its font cannot draw; returns whether all can.
bool CaptionIsDrawable(const TCaption& caption) {
  const QFontMetrics metrics(caption.Font);
  const QString family = QFontInfo(caption.Font).family();
  bool drawable = !caption.Text.trimmed().isEmpty();
  if (!drawable) std::printf("%s: empty caption\n", qPrintable(caption.Name));
  for (const char32_t character : caption.Text.toUcs4()) {
    if (character < 0x20) continue;
    if (metrics.inFontUcs4(character)) continue;
    std::printf("%s: U+%04X '%s' is in no font of %s (drawn with %s)\n", qPrintable(caption.Name),
                static_cast<unsigned>(character), qPrintable(QString::fromUcs4(&character, 1)),
                qPrintable(caption.Font.family()), qPrintable(family));
    drawable = false;
  }
  if (drawable)
    std::printf("%s: \"%s\" drawn with %s\n", qPrintable(caption.Name), qPrintable(caption.Text),
                qPrintable(family));
  return drawable;
}

void Choose(vcl::TFileListBox* list, const QString& name) {
  const auto found = list->findItems(name, Qt::MatchExactly);
  if (!found.isEmpty()) list->setCurrentItem(found.first());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: qorv-caption-check OUT.png DIRECTORY\n", stderr);
    return 2;
  }
  const QString directory = QDir(QString::fromLocal8Bit(argv[2])).absolutePath();
  QDir::setCurrent(directory);
  vcl::TApplication application(argc, argv);
  application.CreateForm(qorvmainform);
  Tqorvmainform& form = *qorvmainform;
  form.show();
  QApplication::processEvents();
  Choose(form.FileLB1, QStringLiteral("sample.txt"));
  form.FileLB1Click(form.FileLB1);
  Choose(form.FileLB2, QStringLiteral("sample.dat"));
  form.FileLB2Click(form.FileLB2);
  form.ProgressBar1->SetPosition(100);
  QApplication::processEvents();

  QList<TCaption> captions = {
      {QStringLiteral("Label1"), form.Label1->Caption(), form.Label1->LayoutFont()},
      {QStringLiteral("Label3"), form.Label3->Caption(), form.Label3->LayoutFont()},
      {QStringLiteral("Label5"), form.Label5->Caption(), form.Label5->LayoutFont()},
      {QStringLiteral("Label6"), form.Label6->Caption(), form.Label6->LayoutFont()},
      {QStringLiteral("Label2"), form.Label2->Caption(), form.Label2->LayoutFont()},
      {QStringLiteral("Label4"), form.Label4->Caption(), form.Label4->LayoutFont()},
      {QStringLiteral("Button1"), form.Button1->Caption(), form.Button1->font()},
      {QStringLiteral("Button2"), form.Button2->Caption(), form.Button2->font()},
  };
  const bool saved = form.grab().save(QString::fromLocal8Bit(argv[1]));
  if (!saved) std::printf("cannot save %s\n", argv[1]);

  // The run's closing message comes in a modal box: its texts are read, then the box is closed.
  form.Memo1->SetText(directory + QStringLiteral("/caption-check.out"));
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&captions] {
    auto* box = dynamic_cast<vcl::TMessageForm*>(QApplication::activeModalWidget());
    if (box == nullptr) return;
    for (const QLabel* label : box->findChildren<QLabel*>())
      if (label->text() == box->Text())
        captions.append({QStringLiteral("message box"), box->Text(), label->font()});
    const QPushButton* ok = box->OkButton();
    captions.append({QStringLiteral("message box button"), ok->text(), ok->font()});
    box->accept();
  });
  poll.start(20);
  form.Button1Click(form.Button1);
  poll.stop();

  bool drawable = saved;
  for (const TCaption& caption : captions) drawable = CaptionIsDrawable(caption) && drawable;
  if (captions.size() < 10) {
    std::puts("the run showed no message box");
    drawable = false;
  }
  return drawable ? 0 : 1;
}
