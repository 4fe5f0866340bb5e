# shellcheck shell=bash
# Sourced by the end-to-end checks: one record of each layout, with an
# umlaut, a ";" and a CR inside its fields, bytes that a text-mode or
# code-page conversion would change.
pd2012_record() {  # number, group code
  printf 'X%-289.289s%s%s' "$(printf 'Art%05d;Gr\xfc\xdfe\rPreis%0250d' "$1" "$1")" "$2" 'abN'
}
pd2009_record() {  # number, group code
  printf 'S%-122.122s%s%s' "$(printf 'Art%05d K\xe4se%0120d' "$1" "$1")" "$2" \
    "$(printf '%041d' "$1")"
}
