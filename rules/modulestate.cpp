/*
 * Keeps the one module state, made on first use, and cancels by aborting the current request and
 * clearing the pacing flags.
 */
#include "modulestate.h"

#include "progress.h"

ModuleState& Module()
{
    static ModuleState state;
    return state;
}

void CancelCurrentOperation()
{
    ModuleState& m = Module();
    if (m.current) {
        TAdvHttp& http = m.current->Http();
        http.OnError = nullptr; // an aborted request shows no error box
        http.Abort();
    }
    m.cancel = true;
    m.running = false;
    m.waiting = false;
}
