#include "log_memo.h"

#include <QTextBlock>
#include <QTextCursor>

namespace kalvoran {

LogMemo::LogMemo(QWidget* parent) : QPlainTextEdit(parent) {
  setReadOnly(true);
  setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  setLineWrapMode(QPlainTextEdit::WidgetWidth);
  setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  setTabChangesFocus(true);
  setUndoRedoEnabled(false);
}

// A cursor of its own writes the line, so neither the user's cursor nor the
// scroll position moves (appendPlainText would follow the end).
void LogMemo::AppendLine(const QString& line) {
  QTextCursor end(document());
  end.movePosition(QTextCursor::End);
  if (lines_ > 0) end.insertBlock();
  end.insertText(line);
  ++lines_;
}

QString LogMemo::Line(int index) const { return document()->findBlockByNumber(index).text(); }

}  // namespace kalvoran
