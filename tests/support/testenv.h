#pragma once

// Runs a test process headless, in the German locale and the time zone Europe/Berlin, with a
// temporary home and runtime folder, so nothing a test does lands outside temporary folders; the
// clock can never be set. Call first in main, before the application object exists.
void PrepareTestProcess();
