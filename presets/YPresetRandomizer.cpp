// The randomiser's pool choice, crossover and mixture.
#include "presets/YPresetRandomizer.h"

#include "core/YList.h"
#include "core/YRandom.h"
#include "io/xml/YXMLItem.h"
#include "presets/YPresetsFile.h"

#include <algorithm>
#include <cmath>

namespace {

// Breeds a new preset from stored ones. A pool folder is chosen, one random preset from it becomes
// the mixture, and further random presets are crossed into it one after another. Each crossover
// changes its first tree in place and uses up the second, so the parents are unpacked into
// temporary items first.
bool Coin()
{
    return (YRandomNext() & 1) != 0;
}

void Crossover(YXMLItem* a, YXMLItem* b, bool recurse, int depth)
{
    // Bounds the recursion; the roots count as depth 0.
    if (depth > kYXMLMaxDepth)
        YThrowXMLTooDeep();
    if (Coin())
        a->text = b->text;
    for (int i = 0; i < a->GetChildCount(); ++i) {
        YXMLItem* child = a->GetChild(i);
        YXMLItem* partner = b->FindSubItem(child->name);
        if (!partner)
            continue;
        // Of the eight values, 1 takes the partner whole, 2 to 7 mix the two when recursing, and 0
        // keeps the child as it is.
        const int v = YRandomNext() & 7;
        if (v == 1)
            child->Assign(*partner);
        else if (v >= 2 && recurse)
            Crossover(child, partner, true, depth + 1);
        // A partner is used once: a later child of the same name cannot match it again, and the
        // loop below sees only items without a counterpart.
        partner->Remove();
    }
    // Leftover items are added on a coin toss with their text and attributes, but without their
    // children.
    for (const YXMLItem* rest : b->GetChildren()) {
        if (!Coin())
            continue;
        YXMLItem* added = a->AddSubItem(rest->name);
        added->text = rest->text;
        for (const YAttribute* attribute : rest->GetAttributes())
            added->SetAttribute(attribute->name, attribute->value);
    }
    for (const YAttribute* attribute : b->GetAttributes())
        if (Coin())
            a->SetAttribute(attribute->name, attribute->value);
}

} // namespace

void YCrossoverPreset(YXMLItem* a, YXMLItem* b, bool recurse)
{
    Crossover(a, b, recurse, 0);
}

int YRandomizerParents(int count, bool multi)
{
    // Half the pool, at most 8: 6 presets give 3 parents, 40 give 8.
    if (multi)
        return std::min(count / 2, 8);
    // The exponent is 0.3333, not a third: 8 presets give 1.9998 and so one parent.
    const int n = int(std::pow(double(count), 0.3333));
    return std::clamp(n, 1, 5);
}

int YBuildRandomMixture(YXMLItem& document, YXMLItem& mixture)
{
    YXMLItem* randomizer = document.FindSubItemWithAttribute("Directory", "Name", "Randomizer");
    YXMLItem* pool = nullptr;
    bool multi = false;
    // Without a "Randomizer" folder no coin is tossed and the multi folder is tried directly. With
    // both folders the coin decides; with neither, the whole document is the pool.
    if (!randomizer || Coin()) {
        pool = document.FindSubItemWithAttribute("Directory", "Name", "Randomizer Multi");
        multi = pool != nullptr;
    }
    if (!pool)
        pool = randomizer ? randomizer : &document;

    YList<YXMLItem*> presets;
    YCollectPresets(pool, presets);
    const int count = presets.GetCount();
    // A mixture needs a starting preset and at least one parent; mixture is left untouched here.
    if (count < 2)
        return 0;
    // The starting preset takes one place, so the list cannot run empty during the draws below.
    const int parents = std::min(YRandomizerParents(count, multi), count - 1);

    int i = YRandomNext() % presets.GetCount();
    YDecompressPreset(*presets[i], mixture);
    presets.Remove(i);
    for (int k = 0; k < parents; ++k) {
        i = YRandomNext() % presets.GetCount();
        YXMLItem parent;
        YDecompressPreset(*presets[i], parent);
        presets.Remove(i);
        YCrossoverPreset(&mixture, &parent, true);
    }
    // Set after the last crossover, so that no parent's attribute can overwrite it.
    mixture.GetOrCreateSubItem("ActivePreset")->SetAttribute("Edit", "1");
    return multi ? count * count : count;
}
