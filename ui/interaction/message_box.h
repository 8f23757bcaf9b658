// The desktop's message boxes, built apart from running them so that the
// screenshot program can show one without waiting.
#pragma once

#include <QString>
#include <memory>

class QMessageBox;
class QWidget;

enum class MessageKind { Error, Question, Information };

// A message box of kind with title and text (plain text, never rich text):
// Error and Information with OK, Question with Yes (the default) and No and
// its text passed through QuestionText. parent may be null.
std::unique_ptr<QMessageBox> MakeMessageBox(MessageKind kind, const QString& title,
                                            const QString& text, QWidget* parent);
