#pragma once
#include "engine/Animation/Graph.h"

#include <cstdint>
#include <string>

namespace Kelvane::Engine {
class Node;
}

namespace Kelvane::UIFramework {

class Sequence;

// When a step starts: once the step before it is done, or as soon as the
// sequence reaches it. Any other value holds the sequence at that step.
enum StepStart : int32_t { kStepAfterPrevious = 0, kStepWithPrevious = 1 };

struct SequenceStepDesc {
    int32_t start = kStepAfterPrevious;
    std::string name;
};

struct DelayStepDesc : SequenceStepDesc {
    float duration = 0.0f;
};

struct TransformStepDesc : SequenceStepDesc {
    float duration = 0.0f;
    int32_t easeId = 0;
    float from = 0.0f;
    float to = 0.0f;
};

struct Vec2TransformStepDesc : SequenceStepDesc {
    float duration = 0.0f;
    int32_t easeId = 0;
    Vec2 from{0.0f, 0.0f};
    Vec2 to{0.0f, 0.0f};
};

class BaseSequenceStep {
public:
    explicit BaseSequenceStep(const SequenceStepDesc& _desc) : m_start(_desc.start), m_name(_desc.name) {}
    virtual ~BaseSequenceStep() = default;
    BaseSequenceStep(const BaseSequenceStep&) = delete;
    BaseSequenceStep& operator=(const BaseSequenceStep&) = delete;

    virtual void Update(float _dt) = 0;
    // Stays true once reached, so a later step can still start from it.
    virtual bool IsDone() const { return true; }

    int32_t GetStart() const { return m_start; }
    const std::string& GetName() const { return m_name; }

private:
    int32_t m_start;
    std::string m_name;
};

class DelaySequenceStep : public BaseSequenceStep {
public:
    explicit DelaySequenceStep(const DelayStepDesc& _desc)
        : BaseSequenceStep(_desc), m_graph(0, _desc.duration, 0.0f, 0.0f)
    {
    }
    void Update(float _dt) override { m_graph.Advance(_dt); }
    bool IsDone() const override { return m_graph.GetProgress() >= 1.0f; }

private:
    FloatGraph m_graph;
};

// Plays a whole sequence as one step; the step owns it.
class NestedSequenceStep : public BaseSequenceStep {
public:
    NestedSequenceStep(const SequenceStepDesc& _desc, Sequence* _child);
    ~NestedSequenceStep() override;
    void Update(float _dt) override;
    bool IsDone() const override;

private:
    Sequence* m_child;
};

// Drives one property of a node along a graph for the graph's duration.
template <typename G, typename T>
class TransformSequenceStep : public BaseSequenceStep {
public:
    TransformSequenceStep(const SequenceStepDesc& _desc, const G& _graph) : BaseSequenceStep(_desc), m_graph(_graph) {}
    void Update(float _dt) override
    {
        m_graph.Advance(_dt);
        Apply();
    }
    bool IsDone() const override { return m_graph.GetProgress() >= 1.0f; }

protected:
    virtual void Apply() = 0;
    T Value() const { return m_graph.Evaluate(m_graph.GetProgress()); }

    G m_graph;
};

// The target is not owned: it must outlive the step.
class KelvaneScaleSequenceStep : public TransformSequenceStep<FloatGraph, float> {
public:
    KelvaneScaleSequenceStep(const TransformStepDesc& _desc, Engine::Node* _target);

protected:
    void Apply() override;

private:
    Engine::Node* m_target;
};

class KelvaneTranslationSequenceStep : public TransformSequenceStep<Vector2Graph, Vec2> {
public:
    KelvaneTranslationSequenceStep(const Vec2TransformStepDesc& _desc, Engine::Node* _target);

protected:
    void Apply() override;

private:
    Engine::Node* m_target;
};

class KelvaneBezierTranslationSequenceStep : public TransformSequenceStep<KelvaneVec2BezierGraph, Vec2> {
public:
    KelvaneBezierTranslationSequenceStep(const Vec2TransformStepDesc& _desc, Engine::Node* _target);

protected:
    void Apply() override;

private:
    Engine::Node* m_target;
};

} // namespace Kelvane::UIFramework
