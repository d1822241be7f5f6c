#pragma once

#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

// Presses the Cancel button of the module's progress window 300 ms from now, if it is on screen
// then: the user giving up on a page that does not come.
inline void PressModuleCancelSoon()
{
    QTimer::singleShot(300, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* button = w->findChild<QPushButton*>(QStringLiteral("CancelBtn")); button && w->isVisible())
                button->click();
    });
}
