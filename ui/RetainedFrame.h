#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace qel::ui
{
// Keeps what a component and its children last drew, and draws again only what
// a child repainted or what the component invalidated since. present() repaints
// the whole component from what is kept: a periodic repaint then costs one copy
// of the frame instead of drawing every child again. Install it with
// setCachedComponentImage, which takes ownership.
class RetainedFrame final : public juce::CachedComponentImage
{
public:
    explicit RetainedFrame (juce::Component& owner) noexcept;

    // Shows the kept frame again over the whole component, without drawing it anew.
    void present();

    void paint (juce::Graphics& g) override;
    bool invalidateAll() override;
    bool invalidate (const juce::Rectangle<int>& area) override;
    void releaseResources() override;

private:
    juce::Component& owner;
    juce::Image image;
    juce::RectangleList<int> validArea;
    bool presenting = false;
};
}
