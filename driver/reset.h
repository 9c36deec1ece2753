#pragma once
// The one reset of the program-wide objects. A run over several data sets,
// the fuzz harness and the tests start each run from here: the Script
// object's settings at their start values (its string model released), a new
// AGM object over a fresh analysis state, no Display and no loop variables, no
// failed write counted.
// Whatever the old objects own is released with them.
void ResetProgramObjects();

// The same below the windows: everything but the Display and the loop
// variables, which belong to the windowed part (driver/window_module.h). A
// batch run, which never makes either, resets with this.
void ResetDataObjects();
