/*
 * Puts the processor's editor inside a frame that is attached to the host's X11 window, and keeps
 * the sizes of the two in step. create() needs the host's timer, whose ticks reach onTimer() and
 * dispatch the waiting messages. Sizes from the host are divided by the scale and constrained
 * before they reach the editor, and the frame is then fitted to the result. When the editor
 * resizes itself, the request goes the other way, and hostResizes tells the two directions apart
 * so that one does not set off the other.
 */
#include "ClapEditor.h"

#include "plugin/editor/EditorSize.h"

#include <cmath>
#include <cstring>

namespace qel::clap
{
namespace
{
constexpr double largestScale = 8.0; // beyond any display; a larger scale is a host's mistake
constexpr int aspectDenominator = 1000;
}

ClapEditor::ClapEditor (const clap_host_t& hostToAsk, const clap_host_timer_support_t& hostTimers)
    : host (hostToAsk),
      timers (hostTimers),
      hostGui (static_cast<const clap_host_gui_t*> (hostToAsk.get_extension (&hostToAsk, CLAP_EXT_GUI)))
{
}

std::unique_ptr<ClapEditor> ClapEditor::create (juce::AudioProcessor& processor, const clap_host_t& host)
{
    const auto* timers = static_cast<const clap_host_timer_support_t*> (host.get_extension (&host, CLAP_EXT_TIMER_SUPPORT));
    if (timers == nullptr || timers->register_timer == nullptr)
        return nullptr;

    // From here on an early return destroys the half-made object, so the destructor has to cope
    // with a missing editor and give back a registered timer.
    std::unique_ptr<ClapEditor> made (new ClapEditor (host, *timers));
    if (! timers->register_timer (&host, timerPeriodMs, &made->timer))
        return nullptr;

    made->editor.reset (processor.createEditorIfNeeded());
    if (made->editor == nullptr)
        return nullptr;
    made->frame.setOpaque (true);
    made->frame.addAndMakeVisible (*made->editor);
    made->fitFrame();
    // Listening starts after the first fit, so that setting up sends the host no resize request.
    made->editor->addComponentListener (made.get());
    return made;
}

ClapEditor::~ClapEditor()
{
    // The listener goes first, so that tearing down the editor does not call back into this
    // object.
    if (editor != nullptr)
        editor->removeComponentListener (this);
    editor.reset();
    if (timer != CLAP_INVALID_ID)
        timers.unregister_timer (&host, timer);
}

juce::Rectangle<int> ClapEditor::shownSize() const
{
    // The editor's bounds pass through its scale on the way to the frame: 600 by 400 at scale 1.5
    // comes out as 900 by 600.
    return frame.getLocalArea (editor.get(), editor->getLocalBounds()).withZeroOrigin();
}

void ClapEditor::fitFrame()
{
    frame.setBounds (shownSize());
}

bool ClapEditor::setScale (double newScale)
{
    if (! std::isfinite (newScale) || newScale <= 0.0 || newScale > largestScale)
        return false;
    scale = (float) newScale;
    const juce::ScopedValueSetter<bool> fromHost (hostResizes, true);
    editor->setScaleFactor (scale);
    fitFrame();
    return true;
}

bool ClapEditor::size (uint32_t& width, uint32_t& height) const
{
    width = (uint32_t) shownSize().getWidth();
    height = (uint32_t) shownSize().getHeight();
    return true;
}

bool ClapEditor::canResize() const
{
    return editor->isResizable();
}

bool ClapEditor::resizeHints (clap_gui_resize_hints_t& hints) const
{
    if (! canResize())
        return false;
    const auto* constrainer = editor->getConstrainer();
    hints.can_resize_horizontally = true;
    hints.can_resize_vertically = true;
    // CLAP takes the ratio as two whole numbers, so 1.5 becomes 1500 to 1000. Zero means that no
    // ratio is fixed.
    const double ratio = constrainer != nullptr ? constrainer->getFixedAspectRatio() : 0.0;
    hints.preserve_aspect_ratio = ratio > 0.0;
    hints.aspect_ratio_width = ratio > 0.0 ? (uint32_t) juce::roundToInt (ratio * aspectDenominator) : 0;
    hints.aspect_ratio_height = ratio > 0.0 ? (uint32_t) aspectDenominator : 0;
    return true;
}

juce::Rectangle<int> ClapEditor::editorSizeFor (uint32_t width, uint32_t height) const
{
    // adjustSize() and setSize() share this conversion, so both settle on the same editor size for
    // the same request.
    return constrainedEditorSize (*editor, juce::roundToInt ((float) width / scale), juce::roundToInt ((float) height / scale));
}

bool ClapEditor::adjustSize (uint32_t& width, uint32_t& height) const
{
    if (! canResize())
        return false;
    const auto wanted = editorSizeFor (width, height);
    width = (uint32_t) juce::roundToInt ((float) wanted.getWidth() * scale);
    height = (uint32_t) juce::roundToInt ((float) wanted.getHeight() * scale);
    return true;
}

bool ClapEditor::setSize (uint32_t width, uint32_t height)
{
    if (! canResize())
    {
        const auto shown = shownSize();
        // An editor of fixed size accepts only the size it already has.
        return (int) width == shown.getWidth() && (int) height == shown.getHeight();
    }
    const juce::ScopedValueSetter<bool> fromHost (hostResizes, true);
    const auto wanted = editorSizeFor (width, height);
    editor->setSize (wanted.getWidth(), wanted.getHeight());
    fitFrame();
    return true;
}

bool ClapEditor::setParent (const clap_window_t& window)
{
    if (window.api == nullptr || std::strcmp (window.api, CLAP_WINDOW_API_X11) != 0 || window.x11 == 0)
        return false;
    // The frame stays hidden in its new parent until show().
    frame.setVisible (false);
    frame.addToDesktop (0, reinterpret_cast<void*> (window.x11));
    return true;
}

bool ClapEditor::show()
{
    frame.setVisible (true);
    return true;
}

bool ClapEditor::hide()
{
    frame.setVisible (false);
    return true;
}

void ClapEditor::onTimer (clap_id firing)
{
    if (firing == timer)
        messages.dispatchPending();
}

void ClapEditor::componentMovedOrResized (juce::Component&, bool, bool wasResized)
{
    if (! wasResized || hostResizes)
        return;
    const auto wanted = shownSize();
    if (wanted == frame.getLocalBounds())
        return;
    // A host without this call is treated like one that refuses. The frame grows or shrinks only
    // once the host has agreed.
    if (hostGui != nullptr && hostGui->request_resize != nullptr
        && hostGui->request_resize (&host, (uint32_t) wanted.getWidth(), (uint32_t) wanted.getHeight()))
    {
        frame.setBounds (wanted);
        return;
    }
    // A host that keeps its window's size keeps the editor's too.
    const juce::ScopedValueSetter<bool> fromHost (hostResizes, true);
    // The frame still has its old size, so the editor is brought back to that. Setting it calls
    // this method again, which hostResizes then stops.
    const auto kept = editorSizeFor ((uint32_t) frame.getWidth(), (uint32_t) frame.getHeight());
    editor->setSize (kept.getWidth(), kept.getHeight());
}
}
