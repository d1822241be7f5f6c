#pragma once

#include <QIcon>
#include <QString>
#include <functional>
#include <optional>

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
};

// Asks the user for a text: the entered text when confirmed, nullopt when cancelled. Goes through
// the installed asker (tests answer in advance and read what was asked), else shows a dialog.
std::optional<QString> AskInput(QWidget* parent, const InputRequest& request);

using InputAsker = std::function<std::optional<QString>(const InputRequest&)>;
// Installs the process-wide asker (an empty function restores the dialogs).
void InstallInputAsker(InputAsker asker);
