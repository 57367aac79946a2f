#include "ClapEditor.h"

#include <cstring>

namespace qel::clap
{
ClapEditor::ClapEditor (const clap_host_t& hostToAsk, const clap_host_timer_support_t& hostTimers)
    : host (hostToAsk),
      timers (hostTimers)
{
}

std::unique_ptr<ClapEditor> ClapEditor::create (juce::AudioProcessor& processor, const clap_host_t& host)
{
    const auto* timers = static_cast<const clap_host_timer_support_t*> (host.get_extension (&host, CLAP_EXT_TIMER_SUPPORT));
    if (timers == nullptr || timers->register_timer == nullptr)
        return nullptr;

    std::unique_ptr<ClapEditor> made (new ClapEditor (host, *timers));
    if (! timers->register_timer (&host, timerPeriodMs, &made->timer))
        return nullptr;

    made->editor.reset (processor.createEditorIfNeeded());
    if (made->editor == nullptr)
        return nullptr;
    return made;
}

ClapEditor::~ClapEditor()
{
    editor.reset();
    if (timer != CLAP_INVALID_ID)
        timers.unregister_timer (&host, timer);
}

bool ClapEditor::size (uint32_t& width, uint32_t& height) const
{
    width = (uint32_t) editor->getWidth();
    height = (uint32_t) editor->getHeight();
    return true;
}

bool ClapEditor::setParent (const clap_window_t& window)
{
    if (window.api == nullptr || std::strcmp (window.api, CLAP_WINDOW_API_X11) != 0 || window.x11 == 0)
        return false;
    editor->setVisible (false);
    editor->addToDesktop (0, reinterpret_cast<void*> (window.x11));
    return true;
}

bool ClapEditor::show()
{
    editor->setVisible (true);
    return true;
}

bool ClapEditor::hide()
{
    editor->setVisible (false);
    return true;
}

void ClapEditor::onTimer (clap_id firing)
{
    if (firing == timer)
        messages.dispatchPending();
}
}
