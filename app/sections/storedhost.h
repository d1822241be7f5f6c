#pragma once

#include "searchtabs.h"

class IRunProgress;
class QWidget;
class ReferenceData;

// What the stored-article views and the refresh runs need of the main window beyond the search
// tabs' services (which give the site module and the busy lock): the status bar's progress text,
// gauge and stop panel, and the window that parents their dialogs. The main window provides it
// (MainWindowHost).
class IStoredHost : public ISearchHost
{
public:
    // The reference data as the module's operations take it: their currency and region lists.
    virtual ReferenceData& ReferenceTables() = 0;
    // The status bar as a long run shows its progress there.
    virtual IRunProgress& RunProgress() = 0;
    virtual QWidget* Window() = 0;
};
