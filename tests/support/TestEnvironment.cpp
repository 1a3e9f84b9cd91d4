// Gives every test binary the environment it needs when run on its own (outside ctest):
// no display or sound device, and the paths of the build's assets and sources.
#include <cstdlib>

namespace {
struct Defaults {
    Defaults() {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        setenv("SMOKESTACK_ASSET_DIR", SMOKESTACK_TEST_ASSET_DIR, 0);
        setenv("SMOKESTACK_SOURCE_DIR", SMOKESTACK_TEST_SOURCE_DIR, 0);
#ifdef SMOKESTACK_TEST_BINARY
        setenv("SMOKESTACK_BINARY", SMOKESTACK_TEST_BINARY, 0);
#endif
    }
} defaults;
}  // namespace
