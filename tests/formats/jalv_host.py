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

import jack

URI = "urn:qel-audio:sorvek"
IDS = ["material", "decay", "bright", "strike", "inharm", "space", "drive", "volume"]
DEFAULTS = {"material": 0, "decay": 0.5, "bright": 0.5, "strike": 0.3, "inharm": 0.3, "space": 0.35, "drive": 0.1,
            "volume": -8.0}
# Factory program 8, Deep Gong: what it sets, and the defaults for the rest.
DEEP_GONG = dict(DEFAULTS, decay=1.0, bright=0.2, strike=0.6, inharm=0.8)

failures = []


def check(condition, message):
    print(("ok    " if condition else "FAIL  ") + message, flush=True)
    if not condition:
        failures.append(message)


class JackServer:
    def __init__(self):
        # One name for every run: a server that died without unregistering leaves
        # its entry in JACK's table of eight, and the next run takes it back.
        self.name = "qel-test-jalv"
        env = dict(os.environ, JACK_NO_AUDIO_RESERVATION="1")
        self.log = tempfile.TemporaryFile()
        self.process = subprocess.Popen(["jackd", "-n", self.name, "-d", "dummy", "-r", "48000", "-p", "256"],
                                        stdout=self.log, stderr=subprocess.STDOUT, env=env)
        os.environ["JACK_DEFAULT_SERVER"] = self.name
        for _ in range(100):
            try:
                jack.Client("probe", no_start_server=True).close()
                return
            except jack.JackError:
                if self.process.poll() is not None:
                    break
                time.sleep(0.1)
        self.process.kill()
        # "Too many servers already active" means servers that died without
        # unregistering fill JACK's table: remove /dev/shm/jack* while none runs.
        raise RuntimeError("jackd did not start: " + " / ".join(self.last_words()))

    def last_words(self):
        self.process.wait()
        self.log.seek(0)
        return self.log.read().decode(errors="replace").splitlines()[-3:]

    def stop(self):
        self.process.terminate()
        self.process.wait()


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

    def last_words(self):
        self.process.wait()
        self.log.seek(0)
        return self.log.read().decode(errors="replace").splitlines()[-3:]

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
    client = jack.Client("sorvektest", no_start_server=True)
    midi_out = client.midi_outports.register("notes")
    ins = [client.inports.register("in_%d" % i) for i in range(2)]
    peak = [0.0]
    pending = [bytes([0x90, 69, 110])]

    @client.set_process_callback
    def process(frames):
        midi_out.clear_buffer()
        while pending:
            midi_out.write_midi_event(0, pending.pop())
        for port in ins:
            samples = memoryview(port.get_buffer()).cast("f")
            if len(samples):
                peak[0] = max(peak[0], max(abs(x) for x in samples))

    with client:
        plugin_midi = [p for p in client.get_ports(jalv_name, is_midi=True, is_input=True)]
        plugin_audio = [p for p in client.get_ports(jalv_name, is_audio=True, is_output=True)]
        if not plugin_midi or len(plugin_audio) < 2:
            return None
        client.connect(midi_out, plugin_midi[0])
        for source, destination in zip(plugin_audio, ins):
            client.connect(source, destination)
        time.sleep(0.3)
        pending.append(bytes([0x90, 69, 110]))
        time.sleep(1.5)
    return peak[0]


def main():
    bundle = sys.argv[1]
    server = JackServer()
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

    if failures:
        print("%d check(s) failed" % len(failures))
        sys.exit(1)


if __name__ == "__main__":
    main()
