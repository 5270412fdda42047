/*
 * Turns a tree of STML items into one line of ASCII text that a test can compare with an expected
 * string. STMLDump picks the form by the item's dynamic type and goes down through STMLChildren
 * for containers and cells, while rows walk their cells and paragraphs their runs. The attribute
 * helpers return pieces that start with a space, so callers append them without separators. An
 * attribute equal to a literal written here is left out, so these literals have to follow the
 * defaults of the item classes.
 */
#pragma once
// A compact text form of an STML item tree, only non-default values shown, for parse tables.
#include "controls/stml/YSTML.h"
#include "controls/stml/YSTMLObject.h"
#include "controls/stml/YSTMLParagraph.h"
#include "controls/stml/YSTMLTable.h"

#include <cstdio>
#include <string>

// A line feed becomes a backslash and an n, which keeps the dump on one line; other characters
// outside 32 to 126 become a question mark, so a tab and an accented letter look the same.
inline std::string STMLText(const YString& text)
{
    std::string out;
    for (int i = 0; i < text.GetLength(); ++i) {
        YChar c = text[i];
        if (c == u'\n')
            out += "\\n";
        else if (c >= 32 && c < 127)
            out += char(c);
        else
            out += "?";
    }
    return out;
}

// Alpha comes last: opaque red gives FF0000FF.
inline std::string STMLColor(YColor c)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02X%02X%02X%02X", c.R, c.G, c.B, c.A);
    return buffer;
}

// A metric size shows its metric number and not its value: 50 percent gives 50%, 50 pixels px50,
// metric 3 m3.
inline std::string STMLSize(const YSTMLSize& s)
{
    if (s.kind == YSTMLSize::kPercent)
        return std::to_string(s.value) + "%";
    if (s.kind == YSTMLSize::kMetric)
        return "m" + std::to_string(s.metric);
    return "px" + std::to_string(s.value);
}

inline std::string STMLItemAttributes(const YSTMLItem& item)
{
    std::string out;
    if (item.invert)
        out += " inv";
    if (item.fillAlpha)
        out += " fa=" + std::to_string(item.fillAlpha);
    // A colour with alpha 0 counts as no fill, whatever its other parts.
    if (item.fill.A)
        out += " fill=" + STMLColor(item.fill);
    return out;
}

// Declared ahead because STMLChildren and STMLDump call each other.
std::string STMLDump(const YSTMLItem& item);

inline std::string STMLChildren(const YSTMLContainer& container)
{
    std::string out;
    // An empty string marks the first child, which holds because STMLDump returns at least one
    // character for any item.
    for (const YSTMLItem* child : container.children)
        out += (out.empty() ? "" : " ") + STMLDump(*child);
    return out;
}

inline std::string STMLObjectAttributes(const YSTMLObject& o, const YSTMLSize& defaultWidth)
{
    std::string out;
    // Only kind and value are compared; a metric width still shows, because its kind differs from
    // the defaults the callers pass. A width of 100 percent is silent on a line but gives w=100%
    // on an image.
    if (o.width.kind != defaultWidth.kind || o.width.value != defaultWidth.value)
        out += " w=" + STMLSize(o.width);
    if (o.height.kind != YSTMLSize::kPixels || o.height.value != 0)
        out += " h=" + STMLSize(o.height);
    if (o.align != 0)
        out += " al=" + std::to_string(o.align);
    if (o.valign != 1)
        out += " va=" + std::to_string(o.valign);
    return out + STMLItemAttributes(o);
}

