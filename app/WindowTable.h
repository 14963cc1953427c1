#pragma once

// Tells the main window's dispatch what each menu key opens.
void registerProgramWindows();

class TMAIN_FM;
// The windows the main window opens of itself: the birthday list after the
// first good login of a run.
void connectMainWindow(TMAIN_FM &main);
