#pragma once
// The screen (window or headless frame) in pixels, and its density. The
// window sets it on start-up and on resize; headless runs keep a fixed size
// (1280 x 720 unless set).
class Screen {
public:
    static int Width();
    static int Height();
    // Dots per inch; 96 on a desktop monitor.
    static float Dpi();
    static void Set(int width, int height, float dpi = 96.0f);
};
