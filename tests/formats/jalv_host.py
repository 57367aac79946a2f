#!/usr/bin/python3
"""The LV2 bundle in jalv, the LV2 reference host, under a JACK server of its own
(the dummy back-end), through its console: the parameters are control ports that
jalv lists, sets and takes from presets and saved states.

- `controls` lists the eight defaults right after start (percent in percent,
  Volume in decibels), and a MIDI note sent through JACK sounds.
- `decay = ...` changes the sound: a note rings on, or is gone, a moment later.
- `preset ...` sets the program's values; `presets` lists the library's presets
  beside the programs, and loading one sets the values in its file.
- A state saved by the build from before the ports (fixtures/properties-session)
  loads with the sound it was saved with: jalv leaves its ports at their defaults,
  and the plug-in keeps what the state says.

    jalv_host.py BUNDLE.lv2

Needs jackd, jalv and python3-jack-client.
"""
import os
import re
import subprocess
import sys
import tempfile
import time

from checks import check, finish
from jack_rig import JackServer, Recorder

URI = "urn:qel-audio:sorvek"
HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURE_STATE = os.path.join(HERE, "fixtures", "properties-session", "plugins", "210", "state1")
DEFAULTS = {"material": 0, "decay": 50, "bright": 50, "strike": 30, "inharm": 30, "space": 35, "drive": 10,
            "volume": -8}
# Factory program 8, Deep Gong: what it sets, and the defaults for the rest.
DEEP_GONG = dict(DEFAULTS, decay=100, bright=20, strike=60, inharm=80)
LIBRARY = os.path.join(HERE, "..", "..", "data", "presets")
# What the fixture's state holds.
FIXTURE = dict(DEFAULTS, material=2, decay=90, bright=70, volume=-12)


class Jalv:
    """jalv's console, fed commands on its standard input."""

    def __init__(self, bundle, *options):
        self.name = "sorvek%d" % os.getpid()
        env = dict(os.environ, LV2_PATH=os.path.dirname(os.path.abspath(bundle)))
        self.output = tempfile.TemporaryFile(mode="w+")
        self.process = subprocess.Popen(["stdbuf", "-oL", "jalv", "-x", "-n", self.name, *options, URI],
                                        stdin=subprocess.PIPE, stdout=self.output, stderr=subprocess.STDOUT,
                                        env=env, text=True)
        time.sleep(1.5)

    def command(self, line, wait=0.5):
        self.process.stdin.write(line + "\n")
        self.process.stdin.flush()
        time.sleep(wait)

    def controls(self, seconds=10):
        """What `controls` lists now (waiting for jalv to answer, on a busy machine too)."""
        self.output.seek(0, os.SEEK_END)
        start = self.output.tell()
        self.command("controls", wait=0.2)
        end = time.time() + seconds
        while True:
            self.output.seek(start)
            text = self.output.read()
            if "volume = " in text or time.time() > end:
                return {symbol: float(value) for symbol, value in re.findall(r"(\w+) = (-?[0-9.]+)", text)}
            time.sleep(0.2)

    def presets(self, seconds=10):
        """What `presets` lists now: each preset's URI and label."""
        self.output.seek(0, os.SEEK_END)
        start = self.output.tell()
        self.command("presets", wait=0.5)
        end = time.time() + seconds
        listed, count = {}, -1
        while time.time() < end and len(listed) != count:
            count = len(listed)
            time.sleep(0.5)
            self.output.seek(start)
            listed = dict(re.findall(r"(urn:\S+) \((.*)\)", self.output.read()))
        return listed

    def stop(self):
        self.process.stdin.close()
        self.process.terminate()
        self.process.wait()
        self.output.seek(0)
        return self.output.read()


def library():
    """Each shipped preset's name and the port values its file gives (percent in
    percent, Volume in decibels, Material by index)."""
    materials = ["bell", "bar", "glass", "membrane"]
    presets = {}
    with open(os.path.join(LIBRARY, "shipped.txt")) as shipped:
        for line in filter(None, map(str.strip, shipped)):
            with open(os.path.join(LIBRARY, line), encoding="utf-8") as file:
                keys = dict(re.findall(r"^(\w+) = (.*)$", file.read(), re.M))
            values = {symbol: float(keys[symbol]) * (1 if symbol == "volume" else 100)
                      for symbol in DEFAULTS if symbol != "material"}
            values["material"] = materials.index(keys["material"].lower())
            presets[keys["name"]] = values
    return presets


