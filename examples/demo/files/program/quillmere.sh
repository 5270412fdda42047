#!/bin/sh
# Quillmere Notes: the demo product's "program". It shows where it lives and its manual.
here=$(cd "$(dirname "$0")" && pwd)
echo "Quillmere Notes is installed in $here"
cat "$here/docs/manual.txt"
