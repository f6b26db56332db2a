// SPDX-License-Identifier: Apache-2.0
// The main window: its controls as laid out, and its handlers.

#include "qorvUnit1.h"

#include <QEventLoop>
#include <QFile>
#include <QKeySequence>
#include <QShortcut>
#include <sys/stat.h>  // stat

#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

#include "Engine.h"
#include "FormIcon.h"
#include "RunSettings.h"
#include "widgets/TMessageForm.h"

using vcl::TFontSpec;

Tqorvmainform* qorvmainform = nullptr;

// One run of the engine on a thread of its own, so that the window keeps drawing and answering
// while the run reads and writes. The window's thread handles its events until the run ends; each
// message box and progress position of the run is shown there, the run waiting until a box is
// closed. From the second warning on, a box offers to show no more of them; the warnings not shown
// are counted in one box before the next message (the summary, or what ended the run).
class TWindowRun final : public qorv::TRunHost {
 public:
  explicit TWindowRun(Tqorvmainform& form) : Form(form) {}

  // Returns when the run has ended and its last box is closed.
  void Execute(const std::string& output, const std::string& input, const std::string& instructions) {
    QEventLoop loop;
    std::thread worker;
    try {
      worker = std::thread([&] {
        try {
          qorv::TRunSettings settings;
          settings.NeverBlockOnOpen = true;  // a window that waits on a FIFO cannot be used
          qorv::RunConversion(output, input, instructions, *this, settings);
        } catch (const std::exception& error) {
          ShowRunMessage(error.what());
        }
        QMetaObject::invokeMethod(&loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
      });
    } catch (const std::system_error& error) {
      vcl::TMessageForm::ShowMessage(&Form, QString::fromLocal8Bit(error.what()));
      return;
    }
    loop.exec();
    worker.join();
  }

  // On the window's thread, for Escape, Exit or × during the run: the run waits at its next block
  // while the question is open, and stops there after Yes.
  void AskToStop() {
    {
      std::lock_guard<std::mutex> guard(Lock);
      if (Asking || Stop) return;
      Asking = true;
    }
    const bool stop = vcl::TMessageForm::AskYesNo(&Form, QStringLiteral("変換を中止しますか。"));
    {
      std::lock_guard<std::mutex> guard(Lock);
      Asking = false;
      Stop = stop;
    }
    Answered.notify_all();
  }

  // The rest on the run's thread.
  void ShowRunMessage(std::string_view text) override {
    WaitWhileAsking();
    if (Unshown > 0) {
      Show(QStringLiteral("ほかに %1 件の警告がありました。").arg(Unshown), false);
      Unshown = 0;
    }
    Show(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())), false);
  }

  void ShowRunWarning(std::string_view text) override {
    if (Quiet) {
      ++Unshown;
      return;
    }
    WaitWhileAsking();
    ++WarningsShown;
    Quiet = Show(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())), WarningsShown > 1);
  }

  // Only a new position crosses to the window: the run calls this every 100 records.
  void SetProgress(int position) override {
    if (position == Position) return;
    Position = position;
    vcl::TProgressBar* bar = Form.ProgressBar1;
    QMetaObject::invokeMethod(
        bar, [bar, position] {
          bar->SetBusy(false);
          bar->SetPosition(position);
        },
        Qt::QueuedConnection);
  }

  bool StopRequested() override {
    WaitWhileAsking();
    std::lock_guard<std::mutex> guard(Lock);
    return Stop;
  }

 private:
  void WaitWhileAsking() {
    std::unique_lock<std::mutex> guard(Lock);
    Answered.wait(guard, [this] { return !Asking; });
  }

  // Shows one box on the window's thread; true when its second button, "do not show further
  // warnings", was pressed.
  bool Show(const QString& text, bool offerQuiet) {
    bool quiet = false;
    QMetaObject::invokeMethod(
        &Form, [&] {
          if (offerQuiet)
            quiet = vcl::TMessageForm::ShowMessageWithChoice(&Form, text, QStringLiteral("以降の警告を表示しない"));
          else
            vcl::TMessageForm::ShowMessage(&Form, text);
        },
        Qt::BlockingQueuedConnection);
    return quiet;
  }

  Tqorvmainform& Form;
  int Position = 0;  // the bar's position, set to 0 before the run
  long long WarningsShown = 0;
  bool Quiet = false;
  long long Unshown = 0;  // warnings not shown since the last message

  std::mutex Lock;
  std::condition_variable Answered;
  bool Asking = false;  // the question to stop is open
  bool Stop = false;
};

