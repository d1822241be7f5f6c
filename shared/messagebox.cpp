/*
 * Turns a MessageRequest into a modal QMessageBox, and the button clicked in it back into a
 * MessageAnswer.
 */
#include "messagebox.h"

#include <QApplication>
#include <QMessageBox>

MessageAnswer MessageBoxSink::Show(const MessageRequest& request)
{
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    switch (request.icon) {
    case MessageIcon::Information: icon = QMessageBox::Information; break;
    case MessageIcon::Warning: icon = QMessageBox::Warning; break;
    case MessageIcon::Error: icon = QMessageBox::Critical; break;
    case MessageIcon::Question: icon = QMessageBox::Question; break;
    case MessageIcon::None: break;
    }
    // Ok is set first, so a buttons value that no case names still shows a box with an Ok button.
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    switch (request.buttons) {
    case MessageButtons::Ok: buttons = QMessageBox::Ok; break;
    case MessageButtons::OkCancel: buttons = QMessageBox::Ok | QMessageBox::Cancel; break;
    case MessageButtons::YesNo: buttons = QMessageBox::Yes | QMessageBox::No; break;
    case MessageButtons::YesNoCancel: buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel; break;
    }
    // The box's parent is the active window, or none when no window of the application is active.
    QMessageBox box(icon, request.caption, request.text, buttons, QApplication::activeWindow());
    switch (box.exec()) {
    case QMessageBox::Cancel: return MessageAnswer::Cancel;
    case QMessageBox::Yes: return MessageAnswer::Yes;
    case QMessageBox::No: return MessageAnswer::No;
    // Ok, and any result without a case of its own, answer Ok.
    default: return MessageAnswer::Ok;
    }
}
