/*
 * Turns preset text into a PresetSound and back. Bytes are checked for size and encoding, then go
 * to the text parser, which splits lines into keys and values and hands each pair to a Reader that
 * starts from the default sound. The first problem ends the parse: Reader methods return false and
 * leave the message in the Reader. The format line has to come before any other key, while the
 * tuning is checked after the last line, because scale and mapping may come in either order. The
 * writer uses the same keys and name tables, so a change to one side needs the other.
 */
#include "plugin/presets/PresetFormat.h"

#include "plugin/presets/StrictUtf8.h"
#include "plugin/settings/SettingsStateFormat.h"

#include <charconv>
#include <cstring>
#include <iterator>
#include <optional>
#include <set>

namespace PresetFormat
{
namespace
{
namespace Settings = SettingsStateFormat;

// Takes the text only if all of it is one finite number. from_chars ignores the locale, so the
// decimal sign is a point on every system; "0.5x" fails because reading stops before the end, and
// "inf" and "nan", which from_chars accepts, fail the isfinite test.
std::optional<double> numberOf (const juce::String& text)
{
    const auto utf8 = text.toStdString();
    double value = 0.0;
    const auto* end = utf8.data() + utf8.size();
    const auto [stop, error] = std::from_chars (utf8.data(), end, value);
    if (utf8.empty() || error != std::errc() || stop != end || ! std::isfinite (value))
        return std::nullopt;
    return value;
}

// The shortest text that reads back as the same float or double.
template <typename Number>
juce::String numberText (Number value)
{
    // The type matters: 0.35f gives "0.35" as a float, but would give "0.3499999940395355" if
    // widened to double first. to_chars writes no terminating zero, so the length comes from its
    // end pointer.
    char buffer[64] {};
    const auto result = std::to_chars (std::begin (buffer), std::end (buffer), value);
    return juce::String (buffer, (size_t) (result.ptr - buffer));
}

constexpr const char* notAPreset = "not a QEL SORVEK preset: it does not start with its format line";

// A quoted text's content with its escapes undone; none where it is not closed
// at the line's end or holds an unknown escape.
std::optional<juce::String> unquoted (const juce::String& value)
{
    if (value.length() < 2 || ! value.startsWithChar ('"') || ! value.endsWithChar ('"'))
        return std::nullopt;
    juce::String result;
    // Undoing escapes only ever shortens the text, so the quoted size is room enough.
    result.preallocateBytes ((size_t) value.getNumBytesAsUTF8());
    for (auto p = value.getCharPointer() + 1;; ++p)
    {
        auto c = *p;
        // For example "abc\" ends in a quote, but the backslash has used it up and the loop
        // arrives at the terminator.
        if (c == 0) // the closing quote was escaped
            return std::nullopt;
        // A bare quote may only be the last character: "a"b" is refused at its second quote.
        if (c == '"')
            return (p + 1).isEmpty() ? std::optional<juce::String> (result) : std::nullopt;
        if (c == '\\')
        {
            // Stepping past the backslash cannot leave the text, since its last character is known
            // to be a quote.
            switch (*++p)
            {
                case 'n': c = '\n'; break;
                case 't': c = '\t'; break;
                case '"': c = '"'; break;
                case '\\': c = '\\'; break;
                default: return std::nullopt;
            }
        }
        result += juce::String::charToString (c);
    }
}

juce::String quoted (const juce::String& text)
{
    // Backslashes go first: doubled later, they would also double those the other replacements
    // add, and a line break would read back as a backslash and an n.
    return "\"" + text.replace ("\\", "\\\\").replace ("\"", "\\\"").replace ("\n", "\\n").replace ("\t", "\\t") + "\"";
}

// A name or a line of description, as it reads best: bare where reading it back
// gives it again.
juce::String textValue (const juce::String& text)
{
    // parse trims a value and takes a leading quote as the start of quoted text, so only those
    // cases and line breaks or tabs need quoting. Bell "A" stays bare, while "A" Bell is written
    // as "\"A\" Bell".
    const bool bare = text == text.trim() && ! text.startsWithChar ('"') && ! text.containsAnyOf ("\r\n\t");
    return bare ? text : quoted (text.removeCharacters ("\r"));
}

// Holds what has been read so far. Each method that takes a value returns true once it is stored;
// on false, problem holds the message and the target keeps its earlier value.
struct Reader
{
    PresetSound sound;
    juce::String problem;
    // Counted from 1 by parse, with blank and comment lines included, so that messages match what
    // a text editor shows.
    int line = 0;

