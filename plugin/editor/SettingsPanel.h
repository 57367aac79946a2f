#pragma once

#include "plugin/editor/SettingsMenu.h"
#include "plugin/processor/SettingsControl.h"
#include "ui/SettingsButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The editor's way to the sound's settings: a cog that opens the settings menu,
// the tuning's name when it is not the default, and a line that says for a while
// what went wrong with a file or a typed value. It asks for the files and the
// pitch the menu needs, and shows changes that come from elsewhere (a restored
// state, the host). Its three controls are children of the editor, which places them.
class SettingsPanel final : private juce::Timer
{
public:
    SettingsPanel (SettingsControl& control, juce::Array<juce::File> shippedScales);
    ~SettingsPanel() override;

    // Adds the cog and the name, and the problem line hidden, to the editor.
    void addTo (juce::Component& editor);

    // The cog and the name share the header's free space; the problem line goes where it is given.
    void layout (juce::Rectangle<int> headerSpace, juce::Rectangle<int> problemLine);

    // Takes the theme's fonts and colours again.
    void style();

    // Loads a Scala scale or keyboard mapping as the menu does, and shows a file
    // that does not parse as a message.
    void loadFile (const juce::File& file, SettingsMenu::Request kind);

    // Applies a typed reference pitch as the menu's dialog does.
    void typeReferencePitch (const juce::String& text);

    // The editor's zoom in per cent, which the menu shows, and what changes it:
    // empty, or what went wrong.
    std::function<int()> zoom = [] { return 100; };
    std::function<juce::String (int percent)> onZoom;

    // Whether the preset playing is the musician's own, which the menu can save,
    // rename and delete; and what does what the menu asks of presets.
    std::function<bool()> ownPreset = [] { return false; };
    std::function<void (SettingsMenu::Request)> onPreset;

    // Shows a message for a while in the problem line; empty hides it.
    void showProblem (const juce::String& problem);

    // Shows what changed since last shown; the editor calls it on its own timer.
    void refresh();

private:
    void showMenu();
    void chooseFile (SettingsMenu::Request kind);
    void askReferencePitch();
    void showName();
    void timerCallback() override;

    SettingsControl& control;
    SettingsMenu menu;
    qel::ui::SettingsButton button { "Presets, tuning, pitch bend and playing" };
    juce::Label name;
    juce::Label problem;
    std::unique_ptr<juce::FileChooser> fileChooser;
    juce::File lastFolder;
    int shownChange = -1;
    juce::WeakReference<SettingsPanel>::Master masterReference;
    friend class juce::WeakReference<SettingsPanel>;
};
