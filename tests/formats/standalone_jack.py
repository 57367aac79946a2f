#!/usr/bin/python3
"""The Standalone application as a newcomer meets it, on a virtual display:

- with no JACK server and no sound card, its window says there is no sound;
- with a JACK server (the dummy back-end) it plays through JACK by itself: a
  key of its on-screen keyboard clicked with real pointer events (XTest, through
  xdotool) sounds on its JACK outputs, recorded by a JACK client of the test's
  own, and so does a note sent to its JACK MIDI input;
- when the JACK server stops it says so, and once the server is back it plays
  again with no click in the settings.

    standalone_jack.py STANDALONE_PROGRAM

Needs a display, jackd, xdotool, xwininfo, xwd and python3-jack-client.
"""
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import time

import jack

from checks import check, finish, wait_until
from jack_rig import JackServer, Recorder

class Screen:
    """The root window as xwd dumps it (a true-colour display of 24 or 32 bits a pixel)."""

    def __init__(self):
        data = subprocess.run(["xwd", "-root", "-silent"], capture_output=True, check=True).stdout
        fields = struct.unpack(">25I", data[:100])
        header_size, byte_order, bits_per_pixel, self.bytes_per_line, ncolors = (fields[0], fields[7], fields[11],
                                                                                  fields[12], fields[19])
        if bits_per_pixel not in (24, 32):
            raise RuntimeError("a display of %d bits a pixel" % bits_per_pixel)
        self.bytes_per_pixel = bits_per_pixel // 8
        self.little_endian = byte_order == 0
        self.pixels = data[header_size + 12 * ncolors:]

    def pixel(self, x, y):
        offset = y * self.bytes_per_line + self.bytes_per_pixel * x
        value = int.from_bytes(self.pixels[offset:offset + self.bytes_per_pixel],
                               "little" if self.little_endian else "big")
        return (value >> 16) & 0xff, (value >> 8) & 0xff, value & 0xff


class Standalone:
    def __init__(self, program):
        self.home = tempfile.mkdtemp()
        self.log = open(os.path.join(self.home, "log"), "w+")
        self.process = subprocess.Popen([program], stdout=self.log, stderr=subprocess.STDOUT,
                                        env=dict(os.environ, HOME=self.home))

    def window(self):
        """The main window's geometry (x, y, width, height), once it is shown."""
        tree = subprocess.run(["xwininfo", "-root", "-tree"], capture_output=True, text=True).stdout
        for line in tree.splitlines():
            if '"QEL SORVEK"' not in line:
                continue
            match = re.search(r"(\d+)x(\d+)\+-?\d+\+-?\d+\s+\+(-?\d+)\+(-?\d+)", line)
            if match and int(match.group(1)) > 100:
                width, height, x, y = (int(v) for v in match.groups())
                return x, y, width, height
        return None

    def shows_no_sound_message(self):
        """The message line is marked by the theme's hot colour at its left edge, under the title bar."""
        x, y, width, height = self.window()
        screen = Screen()
        return any(screen.pixel(x + dx, y + dy) == (0xff, 0x5c, 0x4d) for dx in range(1, 8) for dy in range(height // 4))

    def click_a_key(self):
        """A white key of the on-screen keyboard: its keys span 314 to 376 of the 400-pixel editor,
        which fills the bottom of the window inside a 1-pixel frame; below the black keys."""
        x, y, width, height = self.window()
        key_x, key_y = x + 1 + 130, y + height - 1 - 400 + 368
        subprocess.run(["xdotool", "mousemove", str(key_x), str(key_y), "mousedown", "1"], check=True)
        time.sleep(0.4)
        subprocess.run(["xdotool", "mouseup", "1"], check=True)

    def stop(self):
        self.process.terminate()
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
        shutil.rmtree(self.home, ignore_errors=True)


def ports_of_the_standalone():
    try:
        client = jack.Client("sorvek_probe", no_start_server=True)
    except jack.JackError:
        return []
    names = [p.name for p in client.get_ports("QEL SORVEK")]
    client.close()
    return names


def main():
    program = sys.argv[1]
    server = JackServer("qel-test-standalone")

    # No JACK server, no sound card.
    app = Standalone(program)
    try:
        check(wait_until(lambda: app.window() is not None, 20), "the window opens with no audio device")
        time.sleep(1.5)
        check(app.shows_no_sound_message(), "it says there is no sound")
    finally:
        app.stop()

    check(server.start(), "a JACK server starts (dummy back-end)")
    app = Standalone(program)
    try:
        check(wait_until(lambda: len(ports_of_the_standalone()) >= 3, 20),
              "it plays through JACK by itself, with a JACK MIDI input: " + ", ".join(ports_of_the_standalone()))
        time.sleep(1.5)
        check(not app.shows_no_sound_message(), "it shows no message while it plays")

        recorder = Recorder()
        audio, midi = recorder.connect("QEL SORVEK:", "QEL SORVEK MIDI:")
        check(audio and midi, "its two outputs and MIDI input are in the JACK graph")
        peak = recorder.peak_over(1.5, app.click_a_key)
        check(peak > 0.05, "a click on its on-screen keyboard sounds on its JACK outputs (peak %.3f)" % peak)
        time.sleep(2)
        peak = recorder.peak_over(1.5, lambda: recorder.send_note(72))
        check(peak > 0.05, "a note sent to its JACK MIDI input sounds (peak %.3f)" % peak)
        recorder.close()

        server.stop()
        check(wait_until(app.shows_no_sound_message, 15), "when the JACK server stops, it says so")
        check(server.start(), "the JACK server starts again")
        check(wait_until(lambda: len(ports_of_the_standalone()) >= 3, 20),
              "it comes back by itself: " + ", ".join(ports_of_the_standalone()))
        time.sleep(1.5)
        check(not app.shows_no_sound_message(), "and the message goes")
        recorder = Recorder()
        recorder.connect("QEL SORVEK:", "QEL SORVEK MIDI:")
        peak = recorder.peak_over(1.5, app.click_a_key)
        check(peak > 0.05, "a key sounds again after the restart, with no click in the settings (peak %.3f)" % peak)
        recorder.close()
    finally:
        app.stop()
        server.stop()

    finish()


if __name__ == "__main__":
    main()
