#!/usr/bin/env bash
# The LV2 bundle's description, as Debian's LV2 tools read it: lv2info lists the
# plug-in as an instrument with an event input and two audio outputs, and no
# made-up author address; that the input takes MIDI and the eight parameters are
# read from its data with sordi; sord_validate checks it against the LV2 schemas.
set -euo pipefail
bundle="$1"
uri="urn:qel-audio:sorvek"

info=$(LV2_PATH="$(dirname "$bundle"):/usr/lib/lv2" lv2info "$uri")
echo "$info"

fail() { echo "lv2 description check: $*" >&2; exit 1; }
grep -q "^$uri" <<< "$info" || fail "plug-in $uri not listed"
grep -q "Name: *QEL SORVEK" <<< "$info" || fail "name"
grep -q "Class: *Instrument Plugin" <<< "$info" || fail "not an instrument"
grep -q "Author: *QEL Audio" <<< "$info" || fail "author"
! grep -qE "Author (Email|Homepage): *file:" <<< "$info" || fail "an author address that is the description file itself"
grep -q "atom#AtomPort" <<< "$info" || fail "no event input"
[ "$(grep -c "Symbol: *audio_out_" <<< "$info")" -eq 2 ] || fail "not two audio outputs"

triples=$(sordi -i turtle -o ntriples "file://${bundle// /%20}/dsp.ttl")
grep -q "<http://lv2plug.in/ns/ext/atom#supports> <http://lv2plug.in/ns/ext/midi#MidiEvent>" <<< "$triples" \
    || fail "the event input takes no MIDI"
for id in material decay bright strike inharm space drive volume; do
    grep -q "^<$uri:$id> <http://www.w3.org/1999/02/22-rdf-syntax-ns#type> <http://lv2plug.in/ns/lv2core#Parameter>" <<< "$triples" \
        || fail "parameter $id missing"
    grep -q "^<$uri> <http://lv2plug.in/ns/ext/patch#writable> <$uri:$id>" <<< "$triples" || fail "parameter $id not writable"
done
# The choice counts in whole steps, as hosts then step through it; the rest are continuous.
grep -q "^<$uri:material> <http://www.w3.org/2000/01/rdf-schema#range> <http://lv2plug.in/ns/ext/atom#Int>" <<< "$triples" \
    || fail "material is not described with an integer range"
[ "$(grep -c "rdf-schema#range> <http://lv2plug.in/ns/ext/atom#Float>" <<< "$triples")" -eq 7 ] \
    || fail "not seven continuous parameters"
echo "lv2 description check: ok"

# Against the schemas lv2-dev ships, the description is valid but for two reports
# the validator makes of any plug-in: it does not follow lv2:InstrumentPlugin up to
# doap:Project, the domain of doap:maintainer and doap:release; and the choice
# parameter keeps lv2:enumeration, which hosts read to offer a list of choices,
# though the property's domain names ports only.
reports=$(sord_validate $(find /usr/lib/lv2 -name '*.ttl') "$bundle"/*.ttl 2>&1 | grep -A3 "^error:" | tr -s ' \t' ' ' || true)
expected_subjects=$(grep -c "^error:" <<< "$reports" || true)
[ "$expected_subjects" -eq 3 ] || { echo "$reports"; fail "sord_validate: $expected_subjects reports, 3 expected"; }
grep -q "doap#maintainer" <<< "$reports" && grep -q "doap#release" <<< "$reports" \
    && grep -q "lv2core#enumeration" <<< "$reports" || { echo "$reports"; fail "sord_validate reports something new"; }
echo "lv2 schema check: ok (the two doap domain reports and lv2:enumeration on a parameter remain)"
