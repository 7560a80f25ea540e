#pragma once

#include "shell/messageboxflag.h"

#include <QMessageBox>
#include <QString>

#include <functional>

class QWidget;

enum class MessageKind { Warning, Information, Error };

// An application message box captioned "Ambrell". Pass texts already looked up and filled:
//   showMessage(this, MessageKind::Warning, uiText("Key", "English"));
// `raiseFlag` false only where a window shows its message without `MessageBoxUp`.
void showMessage(QWidget *parent, MessageKind kind, const QString &text, bool raiseFlag = true);

// A message the program has to tell on its own (a reminder's file that did not open, a failure
// found at a timer's tick): it shows as the windows that come on their own do, without a modal
// loop and without taking the keyboard from the window the user is at; it closes with its OK.
void showNotice(MessageKind kind, const QString &text);

// The program's questions: "Record was modified. Save changes?" (Yes/No/Cancel) and the overwrite
// question (Yes/No).
// `defaultButton`: NoButton takes Yes when offered.
QMessageBox::StandardButton askQuestion(QWidget *parent, const QString &text, QMessageBox::StandardButtons buttons,
                                        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);

// A Yes/No question with a tick box (`optOutText`, e.g. "Don't ask again"); `*optedOut` gets the tick.
QMessageBox::StandardButton askQuestionWithOptOut(QWidget *parent, const QString &text, const QString &optOutText,
                                                  bool *optedOut);

// Tests answer message boxes through this hook instead of a modal loop. It receives the kind
// (Warning for questions too, with `isQuestion` set), the text and whether `MessageBoxUp` was up
// while it showed; it returns the button pressed. Pass an empty function to restore real boxes.
struct ShownMessage
{
    MessageKind kind;
    QString text;
    bool isQuestion;
    bool messageBoxUp;
    // The tick of a question with a "don't ask again" box; a test may set it.
    bool *optOut = nullptr;
    // Shown by showNotice: no modal loop, the keyboard left where it is.
    bool notice = false;
};
using MessageInterceptor = std::function<QMessageBox::StandardButton(const ShownMessage &)>;
void setMessageInterceptor(MessageInterceptor interceptor);
