#pragma once
// YSignalGeneratorViewer: a passive control drawing one cycle of a signal generator's table as a
// filled curve around a centre line.
#include "editors/YSignalGenerator.h"
#include "ui/YControl.h"

class YSignalGeneratorViewer : public YControl {
public:
    // Shows source's generator, or its own (a copy of source's own one when source's copy flag
    // is set) when source points at its own.
    YSignalGeneratorViewer(YControl* parent, const YString& name,
                           const YSignalGeneratorHolder& source);
    ~YSignalGeneratorViewer() override;

    void GetMinimalClientSize(int& width, int& height) override;
    void Paint(YDrawer& drawer) override;

    YSignalGenerator* GetGenerator() const noexcept { return m_holder.generator; }
    const YSignalGeneratorHolder& GetHolder() const noexcept { return m_holder; }

private:
    YSignalGeneratorHolder m_holder;
};
