#include <cstdio>
#include <cstring>

// The game's entry. The host layer (window, GL view, frame loop) is not built yet,
// so for now it says what it would start and exits cleanly.
int main(int _argc, char** _argv)
{
    bool headless = false;
    for (int i = 1; i < _argc; ++i)
        headless = headless || std::strcmp(_argv[i], "--headless") == 0;
    std::printf("game: would open %s and start the frame loop; the host layer is not built yet\n",
                headless ? "an offscreen view" : "a window");
    return 0;
}
