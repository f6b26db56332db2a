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
#include <memory>

#include "qorvUnit1.h"
#include "widgets/FocusMark.h"
#include "widgets/TApplication.h"
#include "widgets/TMessageForm.h"

namespace {

// Closes every message box as soon as it shows, keeping its text.
class TBoxAnswerer {
 public:
  TBoxAnswerer() {
    Timer.setInterval(5);
    QObject::connect(&Timer, &QTimer::timeout, [this] {
      auto* box = dynamic_cast<vcl::TMessageForm*>(QApplication::activeModalWidget());
      if (box == nullptr) return;
      Texts << box->Text();
      QTest::mouseClick(box->OkButton(), Qt::LeftButton);
    });
    Timer.start();
  }
  QStringList Texts;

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

  void exitClosesTheWindow() {
    QTest::mouseClick(Form->Button2, Qt::LeftButton);
    QVERIFY(!Form->isVisible());
  }
};

QTEST_MAIN(tst_Tqorvmainform)
#include "tst_Tqorvmainform.moc"
