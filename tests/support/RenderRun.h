/*
 * Runs the render tool on files in a scratch folder and reads back the samples it wrote. A Scratch
 * creates its folder and deletes it with its contents at the end of its life; its write methods
 * return full paths, ready to pass as arguments. render adds the output options itself, so callers
 * give just the rest.
 */
#pragma once

#include "BuildPaths.h"
#include "support/ToolRun.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <vector>

// sorvek-render run on scratch files, as the render tests play the built bundle.
struct Scratch
{
    juce::File folder = juce::File::createTempFile ("sorvek-render");

    Scratch() { folder.createDirectory(); }
    ~Scratch() { folder.deleteRecursively(); }

    juce::String write (const juce::String& name, const juce::String& text) const
    {
        folder.getChildFile (name).replaceWithText (text);
        return folder.getChildFile (name).getFullPathName();
    }

    juce::String writeMidi (const juce::String& name, const juce::MidiMessageSequence& events) const
    {
        juce::MidiFile file;
        file.setTicksPerQuarterNote (480); // at the default 120 bpm, 960 ticks a second
        file.addTrack (events);
        // A FileOutputStream appends to an existing file, so an old one has to go first.
        folder.getChildFile (name).deleteFile();
        juce::FileOutputStream out (folder.getChildFile (name));
        file.writeTo (out, 1);
        return folder.getChildFile (name).getFullPathName();
    }
};

// The left channel of a float render, or nothing when sorvek-render failed.
inline std::vector<float> render (juce::StringArray arguments, const Scratch& scratch, juce::String* output = nullptr)
{
    const auto out = scratch.folder.getChildFile ("out.wav");
    arguments.addArray ({ "--float", "--out", out.getFullPathName() });
    const auto run = ToolRun::run (qel::test::renderTool, arguments);
    if (output != nullptr)
        *output = run.output;
    if (run.exitCode != 0)
        return {};

    juce::WavAudioFormat wav;
    // release() hands the stream to the reader; true has it deleted even if no reader can be made.
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (out.createInputStream().release(), true));
    juce::AudioBuffer<float> buffer ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&buffer, 0, (int) reader->lengthInSamples, 0, true, true);
    // The next render in this folder starts without an old result.
    out.deleteFile();
    return { buffer.getReadPointer (0), buffer.getReadPointer (0) + buffer.getNumSamples() };
}
