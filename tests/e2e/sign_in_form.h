#pragma once
// Signing in as a user does: from the welcome page through the sign-in form with the demo
// account, at the fixed places of the Turkish layout at 1360 × 860.
#include "program_run.h"
#include "shown_window.h"

// False (with the program's log on the test output) when a page did not come.
bool signInThroughTheForm(ProgramRun &run, ShownWindow &window);
