#pragma once

#include <QIcon>
#include <QString>
#include <functional>
#include <optional>

class QPlainTextEdit;
class QWidget;

// A question for a line of text (an input query) or for several lines (the input box).
struct InputRequest
{
    QString caption;
    QString prompt;
    QString text; // the proposal
    bool multiLine = false;
    QIcon picture;         // shown left of the prompt (multi-line box only)
    int inputHeight = 0;   // height of the multi-line input area in pixels; 0 for the default
    int maxLength = 0;     // the most characters the multi-line box takes; 0 for no limit
};

// Lets the text area take at most `maxLength` characters: what is typed or pasted beyond that is
// not taken, as a one-line field with a maximum length does.
void LimitTextLength(QPlainTextEdit& edit, int maxLength);

// Asks the user for a text: the entered text when confirmed, nullopt when cancelled. Goes through
// the installed asker (tests answer in advance and read what was asked), else shows a dialog.
std::optional<QString> AskInput(QWidget* parent, const InputRequest& request);

using InputAsker = std::function<std::optional<QString>(const InputRequest&)>;
// Installs the process-wide asker (an empty function restores the dialogs).
void InstallInputAsker(InputAsker asker);
