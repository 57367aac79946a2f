ardour {
    ["type"]    = "dsp",
    name        = "QEL Test Notes",
    category    = "Utility",
    license     = "GPL-3.0-or-later",
    author      = "QEL Audio",
    description = [[For tests: a note every half second of the timeline, from its start, so that every export plays the same notes.]]
}

function dsp_ioconfig ()
    return { { midi_in = 1, midi_out = 1, audio_in = 0, audio_out = 0 } }
end

function dsp_run (_, _, n_samples)
    if not Session:transport_rolling () then return end
    local position = Session:transport_sample ()
    local period = Session:nominal_sample_rate () // 2
    local count = 1
    for offset = 0, n_samples - 1 do
        local sample = position + offset
        if sample % period == 0 then
            midiout[count] = { time = offset + 1, data = { 0x90, 60 + (sample // period) % 12, 100 } }
            count = count + 1
        end
    end
end
