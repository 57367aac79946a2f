#!/usr/bin/python3
"""The LV2 bundle in jalv, the LV2 reference host, under a JACK server of its own
(the dummy back-end): the values the plug-in reports to jalv's generic UI after
start, after a preset and after a value jalv sets, and a MIDI note sent through
JACK coming out of its audio ports.

    jalv_host.py BUNDLE.lv2

Needs a display (jalv.gtk3), jackd, jalv and python3-jack-client.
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
IDS = ["material", "decay", "bright", "strike", "inharm", "space", "drive", "volume"]
DEFAULTS = {"material": 0, "decay": 0.5, "bright": 0.5, "strike": 0.3, "inharm": 0.3, "space": 0.35, "drive": 0.1,
            "volume": -8.0}
# Factory program 8, Deep Gong: what it sets, and the defaults for the rest.
DEEP_GONG = dict(DEFAULTS, decay=1.0, bright=0.2, strike=0.6, inharm=0.8)


class Jalv:
    """jalv.gtk3 with its generic UI, printing what passes between plug-in and UI."""

    def __init__(self, bundle, *options):
        self.name = "sorvek%d" % os.getpid()
        env = dict(os.environ, LV2_PATH=os.path.dirname(os.path.abspath(bundle)))
        self.output = tempfile.TemporaryFile(mode="w+")
        # Line-buffered, so that what it prints can be read while it runs.
        self.process = subprocess.Popen(["stdbuf", "-oL", "jalv.gtk3", "-g", "-d", "-x", "--jack-name", self.name, *options, URI],
                                        stdout=self.output, stderr=subprocess.STDOUT, env=env)

    def reported(self):
        """The last value the plug-in sent for each property."""
        self.output.seek(0)
        text = self.output.read()
        values = {}
        for prop, value in re.findall(r'patch:property <' + URI + r':(\w+)> ;\s*patch:value "([^"]+)"', text):
            values[prop] = float(value)
        return values

    def wait_for_reports(self, seconds=15):
        end = time.time() + seconds
        while time.time() < end and len(self.reported()) < len(IDS):
            time.sleep(0.2)
        return self.reported()

    def stop(self):
        self.process.terminate()
        self.process.wait()
        self.output.seek(0)
        return self.output.read()


def near(values, expected):
    return all(prop in values and abs(values[prop] - expected[prop]) < 1e-6 for prop in IDS)


def show(values):
    return ", ".join("%s %g" % (prop, values[prop]) for prop in IDS if prop in values)


def plays_a_note(jalv_name):
    """A note-on from a JACK client of our own into jalv's MIDI input; the peak of its audio outputs."""
    recorder = Recorder()
    try:
        audio, midi = recorder.connect(jalv_name, jalv_name)
        if not (audio and midi):
            return None
        return recorder.peak_over(1.5, lambda: recorder.send_note(69))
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
        values = jalv.wait_for_reports()
        check(near(values, DEFAULTS), "after start the plug-in reports its defaults: " + show(values))
        if not values:
            print(jalv.stop())
            return
        peak = plays_a_note(jalv.name)
        check(peak is not None and peak > 0.05, "a MIDI note through JACK sounds (peak %s)" % peak)
        jalv.stop()

        jalv = Jalv(bundle, "-p", URI + ":preset8")
        values = jalv.wait_for_reports()
        check(near(values, DEEP_GONG), "after the Deep Gong preset it reports that program's values: " + show(values))
        jalv.stop()

        jalv = Jalv(bundle, "-c", "qel_audio_sorvek_decay=0.8", "-c", "qel_audio_sorvek_material=2")
        values = jalv.wait_for_reports()
        expected = dict(DEFAULTS, decay=0.8, material=2)
        check(near(values, expected), "after jalv sets decay 0.8 and Glass it reports them: " + show(values))
        output = jalv.stop()
        check('patch:value "2"^^xsd:int' in output, "Material goes to the host as an integer")
    finally:
        server.stop()

    finish()


if __name__ == "__main__":
    main()