namespace {

std::string PathBytes(const QString& path) { return QFile::encodeName(path).toStdString(); }

// The directory with one path separator at its end.
QString WithDelimiter(const QString& directory) {
  return directory.endsWith(QLatin1Char(vcl::PathDelimiter)) ? directory
                                                             : directory + QLatin1Char(vcl::PathDelimiter);
}

// A control at its position and size, in pixels of the parent's client area.
template <typename TControl>
TControl* Place(TControl* control, int left, int top, int width, int height) {
  control->setGeometry(left, top, width, height);
  return control;
}

}  // namespace

Tqorvmainform::Tqorvmainform() {
  SetCaption(QStringLiteral("mainform"));
  SetClientBounds(302, 147, 544, 366);
  SetFormFont({-12, false, false});
  SetIcon(FormIcon());
  OnActivate = [this](TObject* Sender) { FormActivate(Sender); };
  OnCloseQuery = [this](TObject* Sender, bool& CanClose) { FormCloseQuery(Sender, CanClose); };
  CreateControls();
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(escape, &QShortcut::activated, this, &Tqorvmainform::FormEscapeKey);
}

void Tqorvmainform::CreateControls() {
  const QFont bold12 = vcl::MakeFont({-12, true, false});

  Panel1 = new vcl::TPanel(this);
  Panel1->AlignTop(33);
  Panel1->setFont(vcl::MakeFont({-21, true, true}));
  Label1 = Place(new vcl::TLabel(Panel1), 7, 7, 233, 19);
  Label1->setFont(vcl::MakeFont({-19, true, false}));
  Label1->SetCaption(QStringLiteral("qorv コード変換プログラム"));

  Label3 = Place(new vcl::TLabel(this), 19, 51, 127, 39);
  Label3->setFont(bold12);
  Label3->SetWordWrap(true);
  Label3->SetCaption(QStringLiteral("変換指示データを記述したファイルを指定してください。          ▼"));
  Label5 = Place(new vcl::TLabel(this), 182, 51, 127, 39);
  Label5->setFont(bold12);
  Label5->SetWordWrap(true);
  Label5->SetCaption(
      QStringLiteral("変換するファイルを指定してください。                              ▼"));
  Label6 = Place(new vcl::TLabel(this), 339, 51, 180, 39);
  Label6->setFont(bold12);
  Label6->SetWordWrap(true);
  Label6->SetCaption(QStringLiteral(
      "変換した結果を出力するファイルの名称をフルパスで入力してください。                      ▼"));

  DriveCB1 = Place(new vcl::TDriveComboBox(this), 19, 99, 127, 18);
  DirectoryLB1 = Place(new vcl::TDirectoryListBox(this), 19, 120, 127, 85);
  DirectoryLB1->SetItemHeight(16);
  FileLB1 = Place(new vcl::TFileListBox(this), 19, 208, 127, 93);
  FileLB1->SetItemHeight(12);
  Button1 = Place(new vcl::TButton(this), 358, 275, 60, 33);
  Button1->setFont(vcl::MakeFont({-16, true, false}));
  Button1->SetCaption(QStringLiteral("実行"));

  DriveCB2 = Place(new vcl::TDriveComboBox(this), 182, 99, 127, 18);
  DirectoryLB2 = Place(new vcl::TDirectoryListBox(this), 182, 120, 127, 85);
  DirectoryLB2->SetItemHeight(16);
  FileLB2 = Place(new vcl::TFileListBox(this), 182, 208, 127, 93);
  FileLB2->SetItemHeight(12);
  Button2 = Place(new vcl::TButton(this), 448, 275, 60, 33);
  Button2->setFont(vcl::MakeFont({-16, true, false}));
  Button2->SetCaption(QStringLiteral("終了"));

  Memo1 = Place(new vcl::TMemo(this), 339, 99, 180, 85);
  Memo1->setFont(vcl::MakeFont({-16, true, false}));
  Memo1->SetText(QStringLiteral("Memo1"));
  ProgressBar1 = Place(new vcl::TProgressBar(this), 339, 218, 180, 16);
  ProgressBar1->SetRange(0, 100);
  ProgressBar1->setFocusPolicy(Qt::NoFocus);

  Label2 = Place(new vcl::TLabel(this), 19, 314, 500, 13);
  Label2->setFont(bold12);
  Label2->SetButtonFaceColor();
  Label4 = Place(new vcl::TLabel(this), 19, 333, 500, 13);
  Label4->setFont(bold12);

  // Tab order: the first set, Execute, the second set, Exit, the output-path box.
  setTabOrder(DriveCB1, DirectoryLB1);
  setTabOrder(DirectoryLB1, FileLB1);
  setTabOrder(FileLB1, Button1);
  setTabOrder(Button1, DriveCB2);
  setTabOrder(DriveCB2, DirectoryLB2);
  setTabOrder(DirectoryLB2, FileLB2);
  setTabOrder(FileLB2, Button2);
  setTabOrder(Button2, Memo1);

  DriveCB1->OnChange = [this](TObject* Sender) { DriveCB1Change(Sender); };
  DriveCB1->OnClick = [this](TObject* Sender) { DriveCB1Click(Sender); };
  DirectoryLB1->OnChange = [this](TObject* Sender) { DirectoryLB1Change(Sender); };
  DirectoryLB1->OnClick = [this](TObject* Sender) { DirectoryLB1Click(Sender); };
  FileLB1->OnClick = [this](TObject* Sender) { FileLB1Click(Sender); };
  Button1->OnClick = [this](TObject* Sender) { Button1Click(Sender); };
  DriveCB2->OnChange = [this](TObject* Sender) { DriveCB2Change(Sender); };
  DriveCB2->OnClick = [this](TObject* Sender) { DriveCB2Click(Sender); };
  DirectoryLB2->OnChange = [this](TObject* Sender) { DirectoryLB2Change(Sender); };
  DirectoryLB2->OnClick = [this](TObject* Sender) { DirectoryLB2Click(Sender); };
  FileLB2->OnClick = [this](TObject* Sender) { FileLB2Click(Sender); };
  Button2->OnClick = [this](TObject* Sender) { Button2Click(Sender); };
}

