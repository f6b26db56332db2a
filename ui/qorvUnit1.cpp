// The main window: its controls as laid out, and its handlers.

#include "qorvUnit1.h"

#include <QFile>
#include <exception>

#include "Engine.h"
#include "FormIcon.h"
#include "widgets/TMessageForm.h"

using vcl::TFontSpec;

Tqorvmainform* qorvmainform = nullptr;

namespace {

// A run shows its messages in message boxes over the form and moves the form's progress bar.
class TWindowRunHost final : public qorv::TRunHost {
 public:
  explicit TWindowRunHost(Tqorvmainform& form) : Form(form) {}
  void ShowRunMessage(std::string_view text) override {
    vcl::TMessageForm::ShowMessage(&Form, QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
  }
  void SetProgress(int position) override { Form.ProgressBar1->SetPosition(position); }

 private:
  Tqorvmainform& Form;
};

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
  CreateControls();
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
  const std::string output = PathBytes(Memo1->Text().trimmed());
  const std::string input = PathBytes(FileLB2->FileName());
  const std::string instructions = PathBytes(FileLB1->FileName());
  TWindowRunHost host(*this);
  SetBusy(true);
  try {
    qorv::RunConversion(output, input, instructions, host);
  } catch (const std::exception& error) {
    host.ShowRunMessage(error.what());
  }
  SetBusy(false);
}

void Tqorvmainform::Button2Click(TObject*) { Close(); }
