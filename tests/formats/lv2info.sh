#!/usr/bin/env bash
# The LV2 bundle's description, as Debian's LV2 tools read it: lv2info lists the
# plug-in as an instrument with an event input, two audio outputs and the eight
# parameters as control input ports, and no made-up author address; that the
# input takes MIDI, the ports' units and Material's names are read from its data
# with sordi; sord_validate checks it against the LV2 schemas.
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
# Each parameter is a control input port with its identifier as its symbol, and
# nothing else: no property describes it a second time.
for id in material decay bright strike inharm space drive volume; do
    grep -q "Symbol: *$id\$" <<< "$info" || fail "no control port for $id"
done
[ "$(grep -c "lv2core#ControlPort" <<< "$info")" -ge 11 ] || fail "not eleven control ports (three of the host's, eight parameters)"
! grep -q "lv2core#Parameter>" <<< "$triples" || fail "a parameter is described as a property too"
! grep -q "patch#writable" <<< "$triples" || fail "a writable property is described"
grep -A6 "Symbol: *decay$" <<< "$info" | grep -q "Default: *50.000000" || fail "decay's default is not 50 %"
grep -A6 "Symbol: *volume$" <<< "$info" | grep -q "Default: *-8.000000" || fail "volume's default is not -8 dB"
[ "$(grep -c "units#unit> <http://lv2plug.in/ns/extensions/units#pc>" <<< "$triples")" -eq 6 ] || fail "not six ports in percent"
[ "$(grep -c "units#unit> <http://lv2plug.in/ns/extensions/units#db>" <<< "$triples")" -eq 1 ] || fail "not one port in decibels"
# The choice counts in whole steps and names its four choices.
[ "$(grep -c "lv2core#portProperty> <http://lv2plug.in/ns/lv2core#integer>" <<< "$triples")" -eq 2 ] \
    || fail "material (and the latency) are not integer ports"
grep -q "lv2core#portProperty> <http://lv2plug.in/ns/lv2core#enumeration>" <<< "$triples" || fail "material is no enumeration"
for name in Bell Bar Glass Membrane; do
    grep -q "rdf-schema#label> \"$name\"" <<< "$triples" || fail "material's scale point $name missing"
done
echo "lv2 description check: ok"

# Against the schemas lv2-dev ships, the description is valid but for two reports
# the validator makes of any plug-in: it does not follow lv2:InstrumentPlugin up to
# doap:Project, the domain of doap:maintainer and doap:release.
reports=$(sord_validate $(find /usr/lib/lv2 -name '*.ttl') "$bundle"/*.ttl 2>&1 | grep -A3 "^error:" | tr -s ' \t' ' ' || true)
expected_subjects=$(grep -c "^error:" <<< "$reports" || true)
[ "$expected_subjects" -eq 2 ] || { echo "$reports"; fail "sord_validate: $expected_subjects reports, 2 expected"; }
grep -q "doap#maintainer" <<< "$reports" && grep -q "doap#release" <<< "$reports" \
    || { echo "$reports"; fail "sord_validate reports something new"; }
echo "lv2 schema check: ok (the two doap domain reports remain)"
