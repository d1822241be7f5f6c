#pragma once

#include "fetcher.h"

#include <QString>
#include <memory>

class IMessageSink;

// What the page operations and readers see of the progress window. The window itself is a dialog
// (TForm1); without a widget application a silent stand-in takes its place.
class IProgressView
{
public:
    virtual ~IProgressView() = default;

    virtual TAdvHttp& Http() = 0;
    virtual void SetStatus(const QString& text) = 0;
    virtual void SetTitle(const QString& title) = 0;
    virtual void SetMaximum(int maximum) = 0;
    virtual void SetPosition(int position) = 0;
    virtual int Position() const = 0;
    virtual int Maximum() const = 0;
    // One step per token examined; cheap, the bar itself is redrawn when events run.
    virtual void Step() = 0;
    virtual void ShowWindow() = 0;
    virtual void CloseWindow() = 0;
    // Lets pending events run (repaint, the Cancel button).
    virtual void Pump() = 0;
    // Ends the window's life: it is destroyed once control returns to the event loop.
    virtual void Release() = 0;
};

// A new progress window: TForm1 in a widget application, else (and during the host's quiet
// background work) the silent stand-in. The caller owns it until Release.
IProgressView* CreateProgressWindow();

// The message sink the module uses when the host installed none: message boxes in a widget
// application, standard error otherwise.
IMessageSink& DefaultModuleSink();