    // Returns false so that a caller can report and give up in one statement. A second call
    // replaces the first message, which parameter and setting use to give a more helpful one.
    bool fail (const juce::String& message)
    {
        problem = "line " + juce::String (line) + ": " + message;
        return false;
    }

    // Both limits are allowed values. The offending text is cut to 40 characters to keep the
    // message short.
    bool number (const juce::String& key, const juce::String& value, double low, double high, double& into)
    {
        const auto read = numberOf (value);
        if (! read || *read < low || *read > high)
            return fail (key + " must be a number from " + numberText (low) + " to " + numberText (high) + ", not \""
                         + value.substring (0, 40) + "\"");
        into = *read;
        return true;
    }

    // Judges the value and not its spelling: "8", "8.0" and "8e0" all give 8, and "8.5" is
    // refused. The range is checked before the cast, so the result fits an int.
    bool whole (const juce::String& key, const juce::String& value, int low, int high, int& into)
    {
        double read = 0.0;
        if (! number (key, value, low, high, read))
            return false;
        if (! juce::exactlyEqual (read, std::round (read)))
            return fail (key + " must be a whole number, not " + value);
        into = (int) read;
        return true;
    }

    // Compares the text itself, so "1.0" and "true" are refused.
    bool flag (const juce::String& key, const juce::String& value, bool& into)
    {
        if (value != "0" && value != "1")
            return fail (key + " must be 0 or 1, not \"" + value.substring (0, 40) + "\"");
        into = value == "1";
        return true;
    }

    // Without a leading quote the value is taken as it stands, backslashes and "#" included.
    bool text (const juce::String& key, const juce::String& value, juce::String& into)
    {
        if (value.startsWithChar ('"'))
        {
            const auto content = unquoted (value);
            if (! content)
                return fail (key + ": the quoted text is not closed, or holds an unknown escape");
            into = *content;
            return true;
        }
        into = value;
        return true;
    }

    bool parameter (std::size_t index, const juce::String& value)
    {
        const auto& range = Params::ranges[index];
        // Both identifiers are plain character pointers; making one a String compares their text
        // and not their addresses.
        if (juce::String (range.id) == Params::ID::material)
        {
            // A material may be given by name, in any case, or by its row number. The name's index
            // in the table is the stored value.
            for (int m = 0; m < qel::numMaterials; ++m)
                if (value.equalsIgnoreCase (qel::materialNames[m]))
                {
                    sound.values[index] = (float) m;
                    return true;
                }
            int row = 0;
            // Replaces the message from whole, which would speak of a number where a name is
            // expected.
            if (! whole (range.id, value, 0, qel::numMaterials - 1, row))
                return fail (juce::String ("material must be Bell, Bar, Glass or Membrane, not \"") + value.substring (0, 40)
                             + "\"");
            sound.values[index] = (float) row;
            return true;
        }
        double read = 0.0;
        if (! number (range.id, value, range.minimum, range.maximum, read))
            return false;
        // Stored as given: the range's interval is not applied here.
        sound.values[index] = (float) read;
        return true;
    }

