#pragma once

class QWidget;

// A hook of the tests that start an installed program, like the benchmark hooks switched on by the
// environment: VINDARO_GRAB_WINDOW=FILE writes the window's picture to FILE (format by its suffix,
// e.g. .ppm) when the program's event loop ends, so a test can see what the program drew from its
// settings. Call once the window is up, before the event loop.
void InstallWindowGrab(QWidget& window);
