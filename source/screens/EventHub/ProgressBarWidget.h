#pragma once
#include "source/gui/ISpecialEventWidget.h"

namespace Kelvane::Fizzgrove {

class TieredProgressBar;

// Turns an event screen's two fill-bar images into a tiered progress bar with a
// prize peg per reward tier, filled to the player's collection progress.
class ProgressBarWidget : public ISpecialEventWidget {
public:
    static constexpr uint32_t kFillTexture = 0x9BD2D39Cu;
    static constexpr uint32_t kBackgroundTexture = 0x4AA1C5D4u;

    ~ProgressBarWidget() override;

    void Setup(const EventContext& _context) override;
    void Update(uint32_t _frameTime) override;
    void SetVisible(bool _visible) override;

    // The bar takes the fill image's place; false (logged) when the dialog lacks
    // either image.
    virtual bool InitFillBar(const EventContext& _context);
    virtual void InitPrizePegs(const EventContext& _context);
    virtual void UpdateProgress(const EventContext& _context);

    TieredProgressBar* GetBar() const { return m_bar; }

private:
    TieredProgressBar* m_bar = nullptr;
};

} // namespace Kelvane::Fizzgrove
