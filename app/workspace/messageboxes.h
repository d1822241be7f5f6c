#pragma once

#include "services.h"

// The program's message service: every message box of the program and of the site module goes
// through it. Button texts come from Qt's German translation.
class WidgetMessageSink final : public IMessageSink
{
public:
    MessageAnswer Show(const MessageRequest& request) override;
};
