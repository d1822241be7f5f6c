#pragma once

// A refresh run's progress display that shows nothing: for runs whose results are read from the
// store afterwards.

#include "refreshrun.h"

class QuietProgress final : public IRefreshProgress
{
public:
    void ShowStatus(const QString&) override {}
    void ShowStopAndGauge() override {}
    void SetGaugePosition(int) override {}
    void HideStopAndGauge() override {}
};
