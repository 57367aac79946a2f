/*
 * Counts a child's paint calls to tell a kept frame from a fresh drawing. Each snapshot of the
 * window reaches the child through the owner's cached image, so the counter rises only when that
 * image had to be drawn again.
 */
#include "ui/RetainedFrame.h"

#include <gtest/gtest.h>

namespace
{
struct CountingChild final : juce::Component
{
    int paints = 0;
    void paint (juce::Graphics& g) override
    {
        ++paints;
        g.fillAll (juce::Colours::red);
    }
};

// A component holding the child, with a retained frame, inside a parent that is painted as a window's content is.
struct Rig
{
    juce::Component window, owner;
    CountingChild child;
    // The owner component takes this over in setCachedComponentImage and deletes it, so the rig
    // must not.
    qel::ui::RetainedFrame* frame = new qel::ui::RetainedFrame (owner);

    Rig()
    {
        window.setSize (40, 40);
        owner.setBounds (0, 0, 40, 40);
        child.setBounds (10, 10, 10, 10);
        owner.addAndMakeVisible (child);
        owner.setCachedComponentImage (frame);
        window.addAndMakeVisible (owner);
    }

    juce::Image paintWindow() { return window.createComponentSnapshot (window.getLocalBounds(), false); }
};
}

TEST (RetainedFrame, PresentingShowsTheKeptFrameAndOnlyARepaintedChildIsDrawnAgain)
{
    Rig rig;
    // The child covers 10 to 19 on both axes, so (15, 15) lies well inside it.
    EXPECT_EQ (rig.paintWindow().getPixelAt (15, 15), juce::Colours::red);
    EXPECT_EQ (rig.child.paints, 1);

    rig.frame->present();
    EXPECT_EQ (rig.paintWindow().getPixelAt (15, 15), juce::Colours::red);
    EXPECT_EQ (rig.child.paints, 1) << "a presented frame is not drawn again";

    rig.child.repaint();
    rig.paintWindow();
    EXPECT_EQ (rig.child.paints, 2) << "a child that repainted is";

    rig.owner.repaint();
    rig.paintWindow();
    EXPECT_EQ (rig.child.paints, 3) << "so is everything when the owner repaints";
}
