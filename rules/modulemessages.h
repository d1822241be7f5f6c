#pragma once

#include "services.h"

// Messages the module shows. They go to the host's message sink, so a test can read them and
// nothing blocks; without a host sink they appear as message boxes. While the host works in the
// background (a quiet sink installed, services.h) they go to that sink instead.
MessageAnswer ModuleMessage(MessageIcon icon, const QString& caption, const QString& text,
                            MessageButtons buttons = MessageButtons::Ok);
// Message box with caption "Fehler" and an error icon.
void ModuleErrorBox(const QString& text);
// Error dialog with an OK button.
void ModuleErrorDialog(const QString& text);
// Information dialog with an OK button.
void ModuleInfoDialog(const QString& text);