    bool setting (const juce::String& key, const juce::String& value)
    {
        auto& s = sound.settings;
        if (key == Settings::bendRange)
            return whole (key, value, 0, Settings::maximumBendRange, s.bendRange);
        if (key == Settings::referencePitch)
            return number (key, value, Settings::lowestReferencePitch, Settings::highestReferencePitch, s.referencePitch);
        if (key == Settings::scaleName)
            return text (key, value, s.scaleName);
        if (key == Settings::scale)
            return text (key, value, s.scaleText);
        if (key == Settings::mappingName)
            return text (key, value, s.mappingName);
        if (key == Settings::mapping)
            return text (key, value, s.mappingText);
        if (key == Settings::voices)
        {
            int voices = 0;
            // The range alone is not enough: 12 lies within it but is not one of the counts
            // offered. Either failure gets the message that lists them.
            if (! whole (key, value, 1, Settings::largestVoiceCount, voices)
                || std::find (std::begin (Settings::voiceCounts), std::end (Settings::voiceCounts), voices)
                       == std::end (Settings::voiceCounts))
                return fail ("voices must be 8, 16, 32 or 64, not \"" + value.substring (0, 40) + "\"");
            s.voices = voices;
            return true;
        }
        if (key == Settings::damping)
        {
            double damping = 0.0;
            if (! number (key, value, 0.0, 1.0, damping))
                return false;
            s.damping = (float) damping;
            return true;
        }
        if (key == Settings::velocityCurve)
        {
            // The name's place in the list becomes the enum value, and write goes the other way,
            // so the list and VelocityCurve must keep the same order. The case of the letters
            // counts.
            const int curve = SoundSettings::velocityCurveNames().indexOf (value);
            if (curve < 0)
                return fail ("velocityCurve must be one of " + SoundSettings::velocityCurveNames().joinIntoString (", ")
                             + ", not \"" + value.substring (0, 40) + "\"");
            s.velocityCurve = (VelocityCurve) curve;
            return true;
        }
        if (key == Settings::fixedVelocity)
            return whole (key, value, 1, 127, s.fixedVelocity);
        if (key == Settings::mpe)
            return flag (key, value, s.mpe);
        if (key == Settings::bellInTune)
            return flag (key, value, s.bellInTune);
        return true; // a later version's: what this one does not know, it leaves
    }

