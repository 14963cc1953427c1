#pragma once

// Tells the main window's dispatch what each menu key opens.
void registerProgramWindows();
