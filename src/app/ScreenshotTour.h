// For the documentation's screenshots: when PIXMILL_SCREENSHOT_DIR names a folder, the
// program shows the picture at x4, the View menu with its zoom list, the converted view
// modes (preview and diagnostic picture), the conversion dialog and the character-size
// dialog in turn, saves what the screen shows of each there as PNG files, and quits.
// Without the variable nothing happens.
#pragma once

namespace pixmill {

class CPIXMILLApp;

void StartScreenshotTourIfAsked(CPIXMILLApp& app);

}  // namespace pixmill
