#pragma once

// Measuring hooks of the benchmarks, switched on by the environment of a measured run:
// VINDARO_EXIT_AFTER_SHOW ends the program as soon as its event loop runs (after the window shows);
// VINDARO_IDLE_RSS_MS prints the resident memory ("VmRSS: ...") after that many milliseconds of
// idling and ends the program. Call once the program's window is up, before the event loop.
void InstallBenchmarkHooks();
