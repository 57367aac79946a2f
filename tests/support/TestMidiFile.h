#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// A three-track Standard MIDI File with a tempo change, two channels and a few
// controller messages: enough to show that tracks merge and the tempo map holds.
inline juce::MemoryBlock testMidiFile()
{
    juce::MidiMessageSequence tempo, melody, bass;
    tempo.addEvent (juce::MidiMessage::tempoMetaEvent (500000).withTimeStamp (0));   // 120 bpm
    tempo.addEvent (juce::MidiMessage::tempoMetaEvent (666667).withTimeStamp (960)); // 90 bpm after two beats

    const int melodyNotes[] = { 60, 64, 67, 72, 71, 67, 64, 62, 60, 67, 76, 79 };
    for (int i = 0; i < 12; ++i)
    {
        melody.addEvent (juce::MidiMessage::noteOn (1, melodyNotes[i], 0.5f + 0.04f * (float) i).withTimeStamp (240.0 * i));
        melody.addEvent (juce::MidiMessage::noteOff (1, melodyNotes[i]).withTimeStamp (240.0 * i + 200.0));
    }
    melody.addEvent (juce::MidiMessage::pitchWheel (1, 9000).withTimeStamp (500));
    melody.addEvent (juce::MidiMessage::controllerEvent (1, 64, 127).withTimeStamp (700));
    melody.addEvent (juce::MidiMessage::controllerEvent (1, 64, 0).withTimeStamp (1500));

    for (int i = 0; i < 3; ++i)
    {
        bass.addEvent (juce::MidiMessage::noteOn (2, 36 + 5 * i, 1.0f).withTimeStamp (960.0 * i));
        bass.addEvent (juce::MidiMessage::noteOff (2, 36 + 5 * i).withTimeStamp (960.0 * i + 900.0));
    }

    juce::MidiFile file;
    file.setTicksPerQuarterNote (480);
    file.addTrack (tempo);
    file.addTrack (melody);
    file.addTrack (bass);

    juce::MemoryBlock data;
    juce::MemoryOutputStream stream (data, false);
    file.writeTo (stream, 1);
    stream.flush();
    return data;
}
