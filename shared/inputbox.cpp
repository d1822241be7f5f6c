/*
 * Asks the user for one text, either through a process-wide function installed beforehand or
 * through a dialog. AskInput tries the installed function first and shows nothing when one is set.
 * Otherwise a multi-line request gets the hand-built box and any other request gets Qt's one-line
 * input dialog. LimitTextLength also works on its own and caps the box's text area.
 */
#include "inputbox.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QInputDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace {

InputAsker& installedAsker()
{
    // Created at the first call and kept until the process ends; an empty function here means the
    // dialogs are shown.
    static InputAsker asker;
    return asker;
}

// The multi-line input box: picture, prompt, a text area and OK/Cancel.
std::optional<QString> askMultiLine(QWidget* parent, const InputRequest& request)
{
    QDialog dialog(parent);
    dialog.setWindowTitle(request.caption);
    auto* layout = new QGridLayout(&dialog);
    auto* picture = new QLabel(&dialog);
    if (!request.picture.isNull())
        picture->setPixmap(request.picture.pixmap(32, 32));
    auto* prompt = new QLabel(request.prompt, &dialog);
    auto* edit = new QPlainTextEdit(request.text, &dialog);
    edit->setObjectName(QStringLiteral("InputArea"));
    if (request.inputHeight > 0)
        edit->setFixedHeight(request.inputHeight);
    if (request.maxLength > 0)
        LimitTextLength(*edit, request.maxLength);
    auto* buttons = new QDialogButtonBox(&dialog);
    buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QStringLiteral("&Abbrechen"), QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(picture, 0, 0, Qt::AlignTop);
    layout->addWidget(prompt, 0, 1);
    layout->addWidget(edit, 1, 0, 1, 2);
    layout->addWidget(buttons, 2, 0, 1, 2);
    edit->setFocus();
    // Cancel, Escape and closing the window all end with a result other than Accepted.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return edit->toPlainText();
}

} // namespace

void LimitTextLength(QPlainTextEdit& edit, int maxLength)
{
    QObject::connect(&edit, &QPlainTextEdit::textChanged, &edit, [&edit, maxLength] {
        // characterCount counts one closing paragraph separator besides the text, hence the 1.
        // With maxLength 10, a paste that brings the text to 12 with the cursor at 12 gives excess
        // 2, and positions 10 to 12 are removed. That removal signals textChanged again, and there
        // excess is 0.
        const int excess = edit.document()->characterCount() - 1 - maxLength;
        if (excess <= 0)
            return;
        // What was just typed or pasted stands before the cursor: that much of it is taken back.
        QTextCursor cursor = edit.textCursor();
        const int end = cursor.position();
        cursor.setPosition(std::max(0, end - excess));
        cursor.setPosition(end, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        edit.setTextCursor(cursor);
    });
}

void InstallInputAsker(InputAsker asker)
{
    installedAsker() = std::move(asker);
}

std::optional<QString> AskInput(QWidget* parent, const InputRequest& request)
{
    if (installedAsker())
        return installedAsker()(request);
    if (request.multiLine)
        return askMultiLine(parent, request);
    bool ok = false;
    const QString text =
        QInputDialog::getText(parent, request.caption, request.prompt, QLineEdit::Normal, request.text, &ok);
    // A confirmed empty entry returns an empty string, not nullopt.
    if (!ok)
        return std::nullopt;
    return text;
}
