/*
 * Starts the game's one scene under the director and passes the platform's background, foreground
 * and termination events on to MainClass, which does the saving and the pausing of audio.
 */
#include "app/AppDelegate.h"

#include "app/MainClass.h"
#include "eng/Director.h"

using namespace eng;

bool AppDelegate::applicationDidFinishLaunching() {
    Director* d = Director::getInstance();
    d->setDesignResolutionSize(1280, 720);
    d->setDisplayStats(false);
    d->setAnimationInterval(1.0 / 60);
    MainClass* m = MainClass::getInstance();
    m->initialize();
    d->runWithScene(m);
    d->onEnterBackground = [] { applicationDidEnterBackground(); };
    d->onEnterForeground = [] { applicationWillEnterForeground(); };
    return true;
}

void AppDelegate::applicationDidEnterBackground() { MainClass::getInstance()->applicationDidEnterBackground(); }

void AppDelegate::applicationWillEnterForeground() { MainClass::getInstance()->applicationWillEnterForeground(); }

void AppDelegate::applicationWillTerminate() {
    // getInstance() makes the scene when there is none, so asking first keeps shutdown from
    // building one just to save.
    if (MainClass::hasInstance()) MainClass::getInstance()->applicationWillTerminate();
}
