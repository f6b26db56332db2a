// SPDX-License-Identifier: Apache-2.0
// Label text, wrapped the way the form's prompts were designed.

#include "TLabel.h"

#include <QFontMetrics>
#include <QPainter>
#include <QRegularExpression>

#include "FontFit.h"

namespace vcl {

TLabel::TLabel(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFocusPolicy(Qt::NoFocus);
}

void TLabel::SetCaption(const QString& caption) {
  CaptionText = caption;
  update();
}

void TLabel::SetWordWrap(bool wrap) {
  WordWrap = wrap;
  update();
}

void TLabel::SetButtonFaceColor() {
  FillBackground = true;
  update();
}

// Without wrapping the caption is one line. With wrapping, a run of spaces pads the rest of its
// line, so what follows it (the prompts' arrow) starts a line of its own whatever the font; the
// text between runs breaks where it reaches the label's right edge, between any two characters,
// as Japanese text does.
QStringList TLabel::Lines() const { return WrapLines(LayoutFont()); }

QStringList TLabel::WrapLines(const QFont& layoutFont) const {
  if (!WordWrap) return {CaptionText};
  const QFontMetrics metrics(layoutFont);
  QStringList lines;
  static const QRegularExpression spaceRun(QStringLiteral(" {2,}"));
  for (const QString& part : CaptionText.split(spaceRun)) {
    QString line;
    for (const QChar c : part) {
      if (!line.isEmpty() && metrics.horizontalAdvance(line + c) > width()) {
        lines << line;
        line.clear();
      }
      line += c;
    }
    lines << line;
  }
  return lines;
}

// A one-line caption takes the largest size of its font whose line fits the label's height, so no
// descender is cut. A wrapped caption that needs more lines than the label's height holds (the
// font in use may be wider than the one the form was designed with) is set a little tighter, so
// every line shows.
QFont TLabel::LayoutFont() const {
  QFont layoutFont = font();
  if (!WordWrap) return FitFontToHeight(layoutFont, height());
  for (const qreal spacing : {0.0, -0.5, -1.0, -1.5}) {
    layoutFont.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    if (WrapLines(layoutFont).size() * QFontMetrics(layoutFont).lineSpacing() <= height()) break;
  }
  return layoutFont;
}

void TLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (FillBackground) painter.fillRect(rect(), palette().color(QPalette::Button));
  const QFont layoutFont = LayoutFont();
  painter.setFont(layoutFont);
  painter.setPen(palette().color(QPalette::WindowText));
  const QFontMetrics metrics(layoutFont);
  // A one-line caption sits in the middle of any height to spare, where the top of a bold kanji,
  // which may reach a row above the font's ascent, is not cut either.
  int y = metrics.ascent() + (WordWrap ? 0 : (height() - metrics.height() + 1) / 2);
  for (const QString& line : WrapLines(layoutFont)) {
    painter.drawText(0, y, line);
    y += metrics.height();
  }
}

}  // namespace vcl
