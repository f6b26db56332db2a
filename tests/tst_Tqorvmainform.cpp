// SPDX-License-Identifier: Apache-2.0
// The main window, headless: start state, the two file choosers and their lines, the output-path
// box, whole runs started with Execute whose message boxes the test answers, and Exit; the same
// done by keyboard; the progress bar's paints during a long run; text that fits its rows; focus
// marks.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QImage>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>
#include <utility>

#include <sys/stat.h>  // mkfifo

#include "qorvUnit1.h"
#include "widgets/FocusMark.h"
#include "widgets/TApplication.h"
#include "widgets/TMessageForm.h"

namespace {

// Closes every message box as soon as it shows, keeping its text, with OK (はい in a question);
// with `quiet` a box that offers its second button ("do not show further warnings") gets it, by
// Tab and Enter. Runs `after` once, after the box that it follows is closed.
class TBoxAnswerer {
 public:
  explicit TBoxAnswerer(bool quiet = false) {
    Timer.setInterval(5);
    QObject::connect(&Timer, &QTimer::timeout, [this, quiet] {
      auto* box = dynamic_cast<vcl::TMessageForm*>(QApplication::activeModalWidget());
      if (box == nullptr) return;
      Texts << box->Text();
      Offered << (box->SecondButton() != nullptr);
      Bar << (WatchedBar == nullptr ? 0 : WatchedBar->Busy() ? -1 : WatchedBar->Position());
      if (quiet && box->SecondButton() != nullptr && box->SecondButton()->text() == "以降の警告を表示しない") {
        QTest::keyClick(box->focusWidget(), Qt::Key_Tab);
        TabbedTo << box->focusWidget()->property("text").toString();
        QTest::keyClick(box->focusWidget(), Qt::Key_Return);
      } else if (EscapeQuestions && box->SecondButton() != nullptr && box->SecondButton()->text() == "いいえ") {
        QTest::keyClick(box, Qt::Key_Escape);
      } else {
        QTest::mouseClick(box->OkButton(), Qt::LeftButton);
      }
      if (After && Texts.size() == AfterBox) std::exchange(After, nullptr)();
    });
    Timer.start();
  }
  QStringList Texts;
  QList<bool> Offered;  // whether each box had the second button
  QStringList TabbedTo;  // the caption of the button that Tab reached, per second button taken
  bool EscapeQuestions = false;  // answers a question with Escape in place of はい
  vcl::TProgressBar* WatchedBar = nullptr;
  QList<int> Bar;  // the watched bar's position as each box showed; -1 busy
  std::function<void()> After;
  int AfterBox = 0;

 private:
  QTimer Timer;
};

void ClickRow(QListWidget* list, int row) {
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
}

void DoubleClickRow(QListWidget* list, const QString& path) {
  for (int row = 0; row < list->count(); ++row) {
    if (list->item(row)->data(Qt::UserRole).toString() != path) continue;
    const QPoint at = list->visualItemRect(list->item(row)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    return;
  }
  QFAIL(qPrintable("no row for " + path));
}

int RowOf(QListWidget* list, const QString& text) {
  for (int row = 0; row < list->count(); ++row)
    if (list->item(row)->text() == text) return row;
  return -1;
}

// The positions at which a progress bar is painted, in order.
class TPaintRecorder : public QObject {
 public:
  explicit TPaintRecorder(vcl::TProgressBar* bar) : Bar(bar) { bar->installEventFilter(this); }
  ~TPaintRecorder() override { Bar->removeEventFilter(this); }
  QList<int> Positions;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) Positions << Bar->Position();
    return false;
  }

 private:
  vcl::TProgressBar* Bar;
};

// The colour at the middle of the left edge of a list's row, as the list paints it now.
QColor RowEdgeColor(QListWidget* list, int row) {
  const QRect rect = list->visualItemRect(list->item(row));
  return list->viewport()->grab().toImage().pixelColor(rect.left(), rect.center().y());
}

void TypeInto(vcl::TMemo* memo, const QString& text) {
  memo->setFocus();
  memo->selectAll();
  QTest::keyClick(memo, Qt::Key_Delete);
  const QStringList lines = text.split('\n');
  for (int i = 0; i < lines.size(); ++i) {
    if (i > 0) QTest::keyClick(memo, Qt::Key_Return);
    QTest::keyClicks(memo, lines[i]);
  }
}

}  // namespace

