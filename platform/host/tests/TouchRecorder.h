#pragma once

#include "platform/host/TouchSlots.h"

#include <cstdio>
#include <string>
#include <vector>

namespace Kelvane::Host {

// Writes each touch call down as "began 10,20" so tests can compare whole sequences.
class TouchRecorder : public ITouchListener
{
public:
    void OnTouchBegan(float _x, float _y) override { Record("began", _x, _y); }
    void OnTouchMoved(float _x, float _y) override { Record("moved", _x, _y); }
    void OnTouchEnded(float _x, float _y) override { Record("ended", _x, _y); }

    std::vector<std::string> calls;

private:
    void Record(const char* _what, float _x, float _y)
    {
        char text[64];
        std::snprintf(text, sizeof(text), "%s %g,%g", _what, _x, _y);
        calls.emplace_back(text);
    }
};

} // namespace Kelvane::Host
