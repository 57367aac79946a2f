#!/usr/bin/python3
"""The LV2 bundle in Ardour, through its headless Lua tool (ardour7-lua on Debian 12) with the
dummy audio back-end: the parameters are control ports that Ardour reads, sets,
automates and saves.

- Added to a track, its eight controls read the parameters' defaults.
- A session saved with a factory program loaded, reopened, reads the program's
  values and exports the same sound sample for sample: the plug-in's own state
  and the values Ardour keeps agree whatever order Ardour applies them in.
- An automation lane of the Volume port, from -60 dB to +6 dB, changes the
  exported sound accordingly.
- A session saved by the build from before the ports, when the parameters were
  properties (fixtures/properties-session), reopens to the same export, sample
  for sample, as that build made of it.

Notes come from a small Lua processor ahead of the plug-in (ardour/test_notes.lua),
a note every half second of the timeline, so every export plays the same ones;
exports are 32-bit float WAV without dither (ardour/float.*).

    ardour_session.py BUNDLE.lv2

Prints what Ardour shows for the plug-in's controls, for the record.

Ardour 7.3's headless tool now and then corrupts its heap when it exports after
an LV2 plug-in's preset or state was loaded in the same run, and crashes; it
does so with its own plug-ins too (Reasonable Synth with an a-Delay preset). A
run that Ardour ends with a signal is tried again, from scratch, a few times.
"""
import array
import hashlib
import os
import shutil
import subprocess
import sys
import struct
import tempfile

from checks import check, finish

HERE = os.path.dirname(os.path.abspath(__file__))
SECONDS = 4
RATE = 48000
# What Ardour's controls show: percent in percent, Volume in decibels.
DEFAULTS = {"Material": 0, "Decay": 50, "Brightness": 50, "Strike": 30, "Inharmonic": 30, "Space": 35, "Drive": 10,
            "Volume": -8}
DEEP_GONG = dict(DEFAULTS, Decay=100, Brightness=20, Strike=60, Inharmonic=80)

COMMON = """
AudioEngine:set_backend ("None (Dummy)", "", "")

function plugin_track (s)
    local tracks = s:new_midi_track (ARDOUR.ChanCount (ARDOUR.DataType ("midi"), 1),
                                     ARDOUR.ChanCount (ARDOUR.DataType ("audio"), 2), true, ARDOUR.PluginInfo (),
                                     nil, nil, 1, "sorvek", ARDOUR.PresentationInfo.max_order,
                                     ARDOUR.TrackMode.Normal, true, false)
    local track = tracks:front ()
    track:add_processor_by_index (ARDOUR.LuaAPI.new_luaproc (s, "QEL Test Notes"), 0, nil, true)
    local plugin = ARDOUR.LuaAPI.new_plugin (s, "urn:qel-audio:sorvek", ARDOUR.PluginType.LV2, "")
    track:add_processor_by_index (plugin, 1, nil, true)
    return track, plugin
end

function export (s, folder, name)
    local e = s:simple_export ()
    e:set_range (0, %(samples)d)
    e:set_folder (folder)
    e:set_name (name)
    e:set_preset ("e9ac41cc-e182-4155-8377-54e11b1c6346")
    assert (e:run_export (), "export failed")
end

function property_control (plugin, id)
    local automatable = plugin:to_insert ():to_automatable ()
    for parameter in automatable:all_automatable_params ():iter () do
        local control = automatable:automation_control (parameter, false)
        if not control:isnil () and control:desc ().label == id then return control end
    end
end

function print_properties (plugin)
    for _, label in ipairs ({ "Material", "Decay", "Brightness", "Strike", "Inharmonic", "Space", "Drive", "Volume" }) do
        print ("ardour shows", label, property_control (plugin, label):get_value ())
    end
end
""" % {"samples": SECONDS * RATE}

ADDED = COMMON + """
local s = create_session ("%(session)s", "added", 48000)
local track, plugin = plugin_track (s)
print_properties (plugin)
close_session ()
"""

SAVE_WITH_PROGRAM = COMMON + """
local s = create_session ("%(session)s", "program", 48000)
local track, plugin = plugin_track (s)
local sorvek = plugin:to_insert ():plugin (0)
assert (sorvek:load_preset (sorvek:preset_by_label ("Deep Gong")), "no Deep Gong program")
ARDOUR.LuaAPI.usleep (300000)
print_properties (plugin)
export (s, "%(out)s", "saved")
s:save_state ("")
close_session ()
"""

REOPEN = COMMON + """
local s = load_session ("%(session)s", "program")
for route in s:get_routes ():iter () do
    local plugin = route:nth_plugin (1)
    if not plugin:isnil () then print_properties (plugin) end
end
export (s, "%(out)s", "reopened")
close_session ()
"""

REOPEN_FIXTURE = COMMON + """
local s = load_session ("%(session)s", "properties")
export (s, "%(out)s", "fixture")
close_session ()
"""

VOLUME_LANE = COMMON + """
local s = create_session ("%(session)s", "lane", 48000)
local track, plugin = plugin_track (s)
local volume = property_control (plugin, "Volume")
local list = volume:alist ()
list:add (Temporal.timepos_t (0), -60, false, true)
list:add (Temporal.timepos_t (%(samples)d), 6, false, true)
volume:set_automation_state (ARDOUR.AutoState.Play)
export (s, "%(out)s", "lane")
close_session ()
"""


