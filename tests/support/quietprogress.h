#pragma once

// A long run's progress display that shows nothing and is never stopped: for runs whose results
// are read from the store afterwards.

#include "runprogress.h"

class QuietProgress final : public IRunProgress
{
public:
    void ShowStatus(const QString&) override {}
    bool ShowPanels(const QString&) override { return true; }
    void SetGaugePosition(int) override {}
    void HidePanels() override {}
    bool StopRequested() const override { return false; }
};