inline std::string STMLDump(const YSTMLItem& item)
{
    if (auto* p = dynamic_cast<const YSTMLParagraph*>(&item)) {
        // The low two bits of the flags give the number after P, and an s marks a single line, as
        // in P2s('ab'/f3,'c').
        std::string out = "P" + std::to_string(p->flags & 3) + (p->IsSingleLine() ? "s" : "") +
                          STMLItemAttributes(*p) + "(";
        bool first = true;
        for (const YSTMLRun* run : p->runs) {
            out += first ? "" : ",";
            first = false;
            out += run->object ? STMLDump(*run->object) : "'" + STMLText(run->text) + "'";
            if (run->font != -1)
                out += "/f" + std::to_string(run->font);
            if (run->color != -1)
                out += "/c" + std::to_string(run->color);
            if (run->highlight)
                out += "/h";
        }
        return out + ")";
    }
    if (auto* row = dynamic_cast<const YSTMLTableRow*>(&item)) {
        std::string out = "TR[";
        if (row->height.kind != YSTMLSize::kPixels || row->height.value != 0)
            out += " h=" + STMLSize(row->height);
        if (row->padding)
            out += " pad=" + std::to_string(row->padding);
        if (row->cellSpaces)
            out += " cs=" + std::to_string(row->cellSpaces);
        if (row->border)
            out += " b=" + std::to_string(row->border);
        if (row->borderAlpha != 255)
            out += " ba=" + std::to_string(row->borderAlpha);
        // A row with padding 1 and one empty cell at its defaults gives TR[ pad=1](TD[]()).
        out += STMLItemAttributes(*row) + "](";
        bool first = true;
        for (const YSTMLTableCell* cell : row->cells) {
            out += (first ? "" : " ") + STMLDump(*cell);
            first = false;
        }
        return out + ")";
    }
    // Has to come before the container test below: a cell is itself a container and would
    // otherwise print as C() without its attributes.
    if (auto* cell = dynamic_cast<const YSTMLTableCell*>(&item)) {
        std::string out = "TD[";
        if (cell->width.kind != YSTMLSize::kPercent || cell->width.value != 0)
            out += " w=" + STMLSize(cell->width);
        if (cell->valign)
            out += " va=" + std::to_string(cell->valign);
        if (cell->padding != 2)
            out += " pad=" + std::to_string(cell->padding);
        if (cell->autosize)
            out += " auto";
        if (cell->border)
            out += " b=" + std::to_string(cell->border);
        if (cell->borderAlpha != 255)
            out += " ba=" + std::to_string(cell->borderAlpha);
        return out + STMLItemAttributes(*cell) + "](" + STMLChildren(*cell) + ")";
    }
    if (auto* image = dynamic_cast<const YSTMLImage*>(&item)) {
        static const char* const kSources[] = {"slot", "icon", "bitmap"};
        return "IMG[" + std::string(kSources[image->source % 3]) + " " +
               std::to_string(image->value) +
               STMLObjectAttributes(*image, YSTMLSize{YSTMLSize::kPixels, 0, 0}) + "]";
    }
    if (auto* line = dynamic_cast<const YSTMLLine*>(&item)) {
        std::string out = "HLINE[";
        if (line->size != 1)
            out += " size=" + std::to_string(line->size);
        if (line->color != 1)
            out += " c=" + std::to_string(line->color);
        if (line->alpha != 200)
            out += " a=" + std::to_string(line->alpha);
        if (line->hspace != 6)
            out += " hs=" + std::to_string(line->hspace);
        if (line->vspace != 6)
            out += " vs=" + std::to_string(line->vspace);
        return out + STMLObjectAttributes(*line, YSTMLSize{YSTMLSize::kPercent, 100, 0}) + "]";
    }
    if (auto* r = dynamic_cast<const YSTMLRectangle*>(&item)) {
        return "RECT[" + STMLColor(r->color) + " " + STMLColor(r->borderColor) +
               STMLObjectAttributes(*r, YSTMLSize{YSTMLSize::kPixels, 0, 0}) + "]";
    }
    if (auto* ind = dynamic_cast<const YSTMLIndicator*>(&item)) {
        char numbers[96];
        // Six significant digits, so 0.12345678 prints as 0.123457; a number takes at most 13
        // characters, and four with their spaces fit the buffer.
        std::snprintf(numbers, sizeof numbers, " %g %g %g %g", ind->value, ind->min, ind->max,
                      ind->middle);
        return "IND[" + STMLColor(ind->color) + " " + STMLColor(ind->borderColor) + numbers +
               STMLObjectAttributes(*ind, YSTMLSize{YSTMLSize::kPixels, 0, 0}) + "]";
    }
    if (auto* container = dynamic_cast<const YSTMLContainer*>(&item))
        return "C(" + STMLChildren(*container) + ")";
    return "?";
}

// The document's children.
inline std::string STMLDumpDocument(const YSTML& document) { return STMLChildren(document); }
