#pragma once

#include "plugin/editor/SettingsMenu.h"
#include "plugin/presets/PresetLibrary.h"
#include "plugin/processor/PluginProcessor.h"
#include "ui/StepButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The editor's presets: the selector lists the factory programs, then the
// library by category, then the musician's own; arrows step through them in
// that order; and the settings menu's preset actions act here. The selector
// shows what the processor plays, with a mark once it changed since loaded.
// Each action returns empty, or what went wrong in one line.
class PresetPanel final
{
public:
    PresetPanel (SorvekProcessor& processor, juce::ComboBox& selector);
    ~PresetPanel();

    // Adds the arrows to the editor; they go where they are given.
    void addTo (juce::Component& editor);
    void layout (juce::Rectangle<int> arrows);

    // Lists the presets again and fills the selector.
    void rescan();

    // Shows what the processor plays now; the editor calls it on its timer.
    void refresh();

    static constexpr int firstEntryItem = 1001; // the selector's item of entry 0
    static constexpr const char* modifiedMark = " *";

    const std::vector<PresetLibrary::Entry>& entries() const noexcept { return listed; }

    juce::String choose (int itemId);
    juce::String step (int delta);
    juce::String loadFile (const juce::File& file);

    // The musician's own presets: Save keeps the sound in the preset's own file;
    // Save as makes a new one, a name or "Category/Name", in the user's folder.
    bool isOwnPreset();
    juce::String save();
    juce::String saveAs (const juce::String& name);
    juce::String rename (const juce::String& name);
    juce::String remove();
    juce::String showFolder();

    // What the settings menu asks for, by way of a dialog where one is needed.
    void request (SettingsMenu::Request kind);
    std::function<void (const juce::String&)> report = [] (const juce::String&) {};

private:
    int currentPosition(); // in the order the arrows step: programs, then entries; -1 for none
    // The entry a preset is: by its file, or, from no file (an LV2 host's library
    // preset), the library's of its name; -1 for none.
    int listedIndexOf (const PresetSelection::Status& status) const;
    void ask (const juce::String& title, const juce::String& text, const juce::String& initial,
              std::function<juce::String (const juce::String&)> then);
    void confirm (const juce::String& title, const juce::String& text, std::function<juce::String()> then);
    void chooseFile();

    SorvekProcessor& processor;
    juce::ComboBox& box;
    qel::ui::StepButton previous { "Previous preset", false }, next { "Next preset", true };
    std::vector<PresetLibrary::Entry> listed;
    std::unique_ptr<juce::FileChooser> fileChooser;
    juce::File lastFolder;

    juce::WeakReference<PresetPanel>::Master masterReference;
    friend class juce::WeakReference<PresetPanel>;
};
