/*
 * Makes the standard controls available to the XML interface loader and the style code.
 * YRegisterControls is the entry point: it hands RegisterElements to the loader as a registrar,
 * then registers the caption button factory and calls the registration functions of the dialog
 * parts, edits and STML content. RegisterElements pairs element names with small functions that
 * build a control under a given parent.
 */
#include "controls/YControls.h"

#include "controls/YButton.h"
#include "controls/YCheckBox.h"
#include "controls/YControlValue.h"
#include "controls/YDialogParts.h"
#include "controls/YEdit.h"
#include "controls/YProgressBar.h"
#include "controls/YScrollBar.h"
#include "controls/YScroller.h"
#include "controls/YSplitter.h"
#include "controls/stml/YSTMLContent.h"
#include "controls/YStatic.h"
#include "controls/YZoomer.h"
#include "styles/YCaptionButtonFactory.h"
#include "ui/YXmlLoader.h"

#include <memory>
#include <mutex>

namespace {

void RegisterElements(YControl::YXmlLoader& loader)
{
    using Loader = YControl::YXmlLoader;
    // The lambda gets nothing but the parent, so the name and text start out empty and the other
    // constructor arguments are fixed here.
    loader.Register(std::make_unique<Loader::Control<YStatic>>("static", [](YControl* parent) {
        return new YStatic(parent, YString(), YContentDataRef(YString(), uint8_t(24)), false);
    }));
    loader.Register(std::make_unique<Loader::Control<YStaticMultiLine>>(
        "multilinestatic",
        [](YControl* parent) { return new YStaticMultiLine(parent, YString(), YString(), 8); }));
    loader.Register(std::make_unique<Loader::Control<YButton>>("button", [](YControl* parent) {
        return new YButton(parent, YString(), YContentDataRef(YString(), uint8_t(24)));
    }));
    loader.Register(std::make_unique<Loader::Control<YRepeaterButton>>(
        "repeaterbutton", [](YControl* parent) {
            return new YRepeaterButton(parent, YString(), YContentDataRef(YString(), uint8_t(24)));
        }));
    loader.Register(std::make_unique<Loader::Control<YCheckBox>>("checkbox", [](YControl* parent) {
        return new YCheckBox(parent, YString(), YContentDataRef(YString(), uint8_t(24)));
    }));
    loader.Register(std::make_unique<Loader::Control<YProgressBar>>(
        "progressbar", [](YControl* parent) { return new YProgressBar(parent, YString(), 0, 100); }));
    loader.Register(std::make_unique<Loader::Control<YScrollBar>>(
        "scrollbar", [](YControl* parent) {
            return new YScrollBar(parent, YString(), YScrollBar::kVertical, 0, 100, 0, 10, 1);
        }));
    loader.Register(std::make_unique<Loader::Control<YZoomer>>(
        "zoomer", [](YControl* parent) { return new YZoomer(parent, YString()); }));
    // The one element registered here without a creation function; the other entries need one to
    // supply their extra constructor arguments.
    loader.Register(std::make_unique<Loader::Control<YContainer>>("container"));
    loader.Register(std::make_unique<Loader::Control<YSplitter>>(
        "splitter", [](YControl* parent) { return new YSplitter(parent, YString(), false); }));
    // Adds its elements to the same loader, so they arrive in the same registrar run as those
    // above.
    YRegisterValueControls(loader);
}

YStyleCaptionButton* MakeCaptionButton(YControl* panel, const YString& name)
{
    // Returned through the YStyleCaptionButton base, so the caller needs no knowledge of YButton.
    return new YButton(panel, name, YContentDataRef());
}

} // namespace

void YRegisterControls()
{
    static std::once_flag once;
    // Repeated or concurrent calls add the registrar a single time; if adding it throws, the flag
    // stays unset and the next call tries again.
    std::call_once(once, [] { YControl::YXmlLoader::AddRegistrar(&RegisterElements); });
    // From here on nothing is covered by the once flag: these registrations run on each call.
    YRegisterCaptionButtonFactory(&MakeCaptionButton);
    YRegisterDialogParts();
    YRegisterEdits();
    YRegisterSTMLContent();
}
