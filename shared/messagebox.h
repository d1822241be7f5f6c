#pragma once

#include "services.h"

// The message sink on Qt's message boxes, for the programs and for the site module when its host
// installed none. Button texts come from Qt's German translation. (Widget code: this file is built
// into its own library, so the rest of shared/ stays free of widgets.)
class MessageBoxSink final : public IMessageSink
{
public:
    MessageAnswer Show(const MessageRequest& request) override;
};