def lua_tool():
    """Ardour's headless Lua tool, whichever major version Debian ships (ardour7-lua on Debian 12)."""
    for version in range(12, 6, -1):
        tool = shutil.which("ardour%d-lua" % version)
        if tool:
            return tool, version
    raise RuntimeError("no ardourN-lua tool: install Debian's ardour package")


ATTEMPTS = 5


def run_lua(home, script, creates=None, writes=(), shown=None, **values):
    """Runs a script; `creates` is the session folder it makes and `writes` the files it
    exports, removed before every attempt; `shown` collects what Ardour shows of the controls."""
    path = os.path.join(home, "script.lua")
    with open(path, "w") as f:
        f.write(script % dict(values, samples=SECONDS * RATE))
    for attempt in range(ATTEMPTS):
        if creates:
            shutil.rmtree(creates, ignore_errors=True)
        for written in writes:
            if os.path.exists(written):
                os.remove(written)
        result = subprocess.run([lua_tool()[0], path], capture_output=True, text=True, timeout=300,
                                env=dict(os.environ, HOME=home))
        if result.returncode >= 0 or attempt == ATTEMPTS - 1:
            break
        print("      Ardour ended with signal %d (its own fault, see above); trying again" % -result.returncode)
    for line in result.stdout.splitlines():
        if line.startswith("ardour shows"):
            print("      " + line)
            if shown is not None:
                label, value = line.split()[2:4]
                shown[label] = float(value)
    if result.returncode != 0 or "Error" in result.stdout:
        print(result.stdout[-3000:], result.stderr[-3000:])
        return False
    return True


def samples(path):
    """The 32-bit float samples of a WAV file (which Python's wave module does not read)."""
    with open(path, "rb") as f:
        data = f.read()
    position = 12
    while position + 8 <= len(data):
        chunk, size = data[position:position + 4], struct.unpack("<I", data[position + 4:position + 8])[0]
        if chunk == b"fmt " and struct.unpack("<HH", data[position + 8:position + 12]) != (3, 2):
            return None
        if chunk == b"data":
            return array.array("f", data[position + 8:position + 8 + size])
        position += 8 + size + (size & 1)
    return None


def peak(values, start, end, channels=2):
    return max((abs(v) for v in values[start * channels:end * channels]), default=0.0)


def main():
    bundle = os.path.abspath(sys.argv[1])
    home = tempfile.mkdtemp()
    try:
        config = os.path.join(home, ".config", "ardour%d" % lua_tool()[1])
        os.makedirs(os.path.join(config, "scripts"))
        os.makedirs(os.path.join(config, "export"))
        shutil.copy(os.path.join(HERE, "ardour", "test_notes.lua"), os.path.join(config, "scripts"))
        for name in ("float.format", "float.preset"):
            shutil.copy(os.path.join(HERE, "ardour", name), os.path.join(config, "export"))
        os.environ["LV2_PATH"] = os.path.dirname(bundle)
        out = os.path.join(home, "out")
        os.makedirs(out)

        added = {}
        check(run_lua(home, ADDED, creates=os.path.join(home, "added"), shown=added, session=os.path.join(home, "added"))
              and added == DEFAULTS, "added to a track, its controls read the defaults: %s" % added)

        session = os.path.join(home, "program")
        check(run_lua(home, SAVE_WITH_PROGRAM, creates=session, writes=[os.path.join(out, "saved.wav")],
                      session=session, out=out),
              "a session with Deep Gong loaded exports")
        reopened_values = {}
        check(run_lua(home, REOPEN, writes=[os.path.join(out, "reopened.wav")], shown=reopened_values, session=session,
                      out=out),
              "the saved session reopens and exports")
        check(reopened_values == DEEP_GONG, "reopened, its controls read Deep Gong's values: %s" % reopened_values)
        saved, reopened = samples(os.path.join(out, "saved.wav")), samples(os.path.join(out, "reopened.wav"))
        check(saved is not None and peak(saved, 0, SECONDS * RATE) > 0.05, "the first export sounds")
        check(saved is not None and saved == reopened, "the reopened session exports the same sound, sample for sample")

        check(run_lua(home, VOLUME_LANE, creates=os.path.join(home, "lane"), writes=[os.path.join(out, "lane.wav")],
                      session=os.path.join(home, "lane"), out=out),
              "a session with a Volume lane from -60 dB to +6 dB exports")
        lane = samples(os.path.join(out, "lane.wav"))
        quiet, loud = peak(lane, 0, RATE), peak(lane, 3 * RATE, 4 * RATE)
        check(loud > 0.05 and loud > 100 * quiet,
              "the lane takes the sound from near silence (%.5f) to loud (%.3f)" % (quiet, loud))

        # The session the build before the ports saved, with its values as properties.
        fixture = os.path.join(HERE, "fixtures", "properties-session")
        session = os.path.join(home, "properties")
        shutil.copytree(fixture, session)
        check(run_lua(home, REOPEN_FIXTURE, writes=[os.path.join(out, "fixture.wav")], session=session, out=out),
              "the session saved before the ports reopens and exports")
        with open(os.path.join(fixture, "export.sha256")) as f:
            expected = f.read().split()[0]
        # The samples, not the file: the file's header holds the time of the export.
        exported = samples(os.path.join(out, "fixture.wav")) if os.path.exists(os.path.join(out, "fixture.wav")) else None
        digest = hashlib.sha256(exported.tobytes()).hexdigest() if exported is not None else None
        check(digest == expected, "it exports what that build exported, sample for sample")
    finally:
        shutil.rmtree(home, ignore_errors=True)

    finish()


if __name__ == "__main__":
    main()
