#include "BuildPaths.h"
#include "host/PluginHost.h"
#include "host/WindowCapture.h"
#include "support/FakePointer.h"
#include "support/Pixels.h"
#include "support/Screenshots.h"
#include "support/TemporaryUser.h"
#include "support/ToneProbe.h"

#include <gtest/gtest.h>

// The built VST3's editor in a host that passes a content scale, as HiDPI hosts
// do: the window grows with the scale, everything in it keeps its place, and what
// it shows is drawn at the window's resolution rather than enlarged.
namespace
{
constexpr int unscaledWidth = 720, unscaledHeight = 400;
constexpr int wineGlassProgram = 2, handDrumProgram = 3;

// What is drawn anew on purpose: the keyboard's ends, whose narrower scroll
// buttons leave the first key's label whole, the material's selector, whose
// longest name reads whole, and the preset arrows under the preset selector.
const std::vector<juce::Rectangle<int>> redrawn {
    { 18, 314, 21, 62 }, { 690, 314, 12, 62 }, { 20, 114, 82, 48 }, { 658, 63, 40, 15 }
};
// The title "SORVEK": large text, whose edges show how sharply it was drawn.
const juce::Rectangle<int> title (20, 28, 120, 30);

bool hasDisplay()
{
    return juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty();
}

struct ShownEditor
{
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    std::unique_ptr<juce::AudioProcessorEditor> editor;

    ShownEditor (float scale, int program, const char* plugInPath = qel::test::builtVst3Bundle)
    {
        auto loaded = qel::host::loadInstrument (juce::File (plugInPath), 48000.0, 512);
        plugin = std::move (loaded.instance);
        if (plugin == nullptr)
            return;
        plugin->setCurrentProgram (program);
        editor.reset (plugin->createEditorIfNeeded());
        if (editor == nullptr)
            return;
        editor->setTopLeftPosition (0, 0);
        editor->addToDesktop (0);
        editor->setVisible (true);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (600);
        editor->setScaleFactor (scale);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (900);
    }

    ~ShownEditor()
    {
        if (editor != nullptr)
            editor->removeFromDesktop();
        editor.reset();
    }

    juce::Image capture() const
    {
        auto* peer = editor->getPeer();
        if (peer == nullptr)
            return {};
        return qel::host::captureWindow ((unsigned long) (juce::pointer_sized_uint) peer->getNativeHandle(), editor->getWidth(),
                                         editor->getHeight());
    }
};

float luminance (juce::Colour c)
{
    return (0.2126f * (float) c.getRed() + 0.7152f * (float) c.getGreen() + 0.0722f * (float) c.getBlue()) / 255.0f;
}

// Each pixel of the result the mean of a factor x factor block.
juce::Image shrink (const juce::Image& image, int factor)
{
    juce::Image result (juce::Image::RGB, image.getWidth() / factor, image.getHeight() / factor, false);
    for (int y = 0; y < result.getHeight(); ++y)
        for (int x = 0; x < result.getWidth(); ++x)
        {
            float r = 0, g = 0, b = 0;
            for (int dy = 0; dy < factor; ++dy)
                for (int dx = 0; dx < factor; ++dx)
                {
                    const auto p = image.getPixelAt (x * factor + dx, y * factor + dy);
                    r += (float) p.getRed(), g += (float) p.getGreen(), b += (float) p.getBlue();
                }
            const auto n = (float) (factor * factor);
            result.setPixelAt (x, y, juce::Colour::fromFloatRGBA (r / n / 255.0f, g / n / 255.0f, b / n / 255.0f, 1.0f));
        }
    return result;
}

// The mean difference of luminance, 0 to 1, over the whole image.
float meanDifference (const juce::Image& a, const juce::Image& b)
{
    double sum = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            sum += std::abs (luminance (a.getPixelAt (x, y)) - luminance (b.getPixelAt (x, y)));
    return (float) (sum / (a.getWidth() * a.getHeight()));
}

// Of the pixels of text in an area, the share that are neither background nor
// ink: the blurred rim of each glyph. Text enlarged from a smaller drawing has
// a rim as wide as the enlargement; text drawn at the size has a thin one.
float rimShare (const juce::Image& image, juce::Rectangle<int> area)
{
    float background = 1.0f, ink = 0.0f;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            background = std::min (background, luminance (image.getPixelAt (x, y)));
            ink = std::max (ink, luminance (image.getPixelAt (x, y)));
        }
    int rim = 0, text = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto level = (luminance (image.getPixelAt (x, y)) - background) / std::max (ink - background, 1.0e-3f);
            text += level > 0.1f ? 1 : 0;
            rim += level > 0.1f && level < 0.9f ? 1 : 0;
        }
    return text > 0 ? (float) rim / (float) text : 1.0f;
}

juce::Image enlarge (const juce::Image& image, int factor)
{
    return image.rescaled (image.getWidth() * factor, image.getHeight() * factor, juce::Graphics::highResamplingQuality);
}

juce::Image fixture (const juce::String& name)
{
    return juce::ImageFileFormat::loadFrom (juce::File (qel::test::fixturesFolder).getChildFile (name));
}

}

