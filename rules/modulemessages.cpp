#include "modulemessages.h"

#include "progress.h"

MessageAnswer ModuleMessage(MessageIcon icon, const QString& caption, const QString& text, MessageButtons buttons)
{
    // Background work of the host: it reads the message and tells the user in its own way.
    if (IMessageSink* quiet = HostServices::InstalledQuietSink())
        return quiet->Show({caption, text, icon, buttons});
    IMessageSink* sink = HostServices::InstalledMessages();
    return (sink ? *sink : DefaultModuleSink()).Show({caption, text, icon, buttons});
}

void ModuleErrorBox(const QString& text)
{
    ModuleMessage(MessageIcon::Error, QStringLiteral("Fehler"), text);
}

void ModuleErrorDialog(const QString& text)
{
    ModuleMessage(MessageIcon::Error, QStringLiteral("Fehler"), text);
}

void ModuleInfoDialog(const QString& text)
{
    ModuleMessage(MessageIcon::Information, QStringLiteral("Information"), text);
}
