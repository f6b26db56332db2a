// SPDX-License-Identifier: Apache-2.0
// Shared pieces of the widget layer: events, fonts and bounds as the form describes them.
#pragma once

#include <QFont>
#include <QObject>
#include <QString>
#include <QWidget>
#include <functional>

namespace vcl {

using TObject = QObject;
// An event of a control: the form's handler, given the control that raised it.
using TNotifyEvent = std::function<void(TObject* Sender)>;
// Asked before the form closes; the handler clears CanClose to keep it open.
using TCloseQueryEvent = std::function<void(TObject* Sender, bool& CanClose)>;

// The family the form is designed in; the application maps it onto an installed Japanese gothic.
inline const QString DesignFontFamily = QStringLiteral("ＭＳ Ｐゴシック");

// A font given as the form gives it: a negative height is the character height in pixels.
struct TFontSpec {
  int Height = -12;
  bool Bold = false;
  bool Italic = false;
};

inline QFont MakeFont(TFontSpec spec) {
  QFont font(DesignFontFamily);
  font.setPixelSize(spec.Height < 0 ? -spec.Height : spec.Height);
  font.setBold(spec.Bold);
  font.setItalic(spec.Italic);
  return font;
}

// The separator of full paths on this platform.
#ifdef _WIN32
inline constexpr char PathDelimiter = '\\';
#else
inline constexpr char PathDelimiter = '/';
#endif

// A directory and a name joined by one separator, none added when the directory ends in one.
inline QString JoinPath(const QString& directory, const QString& name) {
  if (directory.endsWith(QLatin1Char(PathDelimiter))) return directory + name;
  return directory + QLatin1Char(PathDelimiter) + name;
}

}  // namespace vcl
