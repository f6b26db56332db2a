// SPDX-License-Identifier: Apache-2.0
// The main window: the two file choosers, the output-path box, the progress bar, Execute and Exit.
#pragma once

#include "widgets/TButton.h"
#include "widgets/TDirectoryListBox.h"
#include "widgets/TDriveComboBox.h"
#include "widgets/TFileListBox.h"
#include "widgets/TForm.h"
#include "widgets/TLabel.h"
#include "widgets/TMemo.h"
#include "widgets/TPanel.h"
#include "widgets/TProgressBar.h"

using vcl::TObject;

class TWindowRun;

class Tqorvmainform : public vcl::TForm {
 public:
  Tqorvmainform();

  vcl::TPanel* Panel1;
  vcl::TLabel* Label1;
  vcl::TDriveComboBox* DriveCB1;
  vcl::TDirectoryListBox* DirectoryLB1;
  vcl::TFileListBox* FileLB1;
  vcl::TLabel* Label2;
  vcl::TLabel* Label3;
  vcl::TButton* Button1;
  vcl::TDriveComboBox* DriveCB2;
  vcl::TDirectoryListBox* DirectoryLB2;
  vcl::TFileListBox* FileLB2;
  vcl::TLabel* Label4;
  vcl::TLabel* Label5;
  vcl::TButton* Button2;
  vcl::TLabel* Label6;
  vcl::TMemo* Memo1;
  vcl::TProgressBar* ProgressBar1;

  void DriveCB1Change(TObject* Sender);
  void DirectoryLB1Change(TObject* Sender);
  void FileLB1Click(TObject* Sender);
  void Button1Click(TObject* Sender);
  void DriveCB2Change(TObject* Sender);
  void DirectoryLB2Change(TObject* Sender);
  void FileLB2Click(TObject* Sender);
  void Button2Click(TObject* Sender);
  void FormActivate(TObject* Sender);
  void DirectoryLB1Click(TObject* Sender);
  void DirectoryLB2Click(TObject* Sender);
  void DriveCB1Click(TObject* Sender);
  void DriveCB2Click(TObject* Sender);
  void FormCloseQuery(TObject* Sender, bool& CanClose);

 private:
  void CreateControls();
  // Escape while a run is under way.
  void FormEscapeKey();

  TWindowRun* Running = nullptr;  // the run under way, while Execute's handler waits for its end
};

extern Tqorvmainform* qorvmainform;