class tst_Tqorvmainform : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<QTemporaryDir> Folder;
  std::unique_ptr<Tqorvmainform> Form;
  QString Dir;

  void WriteFile(const QString& name, const QByteArray& bytes) {
    QFile file(Dir + "/" + name);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }

  // The file lists and label of one set, chosen by a test row.
  vcl::TFileListBox* FileList(int set) { return set == 1 ? Form->FileLB1 : Form->FileLB2; }
  vcl::TDirectoryListBox* DirList(int set) { return set == 1 ? Form->DirectoryLB1 : Form->DirectoryLB2; }
  vcl::TLabel* ChosenLine(int set) { return set == 1 ? Form->Label2 : Form->Label4; }
  vcl::TLabel* OtherLine(int set) { return set == 1 ? Form->Label4 : Form->Label2; }

  // A control named as the form names it, for rows of data.
  QWidget* Control(const QString& name) {
    const QHash<QString, QWidget*> controls = {
        {"Label1", Form->Label1},   {"Label2", Form->Label2},
        {"Label4", Form->Label4},   {"FileLB1", Form->FileLB1},
        {"FileLB2", Form->FileLB2}, {"DirectoryLB1", Form->DirectoryLB1},
        {"DirectoryLB2", Form->DirectoryLB2}};
    return controls.value(name);
  }

  // Keyboard input goes to the focused control of the active window.
  void Activate() {
    Form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(Form.get()));
  }
  void Press(Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key); }

 private slots:
  void initTestCase() { vcl::InstallFontSubstitutes(); }

  void init() {
    Folder = std::make_unique<QTemporaryDir>();
    Dir = QDir(Folder->path()).canonicalPath();
    QDir(Dir).mkdir("sub");
    WriteFile("a.txt", "length=2\ncode=LF\n1,2,ebck,jis\n");
    WriteFile("b.dat", QByteArray::fromHex("c181f1f2"));
    WriteFile(".hidden", "x");
    QDir::setCurrent(Dir);
    Form = std::make_unique<Tqorvmainform>();
    Form->show();
    QVERIFY(QTest::qWaitForWindowExposed(Form.get()));
  }

  void cleanup() {
    Form.reset();
    QDir::setCurrent(QDir::tempPath());
    Folder.reset();
  }

  void startState() {
    QCOMPARE(Form->windowTitle(), QString("mainform"));
    QCOMPARE(Form->size(), QSize(544, 366));
    QCOMPARE(Form->Label1->Caption(), QString("qorv コード変換プログラム"));
    QCOMPARE(Form->Label2->Caption(), QString());
    QCOMPARE(Form->Label4->Caption(), QString());
    QCOMPARE(Form->Memo1->Text(), QString(" "));
    QCOMPARE(Form->ProgressBar1->Position(), 0);
    QCOMPARE(Form->Button1->Caption(), QString("実行"));
    QCOMPARE(Form->Button2->Caption(), QString("終了"));
    for (int set : {1, 2}) {
      QCOMPARE(DirList(set)->Directory(), Dir);
      QCOMPARE(FileList(set)->count(), 2);  // regular, non-hidden, sorted; no directories
      QCOMPARE(FileList(set)->item(0)->text(), QString("a.txt"));
      QCOMPARE(FileList(set)->item(1)->text(), QString("b.dat"));
      QCOMPARE(FileList(set)->FileName(), QString());
    }
    // Each prompt's arrow stands on a line of its own.
    for (auto* prompt : {Form->Label3, Form->Label5, Form->Label6}) {
      QCOMPARE(prompt->Lines().last(), QString("▼"));
      QVERIFY(!prompt->Lines().mid(0, prompt->Lines().size() - 1).join("").contains("▼"));
    }
  }

  void clickingAFile_data() {
    QTest::addColumn<int>("set");
    QTest::addColumn<QString>("prefix");
    QTest::newRow("instruction set") << 1 << "指示ファイルは";
    QTest::newRow("input set") << 2 << "入力ファイルは";
  }

  void clickingAFile() {
    QFETCH(int, set);
    QFETCH(QString, prefix);
    TypeInto(Form->Memo1, "/typed/path");
    ClickRow(FileList(set), 1);
    QCOMPARE(ChosenLine(set)->Caption(), prefix + Dir + "/b.dat");
    QCOMPARE(OtherLine(set)->Caption(), QString());
    QCOMPARE(Form->Memo1->Text(), Dir + "/");
  }

  void clickWithoutSelection_data() { clickingAFile_data(); }

  // A click on the blank part of a list clears the choice.
  void clickWithoutSelection() {
    QFETCH(int, set);
    QFETCH(QString, prefix);
    auto* list = FileList(set);
    ClickRow(list, 0);
    QVERIFY(!list->FileName().isEmpty());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(5, list->viewport()->height() - 3));
    QCOMPARE(list->FileName(), QString());
    QCOMPARE(ChosenLine(set)->Caption(), prefix);
    QCOMPARE(Form->Memo1->Text(), Dir + "/");
  }

  void rootDirectoryGetsOneSlash_data() { clickingAFile_data(); }

  void rootDirectoryGetsOneSlash() {
    QFETCH(int, set);
    DoubleClickRow(DirList(set), "/");
    QCOMPARE(DirList(set)->Directory(), QString("/"));
    QCOMPARE(FileList(set)->Directory(), QString("/"));
    auto* list = FileList(set);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(5, list->viewport()->height() - 3));
    QCOMPARE(Form->Memo1->Text(), QString("/"));
  }

  void changingDirectoryBlanksOnlyItsLine_data() { clickingAFile_data(); }

  void changingDirectoryBlanksOnlyItsLine() {
    QFETCH(int, set);
    ClickRow(Form->FileLB1, 0);
    ClickRow(Form->FileLB2, 1);
    const QString other = OtherLine(set)->Caption();
    const QString box = Form->Memo1->Text();
    DoubleClickRow(DirList(set), Dir + "/sub");
    QCOMPARE(DirList(set)->Directory(), Dir + "/sub");
    QCOMPARE(FileList(set)->count(), 0);  // the file list followed
    QCOMPARE(ChosenLine(set)->Caption(), QString(" "));
    QCOMPARE(OtherLine(set)->Caption(), other);
    QCOMPARE(Form->Memo1->Text(), box);
  }

  void pickingADriveBlanksOnlyItsLine_data() { clickingAFile_data(); }

  void pickingADriveBlanksOnlyItsLine() {
    QFETCH(int, set);
    ClickRow(Form->FileLB1, 0);
    ClickRow(Form->FileLB2, 1);
    const QString other = OtherLine(set)->Caption();
    auto* drive = set == 1 ? Form->DriveCB1 : Form->DriveCB2;
    drive->PickDrive("/");
    QCOMPARE(ChosenLine(set)->Caption(), QString(" "));
    QCOMPARE(OtherLine(set)->Caption(), other);
    QCOMPARE(DirList(set)->Directory(), vcl::TDriveComboBox::DirectoryOnVolume("/"));
  }

  void namesSortedIgnoringCase() {
    for (const char* name : {"B.txt", "c.txt", "A.txt"}) WriteFile(name, "x");
    for (const char* name : {"Zed", "apple"}) QDir(Dir).mkdir(name);
    Form->FileLB1->SetDirectory(Dir);
    Form->DirectoryLB1->SetDirectory(Dir);
    QStringList files;
    for (int row = 0; row < Form->FileLB1->count(); ++row) files << Form->FileLB1->item(row)->text();
    QCOMPARE(files, QStringList({"A.txt", "a.txt", "b.dat", "B.txt", "c.txt"}));
    QStringList children;
    const int current = Form->DirectoryLB1->currentRow();
    for (int row = current + 1; row < Form->DirectoryLB1->count(); ++row)
      children << Form->DirectoryLB1->item(row)->text().trimmed();
    QCOMPARE(children, QStringList({"apple", "sub", "Zed"}));
  }

  // Down in a directory list raises its OnClick, so its handlers blank the chosen-file line and
  // link the file list before Enter opens the directory; the file list then follows by keyboard too.
  void keyboardChain_data() { clickingAFile_data(); }

  void keyboardChain() {
    QFETCH(int, set);
    QFETCH(QString, prefix);
    Activate();
    ClickRow(FileList(set), 0);
    QCOMPARE(ChosenLine(set)->Caption(), prefix + Dir + "/a.txt");
    DirList(set)->setFocus();
    Press(Qt::Key_Down);  // onto "sub", the one subdirectory below the current directory
    QCOMPARE(DirList(set)->currentItem()->data(Qt::UserRole).toString(), Dir + "/sub");
    QCOMPARE(ChosenLine(set)->Caption(), QString(" "));
    Press(Qt::Key_Return);
    QCOMPARE(DirList(set)->Directory(), Dir + "/sub");
    QCOMPARE(FileList(set)->Directory(), Dir + "/sub");
    Press(Qt::Key_Up);
    Press(Qt::Key_Return);
    QCOMPARE(FileList(set)->Directory(), Dir);
    FileList(set)->setFocus();
    Press(Qt::Key_Down);
    const QString chosen = FileList(set)->FileName();
    QVERIFY(!chosen.isEmpty());
    QCOMPARE(ChosenLine(set)->Caption(), prefix + chosen);
    QCOMPARE(Form->Memo1->Text(), Dir + "/");
    Press(Qt::Key_End);
    QCOMPARE(ChosenLine(set)->Caption(), prefix + Dir + "/b.dat");
  }

  void buttonsByKeyboard_data() {
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("key");
    QTest::newRow("Return on Execute") << 1 << int(Qt::Key_Return);
    QTest::newRow("keypad Enter on Execute") << 1 << int(Qt::Key_Enter);
    QTest::newRow("Space on Execute") << 1 << int(Qt::Key_Space);
    QTest::newRow("Return on Exit") << 2 << int(Qt::Key_Return);
    QTest::newRow("Space on Exit") << 2 << int(Qt::Key_Space);
  }

  void buttonsByKeyboard() {
    QFETCH(int, button);
    QFETCH(int, key);
    Activate();
    (button == 1 ? Form->Button1 : Form->Button2)->setFocus(Qt::TabFocusReason);
    TBoxAnswerer answerer;
    Press(Qt::Key(key));
    if (button == 1) {
      // A run started: with the box's one space as the output path it asks for a name.
      QCOMPARE(answerer.Texts, QStringList({"出力ファイルの名称を指定してください。"}));
      QVERIFY(Form->isVisible());
    } else {
      QVERIFY(answerer.Texts.isEmpty());
      QVERIFY(!Form->isVisible());
    }
  }

  // A run calls SetProgress every 100 records; the bar paints only the positions that change,
  // each at once while the run still holds the thread.
  void longRunPaintsEachPositionOnce() {
    WriteFile("short.txt", "length=2\n1,2,ebc,jis\n");
    WriteFile("short.dat", QByteArray(2'000'000, '\xC1'));  // 1,000,000 records
    Form->FileLB1->SetDirectory(Dir);
    Form->FileLB2->SetDirectory(Dir);
    ClickRow(Form->FileLB1, RowOf(Form->FileLB1, "short.txt"));
    ClickRow(Form->FileLB2, RowOf(Form->FileLB2, "short.dat"));
    TypeInto(Form->Memo1, Dir + "/short.out");
    TBoxAnswerer answerer;
    TPaintRecorder paints(Form->ProgressBar1);
    QTest::mouseClick(Form->Button1, Qt::LeftButton);
    QCOMPARE(answerer.Texts, QStringList({"入力レコードは 1000000件，出力レコードは 1000000件でした。"}));
    QCOMPARE(Form->ProgressBar1->Position(), 100);
    QVERIFY2(paints.Positions.size() <= 101, qPrintable(QString::number(paints.Positions.size())));
    QVERIFY2(paints.Positions.size() >= 50, "the bar must move visibly during the run");
    QCOMPARE(paints.Positions.last(), 100);
    for (int i = 1; i < paints.Positions.size(); ++i)
      QVERIFY(paints.Positions[i] > paints.Positions[i - 1]);
    QCOMPARE(QFile(Dir + "/short.out").size(), 2'000'000);
  }

  // Records of host length with hundreds of ranges, after "limits=host": the run converts them
  // whole and the bar moves with the records read.
  void hostRecordsMoveTheBar() {
    QByteArray instructions = "limits=host\nlength=32760\ncode=LF\n";
    for (int field = 0; field < 200; ++field)
      instructions += QByteArray::number(field * 100 + 1) + "," + QByteArray::number(field * 100 + 5) + ",pac,zone\n";
    instructions += "32001,32760,ebc,jis\n";
    WriteFile("host.txt", instructions);
    QByteArray record(32760, '\xC1');
    for (int field = 0; field < 200; ++field) record.replace(field * 100, 5, QByteArray::fromHex("123456789d"));
    WriteFile("host.dat", record.repeated(600));
    Form->FileLB1->SetDirectory(Dir);
    Form->FileLB2->SetDirectory(Dir);
    ClickRow(Form->FileLB1, RowOf(Form->FileLB1, "host.txt"));
    ClickRow(Form->FileLB2, RowOf(Form->FileLB2, "host.dat"));
    TypeInto(Form->Memo1, Dir + "/host.out");
    TBoxAnswerer answerer;
    TPaintRecorder paints(Form->ProgressBar1);
    QTest::mouseClick(Form->Button1, Qt::LeftButton);
    QCOMPARE(answerer.Texts, QStringList({"入力レコードは 600件，出力レコードは 600件でした。"}));
    QCOMPARE(Form->ProgressBar1->Position(), 100);
    QVERIFY2(paints.Positions.size() >= 5, qPrintable(QString::number(paints.Positions.size())));
    QFile out(Dir + "/host.out");
    QVERIFY(out.open(QIODevice::ReadOnly));
    const QByteArray output = out.readAll();
    const int outputLength = 32760 + 200 * 4 + 1;  // each 5-byte field writes 9 digits
    QCOMPARE(output.size(), 600 * outputLength);
    QCOMPARE(output.left(12), QByteArray("12345678y\xC1\xC1\xC1"));
    QCOMPARE(output.mid(outputLength - 10, 10), QByteArray("AAAAAAAAA\n"));
    QCOMPARE(output.mid(outputLength * 599 + 104, 9), QByteArray("12345678y"));
  }

  // Each list and one-line label draws its text in a font whose line fits the row or the label,
  // so no descender (g, j, p, q, y) is cut, at the largest size that fits up to the design's.
  void textFitsItsRows_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("designSize");
    QTest::newRow("instruction file list") << "FileLB1" << 12 << 12;
    QTest::newRow("input file list") << "FileLB2" << 12 << 12;
    QTest::newRow("instruction directory list") << "DirectoryLB1" << 16 << 12;
    QTest::newRow("input directory list") << "DirectoryLB2" << 16 << 12;
    QTest::newRow("title") << "Label1" << 19 << 19;
    QTest::newRow("instruction file line") << "Label2" << 13 << 12;
    QTest::newRow("input file line") << "Label4" << 13 << 12;
  }

  void textFitsItsRows() {
    QFETCH(QString, control);
    QFETCH(int, height);
    QFETCH(int, designSize);
    QWidget* widget = Control(control);
    QVERIFY(widget != nullptr);
    QFont font;
    if (auto* label = dynamic_cast<vcl::TLabel*>(widget)) {
      QCOMPARE(label->height(), height);
      font = label->LayoutFont();
    } else {
      auto* list = static_cast<QListWidget*>(widget);
      QVERIFY(list->count() > 0);
      QCOMPARE(list->visualItemRect(list->item(0)).height(), height);
      font = list->font();
    }
    QVERIFY2(QFontMetrics(font).height() <= height, qPrintable(QString::number(QFontMetrics(font).height())));
    QVERIFY(font.pixelSize() <= designSize);
    QFont larger = font;
    larger.setPixelSize(font.pixelSize() + 1);
    QVERIFY(font.pixelSize() == designSize || QFontMetrics(larger).height() > height);
  }

  // The current row of a focused list carries a solid frame, on a chosen file and on a row that
  // is only current; it goes when the list loses the focus.
  void focusMarkOnCurrentRow_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<bool>("choose");
    QTest::newRow("file list, file chosen") << "FileLB1" << true;
    QTest::newRow("file list, nothing chosen") << "FileLB2" << false;
    QTest::newRow("directory list") << "DirectoryLB1" << false;
  }

  void focusMarkOnCurrentRow() {
    QFETCH(QString, control);
    QFETCH(bool, choose);
    auto* list = static_cast<QListWidget*>(Control(control));
    QVERIFY(list != nullptr);
    Activate();
    if (choose) ClickRow(list, 1);
    list->setFocus(Qt::TabFocusReason);
    QVERIFY(list->hasFocus());
    const int row = list->currentRow();
    QVERIFY(row >= 0);
    const bool selected = list->currentItem()->isSelected();
    const QColor mark = vcl::TFocusMarkDelegate::MarkColor(list->palette(), selected);
    QCOMPARE(RowEdgeColor(list, row), mark);
    Form->Memo1->setFocus(Qt::TabFocusReason);
    QVERIFY(RowEdgeColor(list, row) != mark);
  }

  void executeRunsAConversion() {
    WriteFile("p.txt", "length=3\n1,3,pac,string,1\n");
    WriteFile("p.dat", QByteArray::fromHex("12345a12345d"));
    Form->FileLB1->SetDirectory(Dir);
    Form->FileLB2->SetDirectory(Dir);
    ClickRow(Form->FileLB1, RowOf(Form->FileLB1, "p.txt"));
    ClickRow(Form->FileLB2, RowOf(Form->FileLB2, "p.dat"));
    TypeInto(Form->Memo1, "  " + Dir + "/out.txt\n");
    TBoxAnswerer answerer;
    QTest::mouseClick(Form->Button1, Qt::LeftButton);
    QCOMPARE(answerer.Texts, QStringList({"サイン桁の符号が不正です。正とみなします。",
                                          "入力レコードは 2件，出力レコードは 2件でした。"}));
    QFile out(Dir + "/out.txt");
    QVERIFY(out.open(QIODevice::ReadOnly));
    QCOMPARE(out.readAll(), QByteArray("01234.5-1234.5"));
    QCOMPARE(Form->Memo1->Text(), QString(" "));
    QCOMPARE(Form->ProgressBar1->Position(), 100);
  }

  // A copybook's packed code by IBM's signs: B is minus; a digit in the sign place is a bad sign,
  // shown in its box, not one more digit.
  void executeReadsIbmPackedSigns() {
    WriteFile("s.txt", "length=3\n1,3,spac,string,1\n");
    WriteFile("s.dat", QByteArray::fromHex("12345b123457"));
    Choose("s.txt", "s.dat", Dir + "/signs.out");
    TBoxAnswerer answerer;
    QTest::mouseClick(Form->Button1, Qt::LeftButton);
    QCOMPARE(answerer.Texts, QStringList({"サイン桁の符号が不正です。正とみなします。",
                                          "入力レコードは 2件，出力レコードは 2件でした。"}));
    QFile out(Dir + "/signs.out");
    QVERIFY(out.open(QIODevice::ReadOnly));
    QCOMPARE(out.readAll(), QByteArray("-1234.501234.5"));
  }

  void executeWithAnIncompleteLastRecord() {
    // Two records of 3 bytes and one byte more: the byte is reported before the summary, and an
    // output of yesterday is replaced only by a run that reads its input.
    WriteFile("t.txt", "length=3\n1,3,pac,string,1\n");
    WriteFile("t.dat", QByteArray::fromHex("12345c12345d12"));
    WriteFile("out.txt", "yesterday");
    Form->FileLB1->SetDirectory(Dir);
    Form->FileLB2->SetDirectory(Dir);
    ClickRow(Form->FileLB1, RowOf(Form->FileLB1, "t.txt"));
    ClickRow(Form->FileLB2, RowOf(Form->FileLB2, "t.dat"));
    TypeInto(Form->Memo1, Dir + "/out.txt");
    TBoxAnswerer answerer;
    QTest::mouseClick(Form->Button1, Qt::LeftButton);
    QCOMPARE(answerer.Texts,
             QStringList({"入力ファイルの最後に1レコードに満たないデータ（1 バイト）があります。変換しません。",
                          "入力レコードは 2件，出力レコードは 2件でした。"}));
    QFile out(Dir + "/out.txt");
    QVERIFY(out.open(QIODevice::ReadOnly));
    QCOMPARE(out.readAll(), QByteArray("01234.5-1234.5"));
  }

  void executeWithBadInstructions() {
    WriteFile("bad.txt", "length=5001\n1,2,EBC,jis\n");
    Form->FileLB1->SetDirectory(Dir);
    ClickRow(Form->FileLB1, RowOf(Form->FileLB1, "bad.txt"));
    ClickRow(Form->FileLB2, RowOf(Form->FileLB2, "b.dat"));
    TypeInto(Form->Memo1, Dir + "/out.txt");
    TBoxAnswerer answerer;
    QTest::mouseClick(Form->Button1, Qt::LeftButton);
    QCOMPARE(answerer.Texts, QStringList({"レコード長が5000バイトを超えています。",
                                          "変換前のコード区分が誤っています。",
                                          "変換指示データに誤りがあります。"}));
    QCOMPARE(QFile(Dir + "/out.txt").size(), 0);
    QCOMPARE(Form->ProgressBar1->Position(), 0);
  }

  void executeWithTheBlankBox() {
    // After a message box the box holds one space: a run with it asks for an output name.
    TBoxAnswerer answerer;
    QTest::mouseClick(Form->Button1, Qt::LeftButton);
    QCOMPARE(answerer.Texts, QStringList({"出力ファイルの名称を指定してください。"}));
    QCOMPARE(Form->Memo1->Text(), QString(" "));
    QVERIFY(!QFile::exists(Dir + "/ "));
  }

  // Chooses the two files in the lists (listed again first) and types the output path.
  void Choose(const QString& instructions, const QString& input, const QString& output) {
    Form->FileLB1->SetDirectory(Dir);
    Form->FileLB2->SetDirectory(Dir);
    ClickRow(Form->FileLB1, RowOf(Form->FileLB1, instructions));
    ClickRow(Form->FileLB2, RowOf(Form->FileLB2, input));
    TypeInto(Form->Memo1, output);
  }

  // A FIFO without its other end, named as any of the three paths, is refused at once with the
  // open message of that file; a listed file replaced by a FIFO after the listing as well.
  void fifoPathsReturnAtOnce_data() {
    QTest::addColumn<QString>("fifo");
    QTest::addColumn<QString>("message");
    QTest::newRow("instruction file") << "a.txt" << "変換指示データがopenできません。";
    QTest::newRow("input file") << "b.dat" << "入力ファイルがopenできません。";
    QTest::newRow("output path") << "out.fifo" << "出力ファイルがopenできません。";
  }

  void fifoPathsReturnAtOnce() {
    QFETCH(QString, fifo);
    QFETCH(QString, message);
    Choose("a.txt", "b.dat", Dir + "/" + (fifo == "out.fifo" ? fifo : "out.dat"));
    QFile::remove(Dir + "/" + fifo);
    QCOMPARE(::mkfifo(QFile::encodeName(Dir + "/" + fifo).constData(), 0600), 0);
    TBoxAnswerer answerer;
    QTest::mouseClick(Form->Button1, Qt::LeftButton);
    QCOMPARE(answerer.Texts, QStringList({message}));
    QVERIFY(Form->isVisible());
  }

  // 30 records with 2 bad digits each: 60 warnings. From the second box on, a box offers to show
  // no more; pressed, the run goes on without boxes and counts the rest before the summary. The
  // output is the one of a run whose every box was closed with OK.
  void quietWarningsAreCounted() {
    WriteFile("w.txt", "length=3\n1,3,pac,string\n");
    QByteArray records;
    for (int r = 0; r < 30; ++r) records += QByteArray::fromHex("a1b23c");
    WriteFile("w.dat", records);
    const QString digit = "パック形式の数値桁のデータが不正です。０とみなします。";
    const QString summary = "入力レコードは 30件，出力レコードは 30件でした。";

    {
      Choose("w.txt", "w.dat", Dir + "/all.out");
      TBoxAnswerer all;
      QTest::mouseClick(Form->Button1, Qt::LeftButton);
      QCOMPARE(all.Texts.size(), 61);
      QCOMPARE(all.Texts.count(digit), 60);
      QCOMPARE(all.Texts.last(), summary);
      QCOMPARE(all.Offered.mid(0, 2), QList<bool>({false, true}));
      QCOMPARE(all.Offered.last(), false);  // the summary is a message, not a warning
    }
    {
      Choose("w.txt", "w.dat", Dir + "/quiet.out");
      TBoxAnswerer quiet(true);
      QTest::mouseClick(Form->Button1, Qt::LeftButton);
      QCOMPARE(quiet.Texts, QStringList({digit, digit, "ほかに 58 件の警告がありました。", summary}));
      QCOMPARE(quiet.Offered, QList<bool>({false, true, false, false}));
      QCOMPARE(quiet.TabbedTo, QStringList({"以降の警告を表示しない"}));
    }

    QFile allOut(Dir + "/all.out"), quietOut(Dir + "/quiet.out");
    QVERIFY(allOut.open(QIODevice::ReadOnly) && quietOut.open(QIODevice::ReadOnly));
    const QByteArray bytes = allOut.readAll();
    QCOMPARE(bytes, QByteArray("001023").repeated(30));
    QCOMPARE(quietOut.readAll(), bytes);

    // The next run shows its warnings again.
    Choose("w.txt", "w.dat", Dir + "/again.out");
    TBoxAnswerer again;
    QTest::mouseClick(Form->Button1, Qt::LeftButton);
    QCOMPARE(again.Texts.size(), 61);
  }

  // Escape, Exit or the window's × during a long run ask whether to stop it; Yes ends it at a
  // block: the output is the start of a full run's output in whole records, and the stopping
  // message and the summary of those records follow. The window stays open.
  void stopInTheMiddleOfARun_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("Escape") << "Escape";
    QTest::newRow("Exit") << "Exit";
    QTest::newRow("window close") << "close";
  }

  void stopInTheMiddleOfARun() {
    QFETCH(QString, how);
    constexpr int Records = 4'000'000;  // of 8 bytes: a run long enough to be stopped midway
    WriteFile("long.txt", "length=8\ncode=LF\n1,8,ebc,jis\n");
    QByteArray input(Records * 8, '\0');
    for (int i = 0; i < input.size(); ++i) input[i] = char(0xC1 + i % 9);  // A to I
    WriteFile("long.dat", input);
    Choose("long.txt", "long.dat", Dir + "/long.out");
    Activate();
    TBoxAnswerer answerer;
    // Once the run is well under way, the bar past 10.
    QTimer trigger;
    trigger.setInterval(1);
    QObject::connect(&trigger, &QTimer::timeout, [&] {
      if (Form->ProgressBar1->Position() < 10) return;
      trigger.stop();
      if (how == "Escape")
        QTest::keyClick(Form.get(), Qt::Key_Escape);
      else if (how == "Exit")
        QTest::mouseClick(Form->Button2, Qt::LeftButton);
      else
        Form->close();
    });
    trigger.start();
    QTest::mouseClick(Form->Button1, Qt::LeftButton);
    QVERIFY(Form->isVisible());
    QCOMPARE(answerer.Texts.size(), 3);
    QCOMPARE(answerer.Texts[0], QString("変換を中止しますか。"));
    QCOMPARE(answerer.Texts[1], QString("変換を中止しました。"));
    QFile out(Dir + "/long.out");
    QVERIFY(out.open(QIODevice::ReadOnly));
    const QByteArray output = out.readAll();
    QCOMPARE(output.size() % 9, 0);
    const int written = int(output.size() / 9);
    QVERIFY2(written > 0 && written < Records, qPrintable(QString::number(written)));
    QCOMPARE(answerer.Texts[2], QString("入力レコードは %1件，出力レコードは %1件でした。").arg(written));
    QByteArray expected;
    expected.reserve(output.size());
    for (int r = 0; r < written; ++r) {
      for (int i = 0; i < 8; ++i) expected += char('A' + (r * 8 + i) % 9);
      expected += '\n';
    }
    QVERIFY(output == expected);
    QVERIFY(Form->ProgressBar1->Position() < 100);
  }

  // Escape in the question answers No: the run goes on to its end.
  void noLetsTheRunGoOn() {
    WriteFile("n.txt", "length=8\n1,8,ebc,jis\n");
    WriteFile("n.dat", QByteArray(8 << 20, '\xC1'));
    Choose("n.txt", "n.dat", Dir + "/n.out");
    Activate();
    TBoxAnswerer answerer;
    answerer.EscapeQuestions = true;
    QTimer::singleShot(0, Form.get(), [&] { QTest::keyClick(Form.get(), Qt::Key_Escape); });
    QTest::mouseClick(Form->Button1, Qt::LeftButton);
    QCOMPARE(answerer.Texts.first(), QString("変換を中止しますか。"));
    QCOMPARE(answerer.Texts.last(), QString("入力レコードは 1048576件，出力レコードは 1048576件でした。"));
    QVERIFY(!answerer.Texts.contains("変換を中止しました。"));
    QCOMPARE(QFile(Dir + "/n.out").size(), 8 << 20);
  }

  // Each run starts its bar at 0: a run refused before its first record leaves it there, after
  // a run that reached 100.
  void barStartsAtZero() {
    WriteFile("bad.txt", "length=0\n");
    Choose("a.txt", "b.dat", Dir + "/out.txt");
    {
      TBoxAnswerer answerer;
      QTest::mouseClick(Form->Button1, Qt::LeftButton);
    }
    QCOMPARE(Form->ProgressBar1->Position(), 100);
    Choose("bad.txt", "b.dat", Dir + "/out.txt");
    TBoxAnswerer answerer;
    answerer.WatchedBar = Form->ProgressBar1;
    QTest::mouseClick(Form->Button1, Qt::LeftButton);
    QCOMPARE(answerer.Bar.first(), 0);
    QCOMPARE(Form->ProgressBar1->Position(), 0);
  }

  // An input without a size (a device) shows a busy bar; an endless one is left by the
  // warnings' second button and a stop, the count of the warnings not shown before the stop.
  void busyBarForAnInputWithoutSize() {
    WriteFile("z.txt", "length=2\n1,2,zon,string\n");
    WriteFile("z.dat", "x");
    Choose("z.txt", "z.dat", Dir + "/z.out");
    QFile::remove(Dir + "/z.dat");
    QVERIFY(QFile::link("/dev/zero", Dir + "/z.dat"));
    Activate();
    TBoxAnswerer answerer(true);
    answerer.WatchedBar = Form->ProgressBar1;
    answerer.AfterBox = 2;  // after "do not show further warnings"
    answerer.After = [&] {
      QTimer::singleShot(20, Form.get(), [&] {
        Activate();  // the window is active again once the boxes are gone
        QTest::keyClick(Form.get(), Qt::Key_Escape);
      });
    };
    // Should Escape not stop the run, Exit does, and the test fails instead of waiting for ever.
    bool fellBack = false;
    QTimer::singleShot(20'000, Form.get(), [&] {
      fellBack = true;
      Form->close();
    });
    QTest::mouseClick(Form->Button1, Qt::LeftButton);
    QVERIFY(!fellBack);
    const QString digit = "ゾーン形式の数値桁のデータが不正です。０とみなします。";
    const QString sign = "サイン桁の符号が不正です。正とみなします。";
    QCOMPARE(answerer.Texts.size(), 6);
    QCOMPARE(answerer.Texts.mid(0, 3), QStringList({digit, sign, "変換を中止しますか。"}));
    QVERIFY(answerer.Texts[3].startsWith("ほかに "));
    QCOMPARE(answerer.Texts[4], QString("変換を中止しました。"));
    QVERIFY(answerer.Texts[5].startsWith("入力レコードは "));
    QCOMPARE(answerer.Bar.mid(0, 2), QList<int>({-1, -1}));
    QVERIFY(!Form->ProgressBar1->Busy());
  }

  void exitClosesTheWindow() {
    QTest::mouseClick(Form->Button2, Qt::LeftButton);
    QVERIFY(!Form->isVisible());
  }
};

QTEST_MAIN(tst_Tqorvmainform)
#include "tst_Tqorvmainform.moc"