    bool take (const juce::String& key, const juce::String& value)
    {
        // Shown on one line, whatever the file holds.
        if (key == name || key == description)
        {
            auto& into = key == name ? sound.name : sound.description;
            if (! text (key, value, into))
                return false;
            // A quoted name can carry escaped line breaks: "Low\nBell" becomes "Low Bell".
            into = into.replaceCharacters ("\r\n\t", "   ").trim();
            return true;
        }
        if (const auto index = Params::indexOf (key.toStdString()))
            return parameter (*index, value);
        return setting (key, value);
    }
};
}

std::variant<PresetSound, juce::String> parse (const void* data, std::size_t numBytes)
{
    if (numBytes > maximumBytes)
        return juce::String (tooLarge);
    const auto* bytes = static_cast<const char*> (data);
    // isValid stops at the first zero byte, so a zero is looked for separately; otherwise whatever
    // follows it would go unchecked. An empty file passes here and is then refused for having no
    // format line.
    if (numBytes > 0
        && (std::memchr (bytes, 0, numBytes) != nullptr
            || ! StrictUtf8::isValid (reinterpret_cast<const unsigned char*> (bytes), numBytes)))
        return juce::String ("the file is not text (UTF-8)");
    // The limit above keeps the size well within an int.
    return parse (juce::String::fromUTF8 (bytes, (int) numBytes));
}

// Settles each line completely before the next, and gives back a sound only when every line and
// the tuning have passed.
std::variant<PresetSound, juce::String> parse (const juce::String& text)
{
    Reader reader;
    std::set<juce::String> seen;
    bool formatSeen = false;

    for (const auto& raw : juce::StringArray::fromLines (text))
    {
        ++reader.line;
        const auto line = raw.trim();
        if (line.isEmpty() || line.startsWithChar ('#'))
            continue;

        const int equals = line.indexOfChar ('=');
        // Covers both no "=" at all (-1) and nothing before it (0). The first "=" splits the line,
        // so a value may hold more of them, as in "name = A=B".
        if (equals <= 0)
        {
            reader.fail ("\"" + line.substring (0, 40) + "\" is not a \"key = value\" line");
            return reader.problem;
        }
        const auto key = line.substring (0, equals).trim();
        const auto value = line.substring (equals + 1).trim();

        if (! formatSeen)
        {
            int writtenBy = 0;
            if (key != format)
                return juce::String (notAPreset);
            // Any version from 1 up is accepted; the number is checked but changes nothing in how
            // the rest is read.
            if (! reader.whole (key, value, 1, std::numeric_limits<int>::max(), writtenBy))
                return reader.problem;
            formatSeen = true;
            continue;
        }
        // Keys this version does not know are counted too, so a repeated one is also refused.
        if (! seen.insert (key).second)
        {
            reader.fail (key + " is given twice");
            return reader.problem;
        }
        if (! reader.take (key, value))
            return reader.problem;
    }

    // Reached when the text is empty or holds only blank lines and comments.
    if (! formatSeen)
        return juce::String (notAPreset);

    // A file's name without its text names nothing.
    auto& settings = reader.sound.settings;
    if (! settings.hasScale())
        settings.scaleName = {};
    if (! settings.hasMapping())
        settings.mappingName = {};

    // The tuning must make keys, as the settings menu would take it.
    if (const auto keys = settings.keys (settings.scaleName.isEmpty() ? "the preset's scale" : juce::String(),
                                         settings.mappingName.isEmpty() ? "the preset's mapping" : juce::String());
        std::holds_alternative<juce::String> (keys))
        return std::get<juce::String> (keys);
    // The keys made for the check are dropped; the sound carries the tuning as text.
    return reader.sound;
}

juce::String write (const PresetSound& sound)
{
    const auto& s = sound.settings;
    juce::String out;
    const auto line = [&out] (const juce::String& key, const juce::String& value) { out << key << " = " << value << "\n"; };

    out << "# QEL SORVEK preset\n";
    // The first line that is not a comment, as parse demands.
    line (format, juce::String (version));
    line (name, textValue (sound.name));
    if (sound.description.isNotEmpty())
        line (description, textValue (sound.description));

    for (std::size_t i = 0; i < Params::count; ++i)
    {
        const auto value = sound.values[i];
        const bool isMaterial = juce::String (Params::ranges[i].id) == Params::ID::material;
        // The material goes out as a name, which parameter looks up in the same table.
        line (Params::ranges[i].id,
              isMaterial ? juce::String (qel::materialNames[(int) qel::materialOf (value)]) : numberText (value));
    }

    line (Settings::bendRange, juce::String (s.bendRange));
    line (Settings::referencePitch, numberText (s.referencePitch));
    // Without a scale both lines are left out, and reading keeps the default. The text is always
    // quoted, since it spans several lines and a preset value has only one.
    if (s.hasScale())
    {
        line (Settings::scaleName, textValue (s.scaleName));
        line (Settings::scale, quoted (s.scaleText));
    }
    if (s.hasMapping())
    {
        line (Settings::mappingName, textValue (s.mappingName));
        line (Settings::mapping, quoted (s.mappingText));
    }
    line (Settings::voices, juce::String (s.voices));
    line (Settings::damping, numberText (s.damping));
    line (Settings::velocityCurve, SoundSettings::velocityCurveNames()[(int) s.velocityCurve]);
    line (Settings::fixedVelocity, juce::String (s.fixedVelocity));
    line (Settings::mpe, s.mpe ? "1" : "0");
    line (Settings::bellInTune, s.bellInTune ? "1" : "0");
    return out;
}
}
