// The Standalone application: the framework's plug-in holder (audio and MIDI
// devices, the saved state) in a window of its own (StandaloneWindow), which
// tells a musician when there is no sound and why. Every MIDI input the system
// offers is opened as it appears, so a keyboard plugged in plays at once. The
// instrument's state is kept a few seconds after each change and when the
// application quits, by its window or by SIGINT or SIGTERM.
#include "plugin/standalone/DesktopScale.h"
#include "plugin/standalone/QuitSignals.h"
#include "plugin/standalone/StandaloneWindow.h"
#include "plugin/standalone/StateAutosave.h"

namespace
{
class SorvekStandaloneApp final : public juce::JUCEApplication
{
public:
    SorvekStandaloneApp()
    {
        juce::PropertiesFile::Options options;
        options.applicationName = juce::CharPointer_UTF8 (JucePlugin_Name);
        options.filenameSuffix = ".settings";
        options.folderName = "~/.config";
        appProperties.setStorageParameters (options);
    }

    const juce::String getApplicationName() override { return juce::CharPointer_UTF8 (JucePlugin_Name); }
    const juce::String getApplicationVersion() override { return JucePlugin_VersionString; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted (const juce::String&) override {}

    void initialise (const juce::String&) override
    {
        auto holder =
            std::make_unique<juce::StandalonePluginHolder> (appProperties.getUserSettings(), false, juce::String(), nullptr,
                                                            juce::Array<juce::StandalonePluginHolder::PluginInOuts>(), true);

        quitSignals = std::make_unique<QuitSignals> ([this] { systemRequestedQuit(); });

        if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
        {
            pluginHolder = std::move (holder); // no display: play without a window
            autosave = std::make_unique<StateAutosave> (*pluginHolder);
            return;
        }

        // The framework takes the desktop's scale from XSETTINGS and GNOME's settings;
        // what GDK_SCALE and Xft.dpi ask for, it leaves to the application.
        auto& desktop = juce::Desktop::getInstance();
        if (const auto* display = desktop.getDisplays().getPrimaryDisplay();
            display != nullptr && juce::approximatelyEqual (display->scale, 1.0))
            desktop.setGlobalScaleFactor (
                desktopScale (juce::SystemStats::getEnvironmentVariable ("GDK_SCALE", {}), readXResources()));

        mainWindow = std::make_unique<StandaloneWindow> (getApplicationName(), std::move (holder));
        autosave = std::make_unique<StateAutosave> (mainWindow->getHolder());
    }

    void shutdown() override
    {
        autosave = nullptr;
        saveState();
        quitSignals = nullptr;
        pluginHolder = nullptr;
        mainWindow = nullptr;
        appProperties.saveIfNeeded();
    }

    void systemRequestedQuit() override
    {
        saveState();

        if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
        {
            juce::Timer::callAfterDelay (100,
                                         []
                                         {
                                             if (auto* app = juce::JUCEApplicationBase::getInstance())
                                                 app->systemRequestedQuit();
                                         });
        }
        else
        {
            quit();
        }
    }

private:
    void saveState()
    {
        if (pluginHolder != nullptr)
            pluginHolder->savePluginState();
        if (mainWindow != nullptr)
            mainWindow->getHolder().savePluginState();
    }

    juce::ApplicationProperties appProperties;
    std::unique_ptr<StandaloneWindow> mainWindow;
    std::unique_ptr<juce::StandalonePluginHolder> pluginHolder;
    std::unique_ptr<QuitSignals> quitSignals;
    std::unique_ptr<StateAutosave> autosave;
};
}

juce::JUCEApplicationBase* juce_CreateApplication();
juce::JUCEApplicationBase* juce_CreateApplication()
{
    return new SorvekStandaloneApp();
}
