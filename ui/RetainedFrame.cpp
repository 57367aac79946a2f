/*
 * Holds an image of the owner in physical pixels and a list of the areas in it that are still
 * current. Invalidation removes areas from the list; painting redraws what the list lacks, then
 * copies the image out.
 */
#include "ui/RetainedFrame.h"

namespace qel::ui
{
RetainedFrame::RetainedFrame (juce::Component& ownerToKeep) noexcept
    : owner (ownerToKeep)
{
}

void RetainedFrame::present()
{
    // repaint() calls the invalidation methods before it returns, so the flag need only span this
    // call to keep the list intact.
    presenting = true;
    owner.repaint();
    presenting = false;
}

void RetainedFrame::paint (juce::Graphics& g)
{
    // Kept at the display's own scale, so that copying it gives the pixels drawing would.
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto bounds = owner.getLocalBounds();
    const auto imageBounds = bounds * scale;

    if (image.isNull() || image.getBounds() != imageBounds)
    {
        image = juce::Image (owner.isOpaque() ? juce::Image::RGB : juce::Image::ARGB, std::max (1, imageBounds.getWidth()),
                             std::max (1, imageBounds.getHeight()), ! owner.isOpaque());
        validArea.clear();
    }

    if (! validArea.containsRectangle (bounds))
    {
        juce::Graphics imageGraphics (image);
        auto& context = imageGraphics.getInternalContext();
        context.addTransform (juce::AffineTransform::scale (scale));
        // Current areas are clipped out, so the pass below leaves their pixels alone.
        for (const auto& kept : validArea)
            context.excludeClipRectangle (kept);

        if (! owner.isOpaque())
        {
            context.setFill (juce::Colours::transparentBlack);
            // Replaces rather than blends, or translucent drawing would pile up on the old pixels.
            context.fillRect (bounds, true);
            context.setFill (juce::Colours::black);
        }
        owner.paintEntireComponent (imageGraphics, true);
        validArea = bounds;
    }

    // The image is drawn without the owner's alpha, which is applied here, on the copy.
    g.setColour (juce::Colours::black.withAlpha (owner.getAlpha()));
    g.drawImageTransformed (image,
                            juce::AffineTransform::scale ((float) bounds.getWidth() / (float) imageBounds.getWidth(),
                                                          (float) bounds.getHeight() / (float) imageBounds.getHeight()),
                            false);
}

bool RetainedFrame::invalidateAll()
{
    if (! presenting)
        validArea.clear();
    // True lets the repaint travel on towards the window.
    return true;
}

bool RetainedFrame::invalidate (const juce::Rectangle<int>& area)
{
    if (! presenting)
        validArea.subtract (area);
    return true;
}

void RetainedFrame::releaseResources()
{
    // The list can stay: the next paint finds a null image and clears it.
    image = juce::Image();
}
}