def near(values, expected):
    return all(symbol in values and abs(values[symbol] - expected[symbol]) < 1e-4 for symbol in expected)


def show(values):
    return ", ".join("%s %g" % (symbol, values[symbol]) for symbol in DEFAULTS if symbol in values)


def peak_of_note(jalv, after=0.0, seconds=1.0):
    """A note-on from a JACK client of our own into jalv's MIDI input; the peak of its
    audio outputs over `seconds`, from `after` seconds after the note."""
    recorder = Recorder()
    try:
        # jalv registers its JACK ports once the plug-in is running.
        end = time.time() + 10
        while time.time() < end and not (len(recorder.client.get_ports(jalv.name, is_audio=True, is_output=True)) == 2
                                         and recorder.client.get_ports(jalv.name, is_midi=True, is_input=True)):
            time.sleep(0.2)
        audio, midi = recorder.connect(jalv.name, jalv.name)
        if not (audio and midi):
            return None
        recorder.send_note(69)
        time.sleep(after)
        return recorder.peak_over(seconds)
    finally:
        recorder.close()


def main():
    bundle = sys.argv[1]
    # A fixed name for every run (see JackServer).
    server = JackServer("qel-test-jalv")
    if not server.start():
        check(False, "a JACK server starts (dummy back-end)")
        finish()
    try:
        jalv = Jalv(bundle)
        values = jalv.controls()
        check(near(values, DEFAULTS), "after start, controls lists the defaults: " + show(values))
        peak = peak_of_note(jalv)
        check(peak is not None and peak > 0.05, "a MIDI note through JACK sounds (peak %s)" % peak)

        # Without Space's tail, what is left of a note a moment later is the decay's.
        jalv.command("space = 0")
        jalv.command("decay = 0", wait=1.5)
        short = peak_of_note(jalv, after=0.5)
        jalv.command("decay = 100", wait=1.5)
        long = peak_of_note(jalv, after=0.5)
        check(short is not None and long is not None and long > 0.05 and long > 100 * short,
              "setting decay from the console changes the sound: %s at 0 %%, %s at 100 %%, 0.8 s after the note"
              % (short, long))

        jalv.command("preset %s:preset8" % URI, wait=1.0)
        values = jalv.controls()
        check(near(values, dict(DEEP_GONG, space=0)), "the Deep Gong preset sets its values: " + show(values))

        # The library, beside the programs; one with a tuning of its own, one without.
        shipped = library()
        listed = jalv.presets()
        labels = set(listed.values())
        check(len(shipped) >= 40 and set(shipped) <= labels and len(listed) == len(shipped) + 8,
              "jalv lists the %d library presets and the 8 programs (%d listed)" % (len(shipped), len(listed)))
        for name in ("Gong Ageng", "Xylophone"):
            uri = next((uri for uri, label in listed.items() if label == name), None)
            jalv.command("preset %s" % uri, wait=1.0)
            values = jalv.controls()
            check(uri is not None and near(values, shipped[name]),
                  "the library's %s sets the values in its file: %s" % (name, show(values)))
        peak = peak_of_note(jalv)
        check(peak is not None and peak > 0.05, "a note sounds after a library preset (peak %s)" % peak)
        jalv.stop()

        # Loaded from the state the earlier build saved, and with its values set as ports.
        jalv = Jalv(bundle, "-l", FIXTURE_STATE)
        from_state = peak_of_note(jalv, after=0.3)
        jalv.stop()
        settings = [option for symbol, value in FIXTURE.items() for option in ("-c", "%s=%g" % (symbol, value))]
        jalv = Jalv(bundle, *settings)
        from_ports = peak_of_note(jalv, after=0.3)
        jalv.stop()
        jalv = Jalv(bundle)
        from_defaults = peak_of_note(jalv, after=0.3)
        jalv.stop()
        check(from_state is not None and from_ports is not None and from_defaults is not None
              and abs(from_state - from_ports) < 0.05 * from_ports and abs(from_defaults - from_ports) > 0.2 * from_ports,
              "a state saved before the ports plays as saved: %s, as its values set: %s, defaults: %s"
              % (from_state, from_ports, from_defaults))
    finally:
        server.stop()

    finish()


if __name__ == "__main__":
    main()
