"""A JACK server of a test's own (the dummy back-end) and a JACK client that
sends notes and records the peak of what it hears."""
import os
import subprocess
import tempfile
import time

import jack

from checks import wait_until


class JackServer:
    """Give each test a fixed name: a server that died without unregistering
    leaves its entry in JACK's table of eight, and the next run with the same
    name takes it back. Clients of this process then use it by default."""

    def __init__(self, name):
        self.name = name
        self.process = None
        os.environ["JACK_DEFAULT_SERVER"] = name

    def start(self):
        env = dict(os.environ, JACK_NO_AUDIO_RESERVATION="1")
        self.log = tempfile.TemporaryFile()
        self.process = subprocess.Popen(["jackd", "-n", self.name, "-d", "dummy", "-r", "48000", "-p", "256"],
                                        stdout=self.log, stderr=subprocess.STDOUT, env=env)
        if wait_until(lambda: self.running() or self.process.poll() is not None, 10) and self.running():
            return True
        # "Too many servers already active" means servers that died without
        # unregistering fill JACK's table: remove /dev/shm/jack* while none runs.
        self.process.kill()
        print("jackd did not start: " + " / ".join(self.last_words()))
        self.process = None
        return False

    def last_words(self):
        self.process.wait()
        self.log.seek(0)
        return self.log.read().decode(errors="replace").splitlines()[-3:]

    @staticmethod
    def running():
        try:
            jack.Client("probe", no_start_server=True).close()
            return True
        except jack.JackError:
            return False

    def stop(self):
        if self.process is not None:
            self.process.terminate()
            self.process.wait()
            self.process = None


class Recorder:
    """Listens to a client's two audio outputs and sends notes to its MIDI input."""

    def __init__(self):
        self.client = jack.Client("sorvek_test", no_start_server=True)
        self.ins = [self.client.inports.register("in_%d" % i) for i in range(2)]
        self.notes = self.client.midi_outports.register("notes")
        self.peak = 0.0
        self.pending = []
        self.client.set_process_callback(self.process)
        self.client.activate()

    def process(self, frames):
        self.notes.clear_buffer()
        while self.pending:
            self.notes.write_midi_event(0, self.pending.pop())
        for port in self.ins:
            samples = memoryview(port.get_buffer()).cast("f")
            if len(samples):
                self.peak = max(self.peak, max(abs(x) for x in samples))

    def connect(self, audio_client, midi_client):
        """Whether it found two audio outputs and a MIDI input (JACK port-name patterns)."""
        outputs = self.client.get_ports(audio_client, is_audio=True, is_output=True)
        midi = self.client.get_ports(midi_client, is_midi=True, is_input=True)
        for source, destination in zip(outputs, self.ins):
            self.client.connect(source, destination)
        if midi:
            self.client.connect(self.notes, midi[0])
        return len(outputs) == 2, len(midi) == 1

    def send_note(self, key):
        self.pending.append(bytes([0x90, key, 110]))

    def peak_over(self, seconds, action=None):
        time.sleep(0.3)
        self.peak = 0.0
        if action:
            action()
        time.sleep(seconds)
        return self.peak

    def close(self):
        self.client.deactivate()
        self.client.close()
