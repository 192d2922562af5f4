/*
 * Provides a scriptable node for tests of the tree, screens and windows. Updates, draws, touches
 * and destruction append short text lines to a log owned by the test, while public flags and
 * callbacks decide what the probe answers, so a test can compare the exact sequence of calls with
 * a list.
 */
#pragma once
#include "engine/Scenegraph/Node.h"

#include <functional>
#include <string>
#include <vector>

namespace Kelvane::Engine::Testing {

// A node that records what reaches it into a shared log and reports its end.
class Probe : public Node {
public:
    Probe(std::string _name, std::vector<std::string>& _log) : m_label(std::move(_name)), m_log(_log)
    {
        SetName(String(m_label.c_str()));
    }
    // Writes to the log as well, so the log has to outlive the probe.
    ~Probe() override { m_log.push_back("~" + m_label); }

    bool Update() override
    {
        m_log.push_back("update " + m_label);
        if (onUpdate)
            onUpdate();
        return alive;
    }
    void Draw() override { m_log.push_back("draw " + m_label + " " + std::to_string(s_drawAlpha)); }
    bool OnTouchBegin(const Vec2& _touch, const Vec2& _local) override
    {
        m_log.push_back("begin " + m_label + " " + Point(_local));
        lastTouch = _touch;
        return takesTouch;
    }
    void OnTouchMove(const Vec2& /*_touch*/, const Vec2& _local) override
    {
        // Logged before the callback, which may remove the probe, so that "move" stands ahead of
        // "~" in the log.
        m_log.push_back("move " + m_label + " " + Point(_local));
        if (onMove)
            onMove();
    }
    void OnTouchEnd(const Vec2& /*_touch*/, const Vec2& _local, bool _cancelled) override
    {
        // NaN is the one value unequal to itself, so this marks an end that came without a usable
        // local point.
        m_log.push_back("end " + m_label + (_cancelled ? " cancelled" : "") + (_local.x != _local.x ? " nan" : ""));
    }
    bool InterceptsTouch(const Vec2& /*_start*/, const Vec2& /*_current*/) override { return intercepts; }

    static std::string Point(const Vec2& _p)
    {
        return std::to_string(int(_p.x)) + "," + std::to_string(int(_p.y));
    }

    bool alive = true;
    bool takesTouch = false;
    bool intercepts = false;
    Vec2 lastTouch;
    std::function<void()> onUpdate;
    std::function<void()> onMove;

private:
    std::string m_label;
    std::vector<std::string>& m_log;
};

} // namespace Kelvane::Engine::Testing
