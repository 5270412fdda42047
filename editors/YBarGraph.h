#pragma once
// YBarGraph<B>: a row of values shown as vertical bars across the editor's whole x range, drawn
// with the mouse (left sets a bar to the pointer's height, right resets it to the base). The
// owner points it at its own array and count and listens to the change event. B gives the
// capacity of the owner's array: the count is never trusted beyond it.
#include "core/YEvent.h"
#include "editors/YGraph.h"

#include <cstdint>

template <class T, int N> struct YBarGraphArrayWithCountBase {
    using Value = T;
    static constexpr int kCapacity = N;
};

// The steps of the step sequencer.
struct YStepSequencerGraphBase {
    static constexpr int kCapacity = 32;
};

// The behaviour shared by every instance.
class YBarGraphCore : public YGraph {
public:
    void Paint(YGraphEditor* editor, YDrawer& drawer) override;
    int OnMouse(YGraphEditor* editor, YSystemEvent& event) override;

    // Raised (through the window system's event processor) after the mouse changed a value.
    YEvent<YOnNotifyParams, YHandlerNoAdditionals>& GetChangeEvent() noexcept { return m_change; }

    float* values = nullptr;   // the owner's array; bar i shows values[i]
    int32_t* count = nullptr;  // the owner's number of values
    double minimum = 0;
    double maximum = 1.0;
    double base = 0;  // bars grow from it; the right button resets to it

protected:
    explicit YBarGraphCore(int capacity) : m_capacity(capacity) {}

private:
    // The bars that can be drawn and edited: 0 without values, a count or a range.
    int UsableCount() const;

    int m_capacity;
    YEvent<YOnNotifyParams, YHandlerNoAdditionals> m_change;
};

template <class B> class YBarGraph : public YBarGraphCore, public B {
public:
    YBarGraph() : YBarGraphCore(B::kCapacity) {}
};
