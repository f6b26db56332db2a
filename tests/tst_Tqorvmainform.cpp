// The main window, headless: start state, the two file choosers and their lines, the output-path
// box, whole runs started with Execute whose message boxes the test answers, and Exit.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <memory>

#include "qorvUnit1.h"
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

  void clickWithoutSelection() {
    QFETCH(int, set);
    QFETCH(QString, prefix);
    auto* list = FileList(set);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(5, list->viewport()->height() - 3));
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
