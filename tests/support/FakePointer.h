#pragma once

// Real pointer and key events on the X server, as a musician's hand makes them;
// each lets the framework's messages run a little.
class FakePointer
{
public:
    FakePointer();
    ~FakePointer();
    FakePointer (const FakePointer&) = delete;
    FakePointer& operator= (const FakePointer&) = delete;

    // Whether there is a display with the XTEST extension.
    bool isAvailable() const;

    void moveTo (int x, int y);
    void button (bool down);
    void shift (bool down);

private:
    void flush();

    void* display; // the X display, kept out of the tests' own names
};
