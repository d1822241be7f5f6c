#pragma once

#include "searchtabs.h"

class QWidget;
class ReferenceData;

// What the stored-article views and the refresh runs need of the main window beyond the search
// tabs' services (which give the site module and the busy lock): the status bar's extra panels for
// its stop button and gauge, and the window that parents their dialogs. The main window provides
// it (MainWindowHost).
class IStoredHost : public ISearchHost
{
public:
    // The reference data as the module's operations take it: their currency and region lists.
    virtual ReferenceData& ReferenceTables() = 0;
    // The status bar: panels after the third come and go (RemovePanelsAfterThird).
    virtual void AddStatusPanel(QWidget* panel) = 0;
    virtual void RemovePanelsAfterThird() = 0;
    virtual QWidget* Window() = 0;
};
