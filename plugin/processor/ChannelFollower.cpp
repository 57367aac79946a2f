#include "plugin/processor/ChannelFollower.h"

#include <algorithm>

void ChannelFollower::start (int newChannel) noexcept
{
    channel = newChannel;
    generation = channels->generation (channel);
}

qel::NoteExpression ChannelFollower::expression (bool released) noexcept
{
    const bool mpe = playing->mpe();
    const float releasedDamping = released ? playing->damping() * (1.0f - channels->pedal (channel, mpe)) : 0.0f;

    // A newer note has the channel: this one keeps how it was bent and brightened,
    // and the finger on the channel is on the other note.
    if (mpe && channels->generation (channel) != generation)
    {
        auto expression = kept;
        expression.damping = releasedDamping;
        return expression;
    }

    qel::NoteExpression expression;
    expression.bendSemitones = channels->bendSemitones (channel, *tuning, mpe);
    expression.damping = mpe ? std::max (releasedDamping, channels->pressure (channel)) : releasedDamping;
    if (mpe)
        expression.brightness = channels->slide (channel);
    kept = expression;
    return expression;
}
