#pragma once
// The application entry the platform layer calls: launch, background and foreground.
class AppDelegate {
public:
    // Sets up the director for the 1280 x 720 design, builds the menu and runs the scene.
    static bool applicationDidFinishLaunching();
    static void applicationDidEnterBackground();
    static void applicationWillEnterForeground();
    // The program is ending (window closed, quit): whatever is still only in memory is saved.
    static void applicationWillTerminate();
};