TEST (EditorScale, AtOneHundredPerCentTheEditorLooksAsItAlwaysHas)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs a display: run under xvfb-run, as tools/test.sh does";

    const struct
    {
        int program;
        const char* fixtureName;
        const char* screenshotName;
    } cases[] = { { 0, "editor-100-default.png", "editor-100.png" },
                  { wineGlassProgram, "editor-100-wine-glass.png", "editor-100-wine-glass.png" } };
    for (const auto& c : cases)
    {
        ShownEditor shown (1.0f, c.program);
        ASSERT_NE (shown.editor, nullptr);
        EXPECT_EQ (shown.editor->getWidth(), unscaledWidth);
        EXPECT_EQ (shown.editor->getHeight(), unscaledHeight);
        const auto screenshot = shown.capture();
        ASSERT_TRUE (screenshot.isValid());
        saveScreenshot (screenshot, c.screenshotName);

        const auto expected = fixture (c.fixtureName);
        ASSERT_TRUE (expected.isValid()) << c.fixtureName;
        ASSERT_EQ (expected.getBounds(), screenshot.getBounds());
        EXPECT_EQ (differingPixels (screenshot, expected, redrawn), 0) << c.screenshotName;
    }
}

TEST (EditorScale, AtTheHostsScaleEverythingKeepsItsPlaceDrawnSharp)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs a display: run under xvfb-run, as tools/test.sh does";

    const auto unscaled = ShownEditor (1.0f, 0).capture();
    ASSERT_TRUE (unscaled.isValid());

    const struct
    {
        float scale;
        int shrinkBy; // a whole factor to compare the layout at, where the scale allows one
        const char* screenshotName;
    } cases[] = { { 1.5f, 0, "editor-150.png" }, { 2.0f, 2, "editor-200.png" } };
    for (const auto& c : cases)
    {
        ShownEditor shown (c.scale, 0);
        ASSERT_NE (shown.editor, nullptr);
        EXPECT_EQ (shown.editor->getWidth(), juce::roundToInt ((float) unscaledWidth * c.scale)) << c.scale;
        EXPECT_EQ (shown.editor->getHeight(), juce::roundToInt ((float) unscaledHeight * c.scale)) << c.scale;
        const auto screenshot = shown.capture();
        ASSERT_TRUE (screenshot.isValid());
        saveScreenshot (screenshot, c.screenshotName);

        // Shrunk back, the window shows what the unscaled one does, each thing in
        // its place; drawn at its own resolution, the two differ only at edges.
        const auto comparable = c.shrinkBy > 0
                                    ? shrink (screenshot, c.shrinkBy)
                                    : screenshot.rescaled (unscaledWidth, unscaledHeight, juce::Graphics::highResamplingQuality);
        EXPECT_LT (meanDifference (comparable, unscaled), 0.02f) << c.scale;
        const auto shifted = unscaled.getClippedImage (unscaled.getBounds().withTrimmedLeft (6));
        EXPECT_GT (meanDifference (comparable.getClippedImage (comparable.getBounds().withTrimmedRight (6)), shifted),
                   2.0f * meanDifference (comparable, unscaled))
            << "the comparison sees a shift of a few pixels";

        if (c.shrinkBy == 2)
        {
            // The title's glyphs have a rim of half the width an enlargement gives them.
            const auto drawn = rimShare (screenshot, title * 2);
            const auto enlarged = rimShare (enlarge (unscaled, 2), title * 2);
            std::cout << "The title's rim at 200 %: " << drawn << " of its pixels drawn, " << enlarged << " enlarged"
                      << std::endl;
            EXPECT_LT (drawn, 0.75f * enlarged) << "drawn " << drawn << ", enlarged " << enlarged;
        }
    }
}

TEST (EditorScale, TheZoomMultipliesTheHostsScale)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs a display: run under xvfb-run, as tools/test.sh does";

    // The musician's zoom, remembered from an earlier session.
    const TemporaryUser user;
    const auto preference = user.config().getChildFile ("qel-sorvek/editor.conf");
    ASSERT_TRUE (preference.getParentDirectory().createDirectory());
    ASSERT_TRUE (preference.replaceWithText ("zoom=200\n"));

    const auto unscaled = ShownEditor (1.0f, handDrumProgram);
    EXPECT_EQ (unscaled.editor->getWidth(), 1440);
    EXPECT_EQ (unscaled.editor->getHeight(), 800);
    saveScreenshot (unscaled.capture(), "editor-zoom-200-hand-drum.png");

    const ShownEditor scaled (1.5f, handDrumProgram);
    EXPECT_EQ (scaled.editor->getWidth(), 2160);
    EXPECT_EQ (scaled.editor->getHeight(), 1200);
    const auto screenshot = scaled.capture();
    ASSERT_TRUE (screenshot.isValid());
    saveScreenshot (screenshot, "editor-zoom-200-at-150.png");
}

TEST (EditorScale, TheLv2EditorFollowsTheHostsScaleFactorOption)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs a display: run under xvfb-run, as tools/test.sh does";

    // The framework's LV2 host hands its scale to the UI as ui:scaleFactor.
    const ShownEditor shown (2.0f, 0, qel::test::builtLv2Bundle);
    ASSERT_NE (shown.editor, nullptr);
    EXPECT_EQ (shown.editor->getWidth(), 1440);
    EXPECT_EQ (shown.editor->getHeight(), 800);
    const auto screenshot = shown.capture();
    ASSERT_TRUE (screenshot.isValid());
    saveScreenshot (screenshot, "editor-lv2-200.png");
    const auto vst3 = ShownEditor (2.0f, 0).capture();
    EXPECT_LT (meanDifference (screenshot, vst3), 0.01f) << "the LV2's editor at 200 % looks as the VST3's";
}