// Instruction file set.

void Tqorvmainform::DriveCB1Change(TObject*) {
  Label2->SetCaption(QStringLiteral(" "));
  DriveCB1->DirList = DirectoryLB1;
  DirectoryLB1->FileList = FileLB1;
}

void Tqorvmainform::DriveCB1Click(TObject* Sender) { DriveCB1Change(Sender); }

void Tqorvmainform::DirectoryLB1Change(TObject*) {
  Label2->SetCaption(QStringLiteral(" "));
  DirectoryLB1->FileList = FileLB1;
}

void Tqorvmainform::DirectoryLB1Click(TObject* Sender) { DirectoryLB1Change(Sender); }

void Tqorvmainform::FileLB1Click(TObject*) {
  Label2->SetCaption(QStringLiteral("指示ファイルは") + FileLB1->FileName());
  Memo1->SetText(WithDelimiter(DirectoryLB1->Directory()));
}

// Input file set.

void Tqorvmainform::DriveCB2Change(TObject*) {
  Label4->SetCaption(QStringLiteral(" "));
  DriveCB2->DirList = DirectoryLB2;
  DirectoryLB2->FileList = FileLB2;
}

void Tqorvmainform::DriveCB2Click(TObject* Sender) { DriveCB2Change(Sender); }

void Tqorvmainform::DirectoryLB2Change(TObject*) {
  Label4->SetCaption(QStringLiteral(" "));
  DirectoryLB2->FileList = FileLB2;
}

void Tqorvmainform::DirectoryLB2Click(TObject* Sender) { DirectoryLB2Change(Sender); }

void Tqorvmainform::FileLB2Click(TObject*) {
  Label4->SetCaption(QStringLiteral("入力ファイルは") + FileLB2->FileName());
  Memo1->SetText(WithDelimiter(DirectoryLB2->Directory()));
}

// Form-wide handlers.

void Tqorvmainform::FormActivate(TObject*) { Memo1->SetText(QStringLiteral(" ")); }

// The output path is the box's text without the white space around it: after every message box
// the box holds the one space that FormActivate puts there, which is no file name.
void Tqorvmainform::Button1Click(TObject*) {
  if (Running != nullptr) return;  // one run at a time
  const std::string output = PathBytes(Memo1->Text().trimmed());
  const std::string input = PathBytes(FileLB2->FileName());
  const std::string instructions = PathBytes(FileLB1->FileName());
  // Each run starts from 0; an input without a size (a pipe, a device) shows a busy bar instead.
  ProgressBar1->SetPosition(0);
  struct stat info {};
  ProgressBar1->SetBusy(::stat(input.c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode));
  TWindowRun run(*this);
  Running = &run;
  SetBusy(true);
  run.Execute(output, input, instructions);
  SetBusy(false);
  Running = nullptr;
  ProgressBar1->SetBusy(false);
}

void Tqorvmainform::Button2Click(TObject*) { Close(); }

// Exit and the window's × during a run ask whether to stop it; the window stays open.
void Tqorvmainform::FormCloseQuery(TObject*, bool& CanClose) {
  if (Running == nullptr) return;
  CanClose = false;
  Running->AskToStop();
}

void Tqorvmainform::FormEscapeKey() {
  if (Running != nullptr) Running->AskToStop();
}
