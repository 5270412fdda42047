// The content operations of values, defined here beside the content type they return.
#include "drawer/YTextLayout.h"
#include "io/values/YValue.h"
#include "ui/YControlContent.h"

// YValue has its own copy of the layout flags; if either side changes alone, the build stops here.
static_assert(YValue::kContentTextFlags ==
                  (YTextLayout::kSingleLine | YTextLayout::kVerticalCenter),
              "value contents are single lines, centred vertically");

YContentDataRef YValue::GetDisplayContent()
{
    return YContentDataRef(GetDisplayText(), kContentTextFlags);
}

// Uses the same flags as the display text, so both are laid out alike; only the text source
// differs.
YContentDataRef YValue::GetContentAt(double position)
{
    return YContentDataRef(GetTextAt(position), kContentTextFlags);
}

YContentDataRef YValue::GetContentForIndex(int index)
{
    return YContentDataRef(GetTextForIndex(index), kContentTextFlags);
}
