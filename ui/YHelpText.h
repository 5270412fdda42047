#pragma once
// Help texts of controls: the help of a control's caption buttons and parts joined into one STML
// text for the help window, and the help markup turned into HTML for documentation pages.
#include "core/YString.h"

class YControl;

// Empty when the control's part-help flag is clear; else, in order, the help of each visible
// caption button and of each visible documented child (a container child gives its own parts),
// each entry after an empty justified paragraph.
YString YCollectHelpText(YControl* control);

// Replaces the help tag sets, paragraphs and headings by their HTML, without regard to case.
void YHelpMarkupToHTML(YString& text);
