#pragma once
// The randomiser's breeding: choosing the pool of stored presets, crossing presets element by
// element, and building the mixture that a manager then applies to its target. Every draw comes
// from the program-wide generator, in a fixed order, so a seed fixes the result.
class YXMLItem;

// Mixes b into a: a's text, matched children (same names pair up in order), b's unmatched
// children (without their children) and b's attributes, each by chance. a's own attributes and
// children are never removed; b loses its matched children. A pair nested deeper than the XML
// nesting limit throws "Invalid file contents.".
void YCrossoverPreset(YXMLItem* a, YXMLItem* b, bool recurse);

// How many presets are crossed into the first one for a pool of count presets.
int YRandomizerParents(int count, bool multi);

// Builds the mixture from the presets document into mixture (an empty element): the pool is the
// top-level "Randomizer" or "Randomizer Multi" folder, or else the whole document. Returns the
// pool's size (squared for "Randomizer Multi"), or 0 when the pool holds fewer than two presets
// and nothing was built.
int YBuildRandomMixture(YXMLItem& document, YXMLItem& mixture);
