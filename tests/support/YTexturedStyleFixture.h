#pragma once
// Test helper: the style definition fixture with every textured element a textured style needs,
// each set with one image ("tex", 8 x 8) in its normal state and frames, offsets and caption
// heights of its own, so that every measure is known:
//
//   element        borderx/y  contentoffset  captions small/normal/large (topborder)
//   window         3, 4       1, 0           10/16/24 (1)
//   panel          2, 2       0, 0            8/12/18 (1)
//   control        1, 1       0, 0            9/11/13 (0)
//   edit           2, 3       0, 1            7/14/21 (2)
//   menu           1, 2       0, 0            6/ 8/10 (0)
//   button         4, 2       checkbox 2, 2; rotator 0, 0 with content offset 2, 1
//
// YTexturedStyleTestStyle lets a test give the style its renderer before Initialize.
#include "styles/YTexturedStyle.h"
#include "tests/support/YStyleDefinitionFixture.h"

#include <array>
#include <string>

class YTexturedStyleTestStyle : public YTexturedStyle {
public:
    using YTexturedStyle::SetRenderer;
};

// borderx, bordery, contentoffsetx, contentoffsety of a set element.
struct YTestSetFrame {
    int borderX = 0, borderY = 0, offsetX = 0, offsetY = 0;
};

class YTexturedDefinitionFixture : public YStyleDefinitionFixture {
public:
    using Frame = YTestSetFrame;

    YTexturedDefinitionFixture()
    {
        AddResource("tex", YTestTGA(8, 8, 40, 80, 200, 255), true);
        AddResource("knobbutton", YTestTGA(46, 40, 10, 10, 10, 255), false);
        AddResource("checkon", YTestTGA(5, 5, 0, 0, 0, 255), false);

        AddWindowPart("window", {3, 4, 1, 0}, {10, 16, 24}, 1);
        AddWindowPart("panel", {2, 2, 0, 0}, {8, 12, 18}, 1);
        AddWindowPart("control", {1, 1, 0, 0}, {9, 11, 13}, 0);
        AddWindowPart("edit", {2, 3, 0, 1}, {7, 14, 21}, 2);
        YXMLItem* menu = AddWindowPart("menu", {1, 2, 0, 0}, {6, 8, 10}, 0);
        AddSet(*menu, "selector");
        AddSet(*menu, "selecteditem");

        AddSet(*Element("button"), "image", {4, 2, 0, 0});
        AddSet(*Element("captionbutton"), "image");
        YXMLItem* checkBox = Element("checkbox");
        for (const char* name : {"image", "on", "off", "grayed"})
            AddSet(*checkBox, name, {2, 2, 0, 0});
        for (const char* name : {"tracker", "progressbar"}) {
            AddSet(*Element(name), "image");
            AddSet(*Element(name), "selector");
        }
        YXMLItem* rotator = Element("rotator");
        AddSet(*rotator, "image", {0, 0, 2, 1});
        AddSet(*rotator, "selector");
        AddSet(*rotator, "valuebutton");
        YXMLItem* knob = Element("knob");
        AddSet(*knob, "image");
        AddSet(*knob, "selector");
        AddSet(*knob, "valuebutton", {}, "knobbutton");
        for (const char* name : {"hscrollbar", "vscrollbar"}) {
            YXMLItem* bar = Element(name);
            bar->SetAttribute("arrowsize", "12");
            AddSet(*bar, "image");
            AddSet(*bar, "locator");
        }
        for (const char* name : {"tabset", "menubar"})
            for (const char* set : {"image", "item", "selecteditem"})
                AddSet(*Element(name), set);
        YXMLItem* checkIcons = Element("controlcheckbox");
        checkIcons->SetAttribute("iconon", "checkon");
        checkIcons->SetAttribute("iconoff", "checkoff");  // not in the library: 1 x 1
        checkIcons->SetAttribute("icongrayed", "checkon");
        YXMLItem* list = Element("listcontrol");
        AddSet(*list, "selector");
        AddSet(*list, "selecteditem");
        Element("treecontrol");
        YXMLItem* splitter = Element("splitter");
        AddSet(*splitter, "vimage");
        AddSet(*splitter, "himage");
    }

    // The element of that name under the root, made when missing.
    YXMLItem* Element(const char* name) { return definition.GetOrCreateSubItem(name); }

    // A set element with one image in its normal state.
    YXMLItem* AddSet(YXMLItem& parent, const char* name, Frame frame = {}, const char* id = "tex")
    {
        parent.DeleteSubItems(name);
        YXMLItem* set = parent.AddSubItem(name);
        set->SetAttribute("borderx", YString::FromInt(frame.borderX));
        set->SetAttribute("bordery", YString::FromInt(frame.borderY));
        set->SetAttribute("contentoffsetx", YString::FromInt(frame.offsetX));
        set->SetAttribute("contentoffsety", YString::FromInt(frame.offsetY));
        set->AddSubItem("normal")->AddSubItem("image")->SetAttribute("id", id);
        return set;
    }

    YXMLItem* AddWindowPart(const char* name, Frame frame, std::array<int, 3> captions, int topBorder)
    {
        YXMLItem* part = Element(name);
        AddSet(*part, "image", frame);
        const char* const names[3] = {"smallcaption", "normalcaption", "largecaption"};
        for (int i = 0; i < 3; ++i) {
            YXMLItem* caption = AddSet(*part, names[i]);
            caption->SetAttribute("captionheight", YString::FromInt(captions[i]));
            caption->SetAttribute("topborder", YString::FromInt(topBorder));
        }
        return part;
    }
};
